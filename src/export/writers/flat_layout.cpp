// The flat layouts of the 835, 277 and 271 exports: one table of columns
// (kFlatColumns) says, for each kind of segment, where its values go in the
// CSV (a column target), the XML (a position named by the catalogue) and
// the DBF (a fixed column); the table is walked once per segment from the
// first CLP (walkFlatRecords), a record per CLP, and each writer only
// renders what the table gives it. A 277 or 271 file has no CLP and gives
// the header only.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "export/fields/field_catalogue.h"
#include "export/writers/dbf_naming.h"
#include "export/writers/export_writer.h"
#include "export/writers/flat_layout.h"
#include "export/writers/value_text.h"
#include "platform/dbf/dbf_table.h"
#include "platform/files/files.h"
#include "platform/kit/ui.h"
#include "remits/remit_scan.h"
#include "x12/segment_view.h"

namespace qv::exporting {
namespace {

bool isAdjustmentGroup(std::string_view g) { return g == "CO" || g == "CR" || g == "OA" || g == "PI" || g == "PR"; }

// ---- The column table ----------------------------------------------------------

// How a layout reaches the place of a segment's first value.
enum class Move : std::uint8_t {
  None,       // the segment gives this layout nothing
  Follow,     // on from where the record stands
  PadTo,      // CSV: empty columns up to the target (the column counter stays)
  AdvanceTo,  // XML: the position moves up to the target, never back
  At,         // XML: the position is set to the target; DBF: the first column
};

// What one item of a placement takes from the segment; each item but a run
// fills one place (a run fills one per element or component).
enum class Take : std::uint8_t {
  Element,     // element `from`
  Elements,    // elements from..to
  SetElements, // elements from..to, each stored only when not empty
  Components,  // components from..to of the first element
  Group,       // the first element when it is an adjustment group
  Skip,        // a place left without a value
};

struct Item {
  Take take = Take::Skip;
  std::int8_t from = 0;
  std::int8_t to = 0;
};
constexpr Item el(int e) { return {Take::Element, static_cast<std::int8_t>(e), static_cast<std::int8_t>(e)}; }
constexpr Item els(int a, int b) { return {Take::Elements, static_cast<std::int8_t>(a), static_cast<std::int8_t>(b)}; }
constexpr Item setEls(int a, int b) {
  return {Take::SetElements, static_cast<std::int8_t>(a), static_cast<std::int8_t>(b)};
}
constexpr Item comps(int a, int b) {
  return {Take::Components, static_cast<std::int8_t>(a), static_cast<std::int8_t>(b)};
}
constexpr Item kGroup{Take::Group, 1, 1};
constexpr Item kSkip{Take::Skip, 0, 0};

// Where one layout puts a segment's values. With `byQualifier` the target
// moves on by the qualifier's place in the row's list.
struct Placement {
  Move move = Move::None;
  int target = 0;
  std::array<Item, 6> items{};
  std::uint8_t count = 0;
  bool byQualifier = false;
  bool fill = false;  // XML: the fill step comes first
};
constexpr Placement none() { return {}; }
template <typename... Items>
constexpr Placement place(Move move, int target, Items... items) {
  return {move, target, {items...}, static_cast<std::uint8_t>(sizeof...(Items)), false, false};
}
constexpr Placement perQualifier(Placement p) {
  p.byQualifier = true;
  return p;
}
constexpr Placement filled(Placement p) {
  p.fill = true;
  return p;
}

// The part of a record a row applies to in the XML layout (its service
// part begins at the first SVC); the CSV and DBF layouts have no parts.
enum class Part : std::uint8_t { Any, Claim, Service };

struct FlatColumn {
  std::string_view id;
  std::span<const std::string_view> qualifiers;  // empty: any
  Part part;
  Placement csv, xml, dbf;
  FlatFillAfter xmlAfter = FlatFillAfter::Other;
};

constexpr std::string_view kRef1L[] = {"1L"};
constexpr std::string_view kRef1W[] = {"1W"};
constexpr std::string_view kClaimRefSingles[] = {"9A", "9C", "A6", "BB", "CE", "EA", "F8", "G1", "G3", "IG", "SY"};
constexpr std::string_view kRefPairs[] = {"1A", "1B", "1C", "1D", "1G", "1H", "D3", "G2"};
constexpr std::string_view kServiceRefs[] = {"1S", "6R", "BB", "G1", "G3", "LU", "RB"};
constexpr std::string_view kClaimDates[] = {"036", "050", "232", "233"};
constexpr std::string_view kServiceDates[] = {"472", "150", "151"};
constexpr std::string_view kServiceAmounts[] = {"B6", "DY", "KH", "NE", "T", "T2", "ZK", "ZL", "ZM", "ZN", "ZO"};
constexpr std::string_view kServiceQuantities[] = {"NE", "ZK", "ZL", "ZM", "ZN", "ZO"};
constexpr std::string_view kQc[] = {"QC"};
constexpr std::string_view kIl[] = {"IL"};
constexpr std::string_view k82[] = {"82"};
constexpr std::string_view kTt[] = {"TT"};
constexpr std::span<const std::string_view> kAny{};

constexpr Item kName[] = {el(4), el(3), el(5), el(7), el(9), el(8)};

// A layout takes the first row that matches the segment and gives it a
// placement (XML rows match only in their part).
const FlatColumn kFlatColumns[] = {
    {"CLP", kAny, Part::Any, place(Move::Follow, 0, els(1, 10)),
     place(Move::At, 0, el(1), el(2), kSkip, els(3, 10)), place(Move::At, 1, el(1), el(2), kSkip, els(4, 10))},
    {"CAS", kAny, Part::Claim, place(Move::Follow, 0, kGroup, els(6, 9)),
     place(Move::Follow, 0, kGroup, setEls(2, 18)), place(Move::At, 11, kGroup, setEls(2, 19))},
    {"CAS", kAny, Part::Service, none(), place(Move::AdvanceTo, 87, els(1, 19)), none()},
    {"NM1", kQc, Part::Claim, place(Move::PadTo, 15, kName[0], kName[1], kName[2], kName[3], kName[4], kName[5]),
     filled(place(Move::AdvanceTo, 27, kName[0], kName[1], kName[2], kName[3], kName[4], kName[5])),
     place(Move::At, 30, kName[0], kName[1], kName[2], kName[3], kName[4], kName[5])},
    {"NM1", kIl, Part::Claim, place(Move::PadTo, 21, kName[0], kName[1], kName[2], kName[3], kName[4], kName[5]),
     filled(place(Move::AdvanceTo, 35, kName[0], kName[1], kName[2], kName[3], kName[4], kName[5])),
     place(Move::At, 36, kName[0], kName[1], kName[2], kName[3], kName[4], kName[5])},
    {"NM1", k82, Part::Claim, place(Move::PadTo, 27, el(9), el(8)), none(), place(Move::At, 42, el(9), el(8))},
    {"NM1", kTt, Part::Claim, place(Move::PadTo, 29, el(3), el(9), el(8)),
     filled(place(Move::AdvanceTo, 43, el(3), el(9), el(8))), place(Move::At, 44, el(3), el(9), el(8)),
     FlatFillAfter::PayeeTt},
    {"MIA", kAny, Part::Claim, place(Move::PadTo, 33, el(1), el(4)),
     filled(place(Move::AdvanceTo, 47, el(1), el(4))), place(Move::At, 47, el(1), el(4))},
    {"MOA", kAny, Part::Claim, place(Move::PadTo, 35, els(1, 3)), filled(place(Move::AdvanceTo, 48, els(1, 3))),
     place(Move::At, 49, els(1, 3)), FlatFillAfter::Moa},
    // The claim REFs of one value: the CSV columns of 1L and 1W stand apart
    // from the others', the DBF columns follow each other.
    {"REF", kRef1L, Part::Any, place(Move::PadTo, 38, el(2)), none(), place(Move::At, 52, el(2))},
    {"REF", kRef1W, Part::Any, place(Move::PadTo, 39, el(2)), none(), place(Move::At, 53, el(2))},
    {"REF", kClaimRefSingles, Part::Any, perQualifier(place(Move::PadTo, 43, el(2))), none(),
     perQualifier(place(Move::At, 54, el(2)))},
    // The XML holds the claim REFs of one value aside, not written.
    {"REF", kRefPairs, Part::Claim, place(Move::PadTo, 54, el(2), el(1)), filled(place(Move::At, 62, el(2), el(1))),
     place(Move::At, 65, el(2), el(1))},
    {"REF", kRefPairs, Part::Service, none(), filled(place(Move::At, 108, el(2), el(1))), none()},
    {"REF", kServiceRefs, Part::Service, none(), filled(place(Move::AdvanceTo, 106)), none()},
    {"DTM", kClaimDates, Part::Any, none(), none(), perQualifier(place(Move::At, 67, el(2)))},
    {"DTM", kServiceDates, Part::Service, none(), perQualifier(place(Move::AdvanceTo, 84, el(2))), none()},
    {"AMT", kAny, Part::Claim, place(Move::PadTo, 56, el(1), el(2)), place(Move::AdvanceTo, 70, el(1), el(2)),
     place(Move::At, 71, el(2), el(1))},
    {"AMT", kServiceAmounts, Part::Service, none(), perQualifier(place(Move::AdvanceTo, 110, el(2))), none()},
    {"QTY", kAny, Part::Claim, place(Move::PadTo, 58, el(1), el(2)), place(Move::AdvanceTo, 72, el(1), el(2)),
     place(Move::At, 73, el(2), el(1))},
    {"QTY", kServiceQuantities, Part::Service, none(), perQualifier(place(Move::AdvanceTo, 121, el(2))), none()},
    {"SVC", kAny, Part::Any, none(), place(Move::AdvanceTo, 74, comps(1, 6), els(2, 5)),
     place(Move::At, 75, comps(1, 6))},
};

enum class Layout : std::uint8_t { Csv, Xml, Dbf };

// The row a layout takes for a segment and the target it moves to; the
// row is null when the segment gives the layout nothing.
struct Placed {
  const FlatColumn* column = nullptr;
  const Placement* placement = nullptr;
  int target = 0;
};

Placed placedFor(Layout layout, const SegmentView& s, bool inService) {
  const std::string_view id = s.id();
  const std::string_view q = s.element(1);
  for (const FlatColumn& c : kFlatColumns) {
    if (c.id != id) continue;
    const Placement& p = layout == Layout::Csv ? c.csv : layout == Layout::Xml ? c.xml : c.dbf;
    if (p.move == Move::None) continue;
    if (layout == Layout::Xml && c.part != Part::Any && (c.part == Part::Service) != inService) continue;
    if (c.qualifiers.empty()) return {&c, &p, p.target};
    const auto at = std::find(c.qualifiers.begin(), c.qualifiers.end(), q);
    if (at == c.qualifiers.end()) continue;
    return {&c, &p, p.target + (p.byQualifier ? static_cast<int>(at - c.qualifiers.begin()) : 0)};
  }
  return {};
}

// Each value of a placement in order, told how to take it: `value` gets a
// value (or an empty one for a Group that is not an adjustment group, with
// `isSet` false), `skip` a place without one.
template <typename Value, typename Skip>
void eachValue(const Placement& p, const SegmentView& s, Value value, Skip skip) {
  for (std::size_t i = 0; i < p.count; ++i) {
    const Item& item = p.items[i];
    switch (item.take) {
      case Take::Skip: skip(); break;
      case Take::Group: {
        const std::string_view g = s.element(1);
        value(isAdjustmentGroup(g) ? g : std::string_view(), isAdjustmentGroup(g), Take::Group);
        break;
      }
      case Take::Components:
        for (int c = item.from; c <= item.to; ++c) value(s.component(1, c), true, Take::Components);
        break;
      default:
        for (int e = item.from; e <= item.to; ++e)
          value(s.element(e), item.take != Take::SetElements || !s.element(e).empty(), item.take);
    }
  }
}

SegmentSeparators separatorsOf(const SegmentTable& table) {
  return {table.delimiters().element, table.delimiters().subElement, '\0'};
}

FieldCatalogue catalogueOf(const ExportRun& run) {
  return fullCatalogue({run.request.setType, run.request.claimType, false, run.request.folder});
}

// The walk every flat layout makes: each segment of the table from the
// first CLP on, told whether it starts a record (a CLP) or belongs to the
// open one; the meter moves by rows. Segments before the first CLP write
// nothing, so a 277 or 271 file gives no record.
template <typename Place>
void walkFlatRecords(const SegmentTable& table, Place place) {
  SegmentView s;
  const SegmentSeparators separators = separatorsOf(table);
  const std::size_t rows = table.rowCount();
  bool open = false;
  for (std::size_t k = 1; k < rows; ++k) {
    s.reset(remits::rowText(table, k), separators);
    const bool starts = s.id() == "CLP";
    open = open || starts;
    if (open) place(s, starts);
    if (rows > 100 && k % (rows / 100) == 0) moveMeter(k, rows);
  }
}

// ---- CSV --------------------------------------------------------------------------

// The flat CSV record under construction: values each followed by the
// separator, a counter of the value columns written (the empty columns
// added for a target are not counted).
struct FlatCsvRecord {
  const std::string& separator;
  std::string text;
  int columns = 0;
  bool open = false;

  void padTo(int target) {
    for (int c = columns; c < target; ++c) text += separator;
  }
  void add(std::string_view value) {
    text += csvQuoted(csvCleaned(std::string(value)), separator);
    text += separator;
    ++columns;
  }
  void place(const SegmentView& s) {
    const Placed at = placedFor(Layout::Csv, s, false);
    if (!at.placement) return;
    if (at.placement->move == Move::PadTo) padTo(at.target);
    eachValue(
        *at.placement, s, [&](std::string_view v, bool, Take) { add(v); }, [&] { add({}); });
  }
};

class FlatCsvWriter : public ExportWriter {
 public:
  bool write(ExportRun& run) override {
    ExportFile out;
    if (!out.open(run.output, ExportFile::Mode::Create)) return false;
    if (run.header()) {
      const FieldCatalogue catalogue = catalogueOf(run);
      std::string line;
      for (std::size_t i = 0; i < catalogue.size(); ++i) {
        if (i == 2) continue;  // the third row has no column
        line += catalogue[i].name + run.separator;
      }
      out.write(line + kCrLf);
    }
    FlatCsvRecord record{run.separator, {}, 0, false};
    walkFlatRecords(*run.request.table, [&](const SegmentView& s, bool startsRecord) {
      if (startsRecord) {
        // A record is padded to its last column only when another follows.
        if (record.open) {
          record.padTo(60);
          out.write(record.text + kCrLf);
          ++run.recordsWritten;
        }
        record.text.clear();
        record.open = true;
        record.columns = 0;
      }
      record.place(s);
    });
    if (record.open) {
      out.write(record.text + kCrLf);
      ++run.recordsWritten;
    }
    return out.close();
  }
};

// ---- XML --------------------------------------------------------------------------

// The flat XML record: elements named by the catalogue row at a position.
class FlatXmlRecord {
 public:
  explicit FlatXmlRecord(const FieldCatalogue& catalogue) : catalogue_(catalogue) {}

  std::string text;
  bool open = false;

  void start() {
    text = std::string("<CLAIM>") + kCrLf;
    open = true;
    inService_ = false;
    previous_ = FlatFillAfter::Other;
  }
  // A segment of the open record (its CLP included); the service part
  // begins at the first SVC.
  void place(const SegmentView& s) {
    const Placed at = placedFor(Layout::Xml, s, inService_);
    const FlatFillAfter previous = previous_;
    previous_ = at.column ? at.column->xmlAfter : FlatFillAfter::Other;
    if (!at.placement) return;
    if (s.id() == "SVC") inService_ = true;
    if (at.placement->fill) text += flatXmlFill(catalogue_, previous);
    if (at.placement->move == Move::At) position_ = at.target;
    else if (at.placement->move == Move::AdvanceTo) position_ = std::max(position_, at.target);
    eachValue(
        *at.placement, s,
        [&](std::string_view v, bool isSet, Take take) {
          ++position_;
          if (take == Take::SetElements && !isSet) return;  // an empty element only takes its place
          // A CAS without an adjustment group writes its empty element
          // without a line end.
          write(v, take != Take::Group || isSet);
        },
        [&] { ++position_; });
  }

 private:
  void write(std::string_view value, bool lineEnd) {
    if (position_ < 1 || static_cast<std::size_t>(position_) > catalogue_.size()) return;
    const std::string& name = catalogue_[static_cast<std::size_t>(position_) - 1].name;
    if (name.empty()) return;
    text += "<" + name + ">" + xmlCleaned(std::string(value)) + "</" + name + ">";
    if (lineEnd) text += kCrLf;
  }

  const FieldCatalogue& catalogue_;
  int position_ = 0;
  bool inService_ = false;
  FlatFillAfter previous_ = FlatFillAfter::Other;
};

class FlatXmlWriter : public ExportWriter {
 public:
  bool write(ExportRun& run) override {
    const FieldCatalogue catalogue = catalogueOf(run);
    ExportFile out;
    if (!out.open(run.output, ExportFile::Mode::Create)) return false;
    out.write(xmlDeclaration("ISO-8859-1"));
    FlatXmlRecord record(catalogue);
    walkFlatRecords(*run.request.table, [&](const SegmentView& s, bool startsRecord) {
      if (startsRecord) {
        if (record.open) {
          out.write(record.text + "</CLAIM>" + kCrLf);
          ++run.recordsWritten;
        }
        record.start();
      }
      record.place(s);
    });
    if (record.open) {
      out.write(record.text + "</CLAIM>" + kCrLf);
      ++run.recordsWritten;
    }
    out.write("</EXPORTDATA>");
    return out.close();
  }
};

}  // namespace

std::string flatXmlFill(const FieldCatalogue& catalogue, FlatFillAfter previous) {
  int first = 0;
  if (previous == FlatFillAfter::PayeeTt) first = 31;
  else if (previous == FlatFillAfter::Moa) first = 36;
  else return {};
  std::string text;
  for (int at = first; at <= 52 && static_cast<std::size_t>(at) <= catalogue.size(); ++at) {
    const std::string& name = catalogue[static_cast<std::size_t>(at) - 1].name;
    if (!name.empty()) text += "<" + name + "></" + name + ">" + kCrLf;
  }
  return text;
}

namespace {

// ---- DBF --------------------------------------------------------------------------

// The flat DBF layout: fixed columns, a row per CLP; a later segment of a
// kind overwrites the columns an earlier one filled.
class FlatDbfWriter : public ExportWriter {
 public:
  bool write(ExportRun& run) override {
    if (!dbfNameWithoutLeadingDigit(run)) return false;
    const std::filesystem::path output = run.output;
    if (!open(run, output)) return false;
    walkFlatRecords(*run.request.table, [&](const SegmentView& s, bool startsRecord) {
      if (failed_) return;
      if (startsRecord && !out_->appendBlank()) {
        failed_ = true;
        return;
      }
      if (startsRecord) ++run.recordsWritten;
      place(s);
    });
    const std::string error = out_->lastError();
    const bool ok = !failed_ && !out_->writeFailed() && out_->flush();
    out_->close();
    if (!ok) {
      ui().alert(output.string() + " could not be written completely: " + error);
      return false;
    }
    return true;
  }

 private:
  // The 835 table is made afresh; a 277 or 271 table already there is kept
  // and added to, as by the plain layout (their files hold no CLP, so no
  // row is added).
  bool open(const ExportRun& run, const std::filesystem::path& output) {
    const FieldCatalogue catalogue = catalogueOf(run);
    std::vector<FieldInfo> fields;
    const auto limit = static_cast<std::size_t>(std::clamp<long>(run.settings.dbfFieldCount, 0, kDbfMaxFields));
    for (std::size_t i = 0; i < catalogue.size() && fields.size() < limit; ++i)
      fields.push_back({dbfExportFieldName(fields.size() + 1), 'C', dbfColumnWidth(catalogue[i].width), 0});
    const bool keep = run.type() != ExportSetType::Remittances835 && isRegularFile(output);
    DbfStatus status;
    out_ = keep ? DbfTable::open(output, status) : DbfTable::create(output, fields, status);
    if (!out_ || !status.ok()) {
      ui().alert(output.string() + " cannot be written: " + status.message);
      return false;
    }
    columns_ = out_->fieldCount();
    return true;
  }

  // Stores a value into a column of the row appended last; columns past
  // the table's are not written.
  void put(int column, std::string_view value) {
    if (column < 1 || column > columns_) return;
    if (!out_->put(column, csvCleaned(std::string(value)))) failed_ = true;
  }

  void place(const SegmentView& s) {
    const Placed at = placedFor(Layout::Dbf, s, false);
    if (!at.placement) return;
    int column = at.target;
    eachValue(
        *at.placement, s,
        [&](std::string_view v, bool isSet, Take) {
          if (isSet) put(column, v);
          ++column;
        },
        [&] { ++column; });
  }

  std::unique_ptr<DbfTable> out_;
  int columns_ = 0;
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<ExportWriter> flatCsvWriter() { return std::make_unique<FlatCsvWriter>(); }
std::unique_ptr<ExportWriter> flatXmlWriter() { return std::make_unique<FlatXmlWriter>(); }
std::unique_ptr<ExportWriter> flatDbfWriter() { return std::make_unique<FlatDbfWriter>(); }

}  // namespace qv::exporting
