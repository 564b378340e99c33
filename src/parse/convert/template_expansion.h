// The out-map's SEGMENT= templates expanded into segments: the values of
// the record in the field table fill each template's element slots ("$NAME"
// fields, "%" composites, "&HL"/"&LX" counters, "!" fields that drop the
// segment when blank, conditional "pieces:FIELD" slots); for an 837 out-map
// the loops of the HL tree are placed by the claim hierarchy
// (claim_hierarchy.h).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "maps/parser_field_table.h"
#include "maps/parser_map.h"
#include "parse/convert/conversion_envelope.h"
#include "x12/envelope.h"

namespace qv {

// Counters kept across the records of one output file.
struct TemplateCounters {
  long long hl = 0;        // HL numbers run through the whole file
  long long lx = 0;        // LX restarts for every record
  long long segments = 0;  // segments written by the templates
};

// Builds the segments of the templates record by record. One expander
// serves a whole output file: its index of field names stays valid while
// the values in the table change from record to record.
class TemplateExpander {
 public:
  TemplateExpander(const std::vector<SegmentTemplate>& templates, const ParserFieldTable& table,
                   const X12OutputSeparators& separators, bool lineBreaks, TemplateCounters& counters,
                   std::vector<CleanedValue>* cleaned);
  ~TemplateExpander();
  TemplateExpander(const TemplateExpander&) = delete;
  TemplateExpander& operator=(const TemplateExpander&) = delete;

  // The segments of the record in the table (as expandTemplates), valid
  // until the next record is expanded.
  const std::string& record(std::size_t recordIndex, std::size_t recordCount);

  // The expander's state, defined beside it; the single-template helpers
  // below use it on their own.
  class Work;

 private:
  std::unique_ptr<Work> work_;
};

// The segments of one record: level 1 for the first record, level 2 for
// every record, level 3 once per service line (at least once), level 4 for
// the last record. recordIndex counts from 1.
std::string expandTemplates(const std::vector<SegmentTemplate>& templates, const ParserFieldTable& table,
                            std::size_t recordIndex, std::size_t recordCount, bool lineBreaks,
                            const X12OutputSeparators& separators, TemplateCounters& counters,
                            std::vector<CleanedValue>* cleaned = nullptr);

// The elements of one template on a line (0 off service lines), the
// segment id first; nullopt when the segment is not written (its required
// field or a "!" field is blank, or no element after the id has a value).
std::optional<std::vector<std::string>> templateElements(const SegmentTemplate& segmentTemplate,
                                                         const ParserFieldTable& table, int line,
                                                         const X12OutputSeparators& separators,
                                                         TemplateCounters& counters);

// A conditional slot "pieces:FIELD" (FIELD names a field): include with the
// pieces joined as a "%" composite while FIELD holds a value; otherwise an
// empty element after which the segment ends.
struct ConditionalSlot {
  bool include = false;
  std::string text;
};
// nullopt when the slot is not conditional.
std::optional<ConditionalSlot> conditionalSlotElement(const std::string& slot, const ParserFieldTable& table, int line,
                                                      const X12OutputSeparators& separators);

// The highest service line number whose fields hold a value; at least 1.
int serviceLinesWithData(const ParserFieldTable& table);

// The value of a template field reference: the row whose name (trimmed,
// case ignored) equals the name; on a service line the line number is
// appended, first as written ("PROC1") and then with two digits ("PROC01").
// Empty text when no row matches.
std::string templateFieldValue(const ParserFieldTable& table, std::string_view name, int line);

}  // namespace qv
