// What a viewer or listing screen is asked to produce. The hub hands its
// mode on to every screen it opens. Every mode above 1 that is not a report
// or batch mode (2, the one the program's own callers pass, and any value
// without a name here) opens a screen's dialog with its export, claim-form,
// format and create buttons.
#pragma once

#include <optional>

namespace qv {

enum class ViewerOutputMode : int {
  BrowserOnly = 0,     // the raw segment browser only, no screen for the set type
  Interactive = 1,     // open the dialog; export, claim-form and create buttons hidden
  InteractiveWithOutputs = 2,  // open the dialog with those buttons (menu, tool bar, examples)
  Test = 10,           // passed on like any other mode above 1
  HubTest = 11,        // the hub shows its test messages and an empty "X12" dialog
  Text = 100,          // report modes: the rendering returned, no dialog
  Html = 101,
  Rtf = 102,
  Pdf = 103,
  Lines = 104,         // the rendering as an array of lines
  ClaimFormFirst = 105,
  ClaimFormLast = 108,
  Export = 109,        // batch: export without the save dialog
  WriterFirst = 110,   // X12 and HL7 file writers
  Write835Files = 113, // batch: one 835 file per interchange or set
  WriterLast = 114,
  ListLines = 200,     // the list lines of a listing
};

// The renderings of the report modes.
enum class ReportFormat : int {
  Text = 100,
  Html = 101,
  Rtf = 102,
  Pdf = 103,
  Lines = 104,
};

// The rendering a report mode asks for; nullopt for every other mode.
inline std::optional<ReportFormat> reportFormatOf(ViewerOutputMode mode) {
  const int value = static_cast<int>(mode);
  if (value < static_cast<int>(ReportFormat::Text) || value > static_cast<int>(ReportFormat::Lines))
    return std::nullopt;
  return static_cast<ReportFormat>(value);
}

// True when a screen's dialog shows its export, claim-form, format and
// create buttons: every mode above 1.
inline bool showsOutputButtons(ViewerOutputMode mode) { return static_cast<int>(mode) > 1; }

// True for the report, claim-form, export, writer and list modes (100 and
// above): a screen returns its rendering or runs its output instead of
// opening its window.
inline bool rendersWithoutWindow(ViewerOutputMode mode) {
  return static_cast<int>(mode) >= static_cast<int>(ViewerOutputMode::Text);
}

// True for the modes that produce one output for each interchange or set
// of a file (the hub hands the selectors the pass number instead of 0).
inline bool isBatchMode(ViewerOutputMode mode) {
  return mode == ViewerOutputMode::Export || mode == ViewerOutputMode::Write835Files;
}

}  // namespace qv
