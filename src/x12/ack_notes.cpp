#include "x12/ack_notes.h"

#include <charconv>

#include "platform/kit/ui.h"
#include "x12/delimiters.h"
#include "platform/files/files.h"
#include "x12/segment_access.h"
#include "x12/segment_view.h"

namespace qv {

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
  loadSegmentTable(table, std::move(bytes), count, start.delimiters, standardLoopList(), *start.isaOffset);
  return table;
}

namespace {

// Element 6 of the last GS row among rows 1..lastRow; "?" when none.
std::string groupControlNumber(const SegmentTable& table, std::size_t lastRow) {
  std::string number = "?";
  for (std::size_t k = 1; k <= lastRow && k <= table.rowCount(); ++k)
    if (table.id(k) == "GS")
      number = std::string(SegmentView::elementOrBlankTail(table.text(k), table.delimiters().element, 6));
  return number;
}

}  // namespace

namespace {

// The notes go into the store the claim table shares with every table cut
// from the same load: they change no row, so a table the screens share
// read-only takes them (and every screen showing it sees them).
void noteSegment(const SegmentTable& table, std::size_t row, std::string note) {
  table.notes()->segment[table.packedRow(row).textBegin()] = std::move(note);
}
void noteElement(const SegmentTable& table, std::size_t row, std::string note) {
  table.notes()->element[table.packedRow(row).textBegin()] = std::move(note);
}

}  // namespace

void writeAcknowledgementNotes(const std::filesystem::path& ackFile, const SegmentTable& claimTable,
                               std::vector<std::string>* alerts) {
  std::error_code ec;
  if (ackFile.empty() || !std::filesystem::exists(ackFile, ec)) return;
  const std::string group = groupControlNumber(claimTable, claimTable.rowCount());
  SegmentTable ack = loadAcknowledgement(ackFile, alerts);
  if (ack.empty()) return;
  const char s = ack.delimiters().element;
  const char sub = ack.delimiters().subElement;
  bool match = false, anyMatch = false;
  long position = -1;  // the position of the last AK3/IK3; -1 when cleared
  auto claimRow = [&](long pos) -> std::size_t {
    if (pos < 0) return 0;
    std::size_t row = static_cast<std::size_t>(pos) + 2;
    return row >= 1 && row <= claimTable.rowCount() ? row : 0;
  };
  SegmentView segment;
  for (std::size_t k = 1; k < ack.rowCount(); ++k) {
    std::string_view id = ack.id(k);
    segment.reset(ack.text(k), {s, sub, '\0'});
    if (id == "AK1") {
      match = matchesKey(group, segment.elementOrBlankTail(2));
      anyMatch = anyMatch || match;
      position = -1;
    } else if (id == "AK2") {
      position = -1;
    } else if (!match) {
      continue;
    } else if (id == "AK3" || id == "IK3") {
      std::string pos(trimBlanks(segment.elementOrBlankTail(2)));
      // Digits only; a number too large for any table points at no row.
      long value = -1;
      const char* const last = pos.data() + pos.size();
      const bool digits = !pos.empty() && pos.find_first_not_of("0123456789") == std::string::npos;
      position = digits && std::from_chars(pos.data(), last, value).ec == std::errc() ? value : -1;
      if (std::size_t row = claimRow(position))
        noteSegment(claimTable, row, segmentErrorText(segment.elementOrBlankTail(4)));
    } else if (id == "AK4" || id == "IK4") {
      if (std::size_t row = claimRow(position))
        noteElement(claimTable, row, elementErrorText(segment.elementOrBlankTail(3)));
    } else if (id == "CTX") {
      if (std::size_t row = claimRow(position)) {
        noteSegment(claimTable, row,
                    claimTable.segmentNote(row) + " " + std::string(segment.component(1, 1)) + " " +
                        std::string(segment.component(1, 2)));
      }
    }
  }
  if (!anyMatch && alerts)
    alerts->push_back("The 997/999 for batch " + group + " was not found in this file.");
}

std::string acknowledgedSetResponse(const std::filesystem::path& ackFile, const SegmentTable& claimTable,
                                    SetResponseElement element, std::vector<std::string>* alerts) {
  std::error_code ec;
  if (ackFile.empty() || !std::filesystem::exists(ackFile, ec)) return {};
  const std::string group =
      groupControlNumber(claimTable, claimTable.rowCount() ? claimTable.rowCount() - 1 : 0);
  SegmentTable ack = loadAcknowledgement(ackFile, alerts);
  const char s = ack.delimiters().element;
  bool match = false;
  std::string result;
  for (std::size_t k = 1; k < ack.rowCount(); ++k) {
    std::string_view id = ack.id(k);
    if (id == "AK1") match = matchesKey(group, SegmentView::elementOrBlankTail(ack.text(k), s, 2));
    if (match && (id == "AK5" || id == "IK5"))
      result = setResponseText(SegmentView::elementOrBlankTail(ack.text(k), s, static_cast<int>(element)), element);
  }
  return result;
}

bool writeUploadPage(const std::filesystem::path& file, UploadPage kind, std::string_view accountId) {
  std::string action = kind == UploadPage::View || kind == UploadPage::Upload ? "result.htm" : "test.htm";
  std::string button = kind == UploadPage::View ? "View File" : "Upload File";
  std::string page =
      "<html>\r\n<body>\r\n<form method=\"post\" enctype=\"multipart/form-data\" action=\"" + action +
      "\">\r\n<input type=\"hidden\" name=\"irnumber\" value=\"" + std::string(accountId) +
      "\">\r\n<input type=\"file\" name=\"upload\">\r\n<input type=\"submit\" value=\"" + button +
      "\">\r\n</form>\r\n</body>\r\n</html>\r\n";
  std::error_code ec;
  return replaceFile(file, page, ec);
}

std::string pickAcknowledgementFile(const std::string& mask) { return ui().pickOpenFile("Select 997 File", "", mask); }

}  // namespace qv
