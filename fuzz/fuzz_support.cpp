#include "fuzz_support.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <regex>
#include <streambuf>
#include <system_error>

#include "base/state.h"
#include "platform/kit/batch_ui.h"
#include "platform/kit/ui.h"
#include "x12/delimiters.h"

namespace qvfuzz {

namespace fs = std::filesystem;

namespace {

// A stream buffer that drops everything written to it.
class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// The root of the private folders: "run" (the work folder) and "template".
fs::path& rootSlot() {
  static fs::path folder;
  return folder;
}

void removeRootFolder() {
  std::error_code ec;
  if (!rootSlot().empty()) fs::remove_all(rootSlot(), ec);
}

const fs::path& rootFolder() {
  fs::path& root = rootSlot();
  if (root.empty()) {
    std::string pattern = (fs::temp_directory_path() / "qvfuzz.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    root = pattern;
    fs::create_directories(root / "run");
    fs::create_directories(root / "template");
    fs::current_path(root / "run");
    std::atexit(removeRootFolder);
  }
  return root;
}

}  // namespace

void quietUi() {
  static NullBuffer buffer;
  static std::ostream nowhere(&buffer);
  static qv::BatchUi batch(&nowhere);
  static bool installed = false;
  if (installed) return;
  installed = true;
  qv::setUi(&batch);
}

const fs::path& workFolder() {
  static const fs::path folder = rootFolder() / "run";
  return folder;
}

const fs::path& templateFolder() {
  static const fs::path folder = rootFolder() / "template";
  return folder;
}

void resetWorkFolder(bool withTemplate) {
  const fs::path& folder = workFolder();
  std::error_code ec;
  fs::current_path(folder);
  for (const auto& entry : fs::directory_iterator(folder, ec)) fs::remove_all(entry.path(), ec);
  if (!withTemplate) return;
  for (const auto& entry : fs::directory_iterator(templateFolder(), ec))
    if (entry.is_regular_file()) fs::copy_file(entry.path(), folder / entry.path().filename(), ec);
}

fs::path fixtureFolder(const std::string& sub) { return fs::path(QV_SOURCE_DIR) / "tests/fixtures" / sub; }

void writeBytes(const fs::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string_view> splitParts(std::string_view text, std::size_t parts) {
  constexpr std::string_view kMarker = "\n#--\n";
  std::vector<std::string_view> out;
  while (out.size() + 1 < parts) {
    const std::size_t at = text.find(kMarker);
    if (at == std::string_view::npos) break;
    out.push_back(text.substr(0, at));
    text.remove_prefix(at + kMarker.size());
  }
  out.push_back(text);
  out.resize(parts);
  return out;
}

bool loadX12(std::string_view bytes, qv::SegmentTable& table) {
  const qv::InterchangeStart start = qv::locateInterchange(bytes);
  if (!start.ok() || !start.isaOffset) return false;
  const std::size_t count = qv::countTerminators(bytes, start.delimiters.terminator);
  if (count == 0) return false;
  qv::loadSegmentTable(table, std::string(bytes), count, start.delimiters, qv::standardLoopList(), *start.isaOffset);
  return table.rowCount() > 0;
}

const std::vector<std::string>& fieldNamesInSource(const std::string& relativePath) {
  static std::map<std::string, std::vector<std::string>> cache;
  auto found = cache.find(relativePath);
  if (found != cache.end()) return found->second;
  std::vector<std::string>& names = cache[relativePath];
  std::ifstream in(fs::path(QV_SOURCE_DIR) / relativePath, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  static const std::regex literal("\"([A-Z][A-Z0-9_]{2,40})\"");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), literal); it != std::sregex_iterator(); ++it)
    names.push_back((*it)[1].str());
  return names;
}

}  // namespace qvfuzz
