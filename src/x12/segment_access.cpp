#include "x12/segment_access.h"

#include "platform/files/files.h"
#include "base/textfile.h"
#include "x12/segment_view.h"

namespace qv {

namespace {

std::string_view trimTrailingBlanks(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::string number6(std::size_t k) { return rightAligned(static_cast<long long>(k), 6) + ">"; }

}  // namespace

// ---- Fields and parts -------------------------------------------------------

std::string CTL70206G(std::string_view text, int n, char separator) {
  return std::string(SegmentView::piece(text, separator, n));
}

std::string CTL70200AG(std::string_view text, char separator, int, int, int n) {
  return std::string(SegmentView::piece(text, separator, n));
}

std::string CTL70200AX(std::string_view text, int n, char separator) {
  return std::string(SegmentView::piece(text, separator, n));
}

int CTL70200F(std::string_view text, char separator) {
  return static_cast<int>(SegmentView::pieceCount(text.substr(0, text.empty() ? 0 : text.size() - 1), separator));
}

// ---- Rows of a kind ---------------------------------------------------------

namespace {

bool rowIsKind(const SegmentTable& table, std::size_t k, std::string_view kind) {
  char s = table.delimiters().element;
  std::string_view id = table.id(k);
  if (kind == "HL") return id == "HL" && matchesKey(SegmentView::elementOrBlankTail(table.text(k), s, 3), "22");
  if (kind == "ISA") return id == "ISA";
  if (kind == "ST") return id == "ST";
  if (kind == "NM185") return id == "NM1" && matchesKey(SegmentView::elementOrBlankTail(table.text(k), s, 1), "85");
  return false;
}

}  // namespace

std::size_t CTL70200AA(std::string_view kind, const SegmentTable& table) {
  std::size_t n = 0;
  for (std::size_t k = 1; k < table.rowCount(); ++k) n += rowIsKind(table, k, kind);
  return n;
}

std::string interchangeVersionText(std::string_view isa12) {
  if (matchesKey(isa12, "00401")) return "4010";
  if (matchesKey(isa12, "00501")) return "5010";
  return std::string(isa12);
}

std::string CTL70200AB(const SegmentTable& table, std::size_t k, int what, std::string_view id) {
  if (k < 1) return {};
  char s = table.delimiters().element;
  std::size_t seen = 0;
  for (std::size_t r = 1; r < table.rowCount(); ++r) {
    if (table.id(r) == id) {
      ++seen;
      if (seen > k) break;
    }
    if (seen != k) continue;
    std::string_view rid = table.id(r);
    std::string_view text = table.text(r);
    auto element = [&](int i) { return SegmentView::elementOrBlankTail(text, s, i); };
    switch (what) {
      case 1:
        if (rid == "ST") return std::string(element(1));
        break;
      case 2:
        if (rid == "ISA") return std::string(element(13));
        break;
      case 3:
        if (rid == "ST") return std::string(element(3));
        break;
      case 4:
        if (rid == "ISA") return interchangeVersionText(element(12));
        break;
      case 10:
        if (rid == "NM1" && matchesKey(element(1), "IL")) return std::string(element(3));
        break;
      case 11:
        if (rid == "NM1" && matchesKey(element(1), "41")) return std::string(element(3));
        break;
      default: return {};
    }
  }
  return {};
}

std::size_t CTL70200AZ(std::string_view kind, const SegmentTable& table, std::size_t n) {
  std::size_t seen = 0;
  for (std::size_t k = 1; k < table.rowCount(); ++k)
    if (rowIsKind(table, k, kind) && ++seen == n) return k;
  return 0;
}

std::uint64_t CTL70200AD(const SegmentTable& table, std::size_t n, int kind) {
  std::size_t seen = 0;
  std::uint64_t lastHl = 0;
  char s = table.delimiters().element;
  for (std::size_t k = 1; k < table.rowCount(); ++k) {
    std::string_view id = table.id(k);
    if (kind == 1 && id == "HL" && matchesKey(SegmentView::elementOrBlankTail(table.text(k), s, 3), "22") && ++seen == n)
      return table.row(k).position;
    if (kind == 2 && id == "CLP" && ++seen == n) return table.row(k).position;
    if (kind == 3 && id == "HL") lastHl = table.row(k).position;
  }
  return kind == 3 ? lastHl : 0;
}

std::size_t CTL70200R(const SegmentTable& table, std::size_t startRow, std::string_view searchText) {
  std::string wanted = toUpper(trimTrailingBlanks(searchText));
  if (wanted.empty()) return startRow;
  for (std::size_t k = startRow + 1; k < table.rowCount(); ++k)
    if (toUpper(table.text(k)).find(wanted) != std::string::npos) return k;
  return startRow;
}

// ---- Segment list lines -----------------------------------------------------

bool noteCounts(std::string_view note) { return trimTrailingBlanks(note).size() > 1; }

std::string CTL70200A(const SegmentTable& table, std::size_t k, int view) {
  if (k < 1 || k > table.rowCount() || view < 1 || view > 5) return {};
  std::string line;
  std::string segNote = table.segmentNote(k);
  std::string eleNote = table.elementNote(k);
  bool hasSeg = noteCounts(segNote), hasEle = noteCounts(eleNote);
  if (view == 1) {
    if (hasSeg) line += "*";
    if (hasEle) line += "*";
  }
  if (view == 5) line += number6(k);
  std::string_view first = table.id(1);
  if (first == "ISA" && view <= 4)
    line += k > 2 ? number6(k - 2) : std::string(7, ' ');
  else if (first == "ST")
    line += number6(k);

  const SegmentRow& r = table.row(k);
  switch (view) {
    case 1: {
      std::string tag(r.loopTag);
      if (tag.size() < 6) tag.resize(6, ' ');
      line += tag;
      if (r.levelDigit >= '0' && r.levelDigit <= '9') line.append(static_cast<std::size_t>(r.levelDigit - '0'), '-');
      line += ' ';
      line += r.text;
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
      line += r.text;
      break;
    case 3:
      line += " - ";
      line += r.id;
      line += ' ';
      line += segNote;
      break;
    case 4:
      line += " - ";
      line += r.id;
      line += ' ';
      line += eleNote;
      break;
  }
  return line;
}

int CTL70200M(int view) { return view + 1 == 6 ? 1 : view + 1; }

std::string CTL70200N(int view) {
  switch (view) {
    case 1: return "Loop     Segment ID";
    case 2: return "Data Segment";
    case 3: return "ID   Segment Error Note";
    case 4: return "ID   Element Error Note";
    case 5: return "Data Segment +2";
    default: return {};
  }
}

std::string CTL70200V(const std::vector<std::string>& list, std::size_t n) {
  std::string item = n >= 1 && n <= list.size() ? list[n - 1] : std::string();
  return std::to_string(n) + " " + item;
}

// ---- Values -----------------------------------------------------------------

std::string CTL70200AF(std::string_view value, std::string_view kind) {
  std::string v(value);
  if (kind == "$") {
    std::size_t n = v.size();
    if (n >= 3 && v[n - 3] == '.') return v;
    if (n >= 2 && v[n - 2] == '.') return v + "0";
    return v + ".00";
  }
  if (kind == "D") {
    if (v.size() == 8) return v.substr(4, 2) + "/" + v.substr(6, 2) + "/" + v.substr(0, 4);
    return v;
  }
  return v;
}

bool CTL70200AS(std::string_view text) { return text.find('.') != std::string_view::npos; }

std::string CTL70200AT(std::string_view text) { return std::string(text.substr(0, text.find('.'))); }

std::string CTL70200AW(std::string_view text, int n) {
  if (n < 0 || n > 2) return {};
  return std::string(SegmentView::piece(text, '.', n + 1));
}

std::string CTL70200AM(const SegmentTable& table, std::string_view name) {
  struct Key {
    std::string_view name, id;
    int element;
  };
  static const Key kKeys[] = {
      {"TRANSACTIONSETDATE", "BHT", 4},      {"TRANSACTIONSETTIME", "BHT", 5}, {"INTERCHANGESENDERID", "ISA", 6},
      {"INTERCHANGERECEIVERID", "ISA", 8}, {"APPLICATIONSENDERID", "GS", 2}, {"APPLICATIONRECEIVERID", "GS", 3},
  };
  const Key* key = nullptr;
  for (const Key& k : kKeys)
    if (matchesKey(name, k.name)) {
      key = &k;
      break;
    }
  if (!key) return {};
  char s = table.delimiters().element;
  for (std::size_t k = 1; k < table.rowCount(); ++k) {
    if (table.id(k) == "HL") break;
    if (table.id(k) == key->id) return std::string(SegmentView::elementOrBlankTail(table.text(k), s, key->element));
  }
  return {};
}

std::string CTL70200AV(std::string_view name, const ParseRequest& request, std::string_view transactionType) {
  const std::string upper = toUpper(name);
  const std::pair<std::string_view, std::string_view> values[] = {
      {"PARSETYPE", request.type},           {"SOURCEFILE", request.source},
      {"DESTINATIONFOLDER", request.slot3},  {"PARSEOPTIONS", request.options},
      {"DESTINATIONFILE", request.destination}, {"X12TYPE", transactionType},
  };
  for (const auto& [key, value] : values)
    if (matchesKey(upper, key)) return std::string(value);
  return {};
}

}  // namespace qv
