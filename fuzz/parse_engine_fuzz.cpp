// The parse engine over X12 bytes, as a user runs it. Three targets from
// this file (the macro picks one), so that each input costs one kind of run
// and every kind is reached as deeply as its own speed allows:
//   QV_FUZZ_PARSE_ENGINE  the engine in memory (a request that names no
//                         output: the records are assembled and their
//                         values read, nothing is written);
//   QV_FUZZ_PARSE_CONVERT the conversion runner into CSV or XML;
//   QV_FUZZ_PARSE_TABLES  the Database Parser runner into DBF tables (one
//                         with an NTX index, one with a CDX index) in a
//                         private folder, after which the tables must open
//                         and read back whole.
// The maps are the built-in bodies expanded with their default answers (the
// engine picks one by the file's GS08), plus the hand-made test maps that
// the options name. The input's last byte picks the option set (and, for
// the conversion, CSV or XML); everything that does not depend on the input
// (maps, schema, empty tables) is made once. A file this small is written
// straight through its sink; one input in four of the two writing targets
// goes through the writer thread instead, as a big file does.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fuzz_support.h"
#include "base/state.h"
#include "maps/map_templates.h"
#include "maps/parser_map.h"
#include "parse/schema/build_tables.h"
#include "parse/run/conversion_runner.h"
#include "parse/engine/engine.h"
#include "parse/run/runner.h"
#include "platform/dbf/dbf_table.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kProduct = "V7K2P612";

struct GeneratedMap {
  qv::TransactionIndex transaction;
  const char* file;        // the name the engine's GS08 table gives
  const char* schemaType;  // the schema's transaction-list key
};
constexpr GeneratedMap kMaps[] = {
    {qv::TransactionIndex::Institutional837, "837I.cfg", "837I"},
    {qv::TransactionIndex::Professional837, "837p.cfg", "837P"},
    {qv::TransactionIndex::Dental837, "837d.cfg", "837D"},
    {qv::TransactionIndex::Remittance835, "835.cfg", "835"},
    {qv::TransactionIndex::ClaimStatusInquiry276, "276.cfg", "276"},
    {qv::TransactionIndex::ClaimStatusResponse277, "277.cfg", "277"},
    {qv::TransactionIndex::EligibilityInquiry270, "270.cfg", "270"},
    {qv::TransactionIndex::EligibilityResponse271, "271.cfg", "271"},
    {qv::TransactionIndex::ReviewRequest278, "278a.cfg", "278a"},
    {qv::TransactionIndex::ReviewResponse278, "278b.cfg", "278b"},
    {qv::TransactionIndex::Enrollment834, "834.cfg", "834"},
    {qv::TransactionIndex::PaymentOrder820, "820.cfg", "820"},
};

// The option sets a run is given; the last byte of the input picks one.
// The hand-made maps are small: their runs also write the map log
// (v7map.log), which reads every kind of map line.
constexpr const char* kOptions[] = {
    "OW",
    "OW,HO",
    "OW,MAP=small.cfg,MAPLOG",
    "OW,MAP=837p_ml.cfg,ML,MAPLOG",
    "OW,MAP=835lookup.cfg,MAPLOG",
    "OW,MAP=835gs.cfg,MAPLOG",
};

// The first FIELD names of a map, for the columns of its table.
std::vector<std::string> firstFieldNames(const qv::ParserMap& map, std::size_t most) {
  std::vector<std::string> names;
  for (const qv::ParserMapField& field : map.fields) {
    if (names.size() == most) break;
    if (!field.fieldName().empty() && field.fieldName().size() <= 10) names.emplace_back(field.fieldName());
  }
  return names;
}

std::string tableSection(const std::string& table, const std::string& type, const std::string& driver,
                         const std::string& indexOption, const std::vector<std::string>& fields) {
  std::string text = "[database]\r\nTABLE=" + table + "\r\nTRANSACTIONTYPE=" + type + "\r\nDRIVER=" + driver + "\r\n";
  if (!fields.empty()) text += "KEYFIELD=" + fields.front() + "\r\nOPTIONS=" + indexOption + "\r\n";
  for (const std::string& field : fields) text += "FIELD=" + field + "\r\n";
  return text;
}

// Fills the template folder once: maps, the schema and its empty tables.
void prepareTemplate() {
  const fs::path& folder = qvfuzz::templateFolder();
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(qvfuzz::fixtureFolder("parse"), ec))
    if (entry.is_regular_file()) fs::copy_file(entry.path(), folder / entry.path().filename(), ec);

  std::string schema = "[transactions]\r\n";
  std::vector<std::string> claimFields, remitFields;
  for (const GeneratedMap& m : kMaps) {
    qv::MapGenerationAnswers answers;
    answers.transaction = m.transaction;
    answers.version = qv::VersionOption::Version5010;
    answers.serviceLineCount = 2;
    const qv::MapTemplateExpansion expansion = qv::MapTemplateCatalogue::expand(answers);
    if (!expansion.ok()) std::abort();
    const std::string text = qv::mapTemplateText(expansion.lines);
    qvfuzz::writeBytes(folder / m.file, text);
    schema += std::string(m.schemaType) + "=" + m.file + "\r\n";
    const qv::ParserMapResult parsed = qv::parseMap(text, m.file);
    if (m.transaction == qv::TransactionIndex::Professional837) claimFields = firstFieldNames(parsed.map, 6);
    if (m.transaction == qv::TransactionIndex::Remittance835) remitFields = firstFieldNames(parsed.map, 6);
  }
  schema += tableSection("CLAIMS", "837P", "DBFNTX", "INDEXNTX", claimFields);
  schema += tableSection("REMITS", "835", "DBFCDX", "INDEXCDX", remitFields);
  qvfuzz::writeBytes(folder / "fuzz.dbs", schema);

  fs::current_path(folder);
  const std::string built = qv::buildSchemaTables("fuzz.dbs");
  if (built.find("2  Tables Created.") == std::string::npos) std::abort();
  fs::current_path(qvfuzz::workFolder());
}

// The table at this path opens and reads back to its last record.
[[maybe_unused]] void readTableBack(const fs::path& file) {
  qv::DbfStatus status;
  auto table = qv::DbfTable::open(file, status);
  if (!table) return;  // a run that stopped before creating it
  for (std::int64_t r = 1; r <= table->recordCount(); ++r) {
    if (!table->goTo(r)) std::abort();
    for (int f = 1; f <= table->fieldCount(); ++f) (void)table->get(f);
  }
}

// A table file (table or index) of the template: its empty bytes, and the
// size and write time it has in the work folder while no run has written
// it. The work folder's files start settled (dated back), so a run that
// writes one leaves a later write time on it; a file put back gets its
// settled time again. Read once, after the work folder was settled.
struct TableFile {
  std::string path;   // in the work folder
  std::string table;  // the path of its table (.dbf)
  std::string bytes;
  struct timespec settled;
};

[[maybe_unused]] const std::vector<TableFile>& tableFiles() {
  static const std::vector<TableFile> files = [] {
    std::vector<TableFile> read;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(qvfuzz::templateFolder(), ec)) {
      const std::string extension = entry.path().extension().string();
      if (extension != ".dbf" && extension != ".ntx" && extension != ".cdx") continue;
      const fs::path inWork = qvfuzz::workFolder() / entry.path().filename();
      struct stat info;
      if (::stat(inWork.c_str(), &info) != 0) std::abort();
      fs::path table = inWork;
      table.replace_extension(".dbf");
      read.push_back({inWork.string(), table.string(), qvfuzz::readBytes(entry.path()), info.st_mtim});
    }
    return read;
  }();
  return files;
}

[[maybe_unused]] bool changedByRun(const TableFile& file) {
  struct stat info;
  if (::stat(file.path.c_str(), &info) != 0) return true;
  return static_cast<std::size_t>(info.st_size) != file.bytes.size() ||
         info.st_mtim.tv_sec != file.settled.tv_sec || info.st_mtim.tv_nsec != file.settled.tv_nsec;
}

// The empty bytes and the settled time back in the work folder.
[[maybe_unused]] void putBack(const TableFile& file) {
  qvfuzz::writeBytes(file.path, file.bytes);
  const struct timespec times[2] = {{0, UTIME_OMIT}, file.settled};
  if (::utimensat(AT_FDCWD, file.path.c_str(), times, 0) != 0) std::abort();
}

// Every table the run wrote (its table or its index file changed) opens
// and reads back whole; then the files it changed start empty again. A
// run that wrote nothing costs a stat per file.
[[maybe_unused]] void checkAndResetTables() {
  std::vector<const TableFile*> changed;
  for (const TableFile& file : tableFiles())
    if (changedByRun(file)) changed.push_back(&file);
  if (changed.empty()) return;
  std::vector<std::string> readBack;
  for (const TableFile* file : changed) {
    if (std::find(readBack.begin(), readBack.end(), file->table) != readBack.end()) continue;
    readBack.push_back(file->table);
    readTableBack(file->table);
  }
  for (const TableFile* file : changed) putBack(*file);
}

// A conversion of in.x12 as the conversion tool runs it without its dialog.
[[maybe_unused]] std::string runConversion(const char* type, const char* output, const std::string& options) {
  return qv::runRequest({qv::RunKind::Conversion, qv::requestTexts(type, "in.x12", output, options), ".", ".",
                         qv::RunnerMode::WithoutDialog, std::string(), kProduct});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qvfuzz::quietUi();
  qvfuzz::workFolder();
  prepareTemplate();
  qvfuzz::resetWorkFolder(true);
  qvfuzz::settleWorkFiles();
#if defined(QV_FUZZ_PARSE_TABLES)
  tableFiles();
#endif
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fs::current_path(qvfuzz::workFolder());
  qv::state() = qv::ProgramState{};
  qvfuzz::writeBytes("in.x12", qvfuzz::asText(data, size));
  const std::uint8_t last = size == 0 ? 0 : data[size - 1];
  const std::string options = kOptions[last % std::size(kOptions)];
#if !defined(QV_FUZZ_PARSE_ENGINE)
  qv::setWriterThreadForHeldSources((last & 0x60) == 0x60);
#endif

  std::string log;
#if defined(QV_FUZZ_PARSE_ENGINE)
  log = qv::runParseEngine(qv::engineArgsOf(qv::requestTexts("X12", "in.x12", "", options))).log;
#elif defined(QV_FUZZ_PARSE_CONVERT)
  // The destination names a folder (the first run makes it); every option
  // set overwrites (OW), so each run replaces its output there, and its log.
  const bool xml = (last >> 7) != 0;
  log = xml ? runConversion("X12,XML", "out.xml", options) : runConversion("X12,CSV", "out.csv", options);
#else
  log = qv::runRequest({qv::RunKind::Tables, qv::requestTexts("X12,ODBC", "in.x12", "", "SCHEMA=fuzz.dbs"), ".", ".",
                        qv::RunnerMode::WithoutDialog, std::string(), kProduct});
  checkAndResetTables();
#endif
  if (std::getenv("QVFUZZ_VERBOSE") != nullptr) std::fprintf(stderr, "%s\n", log.c_str());
  return 0;
}
