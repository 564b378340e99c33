// Map verification: compares a parser map with a reference map and lets the
// user take over, line by line, the reference's FIELD= definitions of the
// same names. It also turns an untyped field list (one "<FIELD>name</FIELD>"
// line per field) into a map of FIELD= lines with a new header. Every run
// writes its report "verify.log" in the current folder.
//
// Everything it asks goes through qv::ui(), so a test scripts the answers:
//
//   verifyParserMap(fixedClock);   // pickers, questions, then verify.log
#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace qv {

inline constexpr const char* kVerifyLogName = "verify.log";
// Backups are "Backup_Map" + n + ".dat" for n from 1 to this.
inline constexpr int kMaxMapBackups = 998;

// The lines of a map text: cut at CR LF, CR or LF; a last line without a
// line end is a line like the others.
std::vector<std::string> verificationLines(const std::string& text);

// The summary of a map's lines.
struct MapSummary {
  std::string transactionType;  // X12TRANSACTIONTYPE=
  std::string version;          // VERSION=
  std::string keyHeaderField;   // KEYHEADERFIELD=
  std::string keyLineField;     // KEYLINEFIELD=
  long fieldCount = 0;          // lines beginning with FIELD=
  long segmentCount = 0;        // lines beginning with SEGMENT=
};
// Each value comes from the first line (trimmed) that begins with its
// keyword in any case.
MapSummary summarizeMap(const std::vector<std::string>& lines);
// One item of the summary: 1 to 4 the values, 5 and 6 the counts (as text).
std::string mapSummaryItem(const std::vector<std::string>& lines, int item);

// The FIELD= line of the tag table for a tag name and source type ("837I",
// "837P", "837D" or "835"); empty text for another type or an unknown tag.
// The name must equal a row's name.
std::string taggedFieldLine(const std::string& type, const std::string& tagName);

// "Set Source File Type": "837I", "837P", "837D", "835", or empty text when
// the chooser is closed.
std::string askSourceFileType();

// Converts an untyped field list: every "<FIELD>name</FIELD>" line becomes
// the tag table's line; every other line, and a tag the table does not
// know, becomes a "**** " comment. unknownTags lists those tags.
struct TaggedConversion {
  std::vector<std::string> lines;
  std::vector<std::string> unknownTags;
};
TaggedConversion convertTaggedLines(const std::string& type, const std::vector<std::string>& lines);

// A FIELD= line's name: the text before its first comma, trimmed.
std::string fieldLineName(const std::string& line);

// The reference line for a map's FIELD= line: the first reference line
// whose name equals the map line's name; empty text when none.
std::string referenceLineFor(const std::string& line, const std::vector<std::string>& referenceLines);

// The per-line question "<name> Apply Changes?" shows the old line over the
// new one ("Old-> ", a line break, "New-> "; the break is LF, which every
// message box here breaks at). Its answers, and the
// standing answer that "Yes to All" or "No to All" leaves for the rest of
// the run.
enum class ApplyAnswer { Ask, YesToAll, NoToAll };
// The map line, or its reference line when the user agrees (or agreed for
// all). No question when there is no reference line or the map line
// already begins with it.
std::string takeReferenceLine(const std::string& line, const std::vector<std::string>& referenceLines,
                              ApplyAnswer& standing);

// The header of a converted map: the comment block naming the reference
// map, then the type, version and key lines of the reference.
std::vector<std::string> convertedMapHeader(const std::string& type, const std::string& referenceFile,
                                            const MapSummary& reference, const std::tm& now);

// Runs the tool: asks for the map and the reference map, reports, asks per
// changed line, writes the map (and a backup) when the user agrees, and
// writes verify.log in the current folder. now stamps the report and the
// header.
void verifyParserMap(const std::tm& now);
void verifyParserMap();

}  // namespace qv
