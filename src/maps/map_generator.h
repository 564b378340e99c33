// The interactive parser-map generator: the questions of one generation
// run, the proposed file names, the comment header of a generated map and
// the Save Map step that writes it.
//
// Everything the generator asks goes through qv::ui(), so the same code
// serves the desktop, batch runs and scripted tests.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "maps/map_templates.h"

namespace qv {

// The proposed map file names, by transaction and version option.
class MapFileNameTable {
 public:
  // The proposed name ("005010X222A2.cfg", "837p.cfg", ...); empty for
  // Exit and for VersionOption::None.
  static std::string name(TransactionIndex transaction, VersionOption version);
  // The transaction chooser's caption of a transaction ("835 Remittance
  // Advice"); empty for Exit.
  static std::string caption(TransactionIndex transaction);
};

// What one generation run produced before the Save Map step: the proposed
// file name and the map text (both empty when the run was left early).
struct GeneratedMap {
  std::string name;
  std::string text;
};

// Asks the questions of one generation run for the industry type and
// builds the map, stamped with the given local time. Nothing is written.
GeneratedMap composeGeneratedMap(const std::string& industryType, const std::filesystem::path& workingFolder,
                                 const std::tm& now);

// Runs one generation: the questions, then the Save Map step offering
// workingFolder / name. Returns the path the Save Map step returns.
std::string generateParserMap(const std::string& industryType, const std::filesystem::path& workingFolder);

// The questions and choosers of a run, each one prompt through qv::ui().
TransactionIndex askTransaction();
VersionOption askVersionOption();
// The numeric prompt titled with the question; cancelling keeps the
// default. The answer is held between 0 and 999.
int askCount(const std::string& question, int defaultNumber);
// The industry type dialog: "X12C" ... "X12N", or empty text on Exit.
std::string askIndustryType();
// The industry map dialog: the map file name built from the version,
// release and industry id fields, or empty text on Exit.
std::string askIndustryMapName(const std::string& industryType);
// Asks every question of the transaction into answers (the transaction and
// version already set).
void askTransactionQuestions(MapGenerationAnswers& answers);

// The comment header lines of a generated map (without line ends): the
// product and time stamp, the notice, the file name, the version line and
// the transaction's title lines.
std::vector<std::string> mapHeaderLines(const std::string& name, const MapGenerationAnswers& answers,
                                        const std::tm& now);

// The time stamp of a map header: "mm/dd/yy hh:mm:ss".
std::string mapTimeStamp(const std::tm& now);
// The notice line every generated header carries.
std::string mapNoticeLine();
// The current local time.
std::tm localTimeNow();

// The Save Map step: offers the path, and on Continue writes the text
// through writeMapFile. Returns the path as it stands when the step closes,
// trimmed.
std::string saveMapDialog(const std::string& proposedPath, const std::string& text);

// Writes a map's text (CR LF lines already in it) to path, trimmed, with
// the end-of-file byte, through a temporary file. An existing file is
// replaced only after "Replace ... ?" is answered Yes. An empty text and a
// failed write are reported and return false; No to the question also
// returns false.
bool writeMapFile(const std::string& path, const std::string& text);

}  // namespace qv
