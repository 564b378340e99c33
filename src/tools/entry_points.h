// The tools by the names that issues and menus use for them; each one
// forwards to the function that says what it does.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/progress_meter.h"
#include "tools/deidentifier.h"
#include "tools/examples.h"
#include "tools/file_compare.h"
#include "tools/file_info.h"
#include "tools/hl7_viewer.h"
#include "tools/log_viewer.h"
#include "tools/odbc_browser.h"
#include "tools/projects.h"
#include "tools/settings_editor.h"

// A forward declaration is enough because QWidget appears here only as a pointer parameter, so
// this header needs no Qt include.
class QWidget;

namespace qv {

// Downloaded examples and projects.
void CTLD63300(const std::string& productCode, const std::filesystem::path& startFolder,
               const std::filesystem::path& workingFolder, QWidget* mainWindow, ExamplesMode mode);  // openExamplesWindow
// Takes the same five arguments as CTLD63300 and forwards them in the same order.
void CTLD63600(const std::string& productCode, const std::filesystem::path& startFolder,
               const std::filesystem::path& workingFolder, QWidget* mainWindow, ExamplesMode mode);  // openSampleProjects
TextTree CTLD63300A(std::string_view manifest, ExamplesMode mode);  // availableExamplesTree
TextTree CTLD63300B(const std::filesystem::path& folder, ExamplesMode mode);  // localExamplesTree
// Returns the text of manifest.xml from the mode's examples server. It returns nullopt, after an
// alert, when no server is set or the download fails.
std::optional<std::string> CTLD63300C(ExamplesMode mode);  // downloadExamplesManifest
std::string CTLD63300D(int example);  // exampleTitle
std::string CTLD63300E(std::string_view text, ExampleStep step, const std::filesystem::path& folder,
                       const std::string& productCode, ExamplesMode mode);  // performExampleAction
// The argument order differs from fetchExampleFile, whose mode comes first. False comes either
// after an alert (no server, an unwritable folder, a failed download) or silently when the current
// download session is already cancelled.
bool CTLD63300F(const std::string& path, const std::filesystem::path& localFile, ExamplesMode mode);  // fetchExampleFile
TextTree CTLD63600A(const std::vector<AvailableProject>& projects);  // availableProjectsTree
LocalProjects CTLD63600B(const std::filesystem::path& projectsFolder);  // localSampleProjects
// As CTLD63300C, but for projects.xml, read into memory under a 16 MiB limit.
std::optional<std::string> CTLD63600C(ExamplesMode mode);  // downloadProjectList
std::string CTLD63600D();  // projectsPlaceholderText
bool CTLD63600E(std::string_view text, const std::vector<AvailableProject>& projects,
                const std::filesystem::path& projectsFolder, ExamplesMode mode);  // downloadSampleProject
// Same function and result as CTLD63300F.
bool CTLD63600F(const std::string& path, const std::filesystem::path& localFile, ExamplesMode mode);  // fetchExampleFile
bool CTLD63600G(std::string_view text, const std::filesystem::path& projectsFolder, const std::string& productCode,
                ExamplesMode mode);  // runSampleProject

// X12 file tools.
void CTLD63400(const std::filesystem::path& initialFolder);  // openFileCompare
void CTLD65200(const std::filesystem::path& initialFolder);  // openFileInformation
void CTLD65600(const std::filesystem::path& initialFolder);  // openDeidentifier

// X12 file compare.
CompareResult CTLD63400A(const std::filesystem::path& base, const std::filesystem::path& compared);  // compareFiles
// The segment keeps its terminator here; it is removed before piece k is looked up.
std::string_view CTLD63400B(std::string_view segment, char separator, char terminator, int k);       // pieceOf
// Counts on the segment as given, terminator included. Its last byte is never counted, so
// "REF*EA*7~" with '*' gives 3.
int CTLD63400C(std::string_view segment, char separator);                                         // countPieces
int CTLD63400D(std::string_view element, char subSeparator);                       // subSeparatorCount
std::string_view CTLD63400E(std::string_view element, char subSeparator, int n);  // componentEndingAt
CompareResult CTLD63400G(std::shared_ptr<const SegmentList> base,
                         std::shared_ptr<const SegmentList> compared);  // compareSegmentLists

// X12 file information.
FileInformation CTLD65200A(const std::filesystem::path& file);                        // readFileInformation
// Gives the same result as CTLD63400B for the same arguments, since it calls it.
std::string_view CTLD65200B(std::string_view segment, char separator, char terminator, int k);  // pieceOf
int CTLD65200C(std::string_view segment, char separator);                                  // countPieces
std::string CTLD65200D(int byte, std::uint64_t position);  // controlCharLine

// The X12 de-identifier.
DeidentifyResult CTLD65600A(const std::filesystem::path& file);                // deidentifyFile
// The parameter named element is the element separator. The segment passed must end with its
// terminator, and the result has none.
std::string CTLD65600B(std::string_view segment, char element, char terminator);  // maskSegment
int CTLD65600C(std::string_view segment, char separator);                         // countPieces
// The arguments arrive as (segment, n, separator) and are passed on as (segment, separator, n);
// the result is an owned copy.
std::string CTLD65600D(std::string_view segment, int n, char separator);          // element n (CTL70200G)
// True only for pieces 2 and up, since piece 1 is the segment id and maps to element 0, which is
// never masked.
bool CTLD65600E(std::string_view segmentId, int piece);                            // DeIdentificationRules::isMasked
std::string CTLD65600F(std::string_view text);                                     // maskText

// Viewers.
void CTLD64100(LogKind log);                       // showLog
void CTL64100M(const std::vector<std::string>& lines);  // printOdbcLines
// The error string is handed through by reference for copyTableToTestData to fill; the bool is
// that function's own.
bool CTL64100N(const std::string& connectionString, const std::string& table, const std::filesystem::path& folder,
               std::string& error);  // copyTableToTestData
void CTLD65100(const std::filesystem::path& file);  // openDbfViewer

// HL7 viewer.
void CTLD61400(const std::filesystem::path& initialFolder, const std::filesystem::path& file);  // openHl7Viewer
// True only for the Hl7 outcome of checkHl7File.
bool CTL61400A(const std::filesystem::path& file);  // checkHl7File == Hl7
std::shared_ptr<const Hl7Message> CTL61400(const std::filesystem::path& file);  // loadHl7Message
std::string CTL61400B(std::string_view msh, int n);  // hl7DelimiterText
std::string_view CTL61400C(std::string_view segment, int n, char separator);  // hl7Piece
std::string_view CTL61400D(std::string_view segmentId);  // hl7SegmentName
int CTL61400E(std::string_view segment, char separator);  // hl7SeparatorCount
std::string_view CTL61400F(std::string_view segmentId, int field);  // hl7FieldName
std::string CTLD61400A(std::size_t number, std::string_view segment);  // hl7MessageLine
std::string CTLD61401A(const Hl7Field& field);  // hl7FieldLine
// Returns openProgressMeter's handle, the type CTL614MTRB takes to close a meter. CTL614MTRC names
// no meter, only a percent.
ProgressMeter CTL614MTRA(ProgressMeter dialogValue, const std::string& message,
                         const std::string& caption);  // openProgressMeter
void CTL614MTRB(ProgressMeter dialog);  // closeProgressMeter
void CTL614MTRC(double percent);        // setProgressMeter

// Settings-file editor.
void CTLD66100();  // openSettingsFileEditor
// Only the text is taken; the definition adds the current folder.
std::string CTLD66100A(const std::string& text);  // replaceSettingsText (current folder)

// The examples installer of older builds: not in this build. Each says
// "Not available in this build." and touches no file.
std::string V7DEMOG(const std::string& productCode, const std::filesystem::path& downloadFolder);
std::string V7DEMOH(const std::vector<std::string>& list, int n);
std::vector<std::string> V7DEMOJ(const std::filesystem::path& file);
std::string V7DEMOK(const std::filesystem::path& file);
std::string V7DEMOL(const std::string& productCode, const std::filesystem::path& downloadFolder,
                    const std::string& title, const std::filesystem::path& archive, const std::string& remoteFile);
void V7DEMOM(const std::filesystem::path& sourceFolder, const std::filesystem::path& targetFolder);
void V7DEMON(const std::string& title, const std::filesystem::path& archive);
void V7DEMOO(const std::string& productCode);
void V7DEMOP(const std::filesystem::path& file);
void V7DEMOX(const std::string& companionCode, const std::filesystem::path& folder, const std::string& argument,
             const std::string& caption);
void V7DEMOY(const std::filesystem::path& folder);

}  // namespace qv
