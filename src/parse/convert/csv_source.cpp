#include "parse/convert/csv_source.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "parse/convert/convert_text.h"
#include "parse/records/record_output.h"

namespace qv {

using namespace convert_text;

namespace {

// The named rows in order: CSV column k belongs to the k-th of them, as the
// CSV output writes only rows with a name.
std::vector<std::size_t> namedRows(const ParserFieldTable& table) {
  std::vector<std::size_t> rows;
  for (std::size_t i = 0; i < table.rows.size(); ++i)
    if (!table.rows[i].fieldName().empty()) rows.push_back(i);
  return rows;
}

// A header's names (field names and captions, upper-cased and trimmed) to
// their rows; the first row wins a name two rows share.
using ColumnNames = std::unordered_map<std::string, std::size_t>;

// The names of the table's fields: made again only when a name or caption
// differs from the last table this thread asked for (a batch converts every
// file with the same map), which a plain comparison finds.
const ColumnNames& columnNamesOf(const ParserFieldTable& table) {
  struct Kept {
    std::vector<std::pair<std::string, std::string>> names;  // per row: name, caption ("" for no name)
    ColumnNames byName;
  };
  thread_local Kept kept;
  auto sameNames = [&] {
    if (kept.names.size() != table.rows.size()) return false;
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
      const ParserFieldTableRow& row = table.rows[i];
      const bool named = !blank(row.fieldName());
      if (kept.names[i].first != (named ? std::string_view(row.fieldName()) : std::string_view()) ||
          kept.names[i].second != (named ? fieldCaption(row) : std::string_view()))
        return false;
    }
    return true;
  };
  if (sameNames()) return kept.byName;
  kept.names.assign(table.rows.size(), {});
  kept.byName.clear();
  for (std::size_t i = 0; i < table.rows.size(); ++i) {
    if (blank(table.rows[i].fieldName())) continue;
    kept.names[i] = {std::string(table.rows[i].fieldName()), std::string(fieldCaption(table.rows[i]))};
    kept.byName.emplace(upperTrimmed(table.rows[i].fieldName()), i);
    kept.byName.emplace(upperTrimmed(fieldCaption(table.rows[i])), i);
  }
  return kept.byName;
}

}  // namespace

// The CSV source: a block reader, the line cutter (RFC 4180 quoting) and
// the column plan of the first line.
struct CsvRecordSource::State {
  // Blocks start small and double up to kBlock: a short file does not set
  // up and clear a megabyte.
  static constexpr std::size_t kFirstBlock = 1 << 13;
  static constexpr std::size_t kBlock = 1 << 20;
  static constexpr int kEnd = -1;

  std::istream* in = nullptr;
  std::string block;     // the stream's current block
  std::string_view data;  // what is being read: the block or the whole text
  std::size_t at = 0;
  std::uint64_t consumed = 0;  // bytes of earlier blocks
  std::size_t line = 1;        // physical line of the next byte
  std::string error;

  const ParserFieldTable& table;
  std::vector<std::size_t> columns;  // field-table row of each column
  bool planned = false, header = false;

  State(std::istream* stream, std::string_view text, const ParserFieldTable& t, std::uint64_t sizeHint = 0)
      : in(stream), data(text), table(t) {
    // A file shorter than the first block is read into a block of its size
    // (and one byte, to meet its end): the block is cleared before it is
    // read into.
    if (in) refill(sizeHint > 0 && sizeHint < kFirstBlock ? static_cast<std::size_t>(sizeHint) + 1 : kFirstBlock);
    if (data.substr(0, 3) == "\xEF\xBB\xBF") at = 3;
  }

  bool refill(std::size_t first = kFirstBlock) {
    if (!in || !*in) return false;
    consumed += data.size();
    const std::size_t size = block.empty() ? first : std::clamp(2 * block.size(), kFirstBlock, kBlock);
    block.resize(size);
    in->read(block.data(), static_cast<std::streamsize>(size));
    block.resize(static_cast<std::size_t>(in->gcount()));
    data = block;
    at = 0;
    return !data.empty();
  }
  int peek() {
    if (at == data.size() && !refill()) return kEnd;
    const auto c = static_cast<unsigned char>(data[at]);
    // The 0x1A byte that ends a file written whole is no data.
    if (c == 0x1A && at + 1 == data.size() && (!in || in->peek() == std::char_traits<char>::eof())) return kEnd;
    return c;
  }
  int get() {
    const int c = peek();
    if (c != kEnd) ++at;
    return c;
  }
  void lineEnd(int c) {
    if (c == '\r' && peek() == '\n') get();
    ++line;
  }

  // One line of values into the first `count` entries of values (their
  // strings reused from line to line); false at the end of the data or
  // after an error.
  bool nextLine(std::vector<std::string>& values, std::size_t& count) {
    count = 0;
    auto field = [&]() -> std::string& {
      if (count == values.size()) values.emplace_back();
      std::string& v = values[count++];
      v.clear();
      return v;
    };
    std::string* value = &field();
    bool any = false;
    for (;;) {
      int c = get();
      if (c == kEnd) {
        if (!any && value->empty()) {
          count = 0;
          return false;
        }
        return true;
      }
      if (c == '"' && value->empty()) {
        const std::size_t opened = line;
        for (;;) {
          c = get();
          if (c == kEnd) {
            error = "<ERROR> CSV quote not closed : the quoted value that begins on line " + std::to_string(opened) +
                    " runs to the end of the file";
            return false;
          }
          if (c == '"') {
            if (peek() != '"') break;
            get();
          } else if (c == '\n' || (c == '\r' && peek() != '\n')) {
            ++line;
          }
          *value += static_cast<char>(c);
        }
        if (const int after = peek(); after != ',' && after != '\r' && after != '\n' && after != kEnd) {
          error = "<ERROR> CSV quote not closed : text follows the closing quote of the value that begins on line " +
                  std::to_string(opened);
          return false;
        }
        any = true;
        continue;
      }
      if (c == ',') {
        value = &field();
        any = true;
      } else if (c == '\r' || c == '\n') {
        lineEnd(c);
        return true;
      } else {
        // A run of plain bytes is taken from the block at once.
        const std::size_t from = at - 1;
        while (at < data.size() && data[at] != ',' && data[at] != '\r' && data[at] != '\n' && data[at] != '\x1a') ++at;
        value->append(data.substr(from, at - from));
        any = true;
      }
    }
  }

  // The first line decides the columns: a header names them, else column k
  // is the k-th named row. False (with the error) for a header that names
  // a column the table lacks.
  bool planColumns(const std::vector<std::string>& first) {
    planned = true;
    const ColumnNames& byName = columnNamesOf(table);
    std::size_t named = 0, matched = 0;
    std::vector<std::size_t> byHeader;
    std::vector<std::string> unknown;
    for (const std::string& v : first) {
      if (blank(v)) {
        byHeader.push_back(table.rows.size());
        continue;
      }
      ++named;
      const auto it = byName.find(upperTrimmed(v));
      if (it != byName.end()) ++matched;
      else unknown.push_back(std::string(trimBlanks(v)));
      byHeader.push_back(it == byName.end() ? table.rows.size() : it->second);
    }
    if (matched > 0 && matched * 2 >= named) {
      if (!unknown.empty()) {
        std::string names;
        for (const std::string& u : unknown) names += (names.empty() ? "" : ", ") + u;
        error = "<ERROR> CSV header line names columns that are not fields of the map : " + names;
        return false;
      }
      header = true;
      columns = std::move(byHeader);
      return true;
    }
    columns = namedRows(table);
    return true;
  }

  bool next(SourceRecord& record) {
    for (;;) {
      if (!nextLine(lineValues, lineCount)) return false;
      if (std::all_of(lineValues.begin(), lineValues.begin() + static_cast<std::ptrdiff_t>(lineCount),
                      [](const std::string& v) { return blank(v); }))
        continue;
      if (!planned) {
        if (!planColumns(std::vector<std::string>(lineValues.begin(), lineValues.begin() + static_cast<std::ptrdiff_t>(lineCount)))) return false;
        if (header) continue;
      }
      break;
    }
    // The record's strings are assigned, not replaced, so that their room
    // is used again by the next record.
    std::size_t n = 0;
    auto put = [&](std::size_t row, const std::string& text) {
      if (n == record.values.size()) record.values.emplace_back();
      record.values[n].first = row;
      record.values[n++].second.assign(text);
    };
    static const std::string kEmpty;
    if (header) {
      for (std::size_t k = 0; k < columns.size() && k < lineCount; ++k)
        if (columns[k] < table.rows.size()) put(columns[k], lineValues[k]);
    } else {
      for (std::size_t k = 0; k < columns.size(); ++k) put(columns[k], k < lineCount ? lineValues[k] : kEmpty);
    }
    record.values.resize(n);
    return true;
  }
  std::vector<std::string> lineValues;  // the current line's values (lineCount of them)
  std::size_t lineCount = 0;
};

CsvRecordSource::CsvRecordSource(std::istream& in, const ParserFieldTable& table, std::uint64_t sizeHint)
    : state_(std::make_unique<State>(&in, std::string_view(), table, sizeHint)) {}
CsvRecordSource::CsvRecordSource(std::string_view text, const ParserFieldTable& table)
    : state_(std::make_unique<State>(nullptr, text, table)) {}
CsvRecordSource::~CsvRecordSource() = default;
bool CsvRecordSource::next(SourceRecord& record) { return state_->next(record); }
const std::string& CsvRecordSource::error() const { return state_->error; }
bool CsvRecordSource::headerSkipped() const { return state_->header; }
std::uint64_t CsvRecordSource::bytesRead() const { return state_->consumed + state_->at; }

SourceRecords readCsvRecords(std::string_view text, const ParserFieldTable& table) {
  SourceRecords out;
  CsvRecordSource source(text, table);
  SourceRecord record;
  while (source.next(record)) out.records.push_back(std::move(record));
  out.error = source.error();
  out.headerSkipped = source.headerSkipped();
  if (!out.error.empty()) out.records.clear();
  return out;
}

}  // namespace qv
