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
// The set response text of AK501 (mode 1) or AK502 (mode 2); "" for others.
std::string setResponseText(std::string_view code, int mode);

// The acknowledgement file to load: when flag is 0, the file chosen in the
// file dialog "Select 997 File" with the mask ("" when cancelled);
// otherwise "".
std::string CTL70200Q(int flag, const std::string& mask, int ignored = 0);

// Loads an acknowledgement (or any X12) file into a table of its own, with
// the delimiters of its own ISA. Messages for the user go to alerts; an
// unreadable file gives an empty table.
SegmentTable loadAcknowledgement(const std::filesystem::path& file, std::vector<std::string>* alerts);

// Writes the notes of the acknowledgement file into the claim table. Row
// AK302 + 2 of the claim table receives the notes of an AK3 (the ST of the
// first set sits on row 3). Messages for the user (file errors, "The
// 997/999 for batch ... was not found in this file.") go to alerts.
void CTL70200O(const std::filesystem::path& ackFile, SegmentTable& claimTable, const LoopList& loopList,
               std::vector<std::string>* alerts = nullptr);

// The response text of the acknowledged set: mode 1 from AK501, mode 2 from
// AK502 (the last AK5 of the matching group wins); "" when none.
std::string CTL70200P(const std::filesystem::path& ackFile, const SegmentTable& claimTable, int mode,
                      const LoopList& loopList, std::vector<std::string>* alerts = nullptr);

// Writes one of three small upload pages: mode 1 a form posting to
// "result.htm" with the button "View File", mode 2 the same with "Upload
// File", other modes posting to "test.htm" with "Upload File". Each form
// carries the hidden field "irnumber" holding accountId.
bool CTL70200AL(const std::filesystem::path& file, int mode, std::string_view accountId = "");

}  // namespace qv
