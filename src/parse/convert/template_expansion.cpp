#include "parse/convert/template_expansion.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <unordered_map>
#include <utility>

#include "parse/convert/claim_hierarchy.h"
#include "parse/convert/convert_text.h"
#include "parse/convert/source_records.h"

namespace qv {

using namespace convert_text;

namespace {

std::string twoDigitsOf(int value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02d", value % 100);
  return buffer;
}

// The field-table rows by their upper-cased trimmed names (the first row of
// a name wins).
class FieldIndex {
 public:
  explicit FieldIndex(const ParserFieldTable& table) : table_(table), rows_(fieldRowIndexOf(table)) {}
  const ParserFieldTableRow* row(std::string_view name) const {
    // The key is built in a kept buffer: a template's names are looked up
    // for every record.
    nameKey_.assign(trimBlanks(name));
    upperInPlace(nameKey_);
    const auto it = rows_.find(nameKey_);
    return it == rows_.end() ? nullptr : &table_.rows[it->second];
  }
  bool known(std::string_view name) const { return !blank(name) && row(name) != nullptr; }
  // The value of NAME; on a service line NAME + n, then NAME + two-digit n.
  const std::string& value(std::string_view name, int line) const {
    static const std::string kNone;
    const ParserFieldTableRow* r = rowOf(name, line);
    return r ? r->value : kNone;
  }

 private:
  // The row a template name stands for on a line, looked up once per name
  // and line: a template is expanded for every record of the file.
  const ParserFieldTableRow* rowOf(std::string_view name, int line) const {
    std::string& key = lineKey_;
    key.assign(name);
    key += '\x1f';
    key += static_cast<char>(line & 0xff);
    key += static_cast<char>((line >> 8) & 0xff);
    const auto cached = resolved_.find(key);
    if (cached != resolved_.end()) return cached->second;
    const ParserFieldTableRow* r = nullptr;
    if (line <= 0) {
      r = row(name);
    } else {
      const std::string stem(trimBlanks(name));
      r = row(stem + std::to_string(line));
      if (!r && line < 10) r = row(stem + twoDigitsOf(line));
    }
    resolved_.emplace(lineKey_, r);
    return r;
  }

  const ParserFieldTable& table_;
  FieldRowIndex rows_;
  mutable std::unordered_map<std::string, const ParserFieldTableRow*> resolved_;
  mutable std::string nameKey_, lineKey_;
};

}  // namespace

// The expander itself: the field index, the separators and the counters
// of the file, and the claim hierarchy of an 837 out-map.
class TemplateExpander::Work {
 public:
  Work(const std::vector<SegmentTemplate>& templates, const ParserFieldTable& table,
       const X12OutputSeparators& separators, bool lineBreaks, TemplateCounters& counters,
       std::vector<CleanedValue>* cleaned)
      : templates_(templates),
        table_(table),
        index_(table),
        s_(separators),
        lineBreaks_(lineBreaks),
        counters_(counters),
        cleaned_(cleaned),
        tree_(templates) {
    levels_.reserve(templates.size());
    for (const SegmentTemplate& t : templates) levels_.push_back(t.outputLevel());
    for (std::size_t i = 0; i < table.rows.size(); ++i)
      if (!blank(table.rows[i].serviceLineNumber()))
        lineRows_.emplace_back(i, table.rows[i].serviceLineNumberValue());
  }

  // The record's segments, in a buffer kept from record to record (valid
  // until the next record).
  const std::string& record(std::size_t recordIndex, std::size_t recordCount) {
    std::string& out = record_;
    out.clear();
    counters_.lx = 0;
    if (tree_.active()) {
      claimRecord(recordIndex, recordCount, out);
      return out;
    }
    const int lines = serviceLinesWithData();
    for (int level = 1; level <= 4; ++level) {
      if (level == 1 && recordIndex != 1) continue;
      if (level == 4 && recordIndex != recordCount) continue;
      const int passes = level == 3 ? lines : 1;
      for (int line = 1; line <= passes; ++line)
        for (std::size_t i = 0; i < templates_.size(); ++i)
          if (levels_[i] == level) segment(templates_[i], level == 3 ? line : 0, out);
    }
    return out;
  }

  // The elements of a template on a line; nullopt when the segment is not
  // written.
  std::optional<std::vector<std::string>> elements(const SegmentTemplate& t, int line) {
    std::vector<std::string> out;
    if (!fillElements(t, line, out)) return std::nullopt;
    return out;
  }

  // The elements into OUT (its room reused from segment to segment: a
  // template is expanded for every record); false when the segment is not
  // written.
  bool fillElements(const SegmentTemplate& t, int line, std::vector<std::string>& out) {
    return fillElements(readTemplate(t), line, out);
  }

  // pieces ":" FIELD: the pieces while FIELD holds a value; otherwise an
  // empty element that ends the segment. nullopt for any other slot.
  std::optional<ConditionalSlot> conditional(const std::string& slot, int line) {
    const ReadSlot read = readSlot(slot);
    if (read.kind != SlotKind::Conditional) return std::nullopt;
    std::string text;
    conditional(read, line, text);
    return ConditionalSlot{conditionalIncluded_, std::move(text)};
  }

 private:
  // What a template's slot is, read once for the expander (the table's names
  // do not change while it lasts), with the names it holds.
  enum class SlotKind { Conditional, Field, Composite, Hl, Lx, Required, Literal };
  struct ReadSlot {
    SlotKind kind = SlotKind::Literal;
    std::string_view text;  // the field, the composite's pieces or the literal text
    std::string pieces;     // a conditional slot's pieces, without their "%"
  };
  struct ReadTemplate {
    std::string_view id;        // empty: the segment is never written
    std::string_view required;  // the field that must hold a value, or blank
    std::vector<ReadSlot> slots;
  };

  ReadSlot readSlot(std::string_view slot) const {
    ReadSlot read;
    if (const std::size_t colon = slot.find(':');
        colon != std::string_view::npos && index_.known(slot.substr(colon + 1))) {
      read.kind = SlotKind::Conditional;
      read.text = slot.substr(colon + 1);
      read.pieces.assign(slot.substr(0, colon));
      read.pieces.erase(std::remove(read.pieces.begin(), read.pieces.end(), '%'), read.pieces.end());
      return read;
    }
    const char kind = slot.empty() ? '\0' : slot.front();
    read.text = kind == '\0' ? slot : slot.substr(1);
    if (kind == '$') read.kind = SlotKind::Field;
    else if (kind == '%') read.kind = SlotKind::Composite;
    else if (kind == '&' && equalsIgnoreCase(trimBlanks(read.text), "HL")) read.kind = SlotKind::Hl;
    else if (kind == '&' && equalsIgnoreCase(trimBlanks(read.text), "LX")) read.kind = SlotKind::Lx;
    else if (kind == '!') read.kind = SlotKind::Required;
    else read.text = trimBlanks(slot);
    return read;
  }

  // The template as read once (its views point into the template).
  const ReadTemplate& readTemplate(const SegmentTemplate& t) {
    const auto kept = read_.find(&t);
    if (kept != read_.end()) return kept->second;
    ReadTemplate read;
    const std::string_view segment = t.segment;
    const std::size_t colon = segment.find(':');
    read.id = trimBlanks(segment.substr(0, colon));
    // The required field may be written "$NAME" as in the element slots.
    read.required = colon == std::string_view::npos ? std::string_view() : segment.substr(colon + 1);
    if (const std::size_t dollar = read.required.find_first_not_of(" \t");
        dollar != std::string_view::npos && read.required[dollar] == '$')
      read.required.remove_prefix(dollar + 1);
    read.slots.reserve(t.elements.size());
    for (const std::string& slot : t.elements) read.slots.push_back(readSlot(slot));
    return read_.emplace(&t, std::move(read)).first->second;
  }

  bool fillElements(const ReadTemplate& t, int line, std::vector<std::string>& out) {
    if (t.id.empty()) return false;
    if (!blank(t.required) && blank(index_.value(t.required, line))) return false;

    // The counters move only when the segment is written, so a dropped
    // segment leaves no gap in the HL or LX numbers.
    long long hl = counters_.hl, lx = counters_.lx;
    out.clear();
    out.reserve(t.slots.size() + 1);
    out.emplace_back(t.id);
    for (const ReadSlot& slot : t.slots) {
      if (slot.kind == SlotKind::Conditional) {
        if (!conditional(slot, line, out.emplace_back())) break;
      } else if (slot.kind == SlotKind::Field) {
        fieldValue(slot.text, line, out.emplace_back());
      } else if (slot.kind == SlotKind::Composite) {
        composite(slot.text, line, out.emplace_back());
      } else if (slot.kind == SlotKind::Hl) {
        out.push_back(std::to_string(++hl));
      } else if (slot.kind == SlotKind::Lx) {
        out.push_back(std::to_string(++lx));
      } else if (slot.kind == SlotKind::Required) {
        if (fieldValue(slot.text, line, out.emplace_back()).empty()) return false;
      } else {
        out.emplace_back(slot.text);
      }
    }
    const bool any = std::any_of(out.begin() + 1, out.end(), [](const std::string& e) { return !e.empty(); });
    if (!any) return false;
    counters_.hl = hl;
    counters_.lx = lx;
    return true;
  }

  // A conditional slot's element into TEXT: its pieces, or empty text when
  // its field holds no value (conditionalIncluded_, returned, false: the
  // segment ends there).
  bool conditional(const ReadSlot& slot, int line, std::string& text) {
    text.clear();
    conditionalIncluded_ = !blank(index_.value(slot.text, 0));
    if (conditionalIncluded_) composite(slot.pieces, line, text);
    return conditionalIncluded_;
  }

  // A field's value with any separator or terminator replaced by a blank,
  // then trimmed, into VALUE (returned).
  std::string& fieldValue(std::string_view name, int line, std::string& value) {
    const std::string& raw = index_.value(name, line);
    value.assign(raw);
    bool changed = false;
    for (char& c : value) {
      if (c == s_.terminator || c == s_.element || c == s_.subElement || (s_.repetition && c == s_.repetition) ||
          c == '\r' || c == '\n') {
        c = ' ';
        changed = true;
      }
    }
    if (changed && cleaned_) {
      const std::string label = line > 0 ? std::string(trimBlanks(name)) + std::to_string(line) : std::string(name);
      cleaned_->push_back({label, raw});
    }
    const std::string_view kept = trimBlanks(value);
    const auto from = static_cast<std::size_t>(kept.data() - value.data());
    value.erase(from + kept.size());
    value.erase(0, from);
    return value;
  }

  // "%" pieces: "$NAME" or literal text, joined with the sub-element
  // separator up to the last piece that has a value, into TEXT.
  void composite(std::string_view pieces, int line, std::string& text) {
    std::vector<std::string>& parts = parts_;
    std::size_t count = 0;
    std::size_t start = 0;
    for (;;) {
      const std::size_t semi = pieces.find(';', start);
      std::string_view piece = pieces.substr(start, semi == std::string_view::npos ? semi : semi - start);
      if (count == parts.size()) parts.emplace_back();
      std::string& part = parts[count++];
      if (!piece.empty() && piece.front() == '$')
        fieldValue(piece.substr(1), line, part);
      else
        part.assign(trimBlanks(piece));
      if (semi == std::string_view::npos) break;
      start = semi + 1;
    }
    while (count > 0 && parts[count - 1].empty()) --count;
    // No piece with a value: an empty element, not a run of separators.
    text.clear();
    for (std::size_t i = 0; i < count; ++i) {
      if (i) text += s_.subElement;
      text += parts[i];
    }
  }

  // The segment's text added to OUT: its elements mended, the empty ones
  // at its end left off.
  void appendSegment(std::vector<std::string>& e, std::string& out) {
    mend(e);
    std::size_t count = e.size();
    while (count > 1 && e[count - 1].empty()) --count;
    for (std::size_t i = 0; i < count; ++i) {
      if (i) out += s_.element;
      out += e[i];
    }
    out += s_.terminator;
    if (lineBreaks_) out += "\r\n";
  }

  // serviceLinesWithData of the table, from its rows of a service line
  // (found once: only their values change from record to record).
  int serviceLinesWithData() const {
    int lines = 0;
    for (const auto& [row, line] : lineRows_)
      if (!blank(table_.rows[row].value)) lines = std::max(lines, line);
    return std::max(lines, 1);
  }

  // A written segment's text added to OUT.
  void segment(const SegmentTemplate& t, int line, std::string& out) {
    if (!fillElements(t, line, elements_)) return;
    ++counters_.segments;
    appendSegment(elements_, out);
  }

  // Element values that follow from the others: the date format of the
  // value given (a range is RD8), and the entity type of a name the row
  // gave no type for.
  static void mend(std::vector<std::string>& e) {
    if (e[0] == "DTP" && e.size() > 3) e[2] = dateQualifierFor(e[2], e[3]);
    if (e[0] == "NM1" && e.size() > 3 && e[2].empty()) e[2] = entityTypeOfName(e);
  }

  // One row of an 837 out-map: the header with the first row, the loops of
  // the HL tree where their values change, the claim and its lines, and the
  // trailer templates with the last row.
  void claimRecord(std::size_t recordIndex, std::size_t recordCount, std::string& out) {
    // The row's loops are kept from row to row, so that their room is
    // reused.
    ClaimRowLoops& row = row_;
    for (LoopSegments* loop : {&row.billingProvider, &row.subscriber, &row.patient, &row.claim}) {
      loop->text.clear();
      loop->count = 0;
    }
    auto loopText = [&](ClaimLoop loop) -> LoopSegments& {
      if (loop == ClaimLoop::BillingProvider) return row.billingProvider;
      if (loop == ClaimLoop::Subscriber) return row.subscriber;
      if (loop == ClaimLoop::Patient) return row.patient;
      return row.claim;
    };
    auto render = [&](const SegmentTemplate& t, int line, LoopSegments& into) {
      if (!fillElements(t, line, elements_)) return;
      appendSegment(elements_, into.text);
      ++into.count;
    };
    for (std::size_t i = 0; i < templates_.size(); ++i) {
      const SegmentTemplate& t = templates_[i];
      const int level = levels_[i];
      if ((level != 1 && level != 2) || tree_.isHlTemplate(i)) continue;
      const ClaimLoop loop = tree_.loopOf(i);
      if (isTreeLoop(loop)) render(t, 0, loopText(loop));
      else if (level == 1 && recordIndex != 1) continue;
      else if (loop == ClaimLoop::Header) segment(t, 0, out);
      else render(t, 0, row.claim);
    }
    const int lines = serviceLinesWithData();
    for (int line = 1; line <= lines; ++line)
      for (std::size_t i = 0; i < templates_.size(); ++i)
        if (levels_[i] == 3) render(templates_[i], line, row.claim);
    tree_.place(row, s_, lineBreaks_, counters_, out);
    if (recordIndex == recordCount)
      for (std::size_t i = 0; i < templates_.size(); ++i)
        if (levels_[i] == 4) segment(templates_[i], 0, out);
  }

  const std::vector<SegmentTemplate>& templates_;
  const ParserFieldTable& table_;
  FieldIndex index_;
  X12OutputSeparators s_;
  bool lineBreaks_;
  TemplateCounters& counters_;
  std::vector<CleanedValue>* cleaned_;
  ClaimHierarchy tree_;
  ClaimRowLoops row_;  // the loops of the row being expanded
  std::string record_;  // the segments of the record being expanded
  // Kept from segment to segment, so that their room is reused.
  std::vector<std::string> elements_, parts_;
  std::unordered_map<const SegmentTemplate*, ReadTemplate> read_;  // the templates as read
  std::vector<int> levels_;  // each template's output level, read once
  std::vector<std::pair<std::size_t, int>> lineRows_;  // the rows of a service line: row, line number
  bool conditionalIncluded_ = false;  // of the last conditional slot read
};

TemplateExpander::TemplateExpander(const std::vector<SegmentTemplate>& templates, const ParserFieldTable& table,
                                   const X12OutputSeparators& separators, bool lineBreaks, TemplateCounters& counters,
                                   std::vector<CleanedValue>* cleaned)
    : work_(std::make_unique<Work>(templates, table, separators, lineBreaks, counters, cleaned)) {}
TemplateExpander::~TemplateExpander() = default;

const std::string& TemplateExpander::record(std::size_t recordIndex, std::size_t recordCount) {
  return work_->record(recordIndex, recordCount);
}

int serviceLinesWithData(const ParserFieldTable& table) {
  int lines = 0;
  for (const ParserFieldTableRow& row : table.rows)
    if (!blank(row.serviceLineNumber()) && !blank(row.value)) lines = std::max(lines, row.serviceLineNumberValue());
  return std::max(lines, 1);
}

std::optional<std::vector<std::string>> templateElements(const SegmentTemplate& segmentTemplate,
                                                         const ParserFieldTable& table, int line,
                                                         const X12OutputSeparators& separators,
                                                         TemplateCounters& counters) {
  static const std::vector<SegmentTemplate> none;
  TemplateExpander::Work expander(none, table, separators, false, counters, nullptr);
  return expander.elements(segmentTemplate, line);
}

std::optional<ConditionalSlot> conditionalSlotElement(const std::string& slot, const ParserFieldTable& table, int line,
                                                      const X12OutputSeparators& separators) {
  static const std::vector<SegmentTemplate> none;
  TemplateCounters counters;
  TemplateExpander::Work expander(none, table, separators, false, counters, nullptr);
  return expander.conditional(slot, line);
}

std::string templateFieldValue(const ParserFieldTable& table, std::string_view name, int line) {
  return FieldIndex(table).value(name, line);
}

std::string expandTemplates(const std::vector<SegmentTemplate>& templates, const ParserFieldTable& table,
                            std::size_t recordIndex, std::size_t recordCount, bool lineBreaks,
                            const X12OutputSeparators& separators, TemplateCounters& counters,
                            std::vector<CleanedValue>* cleaned) {
  TemplateExpander::Work expander(templates, table, separators, lineBreaks, counters, cleaned);
  return expander.record(recordIndex, recordCount);
}

}  // namespace qv
