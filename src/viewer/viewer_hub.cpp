#include "viewer/viewer_hub.h"

#include "platform/kit/launcher.h"
#include "platform/kit/ui.h"
#include "x12/delimiters.h"
#include "platform/files/files.h"
#include "base/progress_meter.h"
#include "base/settings.h"
#include "base/state.h"
#include "viewer/hub_dialogs.h"
#include "viewer/raw_browser.h"
#include "viewer/screen_registry.h"
#include "viewer/selectors.h"
#include "x12/segment_access.h"
#include "x12/segment_view.h"
#include "x12/table_cuts.h"
#include "viewer/viewer_settings.h"

namespace qv {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The start of the file, tested on the bytes already read.
bool beginsWithIsa(std::string_view bytes) { return toUpper(bytes.substr(0, 3)) == "ISA"; }
bool beginsWithIsaBlank(std::string_view bytes) { return toUpper(bytes.substr(0, 4)) == "ISA "; }

std::string firstSt01(const SegmentTable& table) {
  bool interchangeAcknowledgement = false;
  for (std::size_t k = 1; k <= table.rowCount(); ++k) {
    if (table.id(k) == "ST")
      return std::string(SegmentView(table.text(k), table.delimiters().element).elementOrBlankTail(1));
    if (table.id(k) == "TA1") interchangeAcknowledgement = true;
  }
  // An interchange that holds only a TA1 goes to the acknowledgement screen.
  return interchangeAcknowledgement ? "TA1" : std::string();
}

// The sets whose screens render the report modes (864, 275 and a TA1-only
// interchange have none).
bool hasReportRendering(std::string_view st01) {
  for (std::string_view id : {"837", "997", "999", "835", "276", "277", "270", "271"})
    if (st01 == id) return true;
  return false;
}

}  // namespace

X12FileCheck checkX12File(const std::filesystem::path& file, std::string_view bytes, bool beginsWithIsa) {
  X12FileCheck check;
  check.notStandardText = file.string() + " ISA segment is unreadable. This may not be a standard X12 file.";
  if (beginsWithIsa) {
    check.isaOffset = 0;
  } else if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom && toUpper(bytes.substr(3, 3)) == "ISA") {
    check.isaOffset = 3;  // a byte-order mark is no part of the interchange
  } else {
    check.standard = false;
    check.isaOffset = findIsaOffset(bytes);
  }
  if (check.isaOffset) {
    check.isaError = validateIsa(bytes, *check.isaOffset);
    if (check.isaError.empty()) check.delimiters = readDelimiters(bytes, *check.isaOffset);
  } else {
    check.isaError = file.string() + " holds no ISA segment. It cannot be read as an X12 file.";
  }
  return check;
}

std::string viewX12File(const std::string& productCode, double passValue, const std::string& passFlag,
                        const std::filesystem::path& x12File, const std::filesystem::path& startFolder,
                        ViewerOutputMode mode, const std::filesystem::path& workingFolder, bool silent,
                        const ParseRequest* request) {
  ProgramState& st = state();
  ParseRequest emptyRequest;
  const ParseRequest& req = request ? *request : emptyRequest;
  st.RunMode = request ? 2 : 0;
  const std::filesystem::path workFolder = workingFolder.empty() ? std::filesystem::path(".") : workingFolder;

  SettingsFile settings = SettingsFile::load(".");
  const std::string mask = viewerSetting(ViewerSetting::FileMask, settings);
  const ViewerFieldLists lists = readViewerFieldLists(settings);

  const RequestOptions options = readRequestOptions(req);
  const bool noBrowser = options.noBrowser;
  if (options.statusOnly) st.RunMode = 2;

  std::error_code ec;
  std::filesystem::path file = x12File;
  if (x12File.empty() || !std::filesystem::is_regular_file(file, ec)) {
    file = ui().pickOpenFile("Select X12 File", startFolder.string(), mask);
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) {
      st.RunMode = 0;
      return {};
    }
  }
  if (mode == ViewerOutputMode::Write835Files) st.RunMode = 2;
  if (mode == ViewerOutputMode::HubTest) {
    ui().alert("in");
    ui().alert("now here here");
    showHubTestDialog();
    return {};
  }

  std::vector<std::string> alerts;
  std::string bytes = readX12Bytes(file, &alerts);
  for (const std::string& a : alerts) ui().alert(a);
  alerts.clear();

  X12FileCheck check = checkX12File(file, bytes, beginsWithIsa(bytes));
  if (!check.standard) {
    if (silent) return check.notStandardText;
    ui().alert(check.notStandardText);
    if (!ui().askYesNo(" WARNING : This may not be a standard X12 file.",
                       "Do you wish to Continue to try and read this file?", false))
      return check.notStandardText;
    // "Notepad" is the user's own text editor: the file opens in the
    // desktop's handler through the launcher and the viewer stops here.
    if (ui().askYesNo(" Load Non Standard file into Notepad.", "Do you wish to use Notepad?", false)) {
      std::string reason;
      if (!launchAndConfirm(file.string(), &reason))
        ui().alert(file.string() + " could not be opened in a text editor: " + reason);
      st.RunMode = 0;
      return check.notStandardText;
    }
  }
  if (beginsWithIsaBlank(bytes)) {
    ui().alert("MEDCO file warning error. File is missing delimiters.");
    // The file goes on with the delimiters at the ISA's fixed positions, as
    // every other file does; only an ISA too short to hold them stops it.
    if (check.isaOffset && bytes.size() >= *check.isaOffset + kIsaLength) {
      check.delimiters = readDelimiters(bytes, *check.isaOffset);
      check.isaError.clear();
    }
  }
  if (!check.isaError.empty()) {
    // Every stop names the file it concerns.
    if (check.isaError.find(file.string()) == std::string::npos) check.isaError = file.string() + " " + check.isaError;
    if (!silent) ui().alert(check.isaError);
    st.RunMode = 0;
    return check.standard ? check.isaError : check.notStandardText;
  }

  std::size_t count = countTerminators(bytes, check.delimiters.terminator);
  if (count == 0) return {};
  auto loaded = std::make_shared<SegmentTable>();
  LoopList loopList = standardLoopList();
  CheckTable checkTable = readCheckTable(settings);
  {
    ProgressMeter meter = openProgressMeter(0, "Please Wait..", "Loading File " + file.string());
    loadSegmentTable(*loaded, std::move(bytes), count, check.delimiters, loopList, *check.isaOffset, 0,
                     [](int percent) { setProgressMeter(percent); });
    closeProgressMeter(meter);
  }
  if (loaded->endsInsideSegment())
    ui().alert(file.string() + " ends inside a segment: its last segment has no segment terminator. "
               "The file may be truncated.");
  // The whole file, as every browser shows it; the claim screens of a file
  // whose sets were merged get the merged table instead.
  const SharedSegmentTable whole = loaded;
  SharedSegmentTable table = whole;
  ClaimStartIndex claimStarts = findClaimStarts(*table, ClaimNumbering::File);

  // Several interchanges, or several sets of one interchange.
  const std::size_t interchanges = countRows(*table, RowKind::Interchange);
  std::size_t sets = 0;
  bool separateSets = false;
  bool mergeForScreens = false;
  if (interchanges == 1) {
    sets = countRows(*table, RowKind::TransactionSet);
    if (sets > 1) {
      if (st.RunMode == 0)
        separateSets = ui().askYesNo(" Multiple Set Batch File.", "Would you like to see the individual batchs?", false);
      if (!separateSets) {
        // The merge is made when a claim screen takes it (below); a browser
        // shows the whole file and needs none.
        mergeForScreens = st.RunMode != 2;
        st.RunMode = 1;
      }
    }
  }

  // The call a set's entry gets for a part of the file.
  auto setCall = [&](const SharedSegmentTable& part, const ClaimStartIndex& starts) {
    SetScreenCall call;
    call.table = part.get();
    call.sharedTable = part;
    call.claimStarts = starts;
    call.file = file;
    call.startFolder = startFolder;
    call.mode = mode;
    if (request) call.request = *request;
    call.workingFolder = workFolder;
    call.productCode = productCode;
    call.passValue = passValue;
    call.passFlag = passFlag;
    return call;
  };

  SelectorContext context;
  context.lists = &lists;
  context.productCode = productCode;
  context.passValue = passValue;
  context.passFlag = passFlag;
  context.file = file;
  context.startFolder = startFolder;
  context.mode = mode;
  context.loopList = loopList;
  context.checkTable = &checkTable;
  context.request = request;
  context.workingFolder = workFolder;

  // The sets' entries get the merge of a file's sets; the browser keeps
  // the whole file. Mode 0 shows the browser only.
  const bool toSetEntry = mode != ViewerOutputMode::BrowserOnly && setScreenFor(firstSt01(*whole)) != nullptr;
  if (mergeForScreens && toSetEntry) {
    table = std::make_shared<const SegmentTable>(mergeSets(*whole, sets));
    claimStarts = findClaimStarts(*table, ClaimNumbering::File);
  }

  std::string result;
  if (reportFormatOf(mode)) {
    ProgressMeter meter = openProgressMeter(0, "Please Stand By..", "Formatting");
    // The set's own rendering first (the sets that have one), then the raw
    // segment lines of the whole file unless IC asks for none. A merge
    // leaves RunMode 1, which silences the browser; the report of a merged
    // file still ends with its segment lines.
    if (const std::string st01 = firstSt01(*table); table->rowCount() > 0 && hasReportRendering(st01))
      if (const SetScreen* screen = setScreenFor(st01)) result += (*screen)(setCall(table, claimStarts));
    if (whole->rowCount() > 0 && !noBrowser) {
      const int saved = st.RunMode;
      if (st.RunMode == 1) st.RunMode = 0;
      result += showSegmentBrowser(passFlag, file, whole, mode);
      st.RunMode = saved;
    }
    closeProgressMeter(meter);
    return result;
  }

  // A set whose type has a registered listing screen goes to it, with its
  // claim starts; every other set opens the segment browser. browserPart is
  // what a browser shows: the part itself, or the whole file when the part
  // is the merge of its sets.
  // Option IC keeps the browser closed, never a set's screen.
  auto dispatch = [&](const SharedSegmentTable& part, const ClaimStartIndex& starts,
                      const SharedSegmentTable& browserPart) {
    if (part->rowCount() == 0) return;
    if (st.RunMode == 1) st.RunMode = 0;
    if (mode != ViewerOutputMode::BrowserOnly)
      if (const SetScreen* screen = setScreenFor(firstSt01(*part))) {
        result = (*screen)(setCall(part, starts));
        return;
      }
    if (!noBrowser) result = showSegmentBrowser(passFlag, file, browserPart, mode);
  };
  auto startsBySetType = [](const SegmentTable& part) {
    std::string st01 = firstSt01(part);
    const ClaimNumbering numbering = matchesKey(st01, "835")   ? ClaimNumbering::Set
                                     : matchesKey(st01, "837") ? ClaimNumbering::Interchange
                                                               : ClaimNumbering::File;
    return findClaimStarts(part, numbering);
  };
  auto share = [](SegmentTable&& part) { return std::make_shared<const SegmentTable>(std::move(part)); };

  if (interchanges > 1) {
    for (std::size_t pass = 1; pass <= interchanges; ++pass) {
      context.claimStarts = findClaimStarts(*table, ClaimNumbering::File);
      SharedSegmentTable part = share(selectInterchange(context, table, isBatchMode(mode) ? pass : 0));
      if (part->rowCount() == 0) break;
      ClaimStartIndex starts = findClaimStarts(*part, ClaimNumbering::Interchange);
      if (countRows(*part, RowKind::TransactionSet) > 1) {
        context.claimStarts = starts;
        SharedSegmentTable set = share(selectTransactionSet(context, part, pass));
        if (set->rowCount() == 0) break;
        part = set;
        starts = startsBySetType(*part);
      }
      dispatch(part, starts, part);
    }
  } else if (separateSets) {
    for (std::size_t n = 1; n <= sets; ++n) {
      context.claimStarts = claimStarts;
      SharedSegmentTable set = share(selectTransactionSet(context, table, n));
      if (set->rowCount() == 0) break;
      dispatch(set, startsBySetType(*set), set);
    }
  } else {
    dispatch(table, claimStarts, whole);
  }
  st.RunMode = 0;
  return result;
}

}  // namespace qv
