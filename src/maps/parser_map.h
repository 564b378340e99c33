// Parser maps (".cfg" files): the keyword-line files that tell the parse
// engine which values to take from an X12 file and where records begin and
// end, and tell the reverse conversion how to build X12 segments.
//
// One reader (parseMap / readParserMap) serves every user of a map: the parse
// engine, the reverse conversion, the schema editor, Build Tables, the
// mapping tool and map verification. Its result keeps every line of the file
// in order (comments and unknown lines included, so a map can be rewritten
// byte for byte) and the decoded views of those lines:
//   - FIELD=, SEGMENT= and SCREEN= rows in file order;
//   - X12TRANSACTIONTYPE=, VERSION= and the five key keywords: the last
//     occurrence wins; their values are upper-cased;
//   - the envelope settings (ISA05= ... ST3=): recognised only at the very
//     start of the line as written, in upper case; the first occurrence wins.
//
// Line rules: vertical tabs are dropped; lines end at CR LF, CR or LF, and a
// last line without a line end is read too; each line is trimmed of blanks
// and tabs; keywords are compared upper-cased; columns are separated by
// commas with no quoting; numeric columns are the number formed by their
// leading digits (leading blanks skipped), anything else counts as 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "maps/row_blocks.h"

namespace qv {

// ---------------------------------------------------------------------------
// Numbers in map columns.

// The number formed by the leading digits of text after leading blanks;
// empty or non-numeric text gives 0. Values too large for an int saturate.
int mapColumnNumber(std::string_view text);

// ---------------------------------------------------------------------------
// One FIELD= line: up to 19 comma-separated columns, kept as text as written.
// Each column is read through its accessor (a view valid until the field
// is changed or destroyed) and changed through its setter; numeric columns
// also have accessors that apply mapColumnNumber.
//
// The columns are kept back to back in one text with the end of each, the
// text inside the field when it is short (nearly every row: names, ids and
// a description) and on the heap otherwise. A map holds thousands of rows
// and the parse engine copies each into its field table: a row is one
// block to copy, with no allocation, and a quarter of the size that
// nineteen texts took (rows walked per record stay in fewer cache lines).

class ParserMapField {
 public:
  // The columns in the order a FIELD= line writes them.
  enum class Column : int {
    FieldName,                 // 1  "Field Name"
    FieldWidth,                // 2  "Field width"
    Segment,                   // 3  "Segment"
    SegmentQualifier,          // 4  "Segment Qualifier" (values joined by ":")
    QualifierPosition,         // 5  "Qualifier Position" (segment id = 1)
    ElementPosition,           // 6  "Element Position"
    SubelementPosition,        // 7  "Subelement Position"
    ConditionField,            // 8  "Condition Field"
    Occurrence,                // 9  "Occurence"
    Level,                     // 10 "Level"
    ServiceLineNumber,         // 11 "Service Line Number"
    FieldDescription,          // 12 "Field Description"
    DataStartingPosition,      // 13 read and logged only
    DataLength,                // 14 read and logged only
    Function,                  // 15 "Function" (lookup script path)
    PreviousSegment,           // 16 "Previous Segment"
    PreviousSegmentQualifier,  // 17 "Previous Segment Qualifier"
    PreviousQualifierPosition, // 18 "Previous Segment Qualifier Position"
    ToggleOffField,            // 19 "Toggle Off Field"
  };
  static constexpr int kColumns = 19;

  // Column n (1..19) by its place on the line.
  static constexpr Column columnAt(int n) { return static_cast<Column>(n - 1); }

  // The field a line writes with these columns (at most 19; the count
  // given is the field's columnCount, the columns not given are empty).
  static ParserMapField ofColumns(std::span<const std::string_view> columns);

  std::string_view column(Column c) const {
    const std::size_t i = index(c);
    return std::string_view(text() + bounds_[i], bounds_[i + 1] - bounds_[i]);
  }
  // The text may be a view into this field.
  void setColumn(Column c, std::string_view text);

  std::string_view fieldName() const { return column(Column::FieldName); }
  std::string_view fieldWidth() const { return column(Column::FieldWidth); }
  std::string_view segment() const { return column(Column::Segment); }
  std::string_view segmentQualifier() const { return column(Column::SegmentQualifier); }
  std::string_view qualifierPosition() const { return column(Column::QualifierPosition); }
  std::string_view elementPosition() const { return column(Column::ElementPosition); }
  std::string_view subelementPosition() const { return column(Column::SubelementPosition); }
  std::string_view conditionField() const { return column(Column::ConditionField); }
  std::string_view occurrence() const { return column(Column::Occurrence); }
  std::string_view level() const { return column(Column::Level); }
  std::string_view serviceLineNumber() const { return column(Column::ServiceLineNumber); }
  std::string_view fieldDescription() const { return column(Column::FieldDescription); }
  std::string_view dataStartingPosition() const { return column(Column::DataStartingPosition); }
  std::string_view dataLength() const { return column(Column::DataLength); }
  std::string_view function() const { return column(Column::Function); }
  std::string_view previousSegment() const { return column(Column::PreviousSegment); }
  std::string_view previousSegmentQualifier() const { return column(Column::PreviousSegmentQualifier); }
  std::string_view previousQualifierPosition() const { return column(Column::PreviousQualifierPosition); }
  std::string_view toggleOffField() const { return column(Column::ToggleOffField); }

  void setFieldName(std::string_view text) { setColumn(Column::FieldName, text); }
  void setFieldWidth(std::string_view text) { setColumn(Column::FieldWidth, text); }
  void setSegment(std::string_view text) { setColumn(Column::Segment, text); }
  void setSegmentQualifier(std::string_view text) { setColumn(Column::SegmentQualifier, text); }
  void setQualifierPosition(std::string_view text) { setColumn(Column::QualifierPosition, text); }
  void setElementPosition(std::string_view text) { setColumn(Column::ElementPosition, text); }
  void setSubelementPosition(std::string_view text) { setColumn(Column::SubelementPosition, text); }
  void setConditionField(std::string_view text) { setColumn(Column::ConditionField, text); }
  void setOccurrence(std::string_view text) { setColumn(Column::Occurrence, text); }
  void setLevel(std::string_view text) { setColumn(Column::Level, text); }
  void setServiceLineNumber(std::string_view text) { setColumn(Column::ServiceLineNumber, text); }
  void setFieldDescription(std::string_view text) { setColumn(Column::FieldDescription, text); }
  void setDataStartingPosition(std::string_view text) { setColumn(Column::DataStartingPosition, text); }
  void setDataLength(std::string_view text) { setColumn(Column::DataLength, text); }
  void setFunction(std::string_view text) { setColumn(Column::Function, text); }
  void setPreviousSegment(std::string_view text) { setColumn(Column::PreviousSegment, text); }
  void setPreviousSegmentQualifier(std::string_view text) { setColumn(Column::PreviousSegmentQualifier, text); }
  void setPreviousQualifierPosition(std::string_view text) { setColumn(Column::PreviousQualifierPosition, text); }
  void setToggleOffField(std::string_view text) { setColumn(Column::ToggleOffField, text); }

  // Number of columns written on the line (at most 19; a trailing comma
  // counts an empty last column). Columns beyond 19 are ignored.
  int columnCount() const { return columnCount_; }
  void setColumnCount(int count) { columnCount_ = count; }

  int width() const { return mapColumnNumber(fieldWidth()); }
  int qualifierPositionNumber() const { return mapColumnNumber(qualifierPosition()); }
  int elementPositionNumber() const { return mapColumnNumber(elementPosition()); }
  int subelementPositionNumber() const { return mapColumnNumber(subelementPosition()); }
  int occurrenceNumber() const { return mapColumnNumber(occurrence()); }
  int levelNumber() const { return mapColumnNumber(level()); }
  int serviceLineNumberValue() const { return mapColumnNumber(serviceLineNumber()); }
  int dataStartingPositionNumber() const { return mapColumnNumber(dataStartingPosition()); }
  int dataLengthNumber() const { return mapColumnNumber(dataLength()); }
  int previousQualifierPositionNumber() const { return mapColumnNumber(previousQualifierPosition()); }

  ParserMapField() = default;
  ParserMapField(const ParserMapField& other);
  ParserMapField(ParserMapField&& other) noexcept;
  ParserMapField& operator=(const ParserMapField& other);
  ParserMapField& operator=(ParserMapField&& other) noexcept;
  ~ParserMapField() = default;

  bool operator==(const ParserMapField& other) const;

 private:
  friend ParserMapField parseFieldColumns(std::string_view text);

  static constexpr std::size_t index(Column c) { return static_cast<std::size_t>(c); }

  // Text of up to this many bytes is kept inside the field.
  static constexpr std::size_t kInlineBytes = 56;

  // The heap holds the text exactly when it is longer than kInlineBytes.
  // (A test of the pointer, not of the size: the parse engine reads
  // columns for every row of every record.)
  const char* text() const { return heap_ ? heap_.get() : inline_; }
  // Room for size bytes of text (their former bytes are not kept); the
  // text's size becomes size.
  char* textOfSize(std::size_t size);

  // Column i is text()[bounds_[i], bounds_[i + 1]); bounds_[0] is 0, so no
  // column is read differently from the others.
  std::uint32_t size_ = 0;
  int columnCount_ = 0;
  std::array<std::uint32_t, kColumns + 1> bounds_{};
  std::unique_ptr<char[]> heap_;  // the text when longer than kInlineBytes
  char inline_[kInlineBytes];     // the text otherwise
};

constexpr int kParserMapFieldColumns = ParserMapField::kColumns;

// Column n (1..19) of a field; an empty text for any other n.
std::string_view parserMapFieldColumn(const ParserMapField& field, int column);
// The label the map log and the labelled map view print for column n
// (1..19), e.g. "Field Name", "Occurence"; empty text for any other n.
std::string_view parserMapFieldLabel(int column);

// Decodes the text after "FIELD=" (case kept).
ParserMapField parseFieldColumns(std::string_view text);
// The same, into a field made beforehand (every column is written; the
// field is expected new).
void readFieldColumns(std::string_view text, ParserMapField& field);
// The FIELD= line for a field: its columns up to the last non-empty one.
std::string fieldLineText(const ParserMapField& field);

// ---------------------------------------------------------------------------
// SEGMENT= and SCREEN= rows: up to 30 comma-separated slots.

constexpr int kMapRowSlots = 30;

// One SEGMENT= output template of the reverse conversion.
struct SegmentTemplate {
  std::string level;                  // slot 1: 1 first record, 2 every record,
                                      // 3 every service line, 4 last record
  std::string segment;                // slot 2: id, optionally ":" + required field
  std::vector<std::string> elements;  // slots 3..30 as written (at most 28)

  int outputLevel() const { return mapColumnNumber(level); }
  // The id part of slot 2 (before any ":").
  std::string segmentId() const;
  // The field that must hold a value for the segment to be written (after
  // ":" in slot 2), or empty text.
  std::string requiredField() const;
  // Slot n (1..30) as text; empty for a slot not written.
  std::string slot(int n) const;

  bool operator==(const SegmentTemplate&) const = default;
};

// One SCREEN= row: read and counted; nothing acts on its slots.
struct MapScreenRow {
  std::vector<std::string> slots;  // at most 30

  bool operator==(const MapScreenRow&) const = default;
};

SegmentTemplate parseSegmentSlots(std::string_view text);
std::string segmentLineText(const SegmentTemplate& row);

// ---------------------------------------------------------------------------
// Keys and envelope settings.

// One key keyword (KEYHEADERFIELD= and the like). The last occurrence wins.
// entries: the value split at its commas; entry 1 is a segment id, entry k
// (k >= 2) the value element k-1 must have. A key the map does not give is
// a one-entry list holding empty text.
struct MapKey {
  bool given = false;
  std::string value;                          // upper-cased
  std::vector<std::string> entries{std::string()};

  // Number of entries as the engine reports it: 0 for a key not given.
  std::size_t entryCount() const { return given ? entries.size() : 0; }

  bool operator==(const MapKey&) const = default;
};

// Splits a key value at its commas ("" gives one empty entry).
std::vector<std::string> splitKeyList(std::string_view value);

// Envelope settings of the reverse conversion; each is the text after its
// keyword on the first line that begins with it, or nullopt when absent.
struct MapEnvelope {
  std::optional<std::string> isa05, isa06, isa07, isa08, isa11, isa13, isa15;
  std::optional<std::string> gs1, gs2, gs3, gs6, gs8, st2, st3;

  bool operator==(const MapEnvelope&) const = default;
};

// The fourteen envelope keywords, in the order of MapEnvelope's members.
extern const std::array<std::string_view, 14> kMapEnvelopeKeys;
// The setting of one envelope keyword ("ISA05=" ... "ST3="), or empty text
// when the map has none or the keyword is unknown.
std::string mapEnvelopeSetting(const MapEnvelope& envelope, std::string_view key);

// ---------------------------------------------------------------------------
// The map.

enum class MapLineKind {
  Other,            // comment, empty line, or anything else: ignored
  TransactionType,  // X12TRANSACTIONTYPE=
  Version,          // VERSION=
  KeyHeader,        // KEYHEADERFIELD=
  KeyRecord,        // KEYFIELD=
  KeyDocument,      // KEYDOCFIELD=
  KeyLine,          // KEYLINEFIELD=
  KeyTrailer,       // KEYTRAILERFIELD=
  Field,            // FIELD=   (item: index into fields)
  Segment,          // SEGMENT= (item: index into segments)
  Screen,           // SCREEN=  (item: index into screens)
  Envelope,         // ISA05= ... ST3= at the start of the line, upper case
};

struct MapLine {
  // The line as written (vertical tabs dropped, no line end): a view into
  // the text its map keeps (ParserMap::lineTexts), valid while the map or
  // a copy of it lives.
  std::string_view text;
  MapLineKind kind = MapLineKind::Other;
  // Row index for Field, Segment and Screen lines. 32 bits: a map's lines
  // are a list as long as the map, and a line is then 24 bytes, not 32.
  std::uint32_t item = 0;

  bool operator==(const MapLine&) const = default;
};

struct ParserMap {
  std::vector<MapLine> lines;  // every line, in file order
  // The texts the lines view: the text read, and the lines appended or
  // replaced since. Shared by copies of the map and never changed where a
  // line views it (a map holds thousands of lines: one text, not one
  // allocation per line). Not part of the map's value.
  std::vector<std::shared_ptr<std::string>> lineTexts;

  RowBlocks<ParserMapField> fields;      // FIELD= rows in file order
  std::vector<SegmentTemplate> segments; // SEGMENT= rows in file order
  std::vector<MapScreenRow> screens;     // SCREEN= rows in file order

  std::string transactionType;  // X12TRANSACTIONTYPE= (last wins, upper-cased)
  std::string version;          // VERSION= (last wins, upper-cased)
  bool transactionTypeGiven = false;
  bool versionGiven = false;

  MapKey keyHeaderField;   // KEYHEADERFIELD=: starts a header group
  MapKey keyField;         // KEYFIELD=: starts a record
  MapKey keyDocField;      // KEYDOCFIELD=: logged only
  MapKey keyLineField;     // KEYLINEFIELD=: starts a service line (id only)
  MapKey keyTrailerField;  // KEYTRAILERFIELD=: ends a record (id only)

  MapEnvelope envelope;

  std::size_t byteCount = 0;  // size of the text read (final 0x1A dropped)

  // Equal lines and views (where the texts are kept does not count).
  bool operator==(const ParserMap& other) const;
};

// Appends one line to a map (building a map, or reading one) and updates
// the decoded views. The text must not hold a line end.
void appendMapLine(ParserMap& map, std::string_view text);
// Replaces line i and rebuilds the decoded views.
void replaceMapLine(ParserMap& map, std::size_t index, std::string_view text);
// The line with surrounding blanks and tabs removed.
std::string_view trimmedMapLine(const MapLine& line);
// Classifies one line as the reader does.
MapLineKind mapLineKind(std::string_view text);
// The value of the first line of a kind (the trimmed line after its keyword,
// case as written), for readers whose first occurrence counts; nullopt when
// the map has no such line. For envelope lines the value follows the
// envelope keyword of that line.
std::optional<std::string> firstMapLineValue(const ParserMap& map, MapLineKind kind);

enum class MapReadStatus { Ok, Missing, Empty, Unreadable };

struct ParserMapResult {
  MapReadStatus status = MapReadStatus::Ok;
  std::string error;            // empty when ok
  std::filesystem::path path;   // the file read (readParserMap), else empty
  ParserMap map;

  bool ok() const { return status == MapReadStatus::Ok; }
};

// The log line the parse engine appends when it has no map to load.
inline constexpr std::string_view kMapMissingOrEmptyLogText = " Mapping Error : .CFG Missing or Empty.";

// Reads a map from its bytes. A final 0x1A is dropped. A text holding only
// blanks and line ends is an error (status Empty) with the text
// "Mapping Error : Map file is empty : " + name (name given by the caller,
// "(no name)" when empty).
ParserMapResult parseMap(std::string_view bytes, std::string_view name = {});
// The same, for a caller done with the bytes: the map keeps them instead of
// a copy.
ParserMapResult parseOwnedMap(std::string&& bytes, std::string_view name = {});

// The largest service line number a map row may carry. The per-line output
// writes one record per line and the tables get columns per line; a number
// beyond it is a typing error that would otherwise run away in the output.
inline constexpr int kLargestServiceLineNumber = 999;
// The errors that keep a map from being used for a parse run, one text per
// field: "Mapping Error : Field " + name + " has service line number " +
// number + "; the largest is 999 : " + map name. Empty when the map can run.
std::vector<std::string> mapRunErrors(const ParserMap& map, std::string_view mapName);

// Reads a map file. The path may use "\"; a name whose exact spelling is
// missing is looked up ignoring case. Errors:
//   "Mapping Error : Map file not found : " + path        (Missing)
//   "Mapping Error : Map file could not be read : " + path + " (" + reason + ")"
//                                                          (Unreadable)
//   "Mapping Error : Map file is empty : " + path          (Empty)
ParserMapResult readParserMap(const std::filesystem::path& path);
// The same reading, shared: a map kept from an earlier reading of the same
// name and bytes is handed out as it is, without a copy. Never null.
std::shared_ptr<const ParserMapResult> readKeptParserMap(const std::filesystem::path& path);
// readParserMap keeps the last maps it read (a run over many files reads
// its map once per file; the same bytes are parsed once). Forgets them, for
// a caller whose next piece of work must not find the maps of the last.
void forgetReadParserMaps();

// The exact bytes of a map file: every line followed by CR LF, then 0x1A.
std::string mapFileBytes(const ParserMap& map);
// Writes a map file whole (temporary name, then rename). On failure returns
// false and sets error to "Map file could not be written : " + path + " (" +
// reason + ")"; the old file is then unchanged.
bool writeParserMap(const std::filesystem::path& path, const ParserMap& map, std::string& error);

// ---------------------------------------------------------------------------
// Key-list and qualifier predicates of the segment walk. A segment is given
// as its elements, element 0 being the segment id; an element beyond the
// list counts as empty text.

// An entry is satisfied when its text begins with the compared text, so an
// empty segment id or element satisfies any entry.
bool keyEntrySatisfied(std::string_view entry, std::string_view text);
// Only the first entry (the segment id) decides: the line and trailer keys.
bool keySegmentIdMatches(const std::vector<std::string>& keyList, std::string_view segmentId);
// The header key: the id must satisfy entry 1; a one-entry list then
// matches; a longer list matches when the last non-empty entry among entries
// 2 onward is satisfied by element k-1 (a list whose further entries are all
// empty never matches).
bool headerKeyMatches(const std::vector<std::string>& keyList,
                      std::span<const std::string_view> elements);
// The record key: how many times the record state advances for a segment.
// 0 when the id does not satisfy entry 1; 1 for a one-entry list; otherwise
// the number of non-empty entries k >= 2 satisfied by element k-1.
int recordKeyAdvances(const std::vector<std::string>& keyList,
                      std::span<const std::string_view> elements);
// Qualifier test of a field: true when the element text begins with one of
// the ":"-separated qualifier values (an empty value accepts any element).
bool qualifierAccepts(std::string_view element, std::string_view qualifierColumn);

// Cuts a segment text into its elements at the element separator (element 0
// is the id). The views point into segmentText.
std::vector<std::string_view> splitSegmentElements(std::string_view segmentText, char elementSeparator);

// ---------------------------------------------------------------------------
// Function-column scripts. Scripts are only ever read as lookup tables;
// nothing named in a map is loaded as a library or run as a command.

// True when the Function column begins (ignoring case, after leading blanks)
// with "USERDEF.DLL": such a function leaves the value unchanged.
bool isUserDefFunction(std::string_view function);
// True when a script path may be read: not blank, relative (no leading "/"
// or "\", no drive letter), and without a ".." component ("\" counts as a
// separator).
bool isSafeScriptPath(std::string_view path);
// The script file a Function column names, relative to baseDir, or nullopt
// when the column is blank, a USERDEF.DLL function, an unsafe path, or names
// no existing regular file. The name is looked up ignoring case.
std::optional<std::filesystem::path> functionScriptPath(std::string_view function,
                                                         const std::filesystem::path& baseDir);

}  // namespace qv
