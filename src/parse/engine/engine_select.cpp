// Map selection helpers of the parse engine: GS08 detection, the GS08 table,
// the schema's transaction list, and the multi-line expansion.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>

#include "base/tags.h"
#include "maps/parser_map.h"
#include "parse/engine/engine.h"
#include "parse/engine/segment_matcher.h"
#include "parse/engine/segment_reader.h"
#include "parse/logs/engine_ui.h"
#include "platform/files/files.h"
#include "x12/segment_view.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

// The pre-passes stop within the first segments; small reads serve them.
constexpr SegmentReaderOptions kPrePassReads{1 << 16, 4000000};

// One guide in its 4010 and 5010 spellings, and the map that either spelling leads to.
struct GuideRow {
  std::string_view v4010, v5010, map;
};

// Row order matters. mapForGuide's ten-character fallback takes the first matching row for a
// request and the second for a response, so each request row comes before its response row.
// mapOfSetId takes the first row whose map begins with ST01. Example: GS08 "004010X093" with ST01
// 277 matches the 276 and 277 rows, and the response rule picks "277.cfg".
constexpr std::array<GuideRow, 12> kGuideTable = {{
    {"004010X096A1", "005010X223A2", "837I.cfg"},
    {"004010X091A1", "005010X221", "835.cfg"},
    {"004010X093A1A", "005010X212A", "276.cfg"},
    {"004010X093A1B", "005010X212B", "277.cfg"},
    {"004010X092A1A", "005010X279A", "270.cfg"},
    {"004010X092A1B", "005010X279B", "271.cfg"},
    {"004010X094A1A", "005010X217A", "278a.cfg"},
    {"004010X094A1B", "005010X217B", "278b.cfg"},
    {"004010X095A1", "005010X220", "834.cfg"},
    {"004010X098A1", "005010X222A2", "837p.cfg"},
    {"004010X097A1", "005010X224A2", "837d.cfg"},
    {"004010X061A1", "005010X218", "820.cfg"},
}};

// The first bytes of a file (at most limit).
std::string readHead(const fs::path& file, std::size_t limit) {
  std::string out;
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened gives empty text, which callers treat as a head with no ISA.
  if (!in) return out;
  // No more room than the file holds: a short file does not clear the
  // whole limit.
  std::error_code ec;
  // If the size cannot be read, the full limit is kept, and the gcount resize below still trims
  // the text to what was actually read.
  const std::uintmax_t size = fs::file_size(file, ec);
  if (!ec && size < limit) limit = static_cast<std::size_t>(size);
  out.resize(limit);
  in.read(out.data(), static_cast<std::streamsize>(limit));
  out.resize(static_cast<std::size_t>(in.gcount()));
  return out;
}

// With no ISA, all three delimiters become a space and the offset reported is 0. detectGuideCode
// then splits on spaces and will not find a GS.
Delimiters delimitersOf(std::string_view buffer, std::size_t* isaOffset) {
  const auto offset = findIsaOffset(buffer);
  if (isaOffset) *isaOffset = offset.value_or(0);
  if (!offset) {
    Delimiters blank;
    blank.terminator = blank.element = blank.subElement = ' ';
    return blank;
  }
  return readDelimiters(buffer, *offset);
}

// Only spaces, tabs, CR and LF are removed, from both ends. Other bytes stay.
std::string trimmedPiece(std::string_view segment) {
  std::string_view s = segment;
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

// The whole 64 KB head is read for the delimiters, but GS is only looked for in its first 1,001
// bytes.
std::string detectGuideCode(const fs::path& source, bool traceToFile) {
  std::string head = readHead(source, 1 << 16);
  std::size_t isa = 0;
  const Delimiters d = delimitersOf(head, &isa);
  std::string trace;
  trace += std::string(" xst=") + d.terminator + "\r\n";
  trace += std::string(" xds=") + d.element + "\r\n";
  trace += std::string(" xss=") + d.subElement + "\r\n";
  std::string gs08;
  // A GS that starts in the window but ends past byte 1,001 has no terminator there and is never
  // seen.
  std::string_view window(head.data(), head.size() < 1001 ? head.size() : 1001);
  std::size_t start = 0;
  bool found = false;
  SegmentView view;
  while (start < window.size()) {
    std::size_t end = window.find(d.terminator, start);
    if (end == std::string_view::npos) {
      trace += " Exit 1000 \r\n";
      break;
    }
    std::string_view segment = window.substr(start, end - start);
    // The sub-element separator is left as '\0', so only the element separator splits the segment.
    view.reset(segment, {d.element, '\0', '\0'});
    const std::string id = trimmedPiece(view.elementOrBlankTail(0));
    trace += " Segment =" + id + "\r\n";
    trace += " Segment Data=" + std::string(segment) + "\r\n";
    if (id == "GS") {
      // GS08 is kept untrimmed, unlike the segment id. mapOfGuideCode compares it exactly, and
      // mapForGuide trims it only in its fallback.
      gs08 = std::string(view.elementOrBlankTail(8));
      trace += " Set GS =" + std::string(segment) + "\r\n";
      trace += " GG Version =" + gs08 + "\r\n";
      found = true;
      break;
    }
    start = end + 1;
  }
  // "Exit 1000" is added here only when the segments used up a full 1,001-byte window. A break on
  // a missing terminator has already added it.
  if (!found && start >= window.size() && window.size() == 1001) trace += " Exit 1000 \r\n";
  if (traceToFile) {
    std::error_code ec;
    // A failed trace write is left in ec and does not change the GS08 returned.
    replaceFile(fs::current_path() / "tdebug.log", trace, ec);
  }
  return gs08;
}

// Every 4010 spelling is tried before any 5010 spelling. Both comparisons are exact, with no
// trimming.
std::string mapOfGuideCode(std::string_view gs08) {
  for (const auto& row : kGuideTable)
    if (gs08 == row.v4010) return std::string(row.map);
  for (const auto& row : kGuideTable)
    if (gs08 == row.v5010) return std::string(row.map);
  return {};
}

std::string mapForGuide(const GuideIdentifiers& ids) {
  std::string exact = mapOfGuideCode(ids.gs08);
  if (!exact.empty()) return exact;
  // The fallback works on the trimmed GS08 and needs at least ten characters.
  const std::string gs08(trimBlanks(ids.gs08));
  if (gs08.size() < 10) return {};
  const std::string_view guide = std::string_view(gs08).substr(0, 10);
  // A 278 counts as a response only when BHT02 is "11". Any other 278 is a request.
  const bool response = ids.st01 == "277" || ids.st01 == "271" || (ids.st01 == "278" && ids.bht02 == "11");
  std::vector<std::size_t> rows;
  for (std::size_t i = 0; i < kGuideTable.size(); ++i)
    if (kGuideTable[i].v4010.substr(0, 10) == guide || kGuideTable[i].v5010.substr(0, 10) == guide) rows.push_back(i);
  if (rows.empty()) return {};
  // With several prefix matches and no response, the first row is used. A single match is used
  // whatever ST01 says. Example: "005010X279" with ST01 271 matches both 279 rows and gives
  // "271.cfg".
  if (rows.size() > 1 && response) return std::string(kGuideTable[rows[1]].map);
  return std::string(kGuideTable[rows[0]].map);
}

namespace {

// The transaction set a map of the guide table reads ("837I.cfg" -> 837).
std::string_view setOfGuideMap(std::string_view map) { return map.substr(0, std::min<std::size_t>(3, map.size())); }

// The map of a transaction set known by ST01 alone; an 837 needs its guide
// to tell the three claim types apart.
std::string mapOfSetId(const std::string& st01, const std::string& bht02) {
  // For a 278 the choice rests on BHT02 alone, the same test mapForGuide uses.
  if (st01 == "278") return bht02 == "11" ? "278b.cfg" : "278a.cfg";
  for (const auto& row : kGuideTable)
    if (st01 != "837" && setOfGuideMap(row.map) == st01) return std::string(row.map);
  return {};
}

}  // namespace

SetMapChoice mapForSet(const GuideIdentifiers& ids) {
  SetMapChoice choice;
  choice.groupMap = mapForGuide(ids);
  choice.map = choice.groupMap;
  // A non-empty ST03 is used over REF*87. REF*87 is read only when ST03 is empty.
  const bool byVersion = !ids.st03.empty();
  const std::string& setGuide = byVersion ? ids.st03 : ids.ref87;
  if (!setGuide.empty()) {
    GuideIdentifiers own = ids;
    own.gs08 = setGuide;
    // The set's guide goes through mapForGuide with the set's own ST01 and BHT02, so the
    // ten-character fallback also applies to it.
    const std::string setMap = mapForGuide(own);
    if (!setMap.empty() && setMap != choice.groupMap) {
      choice.map = setMap;
      choice.decidedBy = (byVersion ? "ST03 " : "REF*87 ") + setGuide;
      return choice;
    }
  }
  // The ST01 check runs only when the set's guide made no other choice and GS08 gave a map.
  // Example: GS08 gives "837I.cfg" but ST01 is "835", so the result is "835.cfg", decided by "ST01
  // 835". An 837 set under an 835 group keeps "835.cfg", because mapOfSetId returns nothing for an
  // 837.
  if (!choice.groupMap.empty() && setOfGuideMap(choice.groupMap) != ids.st01) {
    const std::string setMap = mapOfSetId(ids.st01, ids.bht02);
    if (!setMap.empty()) {
      choice.map = setMap;
      choice.decidedBy = "ST01 " + ids.st01;
    }
  }
  return choice;
}

std::string claimTypeOfGuide(const GuideIdentifiers& ids) {
  for (const std::string* text : {&ids.st03, &ids.gs08}) {
    if (text->size() < 10) continue;
    // The four characters from offset 6 are read without trimming. Example: "005010X222A2" gives
    // "X222", which maps to "837P". ST03 is tried before GS08.
    const std::string guide = text->substr(6, 4);
    if (guide == "X223" || guide == "X096") return "837I";
    if (guide == "X222" || guide == "X098") return "837P";
    if (guide == "X224" || guide == "X097") return "837D";
  }
  return {};
}

GuideIdentifiers readGuideIdentifiers(const fs::path& source) {
  // The interchange is located again on every call of this overload.
  return readGuideIdentifiers(source, readInterchangeStart(source));
}

namespace {

// The first set's identifiers, read from the reader's start: only as far as
// the first set's header (GS, ST and the BHT right after it).
GuideIdentifiers guideIdentifiersFrom(SegmentReader& reader) {
  GuideIdentifiers ids;
  RawSegment segment;
  SegmentView view;
  bool haveSt = false;
  // The read stops at the first segment after ST that is not the set's first BHT, so only a few
  // segments are read.
  while (reader.next(segment)) {
    view.reset(segment.text, {reader.delimiters().element, '\0', '\0'});
    const std::string id = trimmedPiece(view.elementOrBlankTail(0));
    if (haveSt) {
      // The set's header: BHT, then in a 4010 837 the REF*87 naming its guide.
      if (id == "BHT" && ids.bht02.empty()) {
        ids.bht02 = trimmedPiece(view.elementOrBlankTail(2));
        continue;
      }
      // REF*87 is recorded only when it comes directly after the BHT, or directly after ST when
      // there is no BHT.
      if (id == "REF" && trimmedPiece(view.elementOrBlankTail(1)) == "87")
        ids.ref87 = trimmedPiece(view.elementOrBlankTail(2));
      break;
    }
    // Only the first GS is kept, and its GS08 is trimmed here, unlike in detectGuideCode.
    if (id == "GS" && ids.gs08.empty()) ids.gs08 = trimmedPiece(view.elementOrBlankTail(8));
    if (id == "ST") {
      ids.st01 = trimmedPiece(view.elementOrBlankTail(1));
      ids.st03 = trimmedPiece(view.elementOrBlankTail(3));
      haveSt = true;
    }
  }
  return ids;
}

}  // namespace

GuideIdentifiers readGuideIdentifiers(const fs::path& source, const InterchangeStart& start) {
  // Read from the first ISA, block by block. A file without ISA has no set
  // to read.
  if (!start.ok()) return {};
  SegmentReader reader(kPrePassReads);
  std::string error;
  // If the file cannot be opened, empty identifiers are returned and the reader's error text is
  // dropped.
  if (!reader.open(source, *start.isaOffset, start.delimiters, error)) return {};
  return guideIdentifiersFrom(reader);
}

GuideIdentifiers guideIdentifiersOfBytes(std::string_view bytes, const InterchangeStart& start) {
  if (!start.ok()) return {};
  SegmentReader reader(kPrePassReads);
  reader.open(bytes, *start.isaOffset, start.delimiters);
  return guideIdentifiersFrom(reader);
}

InterchangeStart interchangeStartOfBytes(std::string_view bytes) {
  // As readInterchangeStart finds it in a file of these bytes.
  InterchangeStart start = locateInterchange(bytes);
  // The file size is set to the number of bytes, as readInterchangeStart would report for a file
  // holding them.
  start.fileSize = bytes.size();
  return start;
}

std::string schemaTransactionTypeFor(const std::vector<SchemaTable>* tables, const GuideIdentifiers& ids) {
  const std::string& st01 = ids.st01;
  if (!tables) return st01;
  // A table matches when its TRANSACTIONTYPE, cut to ST01's length, equals ST01 ignoring case.
  auto cutMatches = [&](const SchemaTable& t) {
    return equalsIgnoreCase(std::string_view(t.transactionType).substr(0, st01.size()), st01);
  };
  const std::string guideType = claimTypeOfGuide(ids);
  if (!guideType.empty()) {
    // The first pass needs both the cut match and a comma-list entry equal to the guide type.
    // Example: "837I, 837P" with ST01 837 and ST03 "005010X222A2" returns "837P". The guide type
    // is returned, not the table's text.
    for (const auto& t : *tables) {
      if (!cutMatches(t)) continue;
      std::string_view list = t.transactionType;
      for (std::size_t start = 0;;) {
        const std::size_t comma = list.find(',', start);
        // When there is no comma left, a length of npos takes the rest of the list.
        if (equalsIgnoreCase(trimBlanks(list.substr(start, comma == std::string_view::npos ? comma : comma - start)),
                             guideType))
          return guideType;
        if (comma == std::string_view::npos) break;
        start = comma + 1;
      }
    }
  }
  for (const auto& t : *tables)
    if (cutMatches(t)) return toUpper(t.transactionType);
  return st01;
}

std::string schemaMapOfType(const fs::path& schemaFile, const std::string& type) {
  if (type.empty()) return {};
  std::error_code ec;
  std::string bytes;
  // An unreadable schema file gives empty text, the same result as no matching line.
  if (!readWholeFile(resolveUserPath(schemaFile.string()), bytes, ec)) return {};
  return schemaTextMapOfType(bytes, type);
}

std::string schemaTextMapOfType(std::string_view text, const std::string& type) {
  if (type.empty()) return {};
  for (std::string_view line : splitLines(text)) {
    // Each line's head is upper-cased, but type is compared as given, so only an upper-case type
    // can match. One character after the type is skipped, so "837I=837i.cfg" with type "837I"
    // gives "837i.cfg". The line must be longer than the type.
    if (line.size() > type.size() && toUpper(line.substr(0, type.size())) == type)
      return std::string(line.substr(type.size() + 1));
  }
  return {};
}

std::string mapFromSchemaTransactions(const fs::path& source, const std::string& currentMap,
                                      const std::optional<std::vector<SchemaTable>>& tables,
                                      const fs::path& schemaFile) {
  // currentMap is kept only when there is no schema path or the path is not a regular file.
  // Otherwise the schema's answer is returned, even when it is empty.
  if (schemaFile.empty()) return currentMap;
  std::error_code ec;
  if (!fs::is_regular_file(resolveUserPath(schemaFile.string()), ec)) return currentMap;
  const GuideIdentifiers ids = readGuideIdentifiers(source);
  return schemaMapOfType(schemaFile, schemaTransactionTypeFor(tables ? &*tables : nullptr, ids));
}

// ---------------------------------------------------------------------------

FileReadResult readFileInChunks(const fs::path& file, std::size_t chunkSize) {
  FileReadResult result;
  // A chunk size of zero means reads of 1,000,000 bytes.
  if (chunkSize == 0) chunkSize = 1000000;
  std::FILE* f = std::fopen(file.c_str(), "rb");
  auto twoWide = [](int number) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%2d", number);
    return std::string(buffer);
  };
  if (!f) {
    // errno is printed at least two characters wide. "%2d" pads 5 to " 5".
    result.error = "Cfile <ERROR> FC-Open #" + twoWide(errno) + " " + file.string();
    return result;
  }
  std::error_code ec;
  // The size is taken once, after opening, and it limits how much is read.
  const auto size = fs::file_size(file, ec);
  if (ec) {
    std::fclose(f);
    result.error = "Cfile <ERROR> FC-Fseek Loop #" + twoWide(ec.value());
    return result;
  }
  // Each read lands in one reused chunk and is appended, so the text is
  // never zero-filled before it is written over.
  const auto total = static_cast<std::size_t>(size);
  result.text.reserve(total);
  // The chunk is at least one byte, even for an empty file, and never larger than the file. An
  // empty file skips the loop and is returned ok with empty text.
  const std::size_t chunkBytes = std::min(chunkSize, std::max<std::size_t>(total, 1));
  const auto chunk = std::make_unique_for_overwrite<char[]>(chunkBytes);
  std::size_t done = 0;
  while (done < total) {
    const std::size_t want = std::min(chunkBytes, total - done);
    const std::size_t got = std::fread(chunk.get(), 1, want, f);
    result.text.append(chunk.get(), got);
    done += got;
    // A short read stops the loop. Only an ferror sets an error, so a file that shrank since its
    // size was taken is returned ok with the text read so far.
    if (got < want) {
      if (std::ferror(f)) result.error = "Cfile <ERROR> FC-Fread #" + twoWide(errno);
      break;
    }
  }
  std::fclose(f);
  result.ok = result.error.empty();
  return result;
}

int mostLinesInOneRecord(const fs::path& source, char terminator, char elementSeparator,
                         const std::vector<std::string>& recordKey, const std::vector<std::string>& lineKey) {
  // One pass over the file in blocks; only the id of each segment is
  // looked at (up to the element separator).
  SegmentReader reader;
  std::string error;
  Delimiters delimiters;
  delimiters.terminator = terminator;
  delimiters.element = elementSeparator;
  // The reader starts at offset 0 with only the terminator and element separator set.
  if (!reader.open(source, 0, delimiters, error)) return 0;
  // Only the first entry of each key is used.
  const std::string recordId = recordKey.empty() ? std::string() : recordKey[0];
  const std::string lineId = lineKey.empty() ? std::string() : lineKey[0];
  int count = 0, largest = 0;
  RawSegment segment;
  while (reader.next(segment)) {
    // The read stops at the first unterminated segment, so a last segment with no terminator is
    // not counted.
    if (!segment.terminated) break;
    const std::string_view text = segment.text;
    const std::string_view id = text.substr(0, std::min(text.find(reader.delimiters().element), text.size()));
    // The count resets at each record-id segment, and line segments before the first record are
    // counted too. Example: CLM SV1 SV1 CLM SV1 gives 2. When both ids are the same, the segment
    // resets the count and then counts as 1.
    if (!id.empty() && id == recordId) count = 0;
    if (!id.empty() && id == lineId && ++count > largest) largest = count;
  }
  return largest;
}

// ---------------------------------------------------------------------------

int startOffsetFlag(std::string_view options, int n) {
  // Any n other than 1 gives 0 without reading the options.
  if (n != 1) return 0;
  return readRequestOptions(options).startOffset ? 1 : 0;
}

std::string seriesValue(bool store, const std::string& value) {
  const fs::path file = fs::current_path() / "v7.ctl";
  std::string current;
  std::error_code ec;
  std::string text;
  // The stored value is read only when the file exists and can be read; otherwise the current
  // value starts empty.
  if (fs::exists(file, ec) && readWholeFile(file, text, ec)) current = joinedTagContents(text, "SERIES");
  if (store) current = value;
  // On store the file is rewritten to hold just the new SERIES tag. A write error does not change
  // the value returned.
  if (store) replaceFile(file, wrapInTag(current, "SERIES"), ec);
  return current;
}

std::string partIfContained(std::string_view text, std::string_view part) {
  // A part at the start is always returned. Otherwise it must start before the last character: in
  // "abc", "b" is returned and "c" is not.
  if (text.starts_with(part)) return std::string(part);
  const std::size_t at = text.find(part);
  if (at != std::string_view::npos && !text.empty() && at < text.size() - 1) return std::string(part);
  return {};
}

ParserFieldTable clearSegmentValues(ParserFieldTable table, std::string_view segmentId) {
  // The table was taken by value, so the caller's table is untouched. Rows are cleared wherever
  // matchesKey accepts the id against the row's segment.
  for (auto& row : table.rows)
    if (matchesKey(segmentId, row.segment())) row.value.clear();
  return table;
}

}  // namespace qv
