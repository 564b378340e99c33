// The option tokens of a batch export (slot 4 of the request) and the
// export settings read from v7.ini.
//
//   ExportOptions o = scanExportOptions("HOSL,FILTER=CLAIMSTATUSCODE,1,");
//   // o.header, o.serviceLines, o.filter = {"CLAIMSTATUSCODE", "1"}
//
// Options are read character by character: as soon as the upper-cased
// characters since the last token form a known token it takes effect, so
// "HOSL" sets both. A comma ends a token. "FILTER=" reads a field and a
// value, each ended by a comma, as written (upper-cased at the end);
// "MAP=" reads a file name up to the next comma, which is never read as
// tokens.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "remits/claim_filter.h"

namespace qv::exporting {

struct ExportOptions {
  bool serviceLines = false;  // SL: 835 CSV, one row per service line
  bool header = false;        // HO: the header line is written
  bool metersOff = false;     // MO: no progress meter for this run
  bool flat = false;          // FL: the segment-driven flat layouts
  bool mergeFile = false;     // MF: the output is slot 3 itself; some writers append
  bool mergeName = false;     // MN: the output is slot 3 / slot 5
  bool debug = false;         // DEBUG=ON
  std::string mapFile;        // MAP=
  remits::ClaimFilter filter; // FILTER=field,value,
};
ExportOptions scanExportOptions(std::string_view text);

// The sixteen switch letters of the export: "A" off, "B" on.
enum class ExportSwitch : int {
  Loop1000AOff = 1,
  Loop1000BOff,
  Loop2010AABatchOff,
  Loop2010ABBatchOff,
  Loop2010AAClaimOn,
  Loop2010ABClaimOn,
  Loop2000Off,
  Loop2300Off,
  Loop2400Off,
  NameMergeOn,
  XmlDropEmptyFields,  // 11: 837 XML leaves out blank elements
  DebugOn,             // 12: the debug trace begins with its header
};
inline constexpr std::size_t kSwitchCount = 16;
struct ExportSwitches {
  std::string letters = std::string(kSwitchCount, 'A');
  bool on(ExportSwitch s) const { return letters[static_cast<std::size_t>(s) - 1] == 'B'; }
  void set(ExportSwitch s) { letters[static_cast<std::size_t>(s) - 1] = 'B'; }
};

// Positions 5 and 6 on for a table with exactly one NM1*85, else 1 to 4.
ExportSwitches billingProviderSwitches(std::size_t nm185Count);
// Every line of the settings text that begins with a switch (upper-cased)
// turns it on.
ExportSwitches readExportSwitches(std::string_view settingsText, ExportSwitches switches);

// The value items of the settings, in their order.
enum class ExportSettingItem : int {
  ServiceLineCount = 1,
  OtherDiagnosisCount,
  OtherProcedureCount,
  OccurrenceSpanCount,
  OccurrenceCodeCount,
  ValueCodeCount,
  ConditionCodeCount,
  TreatmentCodeCount,
  DbfFieldCount,
  MaxFieldCount,
  XmlEncoding,
};
// The value of the item's key (compared ignoring case) on the first line
// that holds it with a value; the current value otherwise.
std::string readExportSetting(std::string_view settingsText, ExportSettingItem item, std::string current);

struct ExportSettings {
  ExportSwitches switches;
  long dbfFieldCount = 255;
  long maxFieldCount = 999999;
  std::string xmlEncoding = "ISO-8859-1";
};
// The settings of a v7.ini text (switches start from the given ones).
ExportSettings readExportSettings(std::string_view settingsText, ExportSwitches switches);

// The lines of a settings text as the export reads them: ended by CR, line
// feeds skipped, each trimmed at both ends.
std::vector<std::string> exportSettingLines(std::string_view text);

}  // namespace qv::exporting
