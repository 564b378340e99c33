/*
 * Reads a loaded SegmentTable by rows for the screens. It counts and finds rows of a kind, reads
 * values from the envelope or from the k-th group of rows under one id, searches row text without
 * regard to case, and builds the lines and titles of the segment list in its five views. The scans
 * walk rows from 1 to below rowCount(), and element values are read with
 * SegmentView::elementOrBlankTail on the table's element separator. Amounts, dates and dotted
 * values are reformatted as text only, never as numbers.
 */
#include "x12/segment_access.h"

#include <charconv>

#include "platform/files/files.h"
#include "base/textfile.h"
#include "x12/segment_view.h"

namespace qv {

namespace {

std::string_view trimTrailingBlanks(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The row number as the lists show it: right-aligned in six places and ">".
void appendNumber6(std::string& line, std::size_t k) {
  // 24 bytes hold any long long. A k above 999999 is written in full, wider than six places; 42
  // gives "    42>".
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(k)).ptr;
  const auto length = static_cast<std::size_t>(end - digits);
  if (length < 6) line.append(6 - length, ' ');
  line.append(digits, length);
  line += '>';
}

}  // namespace

// ---- Rows of a kind ---------------------------------------------------------

namespace {

bool rowIsKind(const SegmentTable& table, std::size_t k, RowKind kind) {
  char s = table.delimiters().element;
  std::string_view id = table.id(k);
  switch (kind) {
    case RowKind::SubscriberHl:
      // A subscriber HL is an HL whose third element matches "22".
      return id == "HL" && matchesKey(SegmentView::elementOrBlankTail(table.text(k), s, 3), "22");
    case RowKind::Interchange: return id == "ISA";
    case RowKind::TransactionSet: return id == "ST";
    case RowKind::BillingProvider:
      return id == "NM1" && matchesKey(SegmentView::elementOrBlankTail(table.text(k), s, 1), "85");
  }
  return false;
}

}  // namespace

std::size_t countRows(const SegmentTable& table, RowKind kind) {
  std::size_t n = 0;
  for (std::size_t k = 1; k < table.rowCount(); ++k) n += rowIsKind(table, k, kind);
  return n;
}

std::string interchangeVersionText(std::string_view isa12) {
  if (matchesKey(isa12, "00401")) return "4010";
  if (matchesKey(isa12, "00501")) return "5010";
  return std::string(isa12);
}

std::string groupValue(const SegmentTable& table, std::string_view id, std::size_t k, GroupValue what) {
  // k counts from 1. Rows are read from the k-th row with this id up to, not including, the next
  // one. With id "ST", k 2 and SetType, the second ST's ST01 is returned; with InsuredName, the
  // NM103 of the first NM1*IL in that span.
  if (k < 1) return {};
  char s = table.delimiters().element;
  std::size_t seen = 0;
  for (std::size_t r = 1; r < table.rowCount(); ++r) {
    if (table.id(r) == id) {
      ++seen;
      if (seen > k) break;
    }
    // Rows before the k-th occurrence are skipped.
    if (seen != k) continue;
    std::string_view rid = table.id(r);
    std::string_view text = table.text(r);
    auto element = [&](int i) { return SegmentView::elementOrBlankTail(text, s, i); };
    switch (what) {
      case GroupValue::SetType:
        if (rid == "ST") return std::string(element(1));
        break;
      case GroupValue::InterchangeControlNumber:
        if (rid == "ISA") return std::string(element(13));
        break;
      case GroupValue::SetControlNumber:
        if (rid == "ST") return std::string(element(3));
        break;
      case GroupValue::InterchangeVersion:
        if (rid == "ISA") return interchangeVersionText(element(12));
        break;
      case GroupValue::InsuredName:
        if (rid == "NM1" && matchesKey(element(1), "IL")) return std::string(element(3));
        break;
      case GroupValue::SubmitterName:
        if (rid == "NM1" && matchesKey(element(1), "41")) return std::string(element(3));
        break;
    }
  }
  return {};
}

std::size_t nthRowOfKind(const SegmentTable& table, RowKind kind, std::size_t n) {
  std::size_t seen = 0;
  for (std::size_t k = 1; k < table.rowCount(); ++k)
    if (rowIsKind(table, k, kind) && ++seen == n) return k;
  return 0;
}

std::uint64_t bytePositionOf(const SegmentTable& table, std::size_t n, PositionOf kind) {
  std::size_t seen = 0;
  std::uint64_t lastHl = 0;
  char s = table.delimiters().element;
  for (std::size_t k = 1; k < table.rowCount(); ++k) {
    std::string_view id = table.id(k);
    if (kind == PositionOf::NthSubscriberHl && id == "HL" &&
        matchesKey(SegmentView::elementOrBlankTail(table.text(k), s, 3), "22") && ++seen == n)
      return table.row(k).position;
    if (kind == PositionOf::NthClaim && id == "CLP" && ++seen == n) return table.row(k).position;
    if (kind == PositionOf::LastHl && id == "HL") lastHl = table.row(k).position;
  }
  // The result is 0 when no row matched. For LastHl it is the position of the last HL row.
  return kind == PositionOf::LastHl ? lastHl : 0;
}

std::size_t findRowContaining(const SegmentTable& table, std::size_t startRow, std::string_view searchText) {
  std::string wanted = toUpper(trimTrailingBlanks(searchText));
  // An empty search answers startRow, as a miss does, so a caller knows a hit by a different row.
  if (wanted.empty()) return startRow;
  // One buffer for the upper-cased rows, not a new string per row.
  std::string upper;
  // The search starts after startRow and does not wrap around to the first row.
  for (std::size_t k = startRow + 1; k < table.rowCount(); ++k) {
    upper.assign(table.text(k));
    for (char& c : upper)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (upper.find(wanted) != std::string::npos) return k;
  }
  return startRow;
}

// ---- Segment list lines -----------------------------------------------------

bool noteCounts(std::string_view note) { return trimTrailingBlanks(note).size() > 1; }

std::string segmentListLine(const SegmentTable& table, std::size_t k, SegmentListView listView) {
  // Every line of a list is made each time the list is drawn: the line is
  // built in place, and only what its view shows is read.
  const int view = static_cast<int>(listView);
  // k is accepted up to rowCount() inclusive, and views from 1 to 5.
  if (k < 1 || k > table.rowCount() || view < 1 || view > 5) return {};
  std::string line;
  // Notes are read only for the views that show them or mark rows with them.
  const bool noted = view == 1 || view == 3 || view == 4;
  const std::string segNote = noted ? table.segmentNote(k) : std::string();
  const std::string eleNote = noted ? table.elementNote(k) : std::string();
  const bool hasSeg = noteCounts(segNote), hasEle = noteCounts(eleNote);
  const std::string_view text = table.text(k);
  line.reserve(text.size() + 32);
  if (view == 1) {
    // One "*" is added for each note kind that counts, so a row with both shows "**".
    if (hasSeg) line += "*";
    if (hasEle) line += "*";
  }
  if (view == 5) appendNumber6(line, k);
  const std::string_view first = table.id(1);
  // In a file starting with ISA, rows 1 and 2 get seven blanks, the width of a number and its ">".
  // Row k is numbered k-2, so row 5 shows "     3>". A file starting with ST numbers its rows as
  // they are.
  if (first == "ISA" && view <= 4) {
    if (k > 2)
      appendNumber6(line, k - 2);
    else
      line.append(7, ' ');
  } else if (first == "ST") {
    appendNumber6(line, k);
  }

  switch (view) {
    case 1: {
      const SegmentRow r = table.row(k);
      line += r.loopTag;
      if (r.loopTag.size() < 6) line.append(6 - r.loopTag.size(), ' ');
      // The level digit gives the number of dashes: '3' gives "---". Any other byte gives none.
      if (r.levelDigit >= '0' && r.levelDigit <= '9') line.append(static_cast<std::size_t>(r.levelDigit - '0'), '-');
      line += ' ';
      line += text;
      if (hasSeg && hasEle)
        line += "  Error";
      else if (hasSeg)
        line += "  Segment Error";
      else if (hasEle)
        line += "  Element Error";
      break;
    }
    case 2:
    case 5:
      line += " - ";
      line += text;
      break;
    case 3:
      line += " - ";
      line += table.id(k);
      line += ' ';
      line += segNote;
      break;
    case 4:
      line += " - ";
      line += table.id(k);
      line += ' ';
      line += eleNote;
      break;
  }
  return line;
}

SegmentListView nextSegmentListView(SegmentListView view) {
  const int next = static_cast<int>(view) + 1;
  // Cycles through 1 to 5; after the last view comes the first.
  return static_cast<SegmentListView>(next == 6 ? 1 : next);
}

std::string segmentListTitle(SegmentListView view) {
  switch (view) {
    case SegmentListView::LoopAndSegment: return "Loop     Segment ID";
    case SegmentListView::Segment: return "Data Segment";
    case SegmentListView::SegmentNote: return "ID   Segment Error Note";
    case SegmentListView::ElementNote: return "ID   Element Error Note";
    case SegmentListView::NumberedSegment: return "Data Segment +2";
  }
  return {};
}

std::string numberedItem(const std::vector<std::string>& list, std::size_t n) {
  // An n outside the list still gives its number: n 0 reads "0 ".
  std::string item = n >= 1 && n <= list.size() ? list[n - 1] : std::string();
  return std::to_string(n) + " " + item;
}

// ---- Values -----------------------------------------------------------------

std::string formatValue(std::string_view value, ValueFormat format) {
  std::string v(value);
  if (format == ValueFormat::Amount) {
    // At least two decimals: "5" and "5." become "5.00", "5.5" "5.50". A
    // third decimal that is not a trailing zero is kept ("100.125"): an
    // amount is shown as sent, never rounded.
    const std::size_t point = v.find('.');
    if (point == std::string::npos) return v + ".00";
    while (v.size() > point + 3 && v.back() == '0') v.pop_back();
    if (v.size() < point + 3) v.append(point + 3 - v.size(), '0');
    return v;
  }
  if (format == ValueFormat::Date) {
    // Any eight-byte value is taken as year, month and day and rearranged to month/day/year, with
    // no check of its digits. Other lengths stay as given.
    if (v.size() == 8) return v.substr(4, 2) + "/" + v.substr(6, 2) + "/" + v.substr(0, 4);
    return v;
  }
  return v;
}

bool hasPoint(std::string_view text) { return text.find('.') != std::string_view::npos; }

std::string beforeFirstPoint(std::string_view text) { return std::string(text.substr(0, text.find('.'))); }

std::string dottedPart(std::string_view text, int n) {
  // n from 0 to 2 picks the first to third piece split at '.'; any other n gives "".
  if (n < 0 || n > 2) return {};
  return std::string(SegmentView::piece(text, '.', n + 1));
}

std::string envelopeValue(const SegmentTable& table, std::string_view name) {
  struct Key {
    std::string_view name, id;
    int element;
  };
  static const Key kKeys[] = {
      {"TRANSACTIONSETDATE", "BHT", 4},      {"TRANSACTIONSETTIME", "BHT", 5}, {"INTERCHANGESENDERID", "ISA", 6},
      {"INTERCHANGERECEIVERID", "ISA", 8}, {"APPLICATIONSENDERID", "GS", 2}, {"APPLICATIONRECEIVERID", "GS", 3},
  };
  const Key* key = nullptr;
  // Keys are tried in table order, and the first match is taken.
  for (const Key& k : kKeys)
    if (matchesKey(name, k.name)) {
      key = &k;
      break;
    }
  if (!key) return {};
  char s = table.delimiters().element;
  for (std::size_t k = 1; k < table.rowCount(); ++k) {
    // Only rows before the first HL are searched, so a value is never read from the rows after it.
    if (table.id(k) == "HL") break;
    if (table.id(k) == key->id) return std::string(SegmentView::elementOrBlankTail(table.text(k), s, key->element));
  }
  return {};
}

std::string runValue(std::string_view name, const ParseRequest& request, std::string_view transactionType) {
  const std::string upper = toUpper(name);
  const std::pair<std::string_view, std::string_view> values[] = {
      {"PARSETYPE", request.type},           {"SOURCEFILE", request.source},
      {"DESTINATIONFOLDER", request.slot3},  {"PARSEOPTIONS", request.options},
      {"DESTINATIONFILE", request.destination}, {"X12TYPE", transactionType},
  };
  // The name is upper-cased before matching, since every key is upper case.
  for (const auto& [key, value] : values)
    if (matchesKey(upper, key)) return std::string(value);
  return {};
}

}  // namespace qv
