/*
 * Gives fuzz targets a silent batch UI, a private temporary root holding "run" and "template"
 * folders, raw file reads and writes that retry on EINTR, an X12 load into a segment table,
 * upper-case name literals pulled from source files, and a structural check of X12 envelopes.
 * workFolder and templateFolder both go through rootFolder, so the first call to either creates
 * the root, makes "run" current and registers its removal at exit. resetWorkFolder then empties
 * "run" before each input and can refill it from "template". requireInterchange wraps
 * interchangeProblem and aborts with a report when the check finds a problem.
 */
#include "fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
  // Returning the character rather than EOF reports success, so the stream never enters a failed
  // state.
  int overflow(int c) override { return c; }
  // Claims all n bytes were taken, so the ostream writes on without error.
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// The root of the private folders: "run" (the work folder) and "template".
fs::path& rootSlot() {
  // An empty path means the root has not been made yet; rootFolder fills it once.
  static fs::path folder;
  return folder;
}

void removeRootFolder() {
  std::error_code ec;
  // The exit handler does nothing when no root was ever created.
  if (!rootSlot().empty()) fs::remove_all(rootSlot(), ec);
}

const fs::path& rootFolder() {
  fs::path& root = rootSlot();
  if (root.empty()) {
    // mkdtemp replaces the XXXXXX in place, so it needs the string's own writable buffer.
    std::string pattern = (fs::temp_directory_path() / "qvfuzz.XXXXXX").string();
    // Every later folder derives from the root, so failing to create it ends the process.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    root = pattern;
    fs::create_directories(root / "run");
    fs::create_directories(root / "template");
    fs::current_path(root / "run");
    // Registered only once, because the root is no longer empty on any later call.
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
  // The static objects are built once anyway; the flag keeps setUi from being called again.
  if (installed) return;
  installed = true;
  qv::setUi(&batch);
}

const fs::path& workFolder() {
  // The first call of this or templateFolder creates the whole root tree.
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
  // A target may have changed the current folder, so it is restored before clearing.
  fs::current_path(folder);
  // Files are unlinked as they are listed (the listing knows their kind);
  // only a folder is walked.
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    // is_directory follows links, so the symlink test sends a link to a folder to unlink, leaving
    // its target untouched.
    if (entry.is_directory(ec) && !entry.is_symlink(ec))
      fs::remove_all(entry.path(), ec);
    else
      ::unlink(entry.path().c_str());
  }
  if (!withTemplate) return;
  // The work folder was just emptied, so copy_file finds no existing file; any error is held in ec
  // and ignored.
  for (const auto& entry : fs::directory_iterator(templateFolder(), ec))
    if (entry.is_regular_file()) fs::copy_file(entry.path(), folder / entry.path().filename(), ec);
}

void settleWorkFiles() {
  std::error_code ec;
  // One hour before now, so every file's write time already lies in the past.
  const fs::file_time_type before = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const auto& entry : fs::directory_iterator(workFolder(), ec))
    if (entry.is_regular_file(ec)) fs::last_write_time(entry.path(), before, ec);
}

// QV_SOURCE_DIR is a compile-time macro naming the project's source tree.
fs::path fixtureFolder(const std::string& sub) { return fs::path(QV_SOURCE_DIR) / "tests/fixtures" / sub; }

// Plain system calls, not a stream: every input writes its files, and a
// stream's buffer per file cost more than the write. A call cut short by
// the fuzzer's timer signal is made again.
void writeBytes(const fs::path& file, std::string_view bytes) {
  int fd;
  do {
    fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  // An unopenable file is skipped silently; the caller gets no error.
  if (fd < 0) return;
  // write may take fewer bytes than asked: for 10000 bytes, a write of 4096 leaves the next call
  // starting at offset 4096 with 5904 bytes.
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    // A zero write or any error other than EINTR stops, leaving the file short.
    if (wrote <= 0) break;
    done += static_cast<std::size_t>(wrote);
  }
  ::close(fd);
}

// Plain system calls too: some targets read back what every input wrote.
std::string readBytes(const fs::path& file) {
  std::string bytes;
  int fd;
  do {
    fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return bytes;
  char block[8192];
  for (;;) {
    // A return of 0 marks end of file and falls through to the break.
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got > 0) {
      bytes.append(block, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    break;
  }
  ::close(fd);
  return bytes;
}

// With parts 2, "a\n#--\nb\n#--\nc" gives "a" and "b\n#--\nc"; with parts 3, "a" gives "a", "",
// "". With parts 0 the result is empty, because resize drops the one piece pushed.
std::vector<std::string_view> splitParts(std::string_view text, std::size_t parts) {
  constexpr std::string_view kMarker = "\n#--\n";
  std::vector<std::string_view> out;
  // Stops one piece short so the last piece keeps the rest of the text.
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
  // Both a usable start and a known ISA offset are required before anything is loaded.
  if (!start.ok() || !start.isaOffset) return false;
  // The terminator count sizes the table; with none there is nothing to load.
  const std::size_t count = qv::countTerminators(bytes, start.delimiters.terminator);
  if (count == 0) return false;
  static const qv::LoopList loops = qv::standardLoopList();
  qv::loadSegmentTable(table, std::string(bytes), count, start.delimiters, loops, *start.isaOffset);
  return table.rowCount() > 0;
}

const std::vector<std::string>& fieldNamesInSource(const std::string& relativePath) {
  static std::map<std::string, std::vector<std::string>> cache;
  auto found = cache.find(relativePath);
  if (found != cache.end()) return found->second;
  // The entry is inserted before the file is read, so a missing file caches an empty list and is
  // not read again. References stay valid because map nodes never move.
  std::vector<std::string>& names = cache[relativePath];
  const std::string text = readBytes(fs::path(QV_SOURCE_DIR) / relativePath);
  // Matches a quoted upper-case letter followed by 2 to 40 upper-case letters, digits or
  // underscores; duplicates are kept.
  static const std::regex literal("\"([A-Z][A-Z0-9_]{2,40})\"");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), literal); it != std::sregex_iterator(); ++it)
    names.push_back((*it)[1].str());
  return names;
}

std::vector<std::string> nameWindow(const std::vector<std::string>& names, std::size_t pick, std::size_t count) {
  std::vector<std::string> window;
  if (names.empty()) return window;
  // For 10 names, pick 3 and count 4, first is 12 % 10 = 2, giving names 2 to 5; a count above the
  // size is capped at the size.
  const std::size_t first = pick * count % names.size();
  for (std::size_t n = 0; n < count && n < names.size(); ++n) window.push_back(names[(first + n) % names.size()]);
  return window;
}

}  // namespace qvfuzz

namespace qvfuzz {

namespace {

// The segment's elements into `out` (its earlier content dropped): one
// vector serves every segment of a check, so no segment costs an allocation.
void elementsOf(std::string_view segment, char separator, std::vector<std::string_view>& out) {
  // "ST*837*0001" with '*' gives ST, 837 and 0001. An empty segment still gives one empty element,
  // so e[0] always exists, and a trailing separator adds an empty last element.
  out.clear();
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = segment.find(separator, from);
    out.push_back(segment.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) return;
    from = at + 1;
  }
}

std::string_view elementAt(const std::vector<std::string_view>& elements, std::size_t n) {
  return n < elements.size() ? elements[n] : std::string_view{};
}

// Compares decimal text exactly, so "007" does not match 7.
bool countIs(std::string_view text, long long count) { return text == std::to_string(count); }

}  // namespace

std::string interchangeProblem(std::string_view bytes, bool asLoaded) {
  std::size_t at = 0;
  int interchanges = 0;
  char firstDelimiters[3] = {};
  auto skipBreaks = [&] {
    while (at < bytes.size() && (bytes[at] == '\r' || bytes[at] == '\n')) ++at;
  };
  skipBreaks();
  std::vector<std::string_view> isa, e;
  while (at < bytes.size()) {
    const std::string isaProblem = qv::validateIsa(bytes, at);
    if (!isaProblem.empty()) return "interchange " + std::to_string(interchanges + 1) + ": " + isaProblem;
    // The element separator is the byte right after "ISA".
    const char element = bytes[at + 3];
    const char terminator = bytes[at + qv::kIsaTerminatorOffset];
    // The slice stops before the terminator; a whole ISA splits into its id plus 16 elements, 17
    // in all.
    elementsOf(bytes.substr(at, qv::kIsaTerminatorOffset), element, isa);
    if (isa.size() != 17) return "ISA of " + std::to_string(isa.size()) + " elements";
    // Its fixed width keeps an ISA readable by position, but a reader that
    // cuts segments at the terminator stops inside it.
    for (std::size_t i = 1; i + 1 < isa.size(); ++i)
      if (isa[i].find(terminator) != std::string_view::npos)
        return "ISA" + std::to_string(i) + " holds the segment terminator";
    // Compares version text lexically, so "00401" skips the repetition check and "00501" runs it.
    if (isa[12] >= "00501") {
      const char repetition = bytes[at + qv::kIsaRepetitionOffset];
      if (repetition == element || repetition == terminator || repetition == bytes[at + qv::kIsaSubElementOffset])
        return "ISA11 is not a distinct repetition separator";
    }
    const std::string_view isa13 = isa[13];
    const char delimiters[3] = {element, bytes[at + qv::kIsaSubElementOffset], terminator};
    if (interchanges == 0) std::copy(delimiters, delimiters + 3, firstDelimiters);
    // With asLoaded off, later interchanges may use their own delimiters.
    if (asLoaded && !std::equal(delimiters, delimiters + 3, firstDelimiters))
      return "interchange " + std::to_string(interchanges + 1) + " in other delimiters than the first";
    at += qv::kIsaTerminatorOffset + 1;
    ++interchanges;
    // Groups are counted per interchange and sets per group, matching IEA01 and GE01.
    long long groups = 0, sets = 0, segments = 0;
    std::string_view gs06, st02;
    bool inGroup = false, inSet = false, ended = false;
    while (!ended) {
      skipBreaks();
      const std::size_t end = bytes.find(terminator, at);
      // A segment with no terminator after it means trailing bytes or an interchange that never
      // ended.
      if (end == std::string_view::npos) return "bytes after the last terminator, or no IEA";
      std::string_view segment = bytes.substr(at, end - at);
      at = end + 1;
      elementsOf(segment, element, e);
      std::string_view id = e[0];
      if (asLoaded) {
        if (e.size() < 2) return "a segment without elements";
        id = qv::segmentIdOfText(segment, element);
      }
      // The count is taken before the id is tested, so for ST, BHT, SE it stands at 3 when SE is
      // read, and SE01 must be "3".
      if (inSet) ++segments;
      if (id == "GS") {
        if (inGroup) return "GS inside a group";
        inGroup = true;
        sets = 0;
        gs06 = elementAt(e, 6);
      } else if (id == "ST") {
        if (!inGroup || inSet) return "ST outside a group or inside a set";
        inSet = true;
        segments = 1;
        st02 = elementAt(e, 2);
      } else if (id == "SE") {
        if (!inSet) return "SE outside a set";
        if (!countIs(elementAt(e, 1), segments))
          return "SE01 " + std::string(elementAt(e, 1)) + " for " + std::to_string(segments) + " segments";
        if (elementAt(e, 2) != st02) return "SE02 " + std::string(elementAt(e, 2)) + " for ST02 " + std::string(st02);
        inSet = false;
        ++sets;
      } else if (id == "GE") {
        if (!inGroup || inSet) return "GE outside a group or inside a set";
        if (!countIs(elementAt(e, 1), sets)) return "GE01 " + std::string(elementAt(e, 1)) + " for " + std::to_string(sets) + " sets";
        if (elementAt(e, 2) != gs06) return "GE02 " + std::string(elementAt(e, 2)) + " for GS06 " + std::string(gs06);
        inGroup = false;
        ++groups;
      } else if (id == "IEA") {
        if (inGroup) return "IEA inside a group";
        if (!countIs(elementAt(e, 1), groups)) return "IEA01 " + std::string(elementAt(e, 1)) + " for " + std::to_string(groups) + " groups";
        if (elementAt(e, 2) != isa13) return "IEA02 " + std::string(elementAt(e, 2)) + " for ISA13 " + std::string(isa13);
        ended = true;
      } else if (id == "ISA") {
        return "ISA inside an interchange";
      } else if (!inSet) {
        return "segment " + std::string(id.substr(0, 8)) + " outside a set";
      }
    }
    skipBreaks();
  }
  // Bytes holding only line breaks, or nothing at all, give "no interchange".
  return interchanges == 0 ? "no interchange" : "";
}

void requireInterchange(std::string_view bytes, const char* what) {
  const std::string problem = interchangeProblem(bytes);
  if (problem.empty()) return;
  // At most 4000 bytes are printed; %.*s takes its length as an int.
  std::fprintf(stderr, "%s: %s\n%.*s\n", what, problem.c_str(), static_cast<int>(std::min<std::size_t>(bytes.size(), 4000)),
               bytes.data());
  std::abort();
}

}  // namespace qvfuzz
