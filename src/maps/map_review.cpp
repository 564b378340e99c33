/*
 * Supplies the Parser Mapping Tool's lists and views: the .cfg files of a folder, a map split into
 * lines, and a FIELD line shown as labelled text. listMapFiles and reviewMapLines take the current
 * list and return it unchanged when they find nothing or cannot read. This lets the caller keep
 * what is already shown. The other helpers pick one-based grid cells and read or replace a map's
 * text.
 */
#include "maps/map_review.h"

#include <algorithm>
#include <array>
#include <system_error>

#include "platform/files/files.h"
#include "platform/kit/ui.h"

namespace qv {

namespace fs = std::filesystem;

// The extension match ignores case. A directory error ends the walk, and names found up to then
// are still sorted and returned.
std::vector<std::string> listMapFiles(const fs::path& folder, const std::vector<std::string>& previous) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && equalsIgnoreCase(it->path().extension().string(), ".cfg"))
      names.push_back(it->path().filename().string());
  if (names.empty()) return previous;
  std::sort(names.begin(), names.end());
  return names;
}

// Only CR ends a line, and VT bytes are dropped. An unreadable file returns previous.
std::vector<std::string> reviewMapLines(const fs::path& path, const std::vector<std::string>& previous) {
  std::string text;
  std::error_code ec;
  if (!readWholeFile(path, text, ec)) return previous;
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\x0B') continue;
    if (c == '\r') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  return lines;
}

namespace {

enum class LabelForm {
  Inline,       // label and value on one line
  Indented,     // label, then the value two blanks in on its own line
  OwnLine,      // label, then the value on its own line
};

// shownWhenEmpty decides whether an empty column still prints its label.
struct ColumnLabel {
  const char* label;
  LabelForm form;
  bool shownWhenEmpty;
};

// The index is the column's position among the comma-separated values after "FIELD," in a map
// line.
const std::array<ColumnLabel, 19> kColumns = {{
    {"Field Name ", LabelForm::Indented, true},
    {"Width : ", LabelForm::Inline, true},
    {"Segment Type : ", LabelForm::Inline, true},
    {"Qualifier : ", LabelForm::Inline, false},
    {"Qulifier Position : ", LabelForm::Inline, false},
    {"Element Position : ", LabelForm::Inline, true},
    {"Sub Element Position:", LabelForm::Inline, false},
    {"Conditional Field", LabelForm::Indented, false},
    {"Occurence:", LabelForm::Inline, false},
    {"Level:", LabelForm::Inline, false},
    {"Service Line : ", LabelForm::Inline, false},
    {"Description", LabelForm::OwnLine, false},
    {"Data Starting Position :", LabelForm::Inline, false},
    {"Length of Data:", LabelForm::Inline, false},
    {"Function ", LabelForm::Indented, false},
    {"Previous Segment :", LabelForm::Inline, false},
    {"Segment Qualifier :", LabelForm::Inline, false},
    {"Qualifier Position :", LabelForm::Inline, false},
    {"Toggle Off Field :", LabelForm::Inline, false},
}};

// The view's lines end in LF CR, the order its label control shows.
constexpr const char* kViewLineEnd = "\n\r";

// Columns past the 19 labels are ignored. Column 1 with value "10" appends "Width : 10" followed
// by LF CR.
void appendColumn(std::string& view, std::size_t column, const std::string& value) {
  if (column >= kColumns.size()) return;
  const ColumnLabel& c = kColumns[column];
  if (value.empty() && !c.shownWhenEmpty) return;
  switch (c.form) {
    case LabelForm::Inline: view += c.label + value + kViewLineEnd; break;
    case LabelForm::Indented: view += c.label + std::string(kViewLineEnd) + "  " + value + kViewLineEnd; break;
    case LabelForm::OwnLine: view += c.label + std::string(kViewLineEnd) + value + kViewLineEnd; break;
  }
}

}  // namespace

// Trims blanks, tabs, CR and LF, then needs "FIELD" in any case. The values start six characters
// in, past the separator: "FIELD,NAME,10,NM1" yields Field Name NAME, Width 10 and Segment Type
// NM1.
std::string labelledFieldView(const std::string& line) {
  const std::size_t first = line.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const std::string trimmedLine = line.substr(first, line.find_last_not_of(" \t\r\n") - first + 1);
  if (trimmedLine.size() < 5 || !equalsIgnoreCase(std::string_view(trimmedLine).substr(0, 5), "FIELD")) return {};
  const std::string columns = trimmedLine.size() > 6 ? trimmedLine.substr(6) : std::string();
  std::string view;
  std::size_t column = 0, start = 0;
  for (;;) {
    const std::size_t comma = columns.find(',', start);
    if (comma == std::string::npos) {
      const std::string last = columns.substr(start);
      // An empty final column is dropped. Empty middle columns still reach appendColumn, where
      // shownWhenEmpty decides.
      if (!last.empty()) appendColumn(view, column, last);
      return view;
    }
    appendColumn(view, column, columns.substr(start, comma - start));
    ++column;
    start = comma + 1;
  }
}

std::string selectedFileText(const std::string& path) { return path.empty() ? std::string() : "Selected File : " + path; }

// column is one-based, so 1 is Field Name, and 0 adds nothing.
std::string appendLabelledColumn(std::size_t column, const std::string& value, std::string view) {
  if (column >= 1) appendColumn(view, column - 1, value);
  return view;
}

// n is one-based; 0 or a value past the row gives empty text.
std::string gridCell(const std::vector<std::string>& row, std::size_t n) {
  return n >= 1 && n <= row.size() ? row[n - 1] : std::string();
}

std::string mapListEntry(const std::vector<std::string>& list, std::size_t n) {
  return std::string(trimBlanks(gridCell(list, n)));
}

// A missing, non-regular or unreadable file gives empty text.
std::string readMapText(const fs::path& path) {
  std::string text;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec) || !readWholeFile(path, text, ec)) return {};
  return text;
}

// Declining, cancelling the picker or choosing a non-file keeps the current text. A chosen file
// that cannot be read yields empty text.
std::string replaceConfigurationText(const std::string& text, const fs::path& startFolder) {
  if (!ui().askYesNo("WARNING ", "Replace current configuration?", false)) return text;
  const std::string chosen = ui().pickOpenFile("Select configuration to use.", startFolder.string(), "*.cfg");
  std::error_code ec;
  if (chosen.empty() || !fs::is_regular_file(chosen, ec)) return text;
  return readMapText(chosen);
}

}  // namespace qv
