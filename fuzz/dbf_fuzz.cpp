// DBF tables and their NTX and CDX indexes opened from bytes, and the
// table with an index checked against a small model. Three targets from
// this file (the macro picks one):
//   QV_FUZZ_DBF_TABLE  the input is a table file: opened, read whole, given
//                      a record, closed and opened again;
//   QV_FUZZ_DBF_INDEX  the input is an index file, opened as the NTX index
//                      of a good table and as the CDX index of another:
//                      seeks, a walk over its entries, an added key;
//   QV_FUZZ_DBF_MODEL  the input is a list of appends and seeks on a fresh
//                      table with an index of either kind; every seek must
//                      answer as a sorted list of the keys would, before
//                      and after the table is closed and opened again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include <unistd.h>

#include "fuzz_support.h"
#include "platform/dbf/dbf_table.h"

namespace {

namespace fs = std::filesystem;
using qv::DbfStatus;
using qv::DbfTable;
using qv::IndexKind;

[[maybe_unused]] void readWhole(DbfTable& table) {
  table.goTop();
  for (std::int64_t seen = 0; !table.eof() && seen <= table.recordCount(); ++seen) {
    for (int f = 1; f <= table.fieldCount(); ++f) (void)table.get(f);
    (void)table.deleted();
    table.skip(1);
  }
  for (std::int64_t r = table.recordCount(); r >= 1 && r > table.recordCount() - 4; --r) (void)table.goTo(r);
}

#if defined(QV_FUZZ_DBF_TABLE)

void fuzzOne(std::string_view bytes) {
  qvfuzz::writeBytes("t.dbf", bytes);
  DbfStatus status;
  auto table = DbfTable::open("t.dbf", status);
  if (!table) return;
  readWhole(*table);
  const std::int64_t before = table->recordCount();
  bool appended = false;
  if (!table->readOnly() && table->fieldCount() > 0) {
    appended = table->appendBlank();
    if (appended) (void)table->put(1, "FUZZ");
  }
  table->close();
  auto again = DbfTable::open("t.dbf", status);
  if (!again) {  // a table we wrote must open again
    std::fprintf(stderr, "the table written does not open again: %s\n", status.message.c_str());
    std::abort();
  }
  if (appended && again->recordCount() != before + 1) std::abort();
  readWhole(*again);
}

#elif defined(QV_FUZZ_DBF_INDEX)

void useIndex(DbfTable& table) {
  for (const char* key : {"ALICE", "BOB", "CHARLIE", "", "ZZZ", "A"}) {
    (void)table.seek(key, true);
    (void)table.seek(key, false);
  }
  if (qv::KeyIndex* index = table.index())
    (void)index->forEachEntry([](std::string_view, std::uint32_t) { return true; });
  readWhole(table);
  if (!table.readOnly() && table.appendBlank()) (void)table.put(1, "DAVE");
  table.close();
}

void fuzzOne(std::string_view bytes) {
  // The tables are read once and written for every input: a file copy per
  // input can be interrupted by the fuzzer's own timer signal and throw.
  static const std::string goldTable = qvfuzz::readBytes(qvfuzz::fixtureFolder("platform/dbf") / "gold.dbf");
  static const std::string goldCdxTable = qvfuzz::readBytes(qvfuzz::fixtureFolder("platform/dbf") / "goldc.dbf");
  qvfuzz::writeBytes("gold.dbf", goldTable);
  qvfuzz::writeBytes("gold.ntx", bytes);
  DbfStatus status;
  if (auto table = DbfTable::open("gold.dbf", status)) {
    if (table->openIndex(IndexKind::Ntx, "gold.ntx")) useIndex(*table);
  }
  // The CDX index is structural: the table opens it by itself.
  qvfuzz::writeBytes("goldc.dbf", goldCdxTable);
  qvfuzz::writeBytes("goldc.cdx", bytes);
  if (auto table = DbfTable::open("goldc.dbf", status)) useIndex(*table);
}

#elif defined(QV_FUZZ_DBF_MODEL)

// Keys from a small alphabet so that appends collide and seeks hit.
std::string keyOf(std::uint8_t a, std::uint8_t b) {
  std::string key(1 + a % 6, 'A');
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<char>('A' + (b >> i) % 3);
  return key;
}

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Every key of the model seeks to a record holding it; a key not in the
// model is not found exactly. A key appended many times is sought once: a
// seek answers alike for the same key.
void checkSeeks(DbfTable& table, const std::multimap<std::string, std::int64_t>& model) {
  for (auto it = model.begin(); it != model.end(); it = model.upper_bound(it->first)) {
    const std::string& key = it->first;
    if (!table.seek(key, true)) std::abort();
    if (trimmed(table.get(1)) != key) std::abort();
  }
  if (table.seek("AAAAAAAX", true)) std::abort();
  std::size_t entries = 0;
  (void)table.index()->forEachEntry([&](std::string_view, std::uint32_t) { return ++entries, true; });
  if (entries != model.size()) std::abort();
}

void fuzzOne(std::string_view bytes) {
  if (bytes.empty()) return;
  const IndexKind kind = bytes[0] & 1 ? IndexKind::Cdx : IndexKind::Ntx;
  DbfStatus status;
  auto table = DbfTable::create("m.dbf", {{"KEY", 'C', 8, 0}, {"N", 'N', 5, 0}}, status);
  if (!table || !table->createIndex(kind, kind == IndexKind::Ntx ? "m.ntx" : "m.cdx", "KEY")) std::abort();
  std::multimap<std::string, std::int64_t> model;
  for (std::size_t i = 1; i + 1 < bytes.size() && model.size() < 300; i += 2) {
    const auto op = static_cast<std::uint8_t>(bytes[i]);
    const std::string key = keyOf(op, static_cast<std::uint8_t>(bytes[i + 1]));
    if (op & 0x80) {
      const bool found = table->seek(key, true);
      if (found != (model.count(key) > 0)) std::abort();
    } else {
      if (!table->appendBlank() || !table->put(1, key)) std::abort();
      model.emplace(key, table->recNo());
    }
  }
  checkSeeks(*table, model);
  table->close();
  auto again = DbfTable::open("m.dbf", status);
  if (!again) std::abort();
  if (kind == IndexKind::Ntx && !again->openIndex(kind, "m.ntx")) std::abort();
  if (!again->hasIndex() || again->recordCount() != static_cast<std::int64_t>(model.size())) std::abort();
  checkSeeks(*again, model);
}

#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvfuzz::quietUi();
#if defined(QV_FUZZ_DBF_MODEL)
  // The work folder is made current at the first input (not before
  // libFuzzer has read the inputs named on its command line). The model
  // writes only its table and its index: removing those leaves the folder
  // as the last input found it, without listing it.
  static const bool ready = (qvfuzz::resetWorkFolder(), true);
  (void)ready;
  for (const char* name : {"m.dbf", "m.ntx", "m.cdx"}) (void)::unlink(name);
#else
  qvfuzz::resetWorkFolder();
#endif
  fuzzOne(qvfuzz::asText(data, size));
  return 0;
}
