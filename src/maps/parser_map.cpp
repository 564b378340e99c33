#include "maps/parser_map.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <type_traits>
#include <utility>

#include "base/kept_readings.h"
#include "platform/files/files.h"

namespace fs = std::filesystem;

namespace qv {

namespace {

constexpr std::array<std::string_view, kParserMapFieldColumns> kFieldLabels = {
    "Field Name",
    "Field width",
    "Segment",
    "Segment Qualifier",
    "Qualifier Position",
    "Element Position",
    "Subelement Position",
    "Condition Field",
    "Occurence",
    "Level",
    "Service Line Number",
    "Field Description",
    "Data Starting Position Within the Field",
    "Length of Data",
    "Function",
    "Previous Segment",
    "Previous Segment Qualifier",
    "Previous Segment Qualifier Position",
    "Toggle Off Field",
};

constexpr std::string_view kTransactionTypeKeyword = "X12TRANSACTIONTYPE=";
constexpr std::string_view kVersionKeyword = "VERSION=";
constexpr std::string_view kKeyHeaderKeyword = "KEYHEADERFIELD=";
constexpr std::string_view kKeyRecordKeyword = "KEYFIELD=";
constexpr std::string_view kKeyDocumentKeyword = "KEYDOCFIELD=";
constexpr std::string_view kKeyLineKeyword = "KEYLINEFIELD=";
constexpr std::string_view kKeyTrailerKeyword = "KEYTRAILERFIELD=";
constexpr std::string_view kFieldKeyword = "FIELD=";
constexpr std::string_view kSegmentKeyword = "SEGMENT=";
constexpr std::string_view kScreenKeyword = "SCREEN=";

struct KeywordKind {
  std::string_view keyword;
  MapLineKind kind;
};

// Keywords recognised on the trimmed, upper-cased line.
constexpr std::array<KeywordKind, 10> kTrimmedKeywords = {{
    {kTransactionTypeKeyword, MapLineKind::TransactionType},
    {kVersionKeyword, MapLineKind::Version},
    {kKeyHeaderKeyword, MapLineKind::KeyHeader},
    {kKeyRecordKeyword, MapLineKind::KeyRecord},
    {kKeyDocumentKeyword, MapLineKind::KeyDocument},
    {kKeyLineKeyword, MapLineKind::KeyLine},
    {kKeyTrailerKeyword, MapLineKind::KeyTrailer},
    {kFieldKeyword, MapLineKind::Field},
    {kSegmentKeyword, MapLineKind::Segment},
    {kScreenKeyword, MapLineKind::Screen},
}};

constexpr std::size_t kLongestTrimmedKeyword = [] {
  std::size_t longest = 0;
  for (const KeywordKind& k : kTrimmedKeywords) longest = std::max(longest, k.keyword.size());
  return longest;
}();

// The table lists the kinds in their order, from TransactionType on: a
// kind's keyword is found by its place (every line of a map asks).
constexpr bool keywordsInKindOrder() {
  for (std::size_t i = 0; i < kTrimmedKeywords.size(); ++i)
    if (static_cast<std::size_t>(kTrimmedKeywords[i].kind) != i + static_cast<std::size_t>(MapLineKind::TransactionType))
      return false;
  return true;
}
static_assert(keywordsInKindOrder());

std::string_view keywordOf(MapLineKind kind) {
  const auto i = static_cast<std::size_t>(kind) - static_cast<std::size_t>(MapLineKind::TransactionType);
  return i < kTrimmedKeywords.size() ? kTrimmedKeywords[i].keyword : std::string_view();
}

// How many pieces the text has between its commas, at most maxPieces.
std::size_t commaPieceCount(std::string_view text, std::size_t maxPieces) {
  return std::min(maxPieces, static_cast<std::size_t>(std::count(text.begin(), text.end(), ',')) + 1);
}

// The first count pieces of the text between its commas (count from
// commaPieceCount; text past the last piece's comma is dropped), each
// handed to take(index, piece). Counted first, a caller makes its list at
// its final size.
template <class Take>
void forEachCommaPiece(std::string_view text, std::size_t count, Take take) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t comma = text.find(',', start);
    std::string_view piece = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    if (i + 1 == count && comma != std::string_view::npos) {
      // The last slot now ends the row as written back, and a line's
      // blanks and tabs at its end are not kept: a slot cut from a longer
      // line keeps none either, so the row reads the same once saved.
      while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t')) piece.remove_suffix(1);
    }
    take(i, piece);
    start = comma + 1;
  }
}

std::vector<std::string> splitAtCommas(std::string_view text, std::size_t maxPieces) {
  const std::size_t count = commaPieceCount(text, maxPieces);
  std::vector<std::string> pieces;
  pieces.reserve(count);
  forEachCommaPiece(text, count, [&](std::size_t, std::string_view piece) { pieces.emplace_back(piece); });
  return pieces;
}

// Slot index of the envelope settings, in the order of kMapEnvelopeKeys.
template <class Envelope>
auto envelopeSlot(Envelope& e, std::size_t index) -> decltype(&e.isa05) {
  std::array<decltype(&e.isa05), 14> slots = {&e.isa05, &e.isa06, &e.isa07, &e.isa08, &e.isa11,
                                                        &e.isa13, &e.isa15, &e.gs1,   &e.gs2,   &e.gs3,
                                                        &e.gs6,   &e.gs8,   &e.st2,   &e.st3};
  return index < slots.size() ? slots[index] : nullptr;
}

// The envelope keyword a line begins with, as written, or npos.
std::size_t envelopeKeyIndex(std::string_view text) {
  // Most lines begin with no envelope keyword's letter: one test each.
  if (text.empty()) return std::string_view::npos;
  for (std::size_t i = 0; i < kMapEnvelopeKeys.size(); ++i)
    if (text.front() == kMapEnvelopeKeys[i].front() && matchesKey(text, kMapEnvelopeKeys[i])) return i;
  return std::string_view::npos;
}

std::string withoutVerticalTabs(std::string_view text) {
  // Copied a run at a time between the tabs, not a character at a time.
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  for (std::size_t tab = text.find('\v'); tab != std::string_view::npos; tab = text.find('\v', start)) {
    out.append(text, start, tab - start);
    start = tab + 1;
  }
  out.append(text, start, std::string_view::npos);
  return out;
}

// A map row made from its line where the list places it: the list's
// in-place construction converts this into the row, so each column is
// made once from its text, not made empty and then overwritten (a map
// holds thousands of rows).
struct FieldOfLine {
  std::string_view text;  // after "FIELD="

  operator ParserMapField() const { return parseFieldColumns(text); }
};

// Keeps a line's text with the map's texts and returns the view of it.
// The last text kept is written on where it has room and no other map
// shares it: bytes a line views are never moved or changed.
std::string_view keptLineText(ParserMap& map, std::string_view text) {
  constexpr std::size_t kTextBlock = 4096;
  if (map.lineTexts.empty() || map.lineTexts.back().use_count() != 1 ||
      map.lineTexts.back()->capacity() - map.lineTexts.back()->size() < text.size()) {
    auto block = std::make_shared<std::string>();
    block->reserve(std::max(kTextBlock, text.size()));
    map.lineTexts.push_back(std::move(block));
  }
  std::string& kept = *map.lineTexts.back();
  const std::size_t at = kept.size();
  kept.append(text);
  return std::string_view(kept.data() + at, text.size());
}

// A new row's index as a line keeps it. A map of four billion rows would
// take hundreds of gigabytes: one is refused rather than miscounted.
std::uint32_t rowIndex(std::size_t index) {
  if (index > UINT32_MAX) throw std::length_error("Mapping Error : too many rows");
  return static_cast<std::uint32_t>(index);
}

// Decodes line index of the map, of the kind mapLineKind gives for its
// text, into the views.
void decodeLine(ParserMap& map, std::size_t index, MapLineKind kind) {
  MapLine& line = map.lines[index];
  line.kind = kind;
  line.item = 0;
  const std::string_view trimmed = trimBlanks(line.text);
  const std::string_view keyword = keywordOf(line.kind);
  const std::string_view rest = trimmed.substr(std::min(keyword.size(), trimmed.size()));
  auto setKey = [&](MapKey& key) {
    key.given = true;
    key.value = toUpper(rest);
    key.entries = splitKeyList(key.value);
  };
  switch (line.kind) {
    case MapLineKind::Other:
      break;
    case MapLineKind::TransactionType:
      map.transactionType = toUpper(rest);
      map.transactionTypeGiven = true;
      break;
    case MapLineKind::Version:
      map.version = toUpper(rest);
      map.versionGiven = true;
      break;
    case MapLineKind::KeyHeader: setKey(map.keyHeaderField); break;
    case MapLineKind::KeyRecord: setKey(map.keyField); break;
    case MapLineKind::KeyDocument: setKey(map.keyDocField); break;
    case MapLineKind::KeyLine: setKey(map.keyLineField); break;
    case MapLineKind::KeyTrailer: setKey(map.keyTrailerField); break;
    case MapLineKind::Field:
      line.item = rowIndex(map.fields.size());
      map.fields.emplace_back(FieldOfLine{rest});
      break;
    case MapLineKind::Segment:
      line.item = rowIndex(map.segments.size());
      map.segments.push_back(parseSegmentSlots(rest));
      break;
    case MapLineKind::Screen:
      line.item = rowIndex(map.screens.size());
      map.screens.push_back(MapScreenRow{splitAtCommas(rest, kMapRowSlots)});
      break;
    case MapLineKind::Envelope: {
      const std::size_t k = envelopeKeyIndex(line.text);
      std::optional<std::string>* slot = envelopeSlot(map.envelope, k);
      if (slot && !slot->has_value()) *slot = std::string(line.text.substr(kMapEnvelopeKeys[k].size()));
      break;
    }
  }
}

void clearViews(ParserMap& map) {
  map.fields.clear();
  map.segments.clear();
  map.screens.clear();
  map.transactionType.clear();
  map.version.clear();
  map.transactionTypeGiven = false;
  map.versionGiven = false;
  map.keyHeaderField = MapKey{};
  map.keyField = MapKey{};
  map.keyDocField = MapKey{};
  map.keyLineField = MapKey{};
  map.keyTrailerField = MapKey{};
  map.envelope = MapEnvelope{};
}

// How many LF bytes the text holds: a search from one to the next, not a
// test of every byte.
std::size_t lineFeedCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) ++count;
  return count;
}

bool isBlankText(std::string_view text) {
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\v') return false;
  return true;
}

std::string_view elementAt(std::span<const std::string_view> elements, std::size_t k) {
  return k < elements.size() ? elements[k] : std::string_view();
}

std::string_view firstKeyEntry(const std::vector<std::string>& keyList) {
  return keyList.empty() ? std::string_view() : std::string_view(keyList.front());
}

}  // namespace

const std::array<std::string_view, 14> kMapEnvelopeKeys = {"ISA05=", "ISA06=", "ISA07=", "ISA08=", "ISA11=",
                                                           "ISA13=", "ISA15=", "GS1=",   "GS2=",   "GS3=",
                                                           "GS6=",   "GS8=",   "ST2=",   "ST3="};

int mapColumnNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  long long n = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    n = n * 10 + (text[i] - '0');
    if (n > INT_MAX) return INT_MAX;
  }
  return static_cast<int>(n);
}

namespace {

// A row's columns are kept with 32-bit ends; a longer row (a line of
// gigabytes) is refused rather than cut.
std::uint32_t fieldTextEnd(std::size_t size) {
  if (size > UINT32_MAX) throw std::length_error("Mapping Error : FIELD= line too long");
  return static_cast<std::uint32_t>(size);
}

}  // namespace

ParserMapField::ParserMapField(const ParserMapField& other)
    : columnCount_(other.columnCount_), bounds_(other.bounds_) {
  const std::size_t size = other.size_;
  if (size) std::memcpy(textOfSize(size), other.text(), size);
}

ParserMapField::ParserMapField(ParserMapField&& other) noexcept
    : size_(other.size_), columnCount_(other.columnCount_), bounds_(other.bounds_), heap_(std::move(other.heap_)) {
  if (size_ <= kInlineBytes && size_) std::memcpy(inline_, other.inline_, size_);
  other.size_ = 0;
  other.columnCount_ = 0;
  other.bounds_ = {};
}

ParserMapField& ParserMapField::operator=(const ParserMapField& other) {
  if (this == &other) return *this;
  columnCount_ = other.columnCount_;
  bounds_ = other.bounds_;
  const std::size_t size = other.size_;
  char* text = textOfSize(size);
  if (size) std::memcpy(text, other.text(), size);
  return *this;
}

ParserMapField& ParserMapField::operator=(ParserMapField&& other) noexcept {
  if (this == &other) return *this;
  size_ = other.size_;
  columnCount_ = other.columnCount_;
  bounds_ = other.bounds_;
  heap_ = std::move(other.heap_);
  if (size_ <= kInlineBytes && size_) std::memcpy(inline_, other.inline_, size_);
  other.size_ = 0;
  other.columnCount_ = 0;
  other.bounds_ = {};
  return *this;
}

bool ParserMapField::operator==(const ParserMapField& other) const {
  return size_ == other.size_ && columnCount_ == other.columnCount_ && bounds_ == other.bounds_ &&
         (size_ == 0 || std::memcmp(text(), other.text(), size_) == 0);
}

char* ParserMapField::textOfSize(std::size_t size) {
  size_ = fieldTextEnd(size);
  if (size <= kInlineBytes) {
    heap_.reset();
    return inline_;
  }
  heap_.reset(new char[size]);
  return heap_.get();
}

ParserMapField ParserMapField::ofColumns(std::span<const std::string_view> columns) {
  // Sized once and filled by copies: every FIELD= row of a map is made here.
  ParserMapField field;
  const std::size_t count = std::min(columns.size(), static_cast<std::size_t>(kColumns));
  std::size_t size = 0;
  for (std::size_t i = 0; i < count; ++i) size += columns[i].size();
  char* const text = field.textOfSize(size);
  std::uint32_t end = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // copy_n, not memcpy: an empty column may have no data pointer.
    std::copy_n(columns[i].data(), columns[i].size(), text + end);
    end += static_cast<std::uint32_t>(columns[i].size());
    field.bounds_[i + 1] = end;
  }
  std::fill(field.bounds_.begin() + static_cast<std::ptrdiff_t>(count) + 1, field.bounds_.end(), end);
  field.columnCount_ = static_cast<int>(count);
  return field;
}

void ParserMapField::setColumn(Column c, std::string_view text) {
  const std::size_t i = index(c);
  const std::size_t begin = bounds_[i];
  const std::size_t end = bounds_[i + 1];
  const std::size_t oldSize = size_;
  const std::size_t newSize = oldSize - (end - begin) + text.size();
  // The new text is joined aside first: the column given may be a view
  // into this field's own text.
  char shortText[kInlineBytes];
  std::string longText;
  char* joined = shortText;
  if (newSize > kInlineBytes) {
    longText.resize(newSize);
    joined = longText.data();
  }
  const char* old = this->text();
  if (begin) std::memcpy(joined, old, begin);
  if (!text.empty()) std::memcpy(joined + begin, text.data(), text.size());
  if (oldSize > end) std::memcpy(joined + begin + text.size(), old + end, oldSize - end);
  char* const stored = textOfSize(newSize);
  if (newSize) std::memcpy(stored, joined, newSize);
  for (std::size_t j = i + 1; j <= kColumns; ++j)
    bounds_[j] = static_cast<std::uint32_t>(bounds_[j] - (end - begin) + text.size());
}

std::string_view parserMapFieldColumn(const ParserMapField& field, int column) {
  if (column < 1 || column > kParserMapFieldColumns) return {};
  return field.column(ParserMapField::columnAt(column));
}

std::string_view parserMapFieldLabel(int column) {
  if (column < 1 || column > kParserMapFieldColumns) return {};
  return kFieldLabels[static_cast<std::size_t>(column - 1)];
}

ParserMapField parseFieldColumns(std::string_view text) {
  // Up to 19 columns, cut at the commas; text past the 19th column's comma
  // is dropped, as splitAtCommas cuts.
  // Every FIELD= row of a map is made here, in one walk from comma to
  // comma: each column is copied as it is found, joined aside (on the
  // stack for a line of usual length), and the row's text is made once at
  // its size. The walk's tests are of pointers only, and nothing is done
  // per column that the line does not write.
  constexpr std::size_t kShortLine = 256;
  char shortText[kShortLine];
  std::string longText;
  char* joined = shortText;
  if (text.size() > kShortLine) {
    longText.resize(text.size());
    joined = longText.data();
  }
  ParserMapField field;
  std::uint32_t* bound = field.bounds_.data() + 1;  // the end of the column being cut
  std::uint32_t* const lastBound = field.bounds_.data() + ParserMapField::kColumns;
  const char* start = text.data();
  const char* const end = start + text.size();
  char* out = joined;
  for (;;) {
    const auto* comma =
        start == end ? nullptr : static_cast<const char*>(std::memchr(start, ',', static_cast<std::size_t>(end - start)));
    const char* columnEnd = comma ? comma : end;
    // The last column ends the row as written back: the line's blanks and
    // tabs at its end are not kept, so a last column cut from a longer
    // line keeps none either, and the row reads the same once saved.
    if (bound == lastBound)
      while (columnEnd != start && (columnEnd[-1] == ' ' || columnEnd[-1] == '\t')) --columnEnd;
    if (columnEnd != start) {
      std::memcpy(out, start, static_cast<std::size_t>(columnEnd - start));
      out += columnEnd - start;
    }
    *bound = static_cast<std::uint32_t>(out - joined);
    if (!comma || bound == lastBound) break;
    ++bound;
    start = comma + 1;
  }
  field.columnCount_ = static_cast<int>(bound - field.bounds_.data());
  std::fill(bound + 1, lastBound + 1, *bound);
  const auto size = static_cast<std::size_t>(out - joined);
  if (size) std::memcpy(field.textOfSize(size), joined, size);
  return field;
}

void readFieldColumns(std::string_view text, ParserMapField& field) { field = parseFieldColumns(text); }

std::string fieldLineText(const ParserMapField& field) {
  int last = 1;
  for (int c = 1; c <= kParserMapFieldColumns; ++c)
    if (!parserMapFieldColumn(field, c).empty()) last = c;
  if (field.columnCount() > last) last = std::min(field.columnCount(), kParserMapFieldColumns);
  std::string out(kFieldKeyword);
  for (int c = 1; c <= last; ++c) {
    if (c > 1) out += ',';
    out += parserMapFieldColumn(field, c);
  }
  return out;
}

std::string SegmentTemplate::segmentId() const {
  return segment.substr(0, segment.find(':'));
}

std::string SegmentTemplate::requiredField() const {
  const std::size_t colon = segment.find(':');
  return colon == std::string::npos ? std::string() : segment.substr(colon + 1);
}

std::string SegmentTemplate::slot(int n) const {
  if (n == 1) return level;
  if (n == 2) return segment;
  if (n >= 3 && static_cast<std::size_t>(n - 3) < elements.size()) return elements[static_cast<std::size_t>(n - 3)];
  return std::string();
}

SegmentTemplate parseSegmentSlots(std::string_view text) {
  // Each slot made once in its place (a generated map has dozens of rows).
  SegmentTemplate row;
  const std::size_t slots = commaPieceCount(text, kMapRowSlots);
  if (slots > 2) row.elements.reserve(slots - 2);
  forEachCommaPiece(text, slots, [&](std::size_t i, std::string_view piece) {
    if (i == 0) row.level = piece;
    else if (i == 1) row.segment = piece;
    else row.elements.emplace_back(piece);
  });
  return row;
}

std::string segmentLineText(const SegmentTemplate& row) {
  std::string out(kSegmentKeyword);
  out += row.level;
  // A level ending in a blank or tab keeps its comma: a line's blanks at
  // its end are not read, so without it the row would read back otherwise.
  const bool levelEndsBlank = !row.level.empty() && (row.level.back() == ' ' || row.level.back() == '\t');
  if (!row.segment.empty() || !row.elements.empty() || levelEndsBlank) {
    out += ',';
    out += row.segment;
  }
  for (const std::string& e : row.elements) {
    out += ',';
    out += e;
  }
  return out;
}

std::vector<std::string> splitKeyList(std::string_view value) {
  return splitAtCommas(value, std::string_view::npos);
}

std::string mapEnvelopeSetting(const MapEnvelope& envelope, std::string_view key) {
  for (std::size_t i = 0; i < kMapEnvelopeKeys.size(); ++i) {
    if (kMapEnvelopeKeys[i] != key) continue;
    return envelopeSlot(envelope, i)->value_or(std::string());
  }
  return std::string();
}

MapLineKind mapLineKind(std::string_view text) {
  // Most lines of a map are FIELD= rows written as the keyword reads.
  if (text.starts_with(kFieldKeyword)) return MapLineKind::Field;
  // Only the line's start is compared: upper-casing more than the longest
  // keyword would copy every long FIELD= line once more for nothing.
  // The start is upper-cased on the stack: a string of that length would
  // be one allocation per line.
  const std::string_view start = trimBlanks(text).substr(0, kLongestTrimmedKeyword);
  std::array<char, kLongestTrimmedKeyword> buffer{};
  for (std::size_t i = 0; i < start.size(); ++i) {
    const char c = start[i];
    buffer[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  const std::string_view upper(buffer.data(), start.size());
  // Only the keywords of the line's first letter are compared.
  if (!upper.empty())
    for (const KeywordKind& k : kTrimmedKeywords)
      if (k.keyword.front() == upper.front() && matchesKey(upper, k.keyword)) return k.kind;
  if (envelopeKeyIndex(text) != std::string_view::npos) return MapLineKind::Envelope;
  return MapLineKind::Other;
}

std::string_view trimmedMapLine(const MapLine& line) { return trimBlanks(line.text); }

std::optional<std::string> firstMapLineValue(const ParserMap& map, MapLineKind kind) {
  for (const MapLine& line : map.lines) {
    if (line.kind != kind) continue;
    if (kind == MapLineKind::Envelope)
      return std::string(line.text.substr(kMapEnvelopeKeys[envelopeKeyIndex(line.text)].size()));
    const std::string_view trimmed = trimBlanks(line.text);
    return std::string(trimmed.substr(std::min(keywordOf(kind).size(), trimmed.size())));
  }
  return std::nullopt;
}

void appendMapLine(ParserMap& map, std::string_view text) {
  // One line as it is, the usual case, without a copy to cut.
  if (text.find_first_of("\v\r\n") == std::string_view::npos) {
    map.lines.push_back(MapLine{keptLineText(map, text), MapLineKind::Other, 0});
    decodeLine(map, map.lines.size() - 1, mapLineKind(text));
    return;
  }
  const std::string clean = withoutVerticalTabs(text);
  std::vector<std::string_view> pieces = splitLines(clean);
  if (pieces.empty()) pieces.emplace_back();
  for (std::string_view piece : pieces) {
    map.lines.push_back(MapLine{keptLineText(map, piece), MapLineKind::Other, 0});
    decodeLine(map, map.lines.size() - 1, mapLineKind(piece));
  }
}

void replaceMapLine(ParserMap& map, std::size_t index, std::string_view text) {
  if (index >= map.lines.size()) return;
  std::string line = withoutVerticalTabs(text);
  for (char& c : line)
    if (c == '\r' || c == '\n') c = ' ';
  map.lines[index].text = keptLineText(map, line);
  clearViews(map);
  for (std::size_t i = 0; i < map.lines.size(); ++i) decodeLine(map, i, mapLineKind(map.lines[i].text));
}

namespace {

// Reads a map from its bytes; owned, when given, holds them and may be
// taken by the map.
ParserMapResult parseMapBytes(std::string_view bytes, std::string_view name, std::string* owned) {
  ParserMapResult result;
  if (!bytes.empty() && bytes.back() == '\x1A') bytes.remove_suffix(1);
  result.map.byteCount = bytes.size();
  if (isBlankText(bytes)) {
    result.status = MapReadStatus::Empty;
    result.error = "Mapping Error : Map file is empty : " + (name.empty() ? std::string("(no name)") : std::string(name));
    return result;
  }
  // The map keeps the text, without vertical tabs, and its lines view it.
  ParserMap& map = result.map;
  std::shared_ptr<std::string> kept;
  if (bytes.find('\v') != std::string_view::npos) {
    kept = std::make_shared<std::string>(withoutVerticalTabs(bytes));
  } else if (owned) {
    owned->resize(bytes.size());  // without the 0x1A dropped
    kept = std::make_shared<std::string>(std::move(*owned));
  } else {
    kept = std::make_shared<std::string>(bytes);
  }
  const std::string_view text = *kept;
  map.lineTexts.push_back(std::move(kept));
  // One walk over the lines, each decoded as it is found: the rows go into
  // lists that never move what they hold (fields) or hold few (segments,
  // screens), so nothing needs counting first.
  // The lines' list sized once (a line ends in LF but in a file of CR
  // ends): grown, a map's list would be moved several times, and under a
  // checking allocator every large block is fresh memory.
  map.lines.reserve(lineFeedCount(text) + 1);
  forEachLine(text, [&](std::string_view piece) {
    map.lines.push_back(MapLine{piece, MapLineKind::Other, 0});
    decodeLine(map, map.lines.size() - 1, mapLineKind(piece));
  });
  return result;
}

}  // namespace

ParserMapResult parseMap(std::string_view bytes, std::string_view name) { return parseMapBytes(bytes, name, nullptr); }

ParserMapResult parseOwnedMap(std::string&& bytes, std::string_view name) {
  return parseMapBytes(bytes, name, &bytes);
}

bool ParserMap::operator==(const ParserMap& other) const {
  return lines == other.lines && fields == other.fields && segments == other.segments && screens == other.screens &&
         transactionType == other.transactionType && version == other.version &&
         transactionTypeGiven == other.transactionTypeGiven && versionGiven == other.versionGiven &&
         keyHeaderField == other.keyHeaderField && keyField == other.keyField && keyDocField == other.keyDocField &&
         keyLineField == other.keyLineField && keyTrailerField == other.keyTrailerField &&
         envelope == other.envelope && byteCount == other.byteCount;
}

std::vector<std::string> mapRunErrors(const ParserMap& map, std::string_view mapName) {
  std::vector<std::string> errors;
  for (const ParserMapField& field : map.fields) {
    // Most rows have no service line number: nothing to trim or read.
    const std::string_view written = field.serviceLineNumber();
    if (written.empty()) continue;
    const std::string_view line = trimBlanks(written);
    if (line.empty() || mapColumnNumber(written) <= kLargestServiceLineNumber) continue;
    // The number is shown as written, cut: it may be any length.
    std::string number(line.substr(0, 20));
    if (line.size() > number.size()) number += "...";
    errors.push_back("Mapping Error : Field " + std::string(field.fieldName()) + " has service line number " + number +
                     "; the largest is " + std::to_string(kLargestServiceLineNumber) + " : " + std::string(mapName));
  }
  return errors;
}

namespace {

// The last maps read: a run over many files reads its map once per file.
// Kept shared: a caller that only reads the map takes it without a copy.
KeptReadings<std::shared_ptr<const ParserMapResult>>& parsedMaps() {
  static KeptReadings<std::shared_ptr<const ParserMapResult>> maps(8);  // the maps of a schema's tables and their lookups
  return maps;
}

std::shared_ptr<const ParserMapResult> failedRead(MapReadStatus status, std::string error, fs::path path = {}) {
  auto result = std::make_shared<ParserMapResult>();
  result->status = status;
  result->error = std::move(error);
  result->path = std::move(path);
  return result;
}

}  // namespace

void forgetReadParserMaps() { parsedMaps().clear(); }

std::shared_ptr<const ParserMapResult> readKeptParserMap(const fs::path& path) {
  const std::string given = path.string();
  if (given.empty()) return failedRead(MapReadStatus::Missing, "Mapping Error : No map file given");
  const fs::path resolved = resolveUserPath(given);
  std::error_code ec;
  if (!fs::exists(resolved, ec))
    return failedRead(MapReadStatus::Missing, "Mapping Error : Map file not found : " + given, resolved);
  std::string bytes;
  if (!readWholeFile(resolved, bytes, ec, false))
    return failedRead(MapReadStatus::Unreadable,
                      "Mapping Error : Map file could not be read : " + given + " (" + ec.message() + ")", resolved);
  // The name as given and the file it found both key the reading: the
  // result names the file, and its errors the name.
  const std::string key = given + '\0' + resolved.string();
  return parsedMaps().of(key, std::move(bytes), [&](const std::string& read) {
    auto parsed = std::make_shared<ParserMapResult>(parseMap(read, given));
    parsed->path = resolved;
    return std::shared_ptr<const ParserMapResult>(std::move(parsed));
  });
}

ParserMapResult readParserMap(const fs::path& path) { return *readKeptParserMap(path); }

std::string mapFileBytes(const ParserMap& map) {
  // As wholeFileText writes lines, without copying each line first.
  std::size_t size = 1;
  for (const MapLine& line : map.lines) size += line.text.size() + 2;
  std::string out;
  out.reserve(size);
  for (const MapLine& line : map.lines) {
    out += line.text;
    out += "\r\n";
  }
  out += '\x1A';
  return out;
}

bool writeParserMap(const fs::path& path, const ParserMap& map, std::string& error) {
  error.clear();
  std::error_code ec;
  if (!replaceFile(path, mapFileBytes(map), ec)) {
    error = "Map file could not be written : " + path.string() + " (" + ec.message() + ")";
    return false;
  }
  return true;
}

bool keyEntrySatisfied(std::string_view entry, std::string_view text) { return matchesKey(entry, text); }

bool keySegmentIdMatches(const std::vector<std::string>& keyList, std::string_view segmentId) {
  return keyEntrySatisfied(firstKeyEntry(keyList), segmentId);
}

bool headerKeyMatches(const std::vector<std::string>& keyList, std::span<const std::string_view> elements) {
  if (!keySegmentIdMatches(keyList, elementAt(elements, 0))) return false;
  if (keyList.size() <= 1) return true;
  bool verdict = false;
  for (std::size_t k = 1; k < keyList.size(); ++k)
    if (!keyList[k].empty()) verdict = keyEntrySatisfied(keyList[k], elementAt(elements, k));
  return verdict;
}

int recordKeyAdvances(const std::vector<std::string>& keyList, std::span<const std::string_view> elements) {
  if (!keySegmentIdMatches(keyList, elementAt(elements, 0))) return 0;
  if (keyList.size() <= 1) return 1;
  int advances = 0;
  for (std::size_t k = 1; k < keyList.size(); ++k)
    if (!keyList[k].empty() && keyEntrySatisfied(keyList[k], elementAt(elements, k))) ++advances;
  return advances;
}

bool qualifierAccepts(std::string_view element, std::string_view qualifierColumn) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = qualifierColumn.find(':', start);
    const std::string_view value =
        qualifierColumn.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start);
    if (matchesKey(element, value)) return true;
    if (colon == std::string_view::npos) return false;
    start = colon + 1;
  }
}

std::vector<std::string_view> splitSegmentElements(std::string_view segmentText, char elementSeparator) {
  std::vector<std::string_view> elements;
  std::size_t start = 0;
  for (;;) {
    const std::size_t sep = segmentText.find(elementSeparator, start);
    elements.push_back(segmentText.substr(start, sep == std::string_view::npos ? std::string_view::npos : sep - start));
    if (sep == std::string_view::npos) break;
    start = sep + 1;
  }
  return elements;
}

bool isUserDefFunction(std::string_view function) {
  return matchesKey(toUpper(trimBlanks(function)), "USERDEF.DLL");
}

bool isSafeScriptPath(std::string_view path) {
  const std::string_view trimmed = trimBlanks(path);
  if (trimmed.empty() || trimmed.find('\0') != std::string_view::npos) return false;
  std::string p(trimmed);
  for (char& c : p)
    if (c == '\\') c = '/';
  if (p.front() == '/') return false;
  const bool driveLetter = p.size() >= 2 && p[1] == ':' &&
                           ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
  if (driveLetter) return false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = p.find('/', start);
    const std::string_view part =
        std::string_view(p).substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (trimBlanks(part) == "..") return false;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return true;
}

std::optional<fs::path> functionScriptPath(std::string_view function, const fs::path& baseDir) {
  const std::string_view trimmed = trimBlanks(function);
  if (trimmed.empty() || isUserDefFunction(trimmed) || !isSafeScriptPath(trimmed)) return std::nullopt;
  std::string relative(trimmed);
  for (char& c : relative)
    if (c == '\\') c = '/';
  const fs::path base = baseDir.empty() ? fs::path(".") : baseDir;
  const fs::path resolved = resolveUserPath((base / relative).string());
  std::error_code ec;
  if (!fs::is_regular_file(resolved, ec)) return std::nullopt;
  return resolved;
}

}  // namespace qv
