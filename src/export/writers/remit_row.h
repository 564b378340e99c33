// PERF: a full 835 map asks thousands of fields a claim and a claim's
// getters answer few of them (ExportValues::remitAnsweredFields). A writer
// lays out once per run the row of a claim none of whose fields is
// answered, noting where each field's item stands in it; a claim's row is
// that text with the items of its answered fields put in their places.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "export/plan/export_values.h"

namespace qv::exporting {

struct RemitRowLayout {
  std::string text;                    // every item of the unanswered row, with what stands between them
  std::vector<std::size_t> starts;     // where field i's item begins in text
  std::vector<std::size_t> ends;       // and where it ends

  bool laidOut() const { return !text.empty(); }
  // Field `starts.size()`'s item follows: `item` appends it to text.
  template <typename Item>
  void add(Item item) {
    starts.push_back(text.size());
    item(text);
    ends.push_back(text.size());
  }
};

// Appends the unit's row: the layout's text, each answered field's item
// written by `item(i, text)` in place of the unanswered one. Fields past
// the layout's are not written.
template <typename Item>
void appendRemitRow(const RemitRowLayout& layout, ExportValues& values, std::size_t unit, std::string& text,
                    Item item) {
  std::size_t copied = 0;
  for (const std::size_t i : values.remitAnsweredFields(unit)) {
    if (i >= layout.starts.size()) break;
    text.append(layout.text, copied, layout.starts[i] - copied);
    item(i, text);
    copied = layout.ends[i];
  }
  text.append(layout.text, copied);
}

}  // namespace qv::exporting
