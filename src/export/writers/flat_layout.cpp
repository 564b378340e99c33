// The flat layouts of the 835, 277 and 271 exports: the table walked once,
// segment by segment (walkFlatRecords), a record per CLP, each kind of
// segment placing its values by a column target (CSV), a position (XML) or
// a fixed column (DBF). A 277 or 271 file has no CLP and gives the header
// only.
#include <algorithm>
#include <array>
#include <memory>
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

// The index of the qualifier in the list; -1 when absent.
template <std::size_t N>
int indexIn(const std::array<std::string_view, N>& list, std::string_view q) {
  for (std::size_t i = 0; i < N; ++i)
    if (list[i] == q) return static_cast<int>(i);
  return -1;
}

constexpr std::array<std::string_view, 13> kClaimRefSingles = {"1L", "1W", "9A", "9C", "A6", "BB", "CE",
                                                               "EA", "F8", "G1", "G3", "IG", "SY"};
constexpr std::array<int, 13> kClaimRefSingleTargets = {38, 39, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53};
constexpr std::array<std::string_view, 8> kClaimRefPairs = {"1A", "1B", "1C", "1D", "1G", "1H", "D3", "G2"};
constexpr std::array<std::string_view, 7> kServiceRefs = {"1S", "6R", "BB", "G1", "G3", "LU", "RB"};
constexpr std::array<std::string_view, 11> kServiceAmounts = {"B6", "DY", "KH", "NE", "T", "T2",
                                                              "ZK", "ZL", "ZM", "ZN", "ZO"};
constexpr std::array<std::string_view, 6> kServiceQuantities = {"NE", "ZK", "ZL", "ZM", "ZN", "ZO"};
constexpr std::array<std::string_view, 3> kServiceDates = {"472", "150", "151"};

SegmentSeparators separatorsOf(const SegmentTable& table) {
  return {table.delimiters().element, table.delimiters().subElement, '\0'};
}

FieldCatalogue catalogueOf(const ExportRun& run) {
  return fullCatalogue({run.request.setType, run.request.claimType, false, run.request.folder});
}

// The flat CSV record under construction: values each followed by the
// separator, a counter of the value columns written.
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
};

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


// Places the values of one segment of an open record.
void placeFlatCsv(FlatCsvRecord& record, const SegmentView& s) {
  const std::string_view id = s.id();
  if (id == "CAS") {
    record.add(isAdjustmentGroup(s.element(1)) ? s.element(1) : std::string_view());
    for (int e = 6; e <= 9; ++e) record.add(s.element(e));
  } else if (id == "NM1") {
    const std::string_view q = s.element(1);
    if (q == "QC" || q == "IL") {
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
    if (const int i = indexIn(kClaimRefSingles, q); i >= 0) {
      record.padTo(kClaimRefSingleTargets[static_cast<std::size_t>(i)]);
      record.add(s.element(2));
    } else if (indexIn(kClaimRefPairs, q) >= 0) {
      record.padTo(54);
      record.add(s.element(2));
      record.add(s.element(1));
    }
  } else if (id == "AMT" || id == "QTY") {
    record.padTo(id == "AMT" ? 56 : 58);
    record.add(s.element(1));
    record.add(s.element(2));
  }
}

class FlatCsvWriter : public ExportWriter {
 public:
  bool write(ExportRun& run) override {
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
    FlatCsvRecord record{run.separator, {}, 0, false};
    walkFlatRecords(table, [&](const SegmentView& s, bool startsRecord) {
      if (!startsRecord) return placeFlatCsv(record, s);
      if (record.open) {
        record.padTo(60);
        out.write(record.text + kCrLf);
        ++run.recordsWritten;
      }
      record.text.clear();
      record.open = true;
      record.columns = 0;
      for (int e = 1; e <= 10; ++e) record.add(s.element(e));
      record.columns = 10;
    });
    if (record.open) {
      out.write(record.text + kCrLf);
      ++run.recordsWritten;
    }
    return out.close();
  }
};

// The flat XML record: elements named by the catalogue row at a position.
class FlatXmlRecord {
 public:
  explicit FlatXmlRecord(const FieldCatalogue& catalogue) : catalogue_(catalogue) {}

  std::string text;
  int position = 0;
  bool open = false;
  bool inService = false;

  // A target is the position the values follow: the counter moves up to
  // it and each value takes the next position.
  void advanceTo(int target) {
    if (position < target) position = target;
  }
  // The next position's element; written only when the catalogue names
  // that position.
  void add(std::string_view value, bool lineEnd = true) {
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
    static const std::string none;
    if (at < 1 || static_cast<std::size_t>(at) > catalogue_.size()) return none;
    return catalogue_[static_cast<std::size_t>(at) - 1].name;
  }
  const FieldCatalogue& catalogue_;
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

// The flat XML layout: a record per CLP, its claim part placed until the
// first SVC, its service part after; the fill step runs before the
// segments that take it, after the kind of segment placed before them.
class FlatXmlWriter : public ExportWriter {
 public:
  bool write(ExportRun& run) override {
    const FieldCatalogue catalogue = catalogueOf(run);
    ExportFile out;
    if (!out.open(run.output, ExportFile::Mode::Create)) return false;
    out.write(xmlDeclaration("ISO-8859-1"));
    FlatXmlRecord record(catalogue);
    record_ = &record;
    walkFlatRecords(*run.request.table, [&](const SegmentView& s, bool startsRecord) {
      FlatFillAfter kind = FlatFillAfter::Other;
      if (startsRecord) {
        if (record.open) {
          out.write(record.text + "</CLAIM>" + kCrLf);
          ++run.recordsWritten;
        }
        startRecord(s);
      } else if (s.id() == "SVC") {
        record.inService = true;
        record.advanceTo(74);
        for (int c = 1; c <= 6; ++c) record.add(s.component(1, c));
        for (int e = 2; e <= 5; ++e) record.add(s.element(e));
      } else {
        kind = record.inService ? placeServicePart(s) : placeClaimPart(s);
      }
      previous_ = kind;
    });
    if (record.open) {
      out.write(record.text + "</CLAIM>" + kCrLf);
      ++run.recordsWritten;
    }
    out.write("</EXPORTDATA>");
    return out.close();
  }

 private:
  void startRecord(const SegmentView& s) {
    FlatXmlRecord& record = *record_;
    record.text = std::string("<CLAIM>") + kCrLf;
    record.open = true;
    record.inService = false;
    record.position = 0;
    record.add(s.element(1));
    record.add(s.element(2));
    record.skip();
    for (int e = 3; e <= 10; ++e) record.add(s.element(e));
  }

  void fill() { record_->fill(previous_); }

  // A segment of the claim part; the kind the next fill step follows.
  FlatFillAfter placeClaimPart(const SegmentView& s) {
    FlatXmlRecord& record = *record_;
    const std::string_view id = s.id();
    const std::string_view q = s.element(1);
    if (id == "CAS") {
      if (isAdjustmentGroup(q)) record.add(q);
      else record.add("", false);
      for (int e = 2; e <= 18; ++e) {
        if (s.element(e).empty()) record.skip();
        else record.add(s.element(e));
      }
    } else if (id == "NM1" && (q == "QC" || q == "IL" || q == "TT")) {
      fill();
      record.advanceTo(q == "QC" ? 27 : q == "IL" ? 35 : 43);
      if (q == "TT") {
        for (int e : {3, 9, 8}) record.add(s.element(e));
        return FlatFillAfter::PayeeTt;
      }
      for (int e : {4, 3, 5, 7, 9, 8}) record.add(s.element(e));
    } else if (id == "MIA") {
      fill();
      record.advanceTo(47);
      record.add(s.element(1));
      record.add(s.element(4));
    } else if (id == "MOA") {
      fill();
      record.advanceTo(48);
      for (int e : {1, 2, 3}) record.add(s.element(e));
      return FlatFillAfter::Moa;
    } else if (id == "REF" && indexIn(kClaimRefPairs, q) >= 0) {
      fill();
      record.position = 63 - 1;  // the REF's value stands at 63 itself
      record.add(s.element(2));
      record.add(s.element(1));
    } else if (id == "AMT" || id == "QTY") {
      record.advanceTo(id == "AMT" ? 70 : 72);
      record.add(s.element(1));
      record.add(s.element(2));
    }
    // The other claim REF qualifiers are held aside, not written.
    return FlatFillAfter::Other;
  }

  // A segment of a service line.
  FlatFillAfter placeServicePart(const SegmentView& s) {
    FlatXmlRecord& record = *record_;
    const std::string_view id = s.id();
    const std::string_view q = s.element(1);
    if (id == "DTM") {
      if (const int i = indexIn(kServiceDates, q); i >= 0) {
        record.advanceTo(84 + i);
        record.add(s.element(2));
      }
    } else if (id == "CAS") {
      record.advanceTo(87);
      for (int e = 1; e <= 19; ++e) record.add(s.element(e));
    } else if (id == "REF" && indexIn(kServiceRefs, q) >= 0) {
      fill();
      record.advanceTo(106);
    } else if (id == "REF" && indexIn(kClaimRefPairs, q) >= 0) {
      fill();
      record.position = 109 - 1;
      record.add(s.element(2));
      record.add(s.element(1));
    } else if (id == "AMT") {
      if (const int i = indexIn(kServiceAmounts, q); i >= 0) {
        record.advanceTo(110 + i);
        record.add(s.element(2));
      }
    } else if (id == "QTY") {
      if (const int i = indexIn(kServiceQuantities, q); i >= 0) {
        record.advanceTo(121 + i);
        record.add(s.element(2));
      }
    }
    return FlatFillAfter::Other;
  }

  FlatXmlRecord* record_ = nullptr;
  FlatFillAfter previous_ = FlatFillAfter::Other;
};

}  // namespace

namespace {

constexpr std::array<std::string_view, 4> kClaimDates = {"036", "050", "232", "233"};

// The flat DBF layout: fixed columns, a row per CLP.
class FlatDbfWriter : public ExportWriter {
 public:
  bool write(ExportRun& run) override {
    if (!dbfNameWithoutLeadingDigit(run)) return false;
    const std::filesystem::path output = run.output;
    const FieldCatalogue catalogue = catalogueOf(run);
    std::vector<FieldInfo> fields;
    const auto limit = static_cast<std::size_t>(std::clamp<long>(run.settings.dbfFieldCount, 0, kDbfMaxFields));
    for (std::size_t i = 0; i < catalogue.size() && fields.size() < limit; ++i)
      fields.push_back({dbfExportFieldName(fields.size() + 1), 'C', dbfColumnWidth(catalogue[i].width), 0});
    // The 835 table is made afresh; a 277 or 271 table already there is
    // kept and added to, as by the plain layout (their files hold no CLP,
    // so no row is added).
    const bool keep = run.type() != ExportSetType::Remittances835 && isRegularFile(output);
    DbfStatus status;
    out_ = keep ? DbfTable::open(output, status) : DbfTable::create(output, fields, status);
    if (!out_ || !status.ok()) {
      ui().alert(output.string() + " cannot be written: " + status.message);
      return false;
    }
    columns_ = out_->fieldCount();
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
  // Stores a value into a column of the row appended last; columns past
  // the table's are not written.
  void put(int column, std::string_view value) {
    if (column < 1 || column > columns_) return;
    if (!out_->put(column, csvCleaned(std::string(value)))) failed_ = true;
  }

  void place(const SegmentView& s) {
    const std::string_view id = s.id();
    const std::string_view q = s.element(1);
    if (id == "CLP") {
      put(1, s.element(1));
      put(2, s.element(2));
      for (int e = 4; e <= 10; ++e) put(e, s.element(e));
    } else if (id == "CAS") {
      if (isAdjustmentGroup(q)) put(11, q);
      for (int e = 2; e <= 19; ++e)
        if (!s.element(e).empty()) put(10 + e, s.element(e));
    } else if (id == "NM1") {
      placeName(s, q);
    } else if (id == "MIA") {
      put(47, s.element(1));
      put(48, s.element(4));
    } else if (id == "MOA") {
      for (int e = 1; e <= 3; ++e) put(48 + e, s.element(e));
    } else if (id == "REF") {
      if (const int i = indexIn(kClaimRefSingles, q); i >= 0) {
        put(52 + i, s.element(2));
      } else if (indexIn(kClaimRefPairs, q) >= 0) {
        put(65, s.element(2));
        put(66, q);
      }
    } else if (id == "DTM") {
      if (const int i = indexIn(kClaimDates, q); i >= 0) put(67 + i, s.element(2));
    } else if (id == "AMT" || id == "QTY") {
      const int column = id == "AMT" ? 71 : 73;
      put(column, s.element(2));
      put(column + 1, q);
    } else if (id == "SVC") {
      for (int c = 1; c <= 6; ++c) put(74 + c, s.component(1, c));
    }
  }

  void placeName(const SegmentView& s, std::string_view q) {
    if (const int first = q == "QC" ? 30 : q == "IL" ? 36 : 0) {
      int c = first;
      for (int e : {4, 3, 5, 7, 9, 8}) put(c++, s.element(e));
    } else if (q == "82") {
      put(42, s.element(9));
      put(43, s.element(8));
    } else if (q == "TT") {
      put(44, s.element(3));
      put(45, s.element(9));
      put(46, s.element(8));
    }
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
