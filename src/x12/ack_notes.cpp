/*
 * Reads a 997 or 999 acknowledgement against a loaded claim file and turns its errors into notes
 * on the claim rows. loadAcknowledgement parses the acknowledgement file into a table of its own.
 * readAcknowledgement takes the claim file's GS06 numbers, follows the AK1 groups that match them
 * and maps each AK3/IK3 position to a claim row; it collects segment and element notes keyed by
 * the row's text offset, plus the AK5/IK5 response text. addAcknowledgementNotes merges those
 * notes into the claim table's note store, and writeAcknowledgementNotes chains the read and the
 * merge.
 */
#include "x12/ack_notes.h"

#include <charconv>

#include "platform/kit/ui.h"
#include "x12/delimiters.h"
#include "platform/files/files.h"
#include "x12/segment_access.h"
#include "x12/segment_view.h"

namespace qv {

// The code must equal "1" to "8" exactly; "01", "9" or a code with blanks gives "".
std::string segmentErrorText(std::string_view code) {
  static const char* const kTexts[] = {"Unrecognized segment ID",
                                       "Unexpected segment",
                                       "Mandatory segment missing",
                                       "Loop occurs over maximum times",
                                       "Segment exceeds maximum use",
                                       "Segment not in defined transaction set",
                                       "Segment not in proper sequence",
                                       "Segment has data element errors"};
  for (int i = 0; i < 8; ++i)
    if (code == std::to_string(i + 1)) return kTexts[i];
  return {};
}

// The same rule holds for "1" to "10": "7" gives "Invalid code value", while "07" gives "".
std::string elementErrorText(std::string_view code) {
  static const char* const kTexts[] = {"Mandatory data element missing",
                                       "Conditional required data element missing",
                                       "Too many data elements",
                                       "Data element too short",
                                       "Data element too long",
                                       "Invalid character in data element",
                                       "Invalid code value",
                                       "Invalid date",
                                       "Invalid time",
                                       "Exclusion condition violated"};
  for (int i = 0; i < 10; ++i)
    if (code == std::to_string(i + 1)) return kTexts[i];
  return {};
}

// The element picks the table: Acknowledgment reads the letter codes and SyntaxError the numbers.
// Any other element, or a code not listed such as "14", gives "".
std::string setResponseText(std::string_view code, SetResponseElement element) {
  struct Entry {
    std::string_view code, text;
  };
  static const Entry kMode1[] = {{"A", "Accepted Advised"}, {"E", "Accepted with Errors"},
                                 {"M", "Rejected MAC"},     {"R", "Rejected Advised"},
                                 {"W", "Rejected Validity"}, {"X", "Rejected Decryption"}};
  static const Entry kMode2[] = {{"1", "Transaction set not supported"},
                                 {"2", "Transaction set trailer missing"},
                                 {"3", "Header and trailer control numbers do not match"},
                                 {"4", "Segment count is off"},
                                 {"5", "One or more segments in error"},
                                 {"6", "Set identifier in error"},
                                 {"7", "Set control number error"},
                                 {"8", "Authentification key unknown"},
                                 {"9", "Encryption key unknown"},
                                 {"10", "Reqested service unavailable"},
                                 {"11", "Unknown recipiant"},
                                 {"12", "Incorrect message length"},
                                 {"13", "aithentification failed"},
                                 {"15", "Unknown originator"},
                                 {"16", "Syntax error"},
                                 {"17", "Not supported"},
                                 {"23", "Set control function unique error "},
                                 {"24", "S3E segment missing"},
                                 {"25", "S3S segment missing"},
                                 {"26", "S4E segment missing"},
                                 {"27", "S4S segment missing"}};
  if (element == SetResponseElement::Acknowledgment) {
    for (const Entry& e : kMode1)
      if (e.code == code) return std::string(e.text);
  } else if (element == SetResponseElement::SyntaxError) {
    for (const Entry& e : kMode2)
      if (e.code == code) return std::string(e.text);
  }
  return {};
}

// Each failure returns an empty table and, when alerts is given, adds a message. A file with no
// terminator returns an empty table with no message.
SegmentTable loadAcknowledgement(const std::filesystem::path& file, std::vector<std::string>* alerts) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    if (alerts) alerts->push_back(file.string() + " File Not Found (1)");
    return {};
  }
  std::string bytes = readX12Bytes(file, alerts);
  InterchangeStart start = locateInterchange(bytes);
  if (!start.ok()) {
    if (alerts) alerts->push_back(start.error);
    return {};
  }
  SegmentTable table;
  std::size_t count = countTerminators(bytes, start.delimiters.terminator);
  if (count == 0) return table;
  // The bytes are moved into the table, so the local copy is not used after this call.
  loadSegmentTable(table, std::move(bytes), count, start.delimiters, standardLoopList(), *start.isaOffset);
  return table;
}

namespace {

// The claim file's group control number: element 6 of its last GS row; "?"
// when there is none. The notes take the last GS of all rows, the set
// response the last of all rows but the last (found in the same pass).
struct GroupNumbers {
  std::string ofNotes = "?";
  std::string ofResponse = "?";
};
GroupNumbers groupControlNumbers(const SegmentTable& table) {
  GroupNumbers numbers;
  const std::size_t rows = table.rowCount();
  auto numberOf = [&](std::size_t k) {
    return std::string(SegmentView::elementOrBlankTail(table.text(k), table.delimiters().element, 6));
  };
  // Rows 1 to rowCount-1 give ofResponse the last GS before the final row. With GS at rows 2 and 9
  // of 10, both numbers get row 9's GS06. A GS at row 10 itself would go to ofNotes only.
  for (std::size_t k = 1; k < rows; ++k)
    if (table.id(k) == "GS") numbers.ofResponse = numberOf(k);
  numbers.ofNotes = rows > 0 && table.id(rows) == "GS" ? numberOf(rows) : numbers.ofResponse;
  return numbers;
}

// AK302/IK302, the position of a segment in its set: digits only; a number
// too large for any table points at no row (-1).
long segmentPosition(std::string_view text) {
  // " 12 " gives 12; "1A", "" or a value past long's range gives -1.
  const std::string_view pos = trimBlanks(text);
  long value = -1;
  const bool digits = !pos.empty() && pos.find_first_not_of("0123456789") == std::string_view::npos;
  return digits && std::from_chars(pos.data(), pos.data() + pos.size(), value).ec == std::errc() ? value : -1;
}

// The notes being read, by key of the claim table's rows.
class NotesBeingRead {
 public:
  NotesBeingRead(const SegmentTable& table, SegmentNotes& notes) : table_(table), notes_(notes) {}
  // The claim row of a segment position; 0 when it lies outside the table.
  std::size_t rowOf(long position) const {
    if (position < 0) return 0;
    // Position p maps to row p+2, so an AK302 of 1 gives row 3. A row past rowCount gives 0, which
    // the callers read as no row.
    const std::size_t row = static_cast<std::size_t>(position) + 2;
    return row <= table_.rowCount() ? row : 0;
  }
  void setSegment(std::size_t row, std::string note) { notes_.segment[keyOf(row)] = std::move(note); }
  void setElement(std::size_t row, std::string note) { notes_.element[keyOf(row)] = std::move(note); }
  // The row's segment note of this reading (its AK3 always wrote one).
  std::string& segment(std::size_t row) { return notes_.segment[keyOf(row)]; }

 private:
  // Notes are keyed by the row's text offset, not by its row number.
  std::uint64_t keyOf(std::size_t row) const { return table_.textOffset(row); }
  const SegmentTable& table_;
  SegmentNotes& notes_;
};

}  // namespace

std::string AcknowledgementReading::groupNotFoundMessage() const {
  // The message appears only when an acknowledgement was loaded and no AK1 matched; a missing file
  // gives no message.
  if (!loaded || groupFound) return {};
  return "The 997/999 for batch " + group + " was not found in this file.";
}

AcknowledgementReading readAcknowledgement(const std::filesystem::path& ackFile, const SegmentTable& claimTable,
                                           SetResponseElement element, std::vector<std::string>* alerts) {
  std::error_code ec;
  // An empty path or a missing file returns a default-constructed reading without loading anything
  // or adding an alert.
  if (ackFile.empty() || !std::filesystem::exists(ackFile, ec)) return {};
  return readAcknowledgement(loadAcknowledgement(ackFile, alerts), claimTable, element);
}

AcknowledgementReading readAcknowledgement(const SegmentTable& ack, const SegmentTable& claimTable,
                                           SetResponseElement element) {
  AcknowledgementReading reading;
  const GroupNumbers groups = groupControlNumbers(claimTable);
  reading.group = groups.ofNotes;
  // An empty acknowledgement still carries the group number, but loaded stays unset, so no group
  // message follows.
  if (ack.empty()) return reading;
  reading.loaded = true;
  NotesBeingRead notes(claimTable, reading.notes);
  // A matching AK1 turns the notes (and the set response) on until the
  // next AK1; position is that of the last AK3/IK3, -1 when cleared.
  bool match = false, responseMatch = false;
  long position = -1;
  SegmentView segment;
  for (std::size_t k = 1; k < ack.rowCount(); ++k) {
    const std::string_view id = ack.id(k);
    // Each row is cut with the acknowledgement's own delimiters, not the claim file's.
    segment.reset(ack.text(k), {ack.delimiters().element, ack.delimiters().subElement, '\0'});
    if (id == "AK1") {
      // AK1's element 2 is checked against both numbers. match turns on the AK3, AK4 and CTX
      // notes, while responseMatch turns on the AK5/IK5 text.
      match = matchesKey(groups.ofNotes, segment.elementOrBlankTail(2));
      responseMatch = matchesKey(groups.ofResponse, segment.elementOrBlankTail(2));
      reading.groupFound = reading.groupFound || match;
      position = -1;
    } else if (id == "AK2") {
      // A new set clears the position, so an AK4 or CTX that comes before its AK3 notes no row.
      position = -1;
    } else if ((id == "AK5" || id == "IK5") && responseMatch) {
      // The enum's value is the element number that is read, and a later matching AK5 replaces an
      // earlier one.
      reading.response = setResponseText(segment.elementOrBlankTail(static_cast<int>(element)), element);
    } else if (!match) {
      // AK1, AK2 and AK5/IK5 are handled above for every group; the rows below are read only under
      // a matching AK1.
      continue;
    } else if (id == "AK3" || id == "IK3") {
      position = segmentPosition(segment.elementOrBlankTail(2));
      // An out-of-range position still replaces the last one, so the AK4 and CTX rows after it
      // write nothing.
      if (const std::size_t row = notes.rowOf(position))
        notes.setSegment(row, segmentErrorText(segment.elementOrBlankTail(4)));
    } else if (id == "AK4" || id == "IK4") {
      if (const std::size_t row = notes.rowOf(position))
        notes.setElement(row, elementErrorText(segment.elementOrBlankTail(3)));
    } else if (id == "CTX") {
      if (const std::size_t row = notes.rowOf(position))
        notes.segment(row) += " " + std::string(segment.component(1, 1)) + " " + std::string(segment.component(1, 2));
    }
  }
  return reading;
}

void addAcknowledgementNotes(const SegmentTable& claimTable, SegmentNotes notes) {
  // The notes change no row, so a table the screens share read-only takes
  // them.
  SegmentNotes& store = *claimTable.notes();
  // The notes, taken by value, are moved in; a key that already has a note is overwritten, and all
  // other keys are kept.
  for (auto& [key, note] : notes.segment) store.segment[key] = std::move(note);
  for (auto& [key, note] : notes.element) store.element[key] = std::move(note);
}

void writeAcknowledgementNotes(const std::filesystem::path& ackFile, const SegmentTable& claimTable,
                               std::vector<std::string>* alerts) {
  AcknowledgementReading reading =
      readAcknowledgement(ackFile, claimTable, SetResponseElement::Acknowledgment, alerts);
  // The merge runs even when nothing was loaded, which adds nothing. The group message goes only
  // to an alerts list that was given.
  addAcknowledgementNotes(claimTable, std::move(reading.notes));
  if (const std::string message = reading.groupNotFoundMessage(); !message.empty() && alerts)
    alerts->push_back(message);
}

std::string acknowledgedSetResponse(const std::filesystem::path& ackFile, const SegmentTable& claimTable,
                                    SetResponseElement element, std::vector<std::string>* alerts) {
  // Reads the acknowledgement the same way but returns only the set response text; the claim
  // table's notes are left unchanged.
  return readAcknowledgement(ackFile, claimTable, element, alerts).response;
}

bool writeUploadPage(const std::filesystem::path& file, UploadPage kind, std::string_view accountId) {
  // View and Upload post to result.htm and any other kind to test.htm; only View labels its button
  // "View File".
  std::string action = kind == UploadPage::View || kind == UploadPage::Upload ? "result.htm" : "test.htm";
  std::string button = kind == UploadPage::View ? "View File" : "Upload File";
  std::string page =
      "<html>\r\n<body>\r\n<form method=\"post\" enctype=\"multipart/form-data\" action=\"" + action +
      "\">\r\n<input type=\"hidden\" name=\"irnumber\" value=\"" + std::string(accountId) +
      "\">\r\n<input type=\"file\" name=\"upload\">\r\n<input type=\"submit\" value=\"" + button +
      "\">\r\n</form>\r\n</body>\r\n</html>\r\n";
  std::error_code ec;
  // Returns replaceFile's success result; the error code is not passed on.
  return replaceFile(file, page, ec);
}

// The dialog title names a 997 file, the mask filters the list, and the second argument is passed
// empty.
std::string pickAcknowledgementFile(const std::string& mask) { return ui().pickOpenFile("Select 997 File", "", mask); }

}  // namespace qv
