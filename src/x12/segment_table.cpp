#include "x12/segment_table.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <set>

#include "platform/files/files.h"
#include "base/textfile.h"
#include "x12/segment_view.h"

namespace qv {

namespace {

constexpr std::string_view kHlMarker = "---------";

bool isLineSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trimLineSpace(std::string_view s) {
  while (!s.empty() && isLineSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isLineSpace(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view trimLeadingLineSpace(std::string_view s) {
  while (!s.empty() && isLineSpace(s.front())) s.remove_prefix(1);
  return s;
}

// Loop tags live as long as the program: rows keep views of them.
std::string_view internTag(std::string_view tag) {
  static std::set<std::string, std::less<>> pool;
  auto it = pool.find(tag);
  if (it == pool.end()) it = pool.emplace(tag).first;
  return *it;
}

// The level digit an id sets or takes; '\0' for ids without a level.
// setsLevel tells whether the id changes the current level.
char levelFor(std::string_view id, char current, bool& setsLevel) {
  setsLevel = true;
  if (id == "ISA" || id == "IEA") return '1';
  if (id == "GS" || id == "GE") return '2';
  if (id == "ST" || id == "SE") return '3';
  if (id == "BHT") return '4';
  if (id == "SBR") return '6';
  if (id == "PAT") return '7';
  if (id == "CLM") return '8';
  if (id == "LX") return '9';
  setsLevel = false;
  static const std::string_view kTakesLevel[] = {"REF", "NM1", "PER", "HL", "CLP", "N3",  "N4", "DMG",
                                                 "HI",  "PRV", "DTP", "SV1", "SV2", "SV3", "SVC"};
  for (auto k : kTakesLevel)
    if (id == k) return current;
  return '\0';
}

// The loop-tag rules, applied to one finished row.
class LoopTagger {
 public:
  LoopTagger(char separator, const LoopList& loopList)
      : s_(separator),
        firstLoop_(internTag(loopList.empty() ? std::string_view("1000A") : std::string_view(loopList[0]))) {}

  void tag(std::vector<SegmentRow>& rows, std::size_t index) {
    std::string_view t = trimLeadingLineSpace(rows[index].text);
    SegmentRow& row = rows[index];
    SegmentRow* previous = index > 0 ? &rows[index - 1] : nullptr;
    auto starts = [&](std::string_view id, std::string_view code = {}) {
      if (code.empty()) return t.substr(0, id.size()) == id;
      return t.size() >= id.size() + 1 + code.size() && t.substr(0, id.size()) == id && t[id.size()] == s_ &&
             t.substr(id.size() + 1, code.size()) == code;
    };
    auto remember = [&](std::string_view tag) {
      row.loopTag = tag;
      last_ = tag;
    };
    bool afterHl = previous && previous->loopTag == kHlMarker;
    if (starts("PER", "IC") || starts("NM1", "41")) {
      remember(firstLoop_);
    } else if (starts("NM1", "40")) {
      remember("1000B");
    } else if (starts("NM1", "85") || starts("NM1", "87") || starts("REF", "1C")) {
      remember("2010AA");
    } else if (starts("NM1", "IL")) {
      remember("2010BA");
    } else if (starts("NM1", "PR")) {
      remember("2010BB");
    } else if (starts("CLM")) {
      remember("2300");
    } else if (starts("LX")) {
      remember("2400");
    } else if (starts("HL")) {
      row.loopTag = kHlMarker;
    } else if (starts("PRV", "PT")) {
      if (afterHl) {
        row.loopTag = "2000A";
        previous->loopTag = "2000A";
      } else {
        row.loopTag = last_;
      }
    } else if (starts("SBR") || starts("PAT")) {
      if (afterHl) {
        row.loopTag = "2000B";
        previous->loopTag = "2000B";
      } else {
        row.loopTag = {};
      }
    } else {
      static const std::string_view kTakesLast[] = {"N3", "N4", "DMG", "HI", "SV1", "SV2", "SV3", "DTP", "PRV"};
      for (auto k : kTakesLast)
        if (starts(k)) {
          row.loopTag = last_;
          return;
        }
    }
  }

 private:
  char s_;
  std::string_view firstLoop_;
  std::string_view last_;
};

bool isTailFiller(char c) { return isLineSpace(c) || c == '\x1a' || c == '\0'; }

}  // namespace

// ---- SegmentTable -----------------------------------------------------------

SegmentTable::SegmentTable()
    : buffer_(std::make_shared<const std::string>()),
      delimiters_(std::make_shared<const Delimiters>()),
      notes_(std::make_shared<SegmentNotes>()) {}

std::string SegmentTable::levelDigit(std::size_t k) const {
  char c = row(k).levelDigit;
  return c ? std::string(1, c) : std::string();
}

void SegmentTable::setDelimiters(const Delimiters& d) { delimiters_ = std::make_shared<const Delimiters>(d); }

std::string SegmentTable::segmentNote(std::size_t k) const {
  auto it = notes_->segment.find(row(k).key);
  return it == notes_->segment.end() ? std::string() : it->second;
}

std::string SegmentTable::elementNote(std::size_t k) const {
  auto it = notes_->element.find(row(k).key);
  return it == notes_->element.end() ? std::string() : it->second;
}

void SegmentTable::setSegmentNote(std::size_t k, std::string note) { notes_->segment[row(k).key] = std::move(note); }

void SegmentTable::setElementNote(std::size_t k, std::string note) { notes_->element[row(k).key] = std::move(note); }

std::string SegmentTable::column(std::size_t k, int col) const {
  const SegmentRow& r = row(k);
  auto number = [](long long v) { return v < 0 ? std::string() : std::to_string(v); };
  switch (col) {
    case 1: return std::string(r.id);
    case 2: return std::string(r.text);
    case 3: return levelDigit(k);
    case 4: return std::string(r.loopTag);
    case 5: return segmentNote(k);
    case 6: return elementNote(k);
    case 8: return number(r.setClaim);
    case 9: return r.position ? std::to_string(r.position) : std::string();
    case 10: return number(r.fileClaim);
    case 11: return number(r.interchangeClaim);
    case 12: return number(r.hl20Count);
    case 13: {
      const Delimiters& d = delimiters();
      return std::string{d.terminator, d.element, d.subElement};
    }
    default: return {};
  }
}

SegmentTable SegmentTable::emptyCopy() const {
  SegmentTable copy;
  copy.buffer_ = buffer_;
  copy.delimiters_ = delimiters_;
  copy.notes_ = notes_;
  return copy;
}

// ---- Reading and counting ---------------------------------------------------

std::string readX12Bytes(const std::filesystem::path& file, std::vector<std::string>* alerts) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return {};
  auto size = std::filesystem::file_size(file, ec);
  if (ec) size = 0;
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) {
    if (alerts) alerts->push_back("Cfile <ERROR> FC-Fread #" + rightAligned(errno, 2));
    return {};
  }
  // Read straight into the result up to the size the file had when it was
  // opened, then in small pieces whatever was added to it since.
  constexpr std::size_t kPiece = 1'000'000;
  constexpr std::size_t kTailPiece = 4096;
  std::string bytes;
  bytes.reserve(size);
  for (;;) {
    const std::size_t have = bytes.size();
    const std::size_t want = have < size ? std::min<std::size_t>(size - have, kPiece) : kTailPiece;
    char tail[kTailPiece];
    char* into = tail;
    if (have < size) {
      bytes.resize(have + want);
      into = bytes.data() + have;
    }
    const std::size_t got = std::fread(into, 1, want, f);
    if (into == tail)
      bytes.append(tail, got);
    else
      bytes.resize(have + got);
    if (got < want) {
      if (std::ferror(f) && alerts) alerts->push_back("Cfile <ERROR> FC-Fread #" + rightAligned(errno, 2));
      break;
    }
  }
  std::fclose(f);
  return bytes;
}

std::size_t countTerminators(std::string_view bytes, char terminator) {
  std::size_t n = 0;
  for (char c : bytes) n += c == terminator;
  return n;
}

std::size_t countTerminatorsInFile(const std::filesystem::path& file, char terminator) {
  return countTerminators(readX12Bytes(file), terminator);
}

void resetRows(SegmentTable& table, std::size_t rowCount) {
  table.rows().assign(rowCount, SegmentRow{});
  for (std::size_t i = 0; i < rowCount; ++i) table.rows()[i].key = static_cast<std::uint32_t>(i + 1);
}

LoopList standardLoopList() {
  LoopList list = {"1000A", "1000B", "2000A", "2010AA", "2010AB", "2000B", "2010BA", "2010BB", "2010BC", "2010BD",
                   "2000C", "2000CA", "2300", "2305", "2310A", "2310B", "2310B", "2310C", "2310D", "2310E",
                   "2320"};
  for (char c = 'A'; c <= 'H'; ++c) list.push_back(std::string("2330") + c);
  list.push_back("2400");
  for (char c = 'A'; c <= 'G'; ++c) list.push_back(std::string("2420") + c);
  list.push_back("2430");
  list.push_back("2440");
  list.push_back("");
  return list;
}

std::size_t countHlRows(const SegmentTable& table, HlLevel level) {
  std::string_view code = level == HlLevel::InformationSource ? "20" : "22";
  char s = table.delimiters().element;
  std::size_t n = 0;
  for (std::size_t k = 1; k < table.rowCount(); ++k)
    if (table.id(k) == "HL" && matchesKey(SegmentView::elementOrBlankTail(table.text(k), s, 3), code)) ++n;
  return n;
}

// ---- Loading ----------------------------------------------------------------

void loadSegmentTable(SegmentTable& table, std::string bytes, std::size_t rowCount, const Delimiters& delimiters,
                      const LoopList& loopList, std::size_t startOffset, std::size_t endOffset,
                      const LoadProgress& progress) {
  resetRows(table, rowCount);
  table.setDelimiters(delimiters);
  table.setEndsInsideSegment(false);
  for (char& c : bytes)
    if (c == ',') c = ' ';
  auto owned = std::make_shared<const std::string>(std::move(bytes));
  table.setBuffer(owned);
  std::string_view buf = *owned;

  std::size_t end = endOffset > 0 && endOffset < buf.size() ? endOffset : buf.size();
  std::size_t begin = startOffset < end ? startOffset : end;
  std::vector<SegmentRow>& rows = table.rows();
  const char term = delimiters.terminator;
  const char sep = delimiters.element;
  LoopTagger tagger(sep, loopList);

  std::size_t filled = 0;
  std::size_t segStart = begin;
  bool haveId = false;
  char level = '0';
  int lastPercent = -1;
  const std::size_t total = end - begin;

  auto startId = [&](std::size_t p) {
    SegmentRow& r = rows[filled];
    std::string_view raw = buf.substr(segStart, p - segStart);
    r.id = trimLineSpace(raw);
    bool setsLevel = false;
    char digit = levelFor(r.id, level, setsLevel);
    if (setsLevel) level = digit;
    r.levelDigit = digit;
    if (r.id == "HL" || r.id == "CLP")
      r.position = static_cast<std::uint64_t>(r.id.data() - buf.data()) + 1;
    haveId = true;
  };

  std::size_t p = begin;
  for (; p < end && filled < rows.size(); ++p) {
    char c = buf[p];
    if (c == term) {
      rows[filled].text = buf.substr(segStart, p - segStart);
      tagger.tag(rows, filled);
      ++filled;
      segStart = p + 1;
      haveId = false;
    } else if (c == sep && !haveId) {
      startId(p);
    }
    if (progress && total > 0) {
      int percent = static_cast<int>((p - begin + 1) * 100 / total);
      if (percent != lastPercent) {
        lastPercent = percent;
        progress(percent);
      }
    }
  }

  // Bytes after the last terminator: a segment the file ends inside of.
  std::string_view tail = buf.substr(segStart, end - segStart);
  bool tailHasData = false;
  if (tail.find(term) == std::string_view::npos)
    for (char c : tail)
      if (!isTailFiller(c)) {
        tailHasData = true;
        break;
      }
  if (tailHasData) {
    if (filled == rows.size()) {
      rows.emplace_back();
      rows.back().key = static_cast<std::uint32_t>(rows.size());
    }
    haveId = false;
    std::size_t sepAt = tail.find(sep);
    if (sepAt != std::string_view::npos) startId(segStart + sepAt);
    rows[filled].text = tail;
    tagger.tag(rows, filled);
    ++filled;
    table.setEndsInsideSegment(true);
  }
  rows.resize(filled);
  numberClaims(table);
}

void loadSegmentTableFromFile(const std::filesystem::path& file, SegmentTable& table, std::size_t rowCount,
                              const Delimiters& delimiters, const LoopList& loopList, std::size_t startOffset,
                              std::size_t endOffset, std::vector<std::string>* alerts,
                              const LoadProgress& progress) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    if (alerts) alerts->push_back(file.string() + " File Not Found (1)");
    resetRows(table, rowCount);
    table.setDelimiters(delimiters);
    numberClaims(table);
    return;
  }
  loadSegmentTable(table, readX12Bytes(file, alerts), rowCount, delimiters, loopList, startOffset, endOffset,
                   progress);
}

void numberClaims(SegmentTable& table) {
  const std::size_t n = table.rowCount();
  if (n == 0) return;
  const char s = table.delimiters().element;
  const std::size_t hl20Total = countHlRows(table, HlLevel::InformationSource);
  const std::size_t hl22Total = countHlRows(table, HlLevel::Subscriber);
  int setCounter = 0, interchangeCounter = 0, fileCounter = 0, hl20Counter = 0;
  std::string_view st01;
  for (std::size_t k = 1; k < n; ++k) {
    SegmentRow& r = table.row(k);
    if (r.id == "ISA") {
      st01 = {};
      setCounter = 0;
      interchangeCounter = 0;
    } else if (r.id == "ST") {
      setCounter = 0;
      st01 = SegmentView::elementOrBlankTail(r.text, s, 1);
    }
    bool opens = false;
    if (!st01.empty()) {
      if (matchesKey(st01, "837")) {
        if (r.id == "HL") {
          std::string_view code = SegmentView::elementOrBlankTail(r.text, s, 3);
          bool is20 = matchesKey(code, "20"), is22 = matchesKey(code, "22");
          opens = (hl20Total > 1 && hl22Total != hl20Total && is22) || (hl20Total == 1 && is22) ||
                  (hl20Total > 1 && hl22Total == hl20Total && is20);
          if (is20) ++hl20Counter;
        }
      } else if (matchesKey(st01, "270") || matchesKey(st01, "271") || matchesKey(st01, "276") ||
                 matchesKey(st01, "277")) {
        opens = r.id == "HL" && matchesKey(SegmentView::elementOrBlankTail(r.text, s, 3), "22");
      } else if (matchesKey(st01, "835")) {
        opens = r.id == "CLP";
      } else if (matchesKey(st01, "997")) {
        opens = r.id == "AK3" || r.id == "AK4";
      } else if (matchesKey(st01, "999")) {
        opens = r.id == "IK3" || r.id == "IK4";
      } else if (matchesKey(st01, "864")) {
        opens = r.id == "MSG";
      }
    }
    if (opens) {
      ++setCounter;
      ++interchangeCounter;
      ++fileCounter;
    }
    if (setCounter > 0) {
      r.setClaim = setCounter;
      r.fileClaim = fileCounter;
      r.interchangeClaim = interchangeCounter;
    } else {
      r.setClaim = r.fileClaim = r.interchangeClaim = SegmentRow::kEmpty;
    }
    r.hl20Count = hl20Counter;
  }
}

ClaimStartIndex findClaimStarts(const SegmentTable& table, ClaimNumbering numbering) {
  ClaimStartIndex index;
  std::size_t wanted = 1;
  for (std::size_t k = 1; k < table.rowCount(); ++k) {
    const SegmentRow& r = table.row(k);
    int value = numbering == ClaimNumbering::File  ? r.fileClaim
                : numbering == ClaimNumbering::Set ? r.setClaim
                                                   : r.interchangeClaim;
    if (value < 0) value = 0;
    if (static_cast<std::size_t>(value) == wanted) {
      if (wanted == 1)
        index.starts[0] = k;
      else
        index.starts.push_back(k);
      ++wanted;
    }
  }
  return index;
}

SegmentTable loadX12File(const std::filesystem::path& file, const Delimiters& delimiters, std::size_t startOffset,
                         std::vector<std::string>* alerts, const LoadProgress& progress) {
  SegmentTable table;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    if (alerts) alerts->push_back(file.string() + " File Not Found (1)");
    return table;
  }
  std::string bytes = readX12Bytes(file, alerts);
  std::size_t count = countTerminators(bytes, delimiters.terminator);
  loadSegmentTable(table, std::move(bytes), count, delimiters, standardLoopList(), startOffset, 0, progress);
  return table;
}

}  // namespace qv
