/*
 * Builds the text of a new parser map through a series of prompts and hands it to the Save Map
 * step. kNameRows ties each transaction to its chooser caption, its three proposed file names and
 * an optional title line, and rowOf looks rows up for the name, caption and header code.
 * composeGeneratedMap branches on the industry type. X12C, X12F, X12G and X12I yield only a file
 * name. X12M expands the supply-chain catalogue body under the stamp lines, and X12N asks
 * transaction, version and counts before expanding the catalogue text. generateParserMap then
 * passes the result to saveMapDialog, which writes through writeMapFile.
 */
#include "maps/map_generator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <system_error>

#include "platform/files/files.h"
#include "platform/kit/ui.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

// One transaction's proposed names: MapFileNameTable::name picks version4010, version5010 or
// transactionBased by the VersionOption, and caption feeds the transaction chooser.
struct NameRow {
  TransactionIndex transaction;
  const char* caption;
  const char* version4010;
  const char* version5010;
  const char* transactionBased;
  const char* title;  // the title comment line; empty when the map has none
};

// Looked up by a linear scan, so row order does not matter here. The 278 Review Response row has
// an empty title, so its header gets no title or closing rule line.
const std::array<NameRow, 12> kNameRows = {{
    {TransactionIndex::Institutional837, "837 Institutional Claim", "004010X096A1.cfg", "005010X223A2.cfg", "837I.cfg",
     "********* 837I Claim Submission Configuration"},
    {TransactionIndex::Remittance835, "835 Remittance Advice", "004010X091A1.cfg", "005010X221.cfg", "835.cfg",
     "********* 835 Claim Submission Configuration"},
    {TransactionIndex::ClaimStatusInquiry276, "276 Claim Status", "004010X093A1A.cfg", "005010X212A.cfg", "276.cfg",
     "*********  276 Claim Status Inquiry Configuration"},
    {TransactionIndex::ClaimStatusResponse277, "277 Status Response", "004010X093A1B.cfg", "005010X212B.cfg",
     "277.cfg", "********* 277 Claim Status Response Configuration"},
    {TransactionIndex::EligibilityInquiry270, "270 Eligibility Inquiry", "004010X092A1A.cfg", "005010X279A.cfg",
     "270.cfg", "********* 270 Eligibility Inquiry Configuration"},
    {TransactionIndex::EligibilityResponse271, "271 Eligibility Response", "004010X092A1B.cfg", "005010X279B.cfg",
     "271.cfg", "********* 271 Eligibility Response Configuration"},
    {TransactionIndex::ReviewRequest278, "278 Review Request", "004010X094A1A.cfg", "005010X217A.cfg", "278a.cfg",
     "********* 278 Health Care Services Review Request Configuration"},
    {TransactionIndex::ReviewResponse278, "278 Review Response", "004010X094A1B.cfg", "005010X217B.cfg", "278b.cfg",
     ""},
    {TransactionIndex::Enrollment834, "834 Enrollment", "004010X095A1.cfg", "005010X220.cfg", "834.cfg",
     "********* 834 Benefit Enrollment and Maintenance"},
    {TransactionIndex::Professional837, "837 Professional Claim", "004010X098A1.cfg", "005010X222A2.cfg", "837p.cfg",
     "********* 837P Claim Submission Configuration"},
    {TransactionIndex::Dental837, "837 Dental Claim", "004010X097A1.cfg", "005010X224A2.cfg", "837d.cfg",
     "********* 837D Claim Submission Configuration"},
    {TransactionIndex::PaymentOrder820, "820 Payment Order", "004010X061A1.cfg", "005010X218.cfg", "820.cfg",
     "********* 820"},
}};

// Returns nullptr for a transaction with no row, such as Exit; every caller turns that into empty
// text or skips the title.
const NameRow* rowOf(TransactionIndex transaction) {
  for (const NameRow& row : kNameRows)
    if (row.transaction == transaction) return &row;
  return nullptr;
}

// The rule line of 50 asterisks, placed after the stamp notice and again after a transaction
// title.
const std::string kAsterisks(50, '*');

// The chooser lists the transactions in the order of its two button
// columns: the inquiries and responses, then the claims and payments.
const std::array<TransactionIndex, 12> kChooserOrder = {
    TransactionIndex::EligibilityInquiry270, TransactionIndex::EligibilityResponse271,
    TransactionIndex::ClaimStatusInquiry276, TransactionIndex::ClaimStatusResponse277,
    TransactionIndex::ReviewRequest278,      TransactionIndex::ReviewResponse278,
    TransactionIndex::Institutional837,      TransactionIndex::Professional837,
    TransactionIndex::Dental837,             TransactionIndex::Remittance835,
    TransactionIndex::Enrollment834,         TransactionIndex::PaymentOrder820,
};

// Every yes/no question of a run defaults to No.
bool ask(const std::string& title, const std::string& question) { return ui().askYesNo(title, question, false); }

// Keeps only the last two digits, so tm_year 124 gives "24" and 7 gives "07".
std::string twoDigits(int value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02d", value % 100);
  return buffer;
}

// Copies the trimmed view into an owned string, so the result outlives the argument.
std::string trimmed(std::string_view text) { return std::string(trimBlanks(text)); }

}  // namespace

// Empty for a transaction without a row or for VersionOption::None, which leads to an empty
// proposed file name.
std::string MapFileNameTable::name(TransactionIndex transaction, VersionOption version) {
  const NameRow* row = rowOf(transaction);
  if (row == nullptr) return {};
  switch (version) {
    case VersionOption::Version4010: return row->version4010;
    case VersionOption::Version5010: return row->version5010;
    case VersionOption::TransactionBased: return row->transactionBased;
    case VersionOption::None: break;
  }
  return {};
}

std::string MapFileNameTable::caption(TransactionIndex transaction) {
  const NameRow* row = rowOf(transaction);
  return row == nullptr ? std::string() : std::string(row->caption);
}

// Captions are pushed in kChooserOrder, so the chosen index maps straight back: index 6 is
// Institutional837. Cancel or an out-of-range index gives Exit.
TransactionIndex askTransaction() {
  std::vector<std::string> options;
  for (TransactionIndex t : kChooserOrder) options.push_back(MapFileNameTable::caption(t));
  const int chosen = ui().choose("Generate X12N Configuration", "", options, 0);
  if (chosen < 0 || static_cast<std::size_t>(chosen) >= kChooserOrder.size()) return TransactionIndex::Exit;
  return kChooserOrder[static_cast<std::size_t>(chosen)];
}

// kOrder maps the button position to the option, so the first button (index 0) is
// TransactionBased; Cancel gives None.
VersionOption askVersionOption() {
  static const std::array<VersionOption, 3> kOrder = {VersionOption::TransactionBased, VersionOption::Version5010,
                                                       VersionOption::Version4010};
  const int chosen = ui().choose("Select x12 Version Mapping Option", "",
                                 {"Transaction Based", "Version Specific 5010", "Version Secific 4010"}, 0);
  if (chosen < 0 || static_cast<std::size_t>(chosen) >= kOrder.size()) return VersionOption::None;
  return kOrder[static_cast<std::size_t>(chosen)];
}

int askCount(const std::string& question, int defaultNumber) {
  // Held to three digits: the bodies number their lines and families with
  // the count, and a negative or huge number would only make an unusable map.
  constexpr double kLargest = 999;
  std::optional<double> answer = ui().askNumber(question, question, defaultNumber, 0, kLargest);
  // Cancel and a non-finite number both keep the default.
  if (!answer || !std::isfinite(*answer)) return defaultNumber;
  // Floors, then clamps even though askNumber was given the same bounds: 12.7 becomes 12, -3
  // becomes 0 and 1500 becomes 999.
  return static_cast<int>(std::clamp(std::floor(*answer), 0.0, kLargest));
}

// Returns the four-character code at the start of the caption: "X12M Supply Chain" gives "X12M".
std::string askIndustryType() {
  static const std::array<const char*, 6> kCaptions = {
      "X12C Communications and Controls", "X12F Finance", "X12G Government", "X12I Transportation",
      "X12M Supply Chain", "X12N Insurance"};
  const std::vector<std::string> options(kCaptions.begin(), kCaptions.end());
  const int chosen = ui().choose("Set Industry Type", "", options, 0);
  if (chosen < 0 || static_cast<std::size_t>(chosen) >= options.size()) return {};
  return options[static_cast<std::size_t>(chosen)].substr(0, 4);
}

// X12N and any unlisted type get no buttons and return empty text without a prompt. Cancelling a
// field keeps its preset, so accepting every default gives "005" + "050" + "" + ".cfg" =
// "005050.cfg".
std::string askIndustryMapName(const std::string& industryType) {
  std::vector<std::string> buttons;
  if (industryType == "X12C" || industryType == "X12G" || industryType == "X12I") {
    buttons = {"Open Transaction Set"};
  } else if (industryType == "X12F") {
    buttons = {"824 Application Advice"};
  } else if (industryType == "X12M") {
    buttons = {"850 Purchase Order", "855 Purchase Order Acknowledgment", "856 Shipment Notice/Manifest",
               "860 Purchase Order Change Request"};
  }
  const std::string title = "Generate " + industryType + " Map";
  // Which button is pressed does not change the name: the three fields make it.
  if (buttons.empty() || ui().choose(title, "", buttons, 0) < 0) return {};
  auto field = [&](const std::string& label, const std::string& preset) {
    std::optional<std::string> typed = ui().askText(title, label, preset);
    return trimmed(typed ? *typed : preset);
  };
  const std::string version = field("Version", "005");
  const std::string release = field("Release", "050");
  const std::string industryId = field("Industry ID", "");
  return version + release + industryId + ".cfg";
}

// Reads a.transaction and a.version, so both must be set first. Transactions without a case leave
// answers unchanged.
void askTransactionQuestions(MapGenerationAnswers& a) {
  auto subscriber = [&] { a.includeSubscriber = ask("INCLUDE SUBSCRIBER", "Include Subscriber Information?"); };
  auto patient = [&] { a.includePatient = ask("INCLUDE PATIENT", "Include Patient Information?"); };
  auto coverage = [&] { a.includeCoverage = ask("INCLUDE COVERAGE", "Include Coverage Information?"); };
  auto serviceProvider = [&] {
    a.includeServiceProvider = ask("INCLUDE SERVICE PROVIDER", "Include Service Provider Information?");
  };
  switch (a.transaction) {
    case TransactionIndex::Institutional837:
      a.includeBillingProvider = ask("INCLUDE BILLING PROVIDER", "Include Billing Provider Information?");
      // The batch-level question is asked only after Yes to the billing provider question.
      if (a.includeBillingProvider)
        a.billingProviderAtBatchLevel = ask("BILLING PROVIDER MAP", "Map Billing Provider at Batch Level?");
      subscriber();
      patient();
      coverage();
      serviceProvider();
      a.otherDiagnosisCount = askCount("Number of Other Diagnosis Segments", 1);
      a.otherProcedureCount = askCount("Number of Other Procedure Segments", 1);
      a.occurrenceSpanCount = askCount("Number of Occurence Span Segments", 1);
      a.occurrenceCodeCount = askCount("Number of Occurence Codes Segments", 1);
      a.valueCodeCount = askCount("Number of Value Codes Segments", 1);
      a.conditionCodeCount = askCount("Number of Condition Code Segments", 1);
      a.treatmentCodeCount = askCount("Number of Treatment Code Segments", 1);
      // The admitting diagnosis and visit reason counts are asked only for the 837 Institutional
      // claim with the 5010 option.
      if (a.version == VersionOption::Version5010) {
        a.admittingDiagnosisCount = askCount("Number of Admitting Diagnosis Code Segments", 1);
        a.visitReasonCount = askCount("Number of Visit Reason Segments", 1);
      }
      break;
    case TransactionIndex::Remittance835:
      subscriber();
      patient();
      serviceProvider();
      a.includeProviderAdjustments = ask("INCLUDE PROVIDER ADJUSTMENTS", "Include Provider Adjustments?");
      if (a.includeProviderAdjustments)
        a.providerAdjustmentCount = askCount("Number of Provider Adjustment Segments", 1);
      break;
    case TransactionIndex::EligibilityResponse271:
      a.messageCount = askCount("Number Message Segments", 1);
      break;
    case TransactionIndex::Professional837:
    // Professional and Dental claims ask coverage before patient, unlike the Institutional order.
    case TransactionIndex::Dental837:
      subscriber();
      coverage();
      patient();
      serviceProvider();
      break;
    default:
      break;
  }
}

// tm_mon counts from zero, hence the +1. For 5 March 2024 at 14:07:09, tm_mon is 2 and tm_year is
// 124, giving "03/05/24 14:07:09".
std::string mapTimeStamp(const std::tm& now) {
  return twoDigits(now.tm_mon + 1) + "/" + twoDigits(now.tm_mday) + "/" + twoDigits(now.tm_year) + " " +
         twoDigits(now.tm_hour) + ":" + twoDigits(now.tm_min) + ":" + twoDigits(now.tm_sec);
}

std::string mapNoticeLine() {
  return "********** Review every field against your trading partner's guide before use";
}

// Uses the POSIX localtime_r. If it fails, the zero-filled tm is returned.
std::tm localTimeNow() {
  const std::time_t clock = std::time(nullptr);
  std::tm now{};
  localtime_r(&clock, &now);
  return now;
}

namespace {

// The first five header lines: product, time stamp, notice, rule, name.
std::vector<std::string> stampLines(const std::string& name, const std::tm& now) {
  return {
      "********** Vexa Software   Parser Map",
      "********** Generated :" + mapTimeStamp(now),
      mapNoticeLine(),
      kAsterisks,
      "********* File Name : " + name,
  };
}

}  // namespace

// Starts from the five stamp lines. TransactionBased and None add no version line. The title and a
// second rule line follow only when the row has a non-empty title.
std::vector<std::string> mapHeaderLines(const std::string& name, const MapGenerationAnswers& answers,
                                        const std::tm& now) {
  std::vector<std::string> lines = stampLines(name, now);
  if (answers.version == VersionOption::Version4010) lines.push_back("********* X12 Version 4010");
  if (answers.version == VersionOption::Version5010) lines.push_back("********* X12 Version 5010");
  const NameRow* row = rowOf(answers.transaction);
  if (row != nullptr && row->title[0] != '\0') {
    lines.push_back(row->title);
    lines.push_back(kAsterisks);
  }
  return lines;
}

// Each branch that leaves early returns an empty name and empty text.
GeneratedMap composeGeneratedMap(const std::string& industryType, const fs::path& workingFolder,
                                 const std::tm& now) {
  if (!ui().askYesNo("WARNING", "Generate New Map?", false)) return {};
  // These types produce only the typed file name; the text stays empty.
  if (industryType == "X12C" || industryType == "X12F" || industryType == "X12G" || industryType == "X12I")
    return {askIndustryMapName(industryType), {}};
  if (industryType == "X12M") {
    GeneratedMap map{askIndustryMapName(industryType), {}};
    // An empty name means the industry map dialog was cancelled.
    if (map.name.empty()) return {};
    askCount("Number of Service Lines", 10);  // asked as for every map; the catalogue body has no lines
    MapGenerationAnswers answers;
    // Default-constructed answers are passed to the supply-chain template, since no transaction
    // questions are asked for X12M.
    MapTemplateText body = expandMapTemplateText(MapTemplateCatalogue::supplyChainBody(), answers);
    if (!body.ok()) {
      ui().alert("The map could not be built: " + body.error);
      return {};
    }
    map.text = mapTemplateText(stampLines(map.name, now)) + body.text;
    return map;
  }
  // Also catches the empty text askIndustryType returns on Exit.
  if (industryType != "X12N") return {};

  MapGenerationAnswers answers;
  answers.transaction = askTransaction();
  if (answers.transaction == TransactionIndex::Exit) return {};
  answers.version = askVersionOption();
  answers.serviceLineCount = askCount("Number of Service Lines", 10);
  // includeText is set only when a file was picked and read in full; otherwise it keeps its
  // default.
  if (ui().askYesNo("Service Line Include", "Do you have a Service Line Include File?", false)) {
    const std::string chosen = ui().pickOpenFile("Select the Mapping Service Line Include file to use.",
                                                 workingFolder.string(), "*.*");
    std::error_code ec;
    std::string text;
    if (!chosen.empty() && readWholeFile(resolveUserPath(chosen), text, ec)) answers.includeText = text;
  }
  // The name depends only on transaction and version. The header is built before
  // askTransactionQuestions because it needs nothing that those questions set.
  GeneratedMap map{MapFileNameTable::name(answers.transaction, answers.version), {}};
  std::vector<std::string> lines = mapHeaderLines(map.name, answers, now);
  askTransactionQuestions(answers);
  MapTemplateText body = MapTemplateCatalogue::expandText(answers);
  // A template error is shown and the run yields nothing, so no half-built map reaches Save Map.
  if (!body.ok()) {
    ui().alert("The map could not be built: " + body.error);
    return {};
  }
  map.text = mapTemplateText(lines) + body.text;
  return map;
}

// saveMapDialog runs even when composition returned nothing. The offered path is then the working
// folder alone, and Continue leads writeMapFile to report that there is no map text.
std::string generateParserMap(const std::string& industryType, const fs::path& workingFolder) {
  GeneratedMap map = composeGeneratedMap(industryType, workingFolder, localTimeNow());
  return saveMapDialog((workingFolder / map.name).string(), map.text);
}

// The prompt label says whether the trimmed proposed path names an existing regular file.
std::string saveMapDialog(const std::string& proposedPath, const std::string& text) {
  std::string path = trimmed(proposedPath);
  std::error_code ec;
  // An empty path skips the check and shows "File Not Present ".
  const bool present = !path.empty() && fs::is_regular_file(resolveUserPath(path), ec);
  std::optional<std::string> typed = ui().askText("Save Map", present ? "File Present " : "File Not Present ", path);
  if (!typed) return path;  // Cancel: nothing is written
  path = trimmed(*typed);
  // The typed path is returned whether or not the write succeeded.
  writeMapFile(path, text);
  return path;
}

bool writeMapFile(const std::string& path, const std::string& text) {
  const std::string name = trimmed(path);
  // Checked before the overwrite question, so an empty text never prompts about replacing a file.
  if (text.empty()) {
    ui().alert("There is no map text to save in " + name + ".", "Save Map");
    return false;
  }
  const fs::path target = resolveUserPath(name);
  std::error_code ec;
  // No to the overwrite question returns false before anything is written.
  if (fs::exists(target, ec) && !ui().askYesNo("OVERWRITE?", "Replace " + name + " ?", false)) return false;
  std::string bytes = text;
  // Appends the 0x1A end-of-file byte after the map text.
  bytes += '\x1A';
  // An empty name or a directory target fails without a write. The error message is added to the
  // alert only when ec is set.
  if (name.empty() || fs::is_directory(target, ec) || !replaceFile(target, bytes, ec)) {
    ui().alert("The map could not be written to " + name + (ec ? ": " + ec.message() : std::string()), "Save Map");
    return false;
  }
  return true;
}

}  // namespace qv
