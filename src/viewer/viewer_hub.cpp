#include "viewer/viewer_hub.h"

#include <utility>

#include "viewer/batch_output.h"

#include "platform/kit/launcher.h"
#include "platform/kit/ui.h"
#include "x12/claim_pieces.h"
#include "x12/remit_pieces.h"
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

namespace {

// One call of the hub: what it was given, the file it loaded and the parts
// it shows. RunMode (program state) is set as the callers and screens
// expect it: 2 for a request, option ST or mode 113; 1 after the sets of
// one interchange were taken together; 0 again at the end.
class HubRun {
 public:
  HubRun(const std::string& productCode, double passValue, const std::string& passFlag,
         const std::filesystem::path& startFolder, ViewerOutputMode mode, const std::filesystem::path& workingFolder,
         bool silent, const ParseRequest* request)
      : productCode_(productCode),
        passValue_(passValue),
        passFlag_(passFlag),
        startFolder_(startFolder),
        mode_(mode),
        workFolder_(workingFolder.empty() ? std::filesystem::path(".") : workingFolder),
        silent_(silent),
        request_(request),
        settings_(SettingsFile::load(".")),
        lists_(readViewerFieldLists(settings_)),
        options_(readRequestOptions(request ? *request : ParseRequest{})),
        batch_(request, mode, viewerSetting(ViewerSetting::SetsKeptApart, settings_) == "1") {}

  std::string run(const std::filesystem::path& x12File) {
    // RunMode holds the hub's state while it works (Interactive, Parsing
    // after a merge, StatusOnly for a request) and gets its old value back
    // on every way out.
    RunModeScope runMode(request_ || options_.statusOnly ? RunMode::StatusOnly : RunMode::Interactive);
    runMode_ = &runMode;
    if (!chooseFile(x12File)) return {};
    if (mode_ == ViewerOutputMode::Write835Files) runMode.change(RunMode::StatusOnly);
    if (mode_ == ViewerOutputMode::HubTest) {
      ui().alert("in");
      ui().alert("now here here");
      showHubTestDialog();
      return {};
    }
    std::string bytes;
    X12FileCheck check;
    if (std::optional<std::string> stop = readAndCheck(bytes, check)) return *stop;
    if (pieces_) {
      if (!takeFirstPiece()) return {};
    } else if (!load(std::move(bytes), check)) {
      return {};
    }
    opened_ = file_;
    takeSetsApartOrTogether();
    // A merge numbered the claims of its own table.
    if (!merged_) claimStarts_ = findClaimStarts(*table_, ClaimNumbering::File);
    loaded_.reset();
    if (reportFormatOf(mode_)) return renderReport();
    showParts();
    return result_;
  }

 private:
  // The file given, or the one the user picks; false when there is none.
  bool chooseFile(const std::filesystem::path& x12File) {
    std::error_code ec;
    file_ = x12File;
    if (!x12File.empty() && std::filesystem::is_regular_file(file_, ec)) return true;
    file_ = ui().pickOpenFile("Select X12 File", startFolder_.string(), viewerSetting(ViewerSetting::FileMask, settings_));
    return !file_.empty() && std::filesystem::is_regular_file(file_, ec);
  }

  // Reads the file and checks its ISA; the text to return when it cannot be
  // shown (the user declined, it went to the text editor, or its ISA is
  // unusable).
  std::optional<std::string> readAndCheck(std::string& bytes, X12FileCheck& check) {
    // The file's start decides whether it holds an ISA at all: a large file
    // that is not X12 is refused without being read (or held) whole.
    std::vector<std::string> alerts;
    bytes = readX12Bytes(file_, &alerts, kIsaSearchBytes);
    check = checkX12File(file_, bytes, beginsWithIsa(bytes));
    if (readsInPieces(bytes, check)) {
      for (const std::string& a : alerts) ui().alert(a);
      return std::nullopt;
    }
    if (check.isaOffset && bytes.size() == kIsaSearchBytes) {
      alerts.clear();
      bytes = readX12Bytes(file_, &alerts);
      check = checkX12File(file_, bytes, beginsWithIsa(bytes));
    }
    for (const std::string& a : alerts) ui().alert(a);
    if (!check.isaOffset && bytes.size() == kIsaSearchBytes)
      check.isaError = noIsaInFirstBytesText(file_);
    if (!check.standard) {
      if (silent_) return check.notStandardText;
      ui().alert(check.notStandardText);
      if (!ui().askYesNo(" WARNING : This may not be a standard X12 file.",
                         "Do you wish to Continue to try and read this file?", false))
        return check.notStandardText;
      // "Notepad" is the user's own text editor: the file opens in the
      // desktop's handler through the launcher and the viewer stops here.
      if (ui().askYesNo(" Load Non Standard file into Notepad.", "Do you wish to use Notepad?", false)) {
        std::string reason;
        if (!launchAndConfirm(file_.string(), &reason))
          ui().alert(file_.string() + " could not be opened in a text editor: " + reason);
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
    if (check.isaError.empty()) return std::nullopt;
    // Every stop names the file it concerns.
    if (check.isaError.find(file_.string()) == std::string::npos) check.isaError = file_.string() + " " + check.isaError;
    if (!silent_) ui().alert(check.isaError);
    return check.standard ? check.isaError : check.notStandardText;
  }

  // A batch export of a file of one interchange of 837 sets, or of an 835
  // of one set, reads it in pieces (the export holds a few megabytes of it
  // at a time) instead of loading it whole; any other file, or one whose ISA
  // needs a second look, is loaded whole.
  bool readsInPieces(std::string_view bytes, const X12FileCheck& check) {
    if (mode_ != ViewerOutputMode::Export || !request_ || !batch_.exports()) return false;
    if (!check.standard || !check.isaOffset || !check.isaError.empty() || beginsWithIsaBlank(bytes)) return false;
    pieces_ = openExportPieces(file_, check.delimiters, *check.isaOffset);
    return pieces_ != nullptr;
  }

  // The first piece stands for the file: one interchange, one set.
  bool takeFirstPiece() {
    SharedSegmentTable first = pieces_->next();
    if (!first || first->rowCount() == 0) {
      ui().alert(pieces_->error().empty() ? file_.string() + " cannot be read." : pieces_->error());
      return false;
    }
    whole_ = table_ = first;
    noteFirstPiece(first, pieces_);
    interchanges_ = 1;
    setRows_ = pieces_->setCount();
    return true;
  }

  // Loads the table; false for a file without segments.
  bool load(std::string bytes, const X12FileCheck& check) {
    const std::size_t count = countTerminators(bytes, check.delimiters.terminator);
    if (count == 0) return false;
    auto loaded = std::make_shared<SegmentTable>();
    checkTable_ = readCheckTable(settings_);
    {
      ProgressMeter meter = openProgressMeter(0, "Please Wait..", "Loading File " + file_.string());
      loadSegmentTable(*loaded, std::move(bytes), count, check.delimiters, loopList_, *check.isaOffset, 0,
                       [](int percent) { setProgressMeter(percent); });
      closeProgressMeter(meter);
    }
    if (loaded->endsInsideSegment())
      ui().alert(file_.string() + " ends inside a segment: its last segment has no segment terminator. "
                 "The file may be truncated.");
    whole_ = loaded;
    loaded_ = loaded;
    table_ = whole_;
    // Interchanges and sets counted in one pass over the rows (as countRows
    // counts them: the last row is never examined).
    const EnvelopeRows envelopes = countEnvelopeRows(*table_);
    interchanges_ += envelopes.interchanges;
    setRows_ += envelopes.sets;
    return true;
  }

  // Several sets of one interchange: the user may see them one by one;
  // otherwise a set's entry gets them merged (the browser keeps the whole
  // file). Mode 0 shows the browser only.
  void takeSetsApartOrTogether() {
    if (interchanges_ != 1) return;
    sets_ = setRows_;
    if (sets_ <= 1) return;
    const ProgramState& st = state();
    if (st.RunMode == RunMode::Interactive)
      separateSets_ = ui().askYesNo(" Multiple Set Batch File.", "Would you like to see the individual batchs?", false);
    if (separateSets_) return;
    const bool merge = st.RunMode != RunMode::StatusOnly && mode_ != ViewerOutputMode::BrowserOnly &&
                       setScreenFor(firstSt01(*whole_)) != nullptr;
    runMode_->change(RunMode::Parsing);
    if (!merge) return;
    mergeTheSets();
  }

  // The merge of a large file takes seconds: it goes with the meter, which
  // lets the windows paint (the answered question leaves the screen before
  // the work starts). Only a report still shows the whole file after the
  // merge; otherwise the loaded table itself becomes the merge, so a file's
  // rows are held once.
  void mergeTheSets() {
    // The whole file name is in the message, which wraps; a caption is cut.
    ProgressMeter meter = openProgressMeter(0, "Merging the sets of " + file_.string(), "Please Wait..");
    auto progress = [](int percent) { setProgressMeter(percent); };
    if (reportFormatOf(mode_) || !loaded_ || loaded_.use_count() > 3) {
      SegmentTable merged = *whole_;
      mergeSetsInPlace(merged, sets_, progress);
      table_ = std::make_shared<const SegmentTable>(std::move(merged));
    } else {
      mergeSetsInPlace(*loaded_, sets_, progress);
      table_ = whole_ = loaded_;
    }
    claimStarts_ = findClaimStarts(*table_, ClaimNumbering::File);
    merged_ = true;
    closeProgressMeter(meter);
  }

  // The context every screen of the run is handed, without a table: the
  // file, the folders, the mode, the request and the pass values.
  ScreenContext screenContext() const {
    ScreenContext context;
    context.file = file_;
    context.startFolder = startFolder_;
    context.workingFolder = workFolder_;
    context.mode = mode_;
    if (request_) context.request = *request_;
    context.productCode = productCode_;
    context.passValue = passValue_;
    context.passFlag = passFlag_;
    context.pieces = pieces_;
    return context;
  }

  // The call a set's entry gets for a part of the file.
  // A batch pass writes its part file under the part's name.
  SetScreenCall setCall(const SharedSegmentTable& part, ClaimStartIndex starts, const std::string& partName = {},
                        BatchOutput::PartKind kind = BatchOutput::PartKind::Interchange) const {
    SetScreenCall call{screenContext(), runKeep_};
    call.table = part.get();
    call.sharedTable = part;
    call.claimStarts = std::move(starts);
    if (call.request && !partName.empty()) {
      call.request->destination = partName;
      call.request->options = batch_.partOptions(kind);
    }
    return call;
  }

  // The report modes: the set's own rendering first (the sets that have
  // one), then the raw segment lines of the whole file unless IC asks for
  // none. A merge leaves RunMode Parsing, which silences the browser; the report
  // of a merged file still ends with its segment lines.
  std::string renderReport() {
    ProgressMeter meter = openProgressMeter(0, "Please Stand By..", "Formatting");
    std::string result;
    if (const std::string st01 = firstSt01(*table_); table_->rowCount() > 0 && hasReportRendering(st01))
      if (const SetScreen* screen = setScreenFor(st01)) result += (*screen)(setCall(table_, claimStarts_));
    if (whole_->rowCount() > 0 && !options_.noBrowser) {
      const RunMode mode = state().RunMode;
      RunModeScope browserMode(mode == RunMode::Parsing ? RunMode::Interactive : mode);
      result += showSegmentBrowser(passFlag_, file_, whole_, mode_);
    }
    closeProgressMeter(meter);
    return result;
  }

  // A set whose type has a registered entry goes to it, with its claim
  // starts; every other set opens the segment browser. browserPart is what
  // a browser shows: the part itself, or the whole file when the part is
  // the merge of its sets. Option IC keeps the browser closed, never a
  // set's screen.
  void dispatch(const SharedSegmentTable& part, ClaimStartIndex starts, const SharedSegmentTable& browserPart,
                const std::string& partName = {}, BatchOutput::PartKind kind = BatchOutput::PartKind::Interchange) {
    if (part->rowCount() == 0) return;
    if (state().RunMode == RunMode::Parsing) runMode_->change(RunMode::Interactive);
    if (mode_ != ViewerOutputMode::BrowserOnly)
      if (const SetScreen* screen = setScreenFor(firstSt01(*part))) {
        result_ = (*screen)(setCall(part, std::move(starts), partName, kind));
        if (!partName.empty()) batch_.partWritten(partName, kind);
        return;
      }
    if (!options_.noBrowser) result_ = showSegmentBrowser(passFlag_, file_, browserPart, mode_);
  }

  static ClaimStartIndex startsBySetType(const SegmentTable& part) {
    const std::string st01 = firstSt01(part);
    const ClaimNumbering numbering = matchesKey(st01, "835")   ? ClaimNumbering::Set
                                     : matchesKey(st01, "837") ? ClaimNumbering::Interchange
                                                               : ClaimNumbering::File;
    return findClaimStarts(part, numbering);
  }

  SelectorContext selectorContext() const {
    SelectorContext context{screenContext()};
    context.lists = &lists_;
    context.loopList = loopList_;
    context.checkTable = &checkTable_;
    return context;
  }

  // The interactive and batch modes: one interchange or set per pass (the
  // user picks each in the interactive mode, the batch modes take them in
  // turn), or the file (its sets merged) in one pass.
  void showParts() {
    if (!batch_.mayWrite()) return;
    showEachPart();
    batch_.join();
  }

  // The part name of a batch pass ("" when the run joins no parts).
  std::string partName(BatchOutput::PartKind kind, std::size_t n) const {
    return batch_.joins() ? batch_.partName(kind, n) : std::string();
  }

  void showEachPart() {
    SelectorContext context = selectorContext();
    auto share = [](SegmentTable&& part) { return std::make_shared<const SegmentTable>(std::move(part)); };
    if (interchanges_ > 1) {
      // Found once for every pass: each pass cuts one interchange. The
      // selector is handed the file's claim starts, a part's sets their
      // part's: swapped in and out, never copied per pass (a copy of the
      // file's index for each of its interchanges made the pass quadratic).
      context.claimStarts = findClaimStarts(*table_, ClaimNumbering::File);
      const std::vector<std::size_t> interchangeStarts = interchangeStartRows(*table_);
      context.interchangeStarts = &interchangeStarts;
      for (std::size_t pass = 1; pass <= interchanges_; ++pass) {
        SharedSegmentTable part = share(selectInterchange(context, table_, isBatchMode(mode_) ? pass : 0));
        if (part->rowCount() == 0) return;
        ClaimStartIndex starts = findClaimStarts(*part, ClaimNumbering::Interchange);
        const std::size_t setsInPart = countRows(*part, RowKind::TransactionSet);
        if (setsInPart <= 1) {
          dispatch(part, starts, part, partName(BatchOutput::PartKind::Interchange, pass));
          continue;
        }
        std::swap(context.claimStarts, starts);
        const bool shown = showSets(context, part, setsInPart);
        std::swap(context.claimStarts, starts);
        if (!shown) return;
      }
    } else if (separateSets_) {
      context.claimStarts = claimStarts_;
      showSets(context, table_, sets_);
    } else {
      // The last use of the file's claim index: the set's screen takes it.
      dispatch(table_, std::move(claimStarts_), whole_);
    }
  }

  // Each set of a part in turn (the user picks one each time in the
  // interactive mode, the batch modes take set n); false when the user
  // left the selector, which ends the hub's loop.
  bool showSets(const SelectorContext& context, const SharedSegmentTable& part, std::size_t count) {
    for (std::size_t n = 1; n <= count; ++n) {
      const auto set = std::make_shared<const SegmentTable>(selectTransactionSet(context, part, n));
      if (set->rowCount() == 0) return false;
      dispatch(set, startsBySetType(*set), set, partName(BatchOutput::PartKind::Set, n), BatchOutput::PartKind::Set);
    }
    return true;
  }

  const std::string productCode_;
  const double passValue_;
  const std::string passFlag_;
  const std::filesystem::path startFolder_;
  const ViewerOutputMode mode_;
  const std::filesystem::path workFolder_;
  const bool silent_;
  const ParseRequest* const request_;
  const SettingsFile settings_;
  const ViewerFieldLists lists_;
  const RequestOptions options_;
  BatchOutput batch_;
  const std::shared_ptr<RunKeep> runKeep_ = std::make_shared<RunKeep>();
  RunModeScope* runMode_ = nullptr;  // the scope of the current run()
  const LoopList loopList_ = standardLoopList();
  CheckTable checkTable_{};

  std::filesystem::path file_;
  SharedSegmentTable whole_;   // the whole file, as every browser shows it
  // The table as loaded, writable until the sets are taken apart or merged
  // (whole_ and table_ share it).
  std::shared_ptr<SegmentTable> loaded_;
  SharedSegmentTable table_;   // the whole file, or the merge of its sets
  std::shared_ptr<ClaimPieces> pieces_;  // a batch export's file read in pieces (table_ its first)
  ClaimStartIndex claimStarts_;
  std::size_t interchanges_ = 0;
  std::size_t setRows_ = 0;  // the ST rows of the whole file
  std::size_t sets_ = 0;
  bool merged_ = false;
  bool separateSets_ = false;
  std::string result_;

 public:
  std::filesystem::path opened_;  // the file read and shown; empty when none
};

}  // namespace

std::string viewX12File(const std::string& productCode, double passValue, const std::string& passFlag,
                        const std::filesystem::path& x12File, const std::filesystem::path& startFolder,
                        ViewerOutputMode mode, const std::filesystem::path& workingFolder, bool silent,
                        const ParseRequest* request) {
  return HubRun(productCode, passValue, passFlag, startFolder, mode, workingFolder, silent, request).run(x12File);
}

std::string viewX12FileAndTell(const std::string& productCode, const std::filesystem::path& x12File,
                               const std::filesystem::path& startFolder, ViewerOutputMode mode,
                               const std::filesystem::path& workingFolder, std::filesystem::path& opened) {
  HubRun run(productCode, 0, "", startFolder, mode, workingFolder, false, nullptr);
  std::string result = run.run(x12File);
  opened = run.opened_;
  return result;
}

}  // namespace qv
