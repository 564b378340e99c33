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

// Writes the notes of the acknowledgement file into the claim table. Row
// AK302 + 2 of the claim table receives the notes of an AK3 (the ST of the
// first set sits on row 3). Messages for the user (file errors, "The
// 997/999 for batch ... was not found in this file.") go to alerts.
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
