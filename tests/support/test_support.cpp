/*
 * Implements the shared test helpers: paths to the fixtures and to the shared sample folder, a
 * reader of the samples' tab-separated index, and whole-file reading and writing. TempDir and
 * CurrentDir are scope guards whose destructors undo their change without throwing. The strict X12
 * check runs node on a script through a shell pipe and returns the exit verdict together with
 * everything the script printed.
 */
#include "test_support.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace qvtest {

fs::path fixturesDir() { return fs::path(QV_FIXTURES_DIR); }
fs::path fixture(const std::string& relative) { return fixturesDir() / relative; }
fs::path sharedDir() { return fs::path(QV_SHARED_DIR); }
bool haveSharedSamples() { return fs::is_directory(sharedDir() / "samples" / "x12"); }

std::vector<std::vector<std::string>> sampleIndexRows() {
  std::vector<std::vector<std::string>> rows;
  std::ifstream index(sharedDir() / "samples/x12/INDEX.tsv");
  std::string line;
  // The heading line is read and dropped; without the file every getline fails and the result is
  // empty.
  std::getline(index, line);
  while (std::getline(index, line)) {
    std::vector<std::string> cells;
    std::stringstream row(line);
    // getline on '\t' yields no cell after a final tab, so "a\tb\t" gives two cells and an empty
    // line gives an empty row.
    std::string cell;
    while (std::getline(row, cell, '\t')) cells.push_back(cell);
    rows.push_back(std::move(cells));
  }
  return rows;
}

std::vector<std::pair<std::string, std::string>> samplePathsOfTypes(std::initializer_list<std::string_view> types) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const std::vector<std::string>& cells : sampleIndexRows()) {
    // Rows with fewer than five cells have no set type and are skipped; each pair holds the row's
    // path and its type, added once per matching entry of types.
    if (cells.size() < 5) continue;
    for (std::string_view type : types)
      if (cells[4] == type) out.emplace_back(cells[0], cells[4]);
  }
  return out;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives the same empty string as an empty file.
  if (!in) return {};
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeFile(const fs::path& path, const std::string& bytes) {
  // A bare file name has no parent path, so no folder is created for it.
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path.string());
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TempDir::TempDir() {
  std::random_device rd;
  std::mt19937_64 gen(rd());
  // create_directory returns false when the random name already exists; after 100 such clashes the
  // constructor throws.
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = fs::temp_directory_path() / ("qvtest-" + std::to_string(gen()));
    std::error_code ec;
    if (fs::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ec);
}

namespace {
fs::path nodeX12() { return fs::path(QV_BINARY_DIR) / "test-tools/node_modules/node-x12"; }
}  // namespace

bool haveStrictX12Reader() {
  // Needs both node on PATH and the node-x12 package under the binary folder.
  return std::system("node --version >/dev/null 2>&1") == 0 && fs::exists(nodeX12() / "package.json");
}

std::pair<bool, std::string> strictX12Read(const fs::path& file) {
  // Each path is put in single quotes for the shell, and 2>&1 folds the script's error output into
  // the text returned.
  const std::string command = "node '" + (fs::path(QV_SOURCE_DIR) / "tests/support/x12_strict_read.js").string() +
                              "' '" + nodeX12().string() + "' '" + file.string() + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  std::array<char, 512> buffer{};
  while (pipe && fgets(buffer.data(), static_cast<int>(buffer.size()), pipe.get())) out += buffer.data();
  // release hands the stream to an explicit pclose so its exit status can be read without the
  // deleter closing it a second time; a failed popen gives -1 and a false verdict.
  const int status = pipe ? pclose(pipe.release()) : -1;
  return {status == 0, out};
}

// saved_ is taken before the change; if changing folder throws, the constructor fails and there is
// nothing to undo.
CurrentDir::CurrentDir(const fs::path& dir) : saved_(fs::current_path()) { fs::current_path(dir); }
CurrentDir::~CurrentDir() {
  std::error_code ec;
  // The error_code form keeps a failed return from throwing out of the destructor.
  fs::current_path(saved_, ec);
}

}  // namespace qvtest
