// CSV and XML back into X12 with the hand-made map of the tests (templates
// for an 837P interchange). Three targets from this file:
// - QV_FUZZ_CSV_TO_X12 and QV_FUZZ_XML_TO_X12: the conversion itself (the
//   source's reader, the templates, the envelope, the written file), with
//   the map read once, as the engine hands a source over to it;
// - QV_FUZZ_CONVERSION_RUN: the whole "CSV,X12" or "XML,X12" run through
//   the conversion runner, as a user runs it (the plan, the folders, the
//   engine's map log and line blocks, the run's logs); a source that begins
//   with "<" is run as XML, any other as CSV.
// In each, the input's last byte picks the options: as it is, or with
// service lines (ML) and a line break after each segment.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "x12/envelope.h"

#if defined(QV_FUZZ_CONVERSION_RUN)
#include <dirent.h>

#include "base/state.h"
#include "parse/run/conversion_runner.h"
#include "parse/run/runner.h"
#else
#include "maps/parser_field_table.h"
#include "maps/parser_map.h"
#include "parse/convert/conversion.h"
#endif

namespace {

std::tm fixedClock() {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mday = 1;
  return t;
}

// Whatever the source held, a file that was written is whole interchanges:
// a well-formed ISA (its values cut or padded, separators cleaned), SE01
// counting its set, and SE02/GE02/IEA02 matching ST02/GS06/ISA13. A source
// the conversion refuses leaves no file.
void checkWrittenFile(const std::string& path) {
  const std::string bytes = qvfuzz::readBytes(path);
  if (!bytes.empty()) qvfuzz::requireInterchange(bytes, path.c_str());
}

}  // namespace

#if defined(QV_FUZZ_CONVERSION_RUN)

namespace {

// Everything a run left is removed; the map, which no run writes, stays
// (copied once, not for every input). Runs leave files and the folder the
// destination names, one level deep.
void removeAll(int at, const char* name) {
  if (::unlinkat(at, name, 0) == 0) return;
  const int fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  if (DIR* folder = ::fdopendir(fd)) {
    while (const dirent* entry = ::readdir(folder)) {
      const std::string_view inner = entry->d_name;
      if (inner != "." && inner != "..") removeAll(::dirfd(folder), entry->d_name);
    }
    ::closedir(folder);
  } else {
    ::close(fd);
  }
  (void)::unlinkat(at, name, AT_REMOVEDIR);
}

void removeRunOutputs() {
  DIR* work = ::opendir(".");
  if (!work) std::abort();
  while (const dirent* entry = ::readdir(work)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != ".." && name != "claims.cfg") removeAll(::dirfd(work), entry->d_name);
  }
  ::closedir(work);
}

// The run's outputs checked and removed in one pass. A destination that
// names a folder holds the output under the source's name with the X12
// extension; every file in it is checked, then removed with the folder.
// The logs a run writes go too; the next input's source is written over
// this one. Whatever else is left (a folder that will not go) sends the
// whole work folder to be swept, so that no input sees another's files.
void checkAndRemoveRunOutputs(const char* destination) {
  bool leftOver = false;
  if (DIR* folder = ::opendir(destination)) {
    while (const dirent* entry = ::readdir(folder)) {
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      if (entry->d_type == DT_REG) checkWrittenFile(std::string(destination) + "/" + entry->d_name);
      if (::unlinkat(::dirfd(folder), entry->d_name, 0) != 0) leftOver = true;
    }
    ::closedir(folder);
    if (::rmdir(destination) != 0) leftOver = true;
  } else {
    checkWrittenFile(destination);
    (void)::unlink(destination);
  }
  (void)::unlink("parse.log");
  (void)::unlink("v7map.log");
  if (leftOver) removeRunOutputs();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qvfuzz::quietUi();
  qv::setEnvelopeClock(fixedClock);
  std::error_code ec;
  std::filesystem::copy_file(qvfuzz::fixtureFolder("parse/reverse") / "claims.cfg",
                             qvfuzz::templateFolder() / "claims.cfg", ec);
  qvfuzz::resetWorkFolder(true);
  qvfuzz::settleWorkFiles();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string folder = qvfuzz::workFolder().string();
  if (::chdir(folder.c_str()) != 0) std::abort();
  qv::state() = qv::ProgramState{};
  const std::string_view text = qvfuzz::asText(data, size);
  const bool xml = !text.empty() && text.front() == '<';
  const char* source = xml ? "in.xml" : "in.csv";
  qvfuzz::writeBytes(source, text);
  // As it is (with the map log, which reads every line of the map), or
  // with service lines.
  const bool serviceLines = size > 0 && (data[size - 1] & 1) != 0;
  const char* options = serviceLines ? "map=claims.cfg,ml,ow,cr" : "map=claims.cfg,ow,maplog";
  (void)qv::runRequest({qv::RunKind::Conversion, qv::requestTexts(xml ? "XML,X12" : "CSV,X12", source, "out.x12", options),
                        ".", ".", qv::RunnerMode::WithoutDialog, std::string(), "V7K2P612"});
  checkAndRemoveRunOutputs("out.x12");
  return 0;
}

#else

namespace {

#if defined(QV_FUZZ_CSV_TO_X12)
constexpr bool kFromXml = false;
constexpr const char* kSource = "in.csv";
#else
constexpr bool kFromXml = true;
constexpr const char* kSource = "in.xml";
#endif
constexpr const char* kDestination = "out.x12";

// The map and its field table, read once: no conversion changes them.
struct LoadedMap {
  qv::ParserMap map;
  qv::ParserFieldTable table;
};

const LoadedMap& loadedMap() {
  static const LoadedMap loaded = [] {
    qv::ParserMapResult read = qv::readParserMap(qvfuzz::fixtureFolder("parse/reverse") / "claims.cfg");
    if (!read.ok()) std::abort();
    LoadedMap out{std::move(read.map), {}};
    out.table = qv::placeMapFields(out.map);
    return out;
  }();
  return loaded;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qvfuzz::quietUi();
  qv::setEnvelopeClock(fixedClock);
  qvfuzz::resetWorkFolder();
  (void)loadedMap();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const LoadedMap& loaded = loadedMap();
  qvfuzz::writeBytes(kSource, qvfuzz::asText(data, size));
  qv::ConversionArgs args;
  args.source = kSource;
  args.destination = kDestination;
  args.fromXml = kFromXml;
  // The input's last byte picks service lines with a line break after each
  // segment, or neither.
  args.multiLine = args.lineBreaks = size > 0 && (data[size - 1] & 1) != 0;
  qv::ConversionResult result;
  qv::convertRecordsToX12(loaded.map, loaded.table, args, result);
  if (result.ok != result.errors.empty()) std::abort();
  checkWrittenFile(kDestination);
  (void)::unlink(kDestination);
  return 0;
}

#endif
