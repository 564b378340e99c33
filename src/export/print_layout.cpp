#include "export/print_layout.h"

#include <cstdio>
#include <map>

#include "base/progress_meter.h"
#include "platform/kit/ui.h"
#include "print/line_report.h"
#include "remits/remit_fields.h"
#include "listings/remits/remit_detail.h"
#include "remits/remit_scan.h"
#include "x12/segment_access.h"

namespace qv::exporting {
namespace {

const std::string kRule(80, '-');

// One selected field with the row that describes it.
struct LaidOutField {
  std::string name;   // as selected
  std::string label;  // Field_n
  ExportFieldDefinition row;
};

// The first catalogue row whose name begins with the name; a row of its own
// (width 12) when none does.
ExportFieldDefinition describingRow(const std::string& name, const FieldCatalogue& catalogue) {
  for (const ExportFieldDefinition& row : catalogue)
    if (row.name.starts_with(name)) return row;
  return {name, name, 12};
}

std::vector<LaidOutField> fieldsOf(const PrintLayoutSource& source) {
  std::vector<LaidOutField> fields;
  const ExportMap& selection = *source.selection;
  for (std::size_t i = 0; i < selection.size(); ++i) {
    if (selection[i].empty()) continue;
    fields.push_back(
        {selection[i], "Field_" + std::to_string(i + 1), describingRow(selection[i], *source.catalogue)});
  }
  return fields;
}

// Lines of laid-out texts, a new line at every change of kind and
// wherever the next field would pass the layout's width: a long selection
// goes on over several lines printed at a readable size, a field wider
// than the page is cut to it.
class KindLines {
 public:
  explicit KindLines(std::vector<std::string>& out) : out_(out) {}
  void add(FieldKind kind, const std::string& text) {
    if (started_ && (kind != kind_ || line_.size() + text.size() > kPrintLayoutWidth)) flush();
    kind_ = kind;
    started_ = true;
    line_ += text.substr(0, kPrintLayoutWidth);
  }
  void flush() {
    if (started_) out_.push_back(line_);
    line_.clear();
    started_ = false;
  }

 private:
  std::vector<std::string>& out_;
  std::string line_;
  FieldKind kind_ = FieldKind::Basic;
  bool started_ = false;
};

std::string padTo(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

ValueFormat formatOf(FieldType type) {
  switch (type) {
    case FieldType::Money: return ValueFormat::Amount;
    case FieldType::Date: return ValueFormat::Date;
    case FieldType::Text: break;
  }
  return ValueFormat::AsIs;
}

// The value of a name for a claim: the claim's, else the set header's,
// else its first service line's.
bool isBlank(const std::string& value) { return value.find_first_not_of(' ') == std::string::npos; }

// The values of names for the claims of one layout: the claim's, else
// the set header's, else the first service line's. A header value is the
// same for every claim and is read once per name (a missing one would
// otherwise be searched for over the whole file for every claim).
class LayoutValues {
 public:
  explicit LayoutValues(const SegmentTable& table) : table_(table) {}
  std::string of(const remits::RemitClaim& claim, const std::string& name) {
    std::string value = remits::claimFieldValue(claim, name);
    if (isBlank(value)) value = header(name);
    if (isBlank(value)) value = remits::serviceFieldValue(claim, name, 1);
    return value;
  }

 private:
  const std::string& header(const std::string& name) {
    auto it = headers_.find(name);
    if (it == headers_.end()) it = headers_.emplace(name, remits::headerFieldValue(table_, 1, name)).first;
    return it->second;
  }
  const SegmentTable& table_;
  std::map<std::string, std::string> headers_;
};

}  // namespace

std::string layOut(const std::string& text, int width) {
  const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
  if (text.size() > w) return text.substr(0, w) + " ";
  return padTo(text, w + 1);
}

PrintLayoutPages buildPrintLayout(const PrintLayoutSource& source) {
  PrintLayoutPages pages;
  if (source.setType == "835" && source.table && source.claimStarts && source.catalogue && source.selection) {
    const std::vector<LaidOutField> fields = fieldsOf(source);

    // The fields page: where each field stands, then what each is.
    pages.fields = {"", "Basic Field Location:", kRule};
    KindLines location(pages.fields);
    for (const LaidOutField& f : fields) location.add(f.row.kind, layOut(f.label, f.row.width));
    location.flush();
    pages.fields.insert(pages.fields.end(), {"", "Field Descriptions", kRule});
    std::vector<ExportFieldDefinition> described;
    const ExportMap& selection = *source.selection;
    for (std::size_t i = 0; i < selection.size(); ++i) {
      if (selection[i].empty()) continue;
      const std::string label = padTo("Field_" + std::to_string(i + 1), 14);
      bool any = false;
      for (const ExportFieldDefinition& row : *source.catalogue) {
        if (!row.name.starts_with(selection[i])) continue;
        pages.fields.push_back(padTo(label + row.name, 32) + row.description);
        described.push_back(row);
        any = true;
      }
      if (!any) {
        pages.fields.push_back(padTo(label + selection[i], 32) + selection[i]);
        described.push_back({selection[i], selection[i], 12});
      }
    }

    // The listing: one line per claim (more where the kinds change).
    const SegmentTable& table = *source.table;
    const std::size_t claims =
        listings::countRowsWithId(table, 1, "CLP") > 0 ? source.claimStarts->count() : 0;
    const ProgressMeter meter = openProgressMeter(0, "Printing " + source.setType, "Please Stand By..");
    std::map<std::string, remits::DecimalSum> totals;
    LayoutValues values(table);
    for (std::size_t c = 1; c <= claims; ++c) {
      const remits::RemitClaim claim{table, *source.claimStarts, source.numbering, static_cast<int>(c)};
      KindLines line(pages.listing);
      for (const LaidOutField& f : fields) {
        const std::string value = values.of(claim, f.name);
        line.add(f.row.kind, layOut(formatValue(value, formatOf(f.row.type)), f.row.width));
      }
      line.flush();
      for (const ExportFieldDefinition& row : described)
        if (row.kind == FieldKind::Totalled) totals[row.name].add(values.of(claim, row.name));
      setProgressMeter(100.0 * static_cast<double>(c) / static_cast<double>(claims));
    }
    closeProgressMeter(meter);

    // The totals page: a "T" field's total in cents, 0 for the others,
    // right-aligned where a ten-wide 0 after 60 + 6 columns ends.
    for (const ExportFieldDefinition& row : described) {
      std::string total = "0";
      if (row.kind == FieldKind::Totalled) total = remits::centsText(totals[row.name].cents());
      pages.totals.push_back(padTo(row.description, 60) + padTo("", total.size() < 16 ? 16 - total.size() : 0) +
                             total);
    }
  }
  pages.listing.push_back("");
  pages.fields.push_back("");
  pages.totals.push_back("");
  return pages;
}

std::vector<std::string> printLayoutPage(const PrintLayoutSource& source, PrintLayoutPage page) {
  // Another set has no layout: the user is told, and nothing is asked or
  // printed after that.
  if (source.setType != "835") {
    ui().alert(kLayoutsFor835OnlyText);
    return {};
  }
  PrintLayoutPages pages = buildPrintLayout(source);
  const std::vector<std::string>* lines = &pages.listing;
  const char* title = "Listing";
  if (page == PrintLayoutPage::Fields) {
    lines = &pages.fields;
    title = "Fields";
  } else if (page == PrintLayoutPage::Totals) {
    lines = &pages.totals;
    title = "Totals";
  }
  print::LineReport report{lines, lines->size(), title, print::PageOrientation::Landscape, true, {}};
  print::printLineReport(report);
  if (page == PrintLayoutPage::Fields) return pages.fields;
  return {};
}

}  // namespace qv::exporting
