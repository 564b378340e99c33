/*
 * Gives each tool a second, fixed name. Every function here passes its arguments to one other
 * function and returns that function's result untouched, so nothing is kept between calls. The
 * groups cover downloaded examples and sample projects, the X12 compare, file-information and
 * de-identification helpers, logs, ODBC copy, the DBF and HL7 viewers, progress meters and the
 * settings editor. Piece helpers that receive a terminated segment strip the terminator first. The
 * V7DEMO functions only call reportNotAvailable.
 */
#include "tools/entry_points.h"

#include "base/not_available.h"
#include "platform/files/files.h"
#include "tools/dbf_viewer.h"
#include "tools/deidentifier.h"
#include "tools/file_compare.h"
#include "tools/file_info.h"
#include "tools/example_server.h"
#include "tools/projects.h"
#include "x12/segment_view.h"

namespace qv {

void CTLD63300(const std::string& productCode, const std::filesystem::path& startFolder,
               const std::filesystem::path& workingFolder, QWidget* mainWindow, ExamplesMode mode) {
  openExamplesWindow(productCode, startFolder, workingFolder, mainWindow, mode);
}
void CTLD63600(const std::string& productCode, const std::filesystem::path& startFolder,
               const std::filesystem::path& workingFolder, QWidget* mainWindow, ExamplesMode mode) {
  openSampleProjects(productCode, startFolder, workingFolder, mainWindow, mode);
}
TextTree CTLD63300A(std::string_view manifest, ExamplesMode mode) { return availableExamplesTree(manifest, mode); }
TextTree CTLD63300B(const std::filesystem::path& folder, ExamplesMode mode) { return localExamplesTree(folder, mode); }
// Yields the text of manifest.xml from the mode's server. It yields nullopt, after an alert, when
// no server is set or the download fails.
std::optional<std::string> CTLD63300C(ExamplesMode mode) { return downloadExamplesManifest(mode); }
std::string CTLD63300D(int example) { return exampleTitle(example); }
std::string CTLD63300E(std::string_view text, ExampleStep step, const std::filesystem::path& folder,
                       const std::string& productCode, ExamplesMode mode) {
  return performExampleAction(text, step, folder, productCode, mode);
}
// fetchExampleFile takes the mode first, so (path, localFile, mode) is reordered to (mode, path,
// localFile). The result is false after an alert when no server is set, the folder cannot be
// marked or the transfer fails. It is false silently when the current download session is already
// cancelled.
bool CTLD63300F(const std::string& path, const std::filesystem::path& localFile, ExamplesMode mode) {
  return fetchExampleFile(mode, path, localFile);
}
TextTree CTLD63600A(const std::vector<AvailableProject>& projects) { return availableProjectsTree(projects); }
LocalProjects CTLD63600B(const std::filesystem::path& projectsFolder) { return localSampleProjects(projectsFolder); }
// Fetches projects.xml the same way; the reply is read into memory with its download capped at 16
// MiB by fetchExampleText.
std::optional<std::string> CTLD63600C(ExamplesMode mode) { return downloadProjectList(mode); }
std::string CTLD63600D() { return projectsPlaceholderText(); }
bool CTLD63600E(std::string_view text, const std::vector<AvailableProject>& projects,
                const std::filesystem::path& projectsFolder, ExamplesMode mode) {
  return downloadSampleProject(text, projects, projectsFolder, mode);
}
// Same reordering and result as CTLD63300F, so examples and projects are fetched by one set of
// rules.
bool CTLD63600F(const std::string& path, const std::filesystem::path& localFile, ExamplesMode mode) {
  return fetchExampleFile(mode, path, localFile);
}
bool CTLD63600G(std::string_view text, const std::filesystem::path& projectsFolder, const std::string& productCode,
                ExamplesMode mode) {
  return runSampleProject(text, projectsFolder, productCode, mode);
}

void CTLD63400(const std::filesystem::path& initialFolder) { openFileCompare(initialFolder); }
void CTLD65200(const std::filesystem::path& initialFolder) { openFileInformation(initialFolder); }
void CTLD65600(const std::filesystem::path& initialFolder) { openDeidentifier(initialFolder); }

namespace {
// A segment with its terminator as the piece helpers take it.
std::string_view withoutTerminator(std::string_view segment, char terminator) {
  // Removes at most one trailing byte, and only when it is the terminator, so "N3*MAIN ST~" with
  // '~' becomes "N3*MAIN ST". An empty or unterminated segment comes back unchanged, and the view
  // still points into the caller's buffer.
  if (!segment.empty() && segment.back() == terminator) segment.remove_suffix(1);
  return segment;
}
}  // namespace

CompareResult CTLD63400A(const std::filesystem::path& base, const std::filesystem::path& compared) {
  return compareFiles(base, compared);
}
std::string_view CTLD63400B(std::string_view segment, char separator, char terminator, int k) {
  // The terminator is stripped before pieceOf looks for piece k, so the last element never carries
  // it.
  return pieceOf(withoutTerminator(segment, terminator), separator, k);
}
// The segment goes on as it stands. countPieces counts only separators before the last byte, so a
// trailing terminator is skipped anyway: "N4*A*B~" gives 1 + 2 = 3.
int CTLD63400C(std::string_view segment, char separator) { return countPieces(segment, separator); }
int CTLD63400D(std::string_view element, char subSeparator) { return subSeparatorCount(element, subSeparator); }
std::string_view CTLD63400E(std::string_view element, char subSeparator, int n) {
  return componentEndingAt(element, subSeparator, n);
}
CompareResult CTLD63400G(std::shared_ptr<const SegmentList> base, std::shared_ptr<const SegmentList> compared) {
  return compareSegmentLists(std::move(base), std::move(compared));
}

FileInformation CTLD65200A(const std::filesystem::path& file) { return readFileInformation(file); }
std::string_view CTLD65200B(std::string_view segment, char separator, char terminator, int k) {
  // Delegates to the compare helper, so file information and compare take pieces the same way.
  return CTLD63400B(segment, separator, terminator, k);
}
int CTLD65200C(std::string_view segment, char separator) { return countPieces(segment, separator); }
std::string CTLD65200D(int byte, std::uint64_t position) { return controlCharLine(byte, position); }

DeidentifyResult CTLD65600A(const std::filesystem::path& file) { return deidentifyFile(file); }
std::string CTLD65600B(std::string_view segment, char element, char terminator) {
  // The parameter named element is the element separator. The result lacks the terminator, so a
  // caller that needs the whole segment adds it back.
  return maskSegment(segment, element, terminator);
}
int CTLD65600C(std::string_view segment, char separator) { return countPieces(segment, separator); }
std::string CTLD65600D(std::string_view segment, int n, char separator) {
  // The arguments arrive as (segment, n, separator) and go on as (segment, separator, n). The
  // returned view is copied into a std::string, so the result stays valid after the segment's
  // buffer is gone.
  return std::string(SegmentView::elementOrBlankTail(segment, separator, n));
}
// isMasked tests element piece - 1, and element() needs k >= 1. So piece 1, the segment id, is
// never masked, and piece 4 tests bit 3 of the elements mask unless all is set.
bool CTLD65600E(std::string_view segmentId, int piece) { return DeIdentificationRules::isMasked(segmentId, piece); }
// Each byte maps on its own: "Ann 42" becomes "Xxx 00".
std::string CTLD65600F(std::string_view text) { return maskText(text); }

void CTLD64100(LogKind log) { showLog(log); }
void CTL64100M(const std::vector<std::string>& lines) { printOdbcLines(lines); }
bool CTL64100N(const std::string& connectionString, const std::string& table, const std::filesystem::path& folder,
               std::string& error) {
  return copyTableToTestData(connectionString, table, folder, error);
}
void CTLD65100(const std::filesystem::path& file) { openDbfViewer(file); }

// HL7 viewer.
void CTLD61400(const std::filesystem::path& initialFolder, const std::filesystem::path& file) {
  openHl7Viewer(initialFolder, file);
}
// Only the Hl7 outcome of checkHl7File counts as true; every other outcome gives false.
bool CTL61400A(const std::filesystem::path& file) { return checkHl7File(file) == Hl7FileCheck::Hl7; }
std::shared_ptr<const Hl7Message> CTL61400(const std::filesystem::path& file) { return loadHl7Message(file); }
std::string CTL61400B(std::string_view msh, int n) { return hl7DelimiterText(msh, n); }
std::string_view CTL61400C(std::string_view segment, int n, char separator) { return hl7Piece(segment, n, separator); }
std::string_view CTL61400D(std::string_view segmentId) { return hl7SegmentName(segmentId); }
int CTL61400E(std::string_view segment, char separator) { return hl7SeparatorCount(segment, separator); }
std::string_view CTL61400F(std::string_view segmentId, int field) { return hl7FieldName(segmentId, field); }
std::string CTLD61400A(std::size_t number, std::string_view segment) { return hl7MessageLine(number, segment); }
std::string CTLD61401A(const Hl7Field& field) { return hl7FieldLine(field); }
ProgressMeter CTL614MTRA(ProgressMeter dialogValue, const std::string& message, const std::string& caption) {
  // The handle given goes in, and the one openProgressMeter returns comes back. CTL614MTRC then
  // sets a percent without naming any meter.
  return openProgressMeter(dialogValue, message, caption);
}
void CTL614MTRB(ProgressMeter dialog) { closeProgressMeter(dialog); }
void CTL614MTRC(double percent) { setProgressMeter(percent); }

// Settings-file editor.
void CTLD66100() { openSettingsFileEditor(); }
// The current folder text is supplied here, so callers pass only the settings text.
std::string CTLD66100A(const std::string& text) { return replaceSettingsText(text, currentFolderText()); }

// The examples installer: not in this build.
std::string V7DEMOG(const std::string&, const std::filesystem::path&) {
  // Each installer name calls reportNotAvailable and returns an empty value of its type. V7DEMOL
  // alone returns kNotAvailableText.
  reportNotAvailable();
  return {};
}
std::string V7DEMOH(const std::vector<std::string>&, int) {
  reportNotAvailable();
  return {};
}
std::vector<std::string> V7DEMOJ(const std::filesystem::path&) {
  reportNotAvailable();
  return {};
}
std::string V7DEMOK(const std::filesystem::path&) {
  reportNotAvailable();
  return {};
}
std::string V7DEMOL(const std::string&, const std::filesystem::path&, const std::string&, const std::filesystem::path&,
                    const std::string&) {
  reportNotAvailable();
  return kNotAvailableText;
}
void V7DEMOM(const std::filesystem::path&, const std::filesystem::path&) { reportNotAvailable(); }
void V7DEMON(const std::string&, const std::filesystem::path&) { reportNotAvailable(); }
void V7DEMOO(const std::string&) { reportNotAvailable(); }
void V7DEMOP(const std::filesystem::path&) { reportNotAvailable(); }
void V7DEMOX(const std::string&, const std::filesystem::path&, const std::string&, const std::string&) {
  reportNotAvailable();
}
void V7DEMOY(const std::filesystem::path&) { reportNotAvailable(); }

}  // namespace qv
