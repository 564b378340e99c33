// The flat layouts of the 835, 277 and 271 exports: the table walked
// segment by segment, a record per CLP, each segment kind's values placed
// by a column (CSV) or position (XML) target. A 277 or 271 file has no CLP
// and gives the header only.
#include <array>
#include <string_view>

#include "export/export_engine.h"
#include "export/export_run.h"
#include "export/field_catalogue.h"
#include "remits/remit_scan.h"
#include "x12/segment_view.h"

namespace qv::exporting {
namespace {

constexpr const char* kCrLf = "\r\n";

// The five adjustment group codes a CAS may carry in its first element; any other value is written
// as an empty value (CSV) or an empty element with no line end (XML).
bool isAdjustmentGroup(std::string_view g) { return g == "CO" || g == "CR" || g == "OA" || g == "PI" || g == "PR"; }

// The index of the qualifier in the list; -1 when absent.
template <std::size_t N>
int indexIn(const std::array<std::string_view, N>& list, std::string_view q) {
  // A linear search that returns the first match, so for example indexIn(kServiceDates, "150")
  // gives 1, which the XML writer turns into position 86.
  for (std::size_t i = 0; i < N; ++i)
    if (list[i] == q) return static_cast<int>(i);
  return -1;
}

constexpr std::array<std::string_view, 13> kClaimRefSingles = {"1L", "1W", "9A", "9C", "A6", "BB", "CE",
                                                               "EA", "F8", "G1", "G3", "IG", "SY"};
// Parallel to kClaimRefSingles, index for index: "9A" stands at index 2, so its value goes to
// column target 43.
constexpr std::array<int, 13> kClaimRefSingleTargets = {38, 39, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53};
constexpr std::array<std::string_view, 8> kClaimRefPairs = {"1A", "1B", "1C", "1D", "1G", "1H", "D3", "G2"};
constexpr std::array<std::string_view, 7> kServiceRefs = {"1S", "6R", "BB", "G1", "G3", "LU", "RB"};
constexpr std::array<std::string_view, 11> kServiceAmounts = {"B6", "DY", "KH", "NE", "T", "T2",
                                                              "ZK", "ZL", "ZM", "ZN", "ZO"};
constexpr std::array<std::string_view, 6> kServiceQuantities = {"NE", "ZK", "ZL", "ZM", "ZN", "ZO"};
// Each date's index is added to a base position, so the order of these qualifiers fixes their
// positions.
constexpr std::array<std::string_view, 3> kServiceDates = {"472", "150", "151"};

SegmentSeparators separatorsOf(const SegmentTable& table) {
  return {table.delimiters().element, table.delimiters().subElement, '\0'};
}

FieldCatalogue catalogueOf(const ExportRun& run) {
  // The flat layouts take the full catalogue, never the short list.
  return fullCatalogue({run.request.setType, run.request.claimType, false, run.request.folder});
}

// The flat CSV record under construction: values each followed by the
// separator, a counter of the value columns written.
struct FlatCsvRecord {
  // Held by reference to the run's separator, so a record must not outlive the run.
  const std::string& separator;
  std::string text;
  int columns = 0;
  bool open = false;

  void padTo(int target) {
    // Writes one empty column for each count from the column counter up to the target. It does
    // nothing when the counter is already at or past the target.
    for (int c = columns; c < target; ++c) text += separator;
  }
  void add(std::string_view value) {
    // Each value is cleaned, quoted against the separator and then followed by it, so every record
    // ends with a separator.
    text += csvQuoted(csvCleaned(std::string(value)), separator);
    text += separator;
    ++columns;
  }
};

}  // namespace

bool writeFlatCsv(ExportRun& run) {
  const SegmentTable& table = *run.request.table;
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
  // The record starts closed: rows before the first CLP are skipped, which is why a 277 or 271
  // file gives only the header line.
  FlatCsvRecord record{run.separator, {}, 0, false};
  SegmentView s;
  const SegmentSeparators separators = separatorsOf(table);
  const std::size_t rows = table.rowCount();
  // Row 0 is never read. Each later row is parsed with the table's element and sub-element
  // separators.
  for (std::size_t k = 1; k < rows; ++k) {
    s.reset(remits::rowText(table, k), separators);
    const std::string_view id = s.id();
    if (id == "CLP") {
      // A CLP closes the record of the claim before it: that record is padded to 60 columns,
      // written with CRLF and counted.
      if (record.open) {
        record.padTo(60);
        out.write(record.text + kCrLf);
        ++run.recordsWritten;
      }
      record.text.clear();
      record.open = true;
      record.columns = 0;
      // CLP elements 1 to 10 fill the first ten columns.
      for (int e = 1; e <= 10; ++e) record.add(s.element(e));
      record.columns = 10;
    } else if (!record.open) {
      continue;
    } else if (id == "CAS") {
      record.add(isAdjustmentGroup(s.element(1)) ? s.element(1) : std::string_view());
      // Only CAS elements 6 to 9 follow the group code; the CAS is appended without padding to a
      // target.
      for (int e = 6; e <= 9; ++e) record.add(s.element(e));
    } else if (id == "NM1") {
      const std::string_view q = s.element(1);
      if (q == "QC" || q == "IL") {
        // QC values follow column 15 and IL values follow column 21. Both write name elements in
        // the order 4, 3, 5, 7, 9, 8.
        record.padTo(q == "QC" ? 15 : 21);
        for (int e : {4, 3, 5, 7, 9, 8}) record.add(s.element(e));
      } else if (q == "82") {
        record.padTo(27);
        record.add(s.element(9));
        record.add(s.element(8));
      } else if (q == "TT") {
        record.padTo(29);
        for (int e : {3, 9, 8}) record.add(s.element(e));
      }
    } else if (id == "MIA") {
      record.padTo(33);
      record.add(s.element(1));
      record.add(s.element(4));
    } else if (id == "MOA") {
      record.padTo(35);
      for (int e : {1, 2, 3}) record.add(s.element(e));
    } else if (id == "REF") {
      const std::string_view q = s.element(1);
      // A single qualifier has a target of its own. Every pair qualifier pads to 54 and writes its
      // value and then the qualifier.
      if (const int i = indexIn(kClaimRefSingles, q); i >= 0) {
        record.padTo(kClaimRefSingleTargets[static_cast<std::size_t>(i)]);
        record.add(s.element(2));
      } else if (indexIn(kClaimRefPairs, q) >= 0) {
        record.padTo(54);
        record.add(s.element(2));
        record.add(s.element(1));
      }
    } else if (id == "AMT") {
      record.padTo(56);
      record.add(s.element(1));
      record.add(s.element(2));
    } else if (id == "QTY") {
      record.padTo(58);
      record.add(s.element(1));
      record.add(s.element(2));
    }
    // The meter moves about a hundred times at most: with 250 rows the step is 2, so it moves at k
    // = 2, 4, 6 and so on. With 100 rows or fewer it never moves.
    if (rows > 100 && k % (rows / 100) == 0) moveMeter(k, rows);
  }
  if (record.open) {
    // After the walk, the record still open is written and counted.
    out.write(record.text + kCrLf);
    ++run.recordsWritten;
  }
  return out.close();
}

namespace {

// The flat XML record: elements named by the catalogue row at a position.
class FlatXmlRecord {
 public:
  explicit FlatXmlRecord(const FieldCatalogue& catalogue) : catalogue_(catalogue) {}

  std::string text;
  // Positions are 1-based catalogue rows. Position n is named by catalogue entry n - 1.
  int position = 0;
  bool open = false;
  bool inService = false;

  // A target is the position the values follow: the counter moves up to
  // it and each value takes the next position.
  void advanceTo(int target) {
    // Only moves forward: at position 40, advanceTo(35) leaves it at 40. Direct assignment to
    // position is the only way back.
    if (position < target) position = target;
  }
  // The next position's element; written only when the catalogue names
  // that position.
  void add(std::string_view value, bool lineEnd = true) {
    // The position is used up even when nothing is written, so the values that follow keep their
    // places.
    ++position;
    write(position, value, lineEnd);
  }
  void skip() { ++position; }
  void write(int at, std::string_view value, bool lineEnd = true) {
    const std::string& name = nameAt(at);
    if (name.empty()) return;
    text += "<" + name + ">" + xmlCleaned(std::string(value)) + "</" + name + ">";
    if (lineEnd) text += kCrLf;
  }
  void fill(FlatFillAfter previous) { text += flatXmlFill(catalogue_, previous); }

 private:
  const std::string& nameAt(int at) const {
    // A static empty string, so the reference it returns stays valid after the call.
    static const std::string none;
    if (at < 1 || static_cast<std::size_t>(at) > catalogue_.size()) return none;
    return catalogue_[static_cast<std::size_t>(at) - 1].name;
  }
  const FieldCatalogue& catalogue_;
};

}  // namespace

std::string flatXmlFill(const FieldCatalogue& catalogue, FlatFillAfter previous) {
  int first = 0;
  // Empty elements run from 31 after an NM1 TT, or from 36 after a MOA, up to 52 or the
  // catalogue's size if that is smaller. Every other kind gives no text.
  if (previous == FlatFillAfter::PayeeTt) first = 31;
  else if (previous == FlatFillAfter::Moa) first = 36;
  else return {};
  std::string text;
  // With a catalogue of 40 rows, a fill after MOA writes positions 36 to 40, skipping unnamed
  // rows.
  for (int at = first; at <= 52 && static_cast<std::size_t>(at) <= catalogue.size(); ++at) {
    const std::string& name = catalogue[static_cast<std::size_t>(at) - 1].name;
    if (!name.empty()) text += "<" + name + "></" + name + ">" + kCrLf;
  }
  return text;
}

bool writeFlatXml(ExportRun& run) {
  const SegmentTable& table = *run.request.table;
  const FieldCatalogue catalogue = catalogueOf(run);
  ExportFile out;
  if (!out.open(run.output, ExportFile::Mode::Create)) return false;
  out.write(xmlDeclaration("ISO-8859-1"));
  FlatXmlRecord record(catalogue);
  FlatFillAfter previous = FlatFillAfter::Other;
  auto fillAfterPrevious = [&] {
    record.fill(previous);
  };
  SegmentView s;
  const SegmentSeparators separators = separatorsOf(table);
  const std::size_t rows = table.rowCount();
  for (std::size_t k = 1; k < rows; ++k) {
    s.reset(remits::rowText(table, k), separators);
    const std::string_view id = s.id();
    FlatFillAfter kind = FlatFillAfter::Other;
    if (id == "CLP") {
      if (record.open) {
        out.write(record.text + "</CLAIM>" + kCrLf);
        ++run.recordsWritten;
      }
      // Resetting position and inService lets each claim start again at position 1 on the
      // claim-level branch.
      record.text = std::string("<CLAIM>") + kCrLf;
      record.open = true;
      record.inService = false;
      record.position = 0;
      record.add(s.element(1));
      record.add(s.element(2));
      // Trace: element 1 goes to position 1 and element 2 to position 2. The skip leaves 3
      // unwritten, so elements 3 to 10 take positions 4 to 11.
      record.skip();
      for (int e = 3; e <= 10; ++e) record.add(s.element(e));
    } else if (!record.open) {
      continue;
    } else if (id == "SVC") {
      // From the first SVC to the next CLP, every segment goes to the service branch.
      record.inService = true;
      record.advanceTo(74);
      // Components 1 to 6 of SVC01 take positions 75 to 80, and elements 2 to 5 take 81 to 84.
      for (int c = 1; c <= 6; ++c) record.add(s.component(1, c));
      for (int e = 2; e <= 5; ++e) record.add(s.element(e));
    } else if (!record.inService) {
      if (id == "CAS") {
        const std::string_view group = s.element(1);
        if (isAdjustmentGroup(group)) record.add(group);
        else record.add("", false);
        for (int e = 2; e <= 18; ++e) {
          // An empty element only uses up its position, so the later elements keep their places.
          if (s.element(e).empty()) record.skip();
          else record.add(s.element(e));
        }
      } else if (id == "NM1") {
        const std::string_view q = s.element(1);
        if (q == "QC" || q == "IL" || q == "TT") {
          fillAfterPrevious();
          // QC values start at 28, IL values at 36 and TT values at 44, each one past its target.
          record.advanceTo(q == "QC" ? 27 : q == "IL" ? 35 : 43);
          if (q == "TT") {
            for (int e : {3, 9, 8}) record.add(s.element(e));
            kind = FlatFillAfter::PayeeTt;
          } else {
            for (int e : {4, 3, 5, 7, 9, 8}) record.add(s.element(e));
          }
        }
      } else if (id == "MIA") {
        fillAfterPrevious();
        record.advanceTo(47);
        record.add(s.element(1));
        record.add(s.element(4));
      } else if (id == "MOA") {
        fillAfterPrevious();
        record.advanceTo(48);
        for (int e : {1, 2, 3}) record.add(s.element(e));
        kind = FlatFillAfter::Moa;
      } else if (id == "REF" && indexIn(kClaimRefPairs, s.element(1)) >= 0) {
        fillAfterPrevious();
        record.position = 63 - 1;  // the REF's value stands at 63 itself
        record.add(s.element(2));
        record.add(s.element(1));
      } else if (id == "AMT") {
        record.advanceTo(70);
        record.add(s.element(1));
        record.add(s.element(2));
      } else if (id == "QTY") {
        record.advanceTo(72);
        record.add(s.element(1));
        record.add(s.element(2));
      }
      // The other claim REF qualifiers are held aside, not written.
    } else {
      if (id == "DTM") {
        if (const int i = indexIn(kServiceDates, s.element(1)); i >= 0) {
          // Qualifiers 472, 150 and 151 land at positions 85, 86 and 87.
          record.advanceTo(84 + i);
          record.add(s.element(2));
        }
      } else if (id == "CAS") {
        record.advanceTo(87);
        // Service CAS elements 1 to 19 take positions 88 to 106.
        for (int e = 1; e <= 19; ++e) record.add(s.element(e));
      } else if (id == "REF") {
        const std::string_view q = s.element(1);
        if (indexIn(kServiceRefs, q) >= 0) {
          fillAfterPrevious();
          // A service REF in this list only moves the position to 106; no value is written.
          record.advanceTo(106);
        } else if (indexIn(kClaimRefPairs, q) >= 0) {
          fillAfterPrevious();
          // A pair qualifier's value goes to 109 and the qualifier itself to 110.
          record.position = 109 - 1;
          record.add(s.element(2));
          record.add(s.element(1));
        }
      } else if (id == "AMT") {
        if (const int i = indexIn(kServiceAmounts, s.element(1)); i >= 0) {
          // "T" is at index 4, so it advances to 114 and its value goes to 115. The last code,
          // "ZO", reaches 121.
          record.advanceTo(110 + i);
          record.add(s.element(2));
        }
      } else if (id == "QTY") {
        if (const int i = indexIn(kServiceQuantities, s.element(1)); i >= 0) {
          // Quantities take 122 to 127: "ZK" at index 1 goes to 123.
          record.advanceTo(121 + i);
          record.add(s.element(2));
        }
      }
    }
    previous = kind;
    if (rows > 100 && k % (rows / 100) == 0) moveMeter(k, rows);
  }
  if (record.open) {
    out.write(record.text + "</CLAIM>" + kCrLf);
    ++run.recordsWritten;
  }
  // The closing tag is written even when no claim was found.
  out.write("</EXPORTDATA>");
  return out.close();
}

}  // namespace qv::exporting
