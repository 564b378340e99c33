// Acknowledgement notes: a 997 or 999 file that acknowledges a claim file
// writes its error texts into the note columns (5 and 6) of the claim
// file's SegmentTable, and answers the response text of its set.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "x12/segment_table.h"

namespace qv {

// The segment note of an AK304/IK304 code ("1" to "8"); "" for others.
std::string segmentErrorText(std::string_view code);
// The element note of an AK403/IK403 code ("1" to "10"); "" for others.
std::string elementErrorText(std::string_view code);
// The element of an AK5/IK5 whose code is read.
enum class SetResponseElement {
  Acknowledgment = 1,  // AK501: accepted, rejected, ...
  SyntaxError = 2,     // AK502: why
};

// The set response text of a code of the element; "" for other codes.
std::string setResponseText(std::string_view code, SetResponseElement element);

// The acknowledgement file chosen in the file dialog "Select 997 File" with
// the mask; "" when cancelled.
std::string pickAcknowledgementFile(const std::string& mask);

// Loads an acknowledgement (or any X12) file into a table of its own, with
// the delimiters of its own ISA. Messages for the user go to alerts; an
// unreadable file gives an empty table.
SegmentTable loadAcknowledgement(const std::filesystem::path& file, std::vector<std::string>* alerts);

// What an acknowledgement file says about a claim file, read once and held
// apart from the claim table: the notes it writes (by row key of the claim
// table, as in the table's own store) and the response text of the
// acknowledged set. Reading it only reads the claim table and its notes, so
// it may run on a worker while the screens show the same table.
struct AcknowledgementReading {
  SegmentNotes notes;
  std::string response;       // the text of the element of the last matching AK5; "" when none
  std::string group;          // the claim file's group control number ("?" when it has none)
  bool loaded = false;        // the acknowledgement held segments
  bool groupFound = false;    // an AK1 named the claim file's group
  // "The 997/999 for batch ... was not found in this file." when a loaded
  // acknowledgement named another group; "" otherwise.
  std::string groupNotFoundMessage() const;
};

// Reads the acknowledgement file against the claim table. Row AK302 + 2 of
// the claim table receives the notes of an AK3 (the ST of the first set sits
// on row 3); a later note for a row replaces an earlier one, and a CTX adds
// its context to the segment note its AK3 wrote. Loader messages go to
// alerts; the "not found" message is left to the caller
// (groupNotFoundMessage).
AcknowledgementReading readAcknowledgement(const std::filesystem::path& ackFile, const SegmentTable& claimTable,
                                           SetResponseElement element, std::vector<std::string>* alerts = nullptr);
// The same, for an acknowledgement already loaded (loadAcknowledgement, or
// a table loaded from bytes alike); an empty table reads as an empty file.
AcknowledgementReading readAcknowledgement(const SegmentTable& ack, const SegmentTable& claimTable,
                                           SetResponseElement element);

// Moves notes into the store the claim table shares with every table cut
// from the same load (every screen showing it sees them); a note replaces
// the row's earlier one. Called where the screens read the store.
void addAcknowledgementNotes(const SegmentTable& claimTable, SegmentNotes notes);

// Reads the acknowledgement and writes its notes into the claim table.
// Messages for the user (file errors, "The 997/999 for batch ... was not
// found in this file.") go to alerts.
void writeAcknowledgementNotes(const std::filesystem::path& ackFile, const SegmentTable& claimTable,
                               std::vector<std::string>* alerts = nullptr);

// The response text of the acknowledged set from the element of its AK5
// (the last AK5 of the matching group wins); "" when none.
std::string acknowledgedSetResponse(const std::filesystem::path& ackFile, const SegmentTable& claimTable,
                                    SetResponseElement element, std::vector<std::string>* alerts = nullptr);

// The three small upload pages. Each form carries the hidden field
// "irnumber" holding the account id.
enum class UploadPage {
  View = 1,    // posts to "result.htm" with the button "View File"
  Upload = 2,  // posts to "result.htm" with the button "Upload File"
  Test = 3,    // posts to "test.htm" with the button "Upload File"
};
bool writeUploadPage(const std::filesystem::path& file, UploadPage page, std::string_view accountId = "");

}  // namespace qv
