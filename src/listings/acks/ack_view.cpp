#include "listings/acks/ack_view.h"

#include <utility>

#include "x12/ack_notes.h"
#include "x12/segment_view.h"

namespace qv::listings {

namespace {

using CodeText = std::pair<std::string_view, std::string_view>;

// Codes compare whole: "12" never takes the text of "1".
template <std::size_t N>
std::string_view lookUp(const CodeText (&table)[N], std::string_view code) {
  for (const auto& [c, text] : table)
    if (c == code) return text;
  return {};
}

constexpr CodeText kSegmentErrors[] = {
    {"1", "Unrecognized segment ID"},        {"2", "Unexpected segment"},
    {"3", "Mandatory segment missing"},      {"4", "Loop occurs over maximum times"},
    {"5", "Segment exceeds maximum use"},    {"6", "Segment not in defined transaction set"},
    {"7", "Segment not in proper sequence"}, {"8", "Segment has data element errors"},
};

constexpr CodeText kElementErrors[] = {
    {"1", "Mandatory data element missing"},
    {"2", "Conditional required data element missing"},
    {"3", "Too many data elements"},
    {"4", "Data element too short"},
    {"5", "Data element too long"},
    {"6", "Invalid character in data element"},
    {"7", "Invalid code value"},
    {"8", "Invalid date"},
    {"9", "Invalid time"},
    {"10", "Exclusion condition violated"},
};

constexpr CodeText kAcknowledgementCodes[] = {
    {"A", "Accepted"},     {"E", "Accepted But Errors Were Noted"}, {"M", "Rejected MAC"},
    {"R", "Rejected Advised"}, {"W", "Rejected Validity"},          {"X", "Rejected Decryption"},
    {"P", "Partially Accepted, At Least One Transaction Set Was Rejected"},
};

constexpr CodeText kInterchangeCodes[] = {
    {"A", "Accepted"}, {"E", "Accepted But Errors Were Noted"}, {"R", "Rejected"}};

constexpr CodeText kInterchangeNotes[] = {
    {"000", "No Error"},
    {"001", "ICN Header Trailer Mismatch"},
    {"002", "Standard Not Supported"},
    {"003", "Version Not Supported"},
    {"004", "Segment Terminator Invalid "},
    {"005", "Invalid Interchange Sender ID Qualifier"},
    {"006", "Invald Interchange Sender ID"},
    {"007", "Invalid Interchange Receiver ID Qualifier"},
    {"008", "Invalid Interchange Receiver ID"},
    {"009", "Unknown Interchange Receiver ID"},
    {"010", "Invalid Auth Info Qualifier"},
    {"011", "Invalid Auth Info"},
    {"012", "Invalid Security Info Qualifier"},
    {"013", "Invalid Security Info"},
    {"014", "Invalid Interchange Date"},
    {"015", "Invalid Interchange Time"},
    {"016", "Invalid Interchange Standards ID"},
    {"017", "Invalid Interchange Version ID"},
    {"018", "Invalid Interchange Control Number"},
    {"019", "Invalid Acknowledgment Request"},
    {"020", "Invalid Test Indicator"},
    {"021", "Invalid Number of Included Groups"},
    {"022", "Invalid Control Structure"},
    {"023", "Improper End of File"},
    {"024", "Invalid Interchange Content"},
    {"025", "Duplicate Interchange Control Number"},
    {"026", "Invalid Data Elemnet Seperator"},
    {"027", "Invalid Component Element Seperator"},
    {"028", "Invalid Deferred Delivery Date Request"},
    {"029", "Invalid Deferred Delivery Time Request"},
    {"030", "Invalid Deferrred Delivery Time Code Request"},
    {"031", "Invalid Grade of Service Code"},
};

constexpr std::string_view kCodeNotSet = "Error Code Not Set";

bool isSegmentError(std::string_view id) { return id == "AK3" || id == "IK3"; }
bool isElementError(std::string_view id) { return id == "AK4" || id == "IK4"; }
bool isSetResponse(std::string_view id) { return id == "AK5" || id == "IK5"; }
bool isSetHeader(std::string_view id) { return id == "AK2"; }
bool isGroupResponse(std::string_view id) { return id == "AK9"; }
bool isResponse(std::string_view id) { return isSetResponse(id) || id == "AK9"; }
// The ids whose last row in a unit decides whether a response follows it.
bool isAcknowledgementRow(std::string_view id) {
  return id == "AK1" || id == "AK2" || isSegmentError(id) || isElementError(id) || isResponse(id);
}

std::string element(const SegmentTable& table, std::size_t row, int n) {
  return std::string(SegmentView(table.text(row), table.delimiters().element).element(n));
}

// The last row of rows 1..rowCount-1 that fits; 0 when none does. Read
// from the end: the answer is usually near it.
template <typename Fits>
std::size_t lastRow(const SegmentTable& table, Fits fits) {
  for (std::size_t k = table.rowCount(); k-- > 1;)
    if (fits(k)) return k;
  return 0;
}

// PERF: the id is tested first (a few bytes of the row's text), the
// row's unit only for the rows of the id; the unit is read alone, not the
// whole row it is stored with.
std::size_t lastRowOfItem(const SegmentTable& table, std::size_t item, bool (*idFits)(std::string_view)) {
  return lastRow(table, [&](std::size_t k) {
    return idFits(table.id(k)) && table.claimNumbers(k).setClaim == static_cast<int>(item);
  });
}

std::size_t firstRowOfItem(const SegmentTable& table, std::size_t item) {
  for (std::size_t k = 1; k < table.rowCount(); ++k)
    if (table.claimNumbers(k).setClaim == static_cast<int>(item)) return k;
  return 0;
}

std::string elementOr(const SegmentTable& table, std::size_t row, int n) {
  return row == 0 ? std::string() : element(table, row, n);
}

void addSegmentErrorLines(std::vector<std::string>& out, const SegmentTable& table, std::size_t row, std::size_t k) {
  out.push_back(std::to_string(k) + ") In Segment " + element(table, row, 2) + ", Loop " + element(table, row, 3) +
                ", the " + element(table, row, 1));
  out.push_back("   " + segmentSyntaxErrorText(element(table, row, 4)) + ".");
  // The claim the error is in: a CTX*CLM01 that follows the IK3 (999).
  for (std::size_t k2 = row + 1; k2 < table.rowCount(); ++k2) {
    const std::string_view id = table.id(k2);
    if (id != "CTX") {
      if (id == "IK4" || id == "AK4") continue;
      break;
    }
    const SegmentView v(table.text(k2), SegmentSeparators{table.delimiters().element, table.delimiters().subElement,
                                                           table.delimiters().repetition});
    if (v.component(1, 1) == "CLM01") out.push_back("   Claim ID : " + std::string(v.component(1, 2)));
  }
}

// The sets a group answers, each with its control number and its own
// response (AK5 or IK5; 0 when it has none).
struct AnsweredSet {
  std::string controlNumber;
  std::size_t response = 0;
  bool errors = false;
};
std::vector<AnsweredSet> answeredSets(const SegmentTable& table) {
  std::vector<AnsweredSet> sets;
  for (std::size_t k = 1; k < table.rowCount(); ++k) {
    const std::string_view id = table.id(k);
    if (id == "AK2") sets.push_back({element(table, k, 2)});
    if (sets.empty()) continue;
    if (isSetResponse(id) && sets.back().response == 0) sets.back().response = k;
    if (isSegmentError(id) || isElementError(id)) sets.back().errors = true;
  }
  return sets;
}

// With several sets the header answers for the first set that was not
// accepted (its own response and error code); nullptr when there is one
// set or every set was accepted.
const AnsweredSet* setNeedingAttention(const std::vector<AnsweredSet>& sets, const SegmentTable& table) {
  if (sets.size() < 2) return nullptr;
  for (const AnsweredSet& s : sets) {
    const std::string code = s.response == 0 ? std::string() : element(table, s.response, 1);
    if ((s.response != 0 && code != "A") || (s.response == 0 && s.errors)) return &s;
  }
  return nullptr;
}

void addElementErrorLines(std::vector<std::string>& out, const SegmentTable& table, std::size_t row) {
  out.push_back("   - Within this segment, element " + element(table, row, 1));
  out.push_back("     which is element " + element(table, row, 2) + " of the transaction,");
  out.push_back("     has " + elementSyntaxErrorText(element(table, row, 3)) + ".");
  out.push_back("");
}

// The error list of a file that answers several sets: each set that was
// not plainly accepted is named with its own response, then its own error
// items (numbered on through the file); the group responses close the list.
// Error items before any AK2 come first, under no set.
void addErrorsBySet(AcknowledgementLines& out, const SegmentTable& table) {
  struct SetErrors {
    std::string controlNumber;
    std::size_t response = 0;  // its AK5/IK5 row; 0 none
    std::vector<std::string> items;
  };
  std::vector<SetErrors> sets(1);  // sets[0]: items before any AK2
  std::vector<std::size_t> groupResponses;
  for (std::size_t row = 1; row < table.rowCount(); ++row) {
    const std::string_view id = table.id(row);
    if (id == "AK2") {
      sets.push_back({element(table, row, 2), 0, {}});
    } else if (isSetResponse(id)) {
      if (sets.back().response == 0) sets.back().response = row;
    } else if (id == "AK9") {
      groupResponses.push_back(row);
    } else if (isSegmentError(id)) {
      addSegmentErrorLines(sets.back().items, table, row, ++out.errorCount);
    } else if (isElementError(id)) {
      addElementErrorLines(sets.back().items, table, row);
    }
  }
  for (std::size_t i = 0; i < sets.size(); ++i) {
    const SetErrors& set = sets[i];
    const bool accepted = set.response != 0 && element(table, set.response, 1) == "A";
    if (set.items.empty() && (set.response == 0 || accepted)) continue;
    if (i > 0) {
      out.errors.push_back("Set " + set.controlNumber + " :" +
                           (set.response == 0 ? std::string() : " " + responseTextOfRow(table, set.response)));
      out.errors.push_back("");
    }
    out.errors.insert(out.errors.end(), set.items.begin(), set.items.end());
  }
  for (std::size_t row : groupResponses) {
    out.errors.push_back(responseTextOfRow(table, row));
    out.errors.push_back("");
  }
}

}  // namespace

std::string segmentSyntaxErrorText(std::string_view code) {
  const std::string_view text = lookUp(kSegmentErrors, code);
  return std::string(text.empty() ? kCodeNotSet : text);
}

std::string elementSyntaxErrorText(std::string_view code) {
  if (code.empty()) return std::string(kCodeNotSet);
  const std::string_view text = lookUp(kElementErrors, code);
  return std::string(text.empty() ? code : text);
}

std::string acknowledgementCodeText(std::string_view code) { return std::string(lookUp(kAcknowledgementCodes, code)); }
// The set error texts are the ones the claim list's "Load 997/999" shows.
std::string setSyntaxErrorText(std::string_view code) {
  return setResponseText(code, SetResponseElement::SyntaxError);
}
std::string interchangeAcknowledgementText(std::string_view code) {
  return std::string(lookUp(kInterchangeCodes, code));
}
std::string interchangeNoteText(std::string_view code) { return std::string(lookUp(kInterchangeNotes, code)); }

std::size_t acknowledgementItemCount(const SegmentTable& table) {
  std::size_t n = 0;
  for (std::size_t k = 1; k < table.rowCount(); ++k)
    if (const std::string_view id = table.id(k); isSegmentError(id) || isElementError(id)) ++n;
  return n;
}

std::string acknowledgementItemValue(const SegmentTable& table, std::size_t item, AckItemValue what) {
  // Only the one row the value is read from is looked for.
  AckItemRows rows;
  switch (what) {
    case AckItemValue::SegmentKind: rows.first = firstRowOfItem(table, item); break;
    case AckItemValue::SegmentId:
    case AckItemValue::SegmentPosition:
    case AckItemValue::LoopId:
    case AckItemValue::SegmentErrorText: rows.segmentError = lastRowOfItem(table, item, isSegmentError); break;
    case AckItemValue::ElementPosition:
    case AckItemValue::ElementReference:
    case AckItemValue::ElementErrorText: rows.elementError = lastRowOfItem(table, item, isElementError); break;
    case AckItemValue::SetControlNumber: rows.setHeader = lastRowOfItem(table, item, isSetHeader); break;
    case AckItemValue::GroupResponseCode: rows.groupResponse = lastRowOfItem(table, item, isGroupResponse); break;
  }
  return acknowledgementItemValue(table, rows, what);
}

std::vector<AckItemRows> acknowledgementItemRows(const SegmentTable& table) {
  std::vector<AckItemRows> items(acknowledgementItemCount(table));
  // Rows 1..rowCount-1, as the readers of one item look at them.
  for (std::size_t k = 1; k < table.rowCount(); ++k) {
    const int unit = table.claimNumbers(k).setClaim;
    if (unit < 1 || static_cast<std::size_t>(unit) > items.size()) continue;
    AckItemRows& rows = items[static_cast<std::size_t>(unit) - 1];
    if (rows.first == 0) rows.first = k;
    const std::string_view id = table.id(k);
    if (isSegmentError(id)) rows.segmentError = k;
    else if (isElementError(id)) rows.elementError = k;
    else if (isSetHeader(id)) rows.setHeader = k;
    else if (isGroupResponse(id)) rows.groupResponse = k;
  }
  return items;
}

std::string acknowledgementItemValue(const SegmentTable& table, const AckItemRows& rows, AckItemValue what) {
  switch (what) {
    case AckItemValue::SegmentKind: return rows.first == 0 ? std::string() : std::string(table.id(rows.first));
    case AckItemValue::SegmentId:
    case AckItemValue::SegmentPosition:
    case AckItemValue::LoopId: return elementOr(table, rows.segmentError, static_cast<int>(what));
    case AckItemValue::SegmentErrorText: return segmentSyntaxErrorText(elementOr(table, rows.segmentError, 4));
    case AckItemValue::ElementPosition: return elementOr(table, rows.elementError, 1);
    case AckItemValue::ElementReference: return elementOr(table, rows.elementError, 2);
    case AckItemValue::ElementErrorText: return elementSyntaxErrorText(elementOr(table, rows.elementError, 3));
    case AckItemValue::SetControlNumber: return elementOr(table, rows.setHeader, 2);
    case AckItemValue::GroupResponseCode: return elementOr(table, rows.groupResponse, 1);
  }
  return {};
}

std::string responseTextOfRow(const SegmentTable& table, std::size_t row) {
  const std::string_view id = table.id(row);
  return acknowledgementCodeText(element(table, row, 1)) +
         (id == "AK9" ? " (Functional Group Response)" : " (Transaction Set Response)");
}

std::string acknowledgementSetValue(const SegmentTable& table, AckSetValue what) {
  auto lastWithId = [&](auto idFits) { return lastRow(table, [&](std::size_t k) { return idFits(table.id(k)); }); };
  auto isTa1 = [](std::string_view id) { return id == "TA1"; };
  switch (what) {
    case AckSetValue::GroupControlNumber:
      return elementOr(table, lastWithId([](std::string_view id) { return id == "AK1"; }), 2);
    case AckSetValue::SetControlNumber:
      return elementOr(table, lastWithId([](std::string_view id) { return id == "AK2"; }), 2);
    case AckSetValue::ResponseText: {
      const std::size_t row = lastWithId(isResponse);
      return row == 0 ? std::string() : responseTextOfRow(table, row);
    }
    case AckSetValue::SetErrorText:
      return setSyntaxErrorText(elementOr(table, lastWithId(isSetResponse), 2));
    case AckSetValue::InterchangeControlNumber: return elementOr(table, lastWithId(isTa1), 1);
    case AckSetValue::InterchangeDate: return elementOr(table, lastWithId(isTa1), 2);
    case AckSetValue::InterchangeTime: return elementOr(table, lastWithId(isTa1), 3);
    case AckSetValue::InterchangeCodeText:
      return interchangeAcknowledgementText(elementOr(table, lastWithId(isTa1), 4));
    case AckSetValue::InterchangeNoteText: return interchangeNoteText(elementOr(table, lastWithId(isTa1), 5));
    case AckSetValue::ResponseCode: return elementOr(table, lastWithId(isResponse), 1);
  }
  return {};
}

AcknowledgementLines buildAcknowledgementLines(const SegmentTable& table) {
  AcknowledgementLines out;
  const std::vector<AnsweredSet> sets = answeredSets(table);
  const AnsweredSet* attention = setNeedingAttention(sets, table);
  std::string setNumber = acknowledgementSetValue(table, AckSetValue::SetControlNumber);
  std::string response = acknowledgementSetValue(table, AckSetValue::ResponseText);
  std::string setError = acknowledgementSetValue(table, AckSetValue::SetErrorText);
  if (attention) {
    setNumber = attention->controlNumber;
    if (attention->response != 0) {
      response = responseTextOfRow(table, attention->response);
      setError = setSyntaxErrorText(element(table, attention->response, 2));
    }
  }
  out.header = {
      "Group Control Number :  " + acknowledgementSetValue(table, AckSetValue::GroupControlNumber),
      "Transaction Set Control Number :  " + setNumber,
      "Transaction Set Acknowledgement Code :  " + response,
      "Transaction Set Error Code :  " + setError,
      "Interchange Acknowledgment Control Number :  " +
          acknowledgementSetValue(table, AckSetValue::InterchangeControlNumber),
      "Interchange Acknowledgement Date-Time :  " + acknowledgementSetValue(table, AckSetValue::InterchangeDate) +
          " " + acknowledgementSetValue(table, AckSetValue::InterchangeTime),
      "Interchange Acknowledgement Code : " + acknowledgementSetValue(table, AckSetValue::InterchangeCodeText),
      "Interchange Acknowledgement Note :  " + acknowledgementSetValue(table, AckSetValue::InterchangeNoteText),
  };

  // A file of several TA1s (an interchange acknowledgement for each of
  // several interchanges) shows the four interchange lines of every TA1 in
  // the order of the file, not only those of the last.
  std::vector<std::size_t> ta1Rows;
  for (std::size_t k = 1; k <= table.rowCount(); ++k)
    if (table.id(k) == "TA1") ta1Rows.push_back(k);
  if (ta1Rows.size() > 1) {
    out.header.resize(out.header.size() - 4);
    for (std::size_t row : ta1Rows) {
      out.header.push_back("Interchange Acknowledgment Control Number :  " + elementOr(table, row, 1));
      out.header.push_back("Interchange Acknowledgement Date-Time :  " + elementOr(table, row, 2) + " " +
                           elementOr(table, row, 3));
      out.header.push_back("Interchange Acknowledgement Code : " + interchangeAcknowledgementText(elementOr(table, row, 4)));
      out.header.push_back("Interchange Acknowledgement Note :  " + interchangeNoteText(elementOr(table, row, 5)));
    }
  }

  if (acknowledgementItemCount(table) == 0) {
    out.errors.push_back("");
  } else if (sets.size() > 1) {
    addErrorsBySet(out, table);
  } else {
    // A unit that is the last before a set or group response shows that
    // response: each set its own, not the file's last one (a group
    // response that follows a set's response stands for both). Units are walked
    // as runs of rows carrying one number, so sets whose numbering starts
    // again (several sets in one table) keep their units apart.
    const std::size_t end = table.rowCount();
    std::size_t k = 1;
    std::string answered;  // AK202 of the set being read
    while (k < end) {
      const int unit = table.claimNumbers(k).setClaim;
      if (unit <= 0) {
        if (table.id(k) == "AK2") answered = element(table, k, 2);
        ++k;
        continue;
      }
      // An AK2 inside the run starts the next set: the set before it
      // ends there and shows its own response.
      // A set's response names the set it answers (AK202).
      std::size_t last = 0;
      auto closeSet = [&] {
        if (last != 0 && isResponse(table.id(last))) {
          const bool setResponse = isSetResponse(table.id(last)) && !answered.empty();
          out.errors.push_back((setResponse ? "Set " + answered + " : " : std::string()) +
                               responseTextOfRow(table, last));
          out.errors.push_back("");
        }
        last = 0;
      };
      for (; k < end && table.claimNumbers(k).setClaim == unit; ++k) {
        if (table.id(k) == "AK2") {
          closeSet();
          answered = element(table, k, 2);
        }
        if (isAcknowledgementRow(table.id(k))) last = k;
      }
      closeSet();
    }
    // Then every error item, in the order of the file.
    for (std::size_t row = 1; row < end; ++row) {
      if (isSegmentError(table.id(row)))
        addSegmentErrorLines(out.errors, table, row, ++out.errorCount);
      else if (isElementError(table.id(row)))
        addElementErrorLines(out.errors, table, row);
    }
  }
  out.countLine = "Acknowledgement Error Count :  " + std::to_string(out.errorCount);
  return out;
}

std::string renderAcknowledgement(const AcknowledgementLines& lines, std::string_view lineEnd, bool withErrors) {
  std::string out;
  for (const std::string& line : lines.header) out += line + std::string(lineEnd);
  out += lines.countLine + std::string(lineEnd);
  if (!withErrors) return out;
  out += std::string(lineEnd);
  for (const std::string& line : lines.errors) out += line + std::string(lineEnd);
  return out;
}

std::size_t messageCount(const SegmentTable& table) {
  std::size_t n = 0;
  for (std::size_t k = 1; k < table.rowCount(); ++k)
    if (table.id(k) == "MSG") ++n;
  return n;
}

std::string messageLine(const SegmentTable& table, std::size_t n) {
  return elementOr(table, lastRowOfItem(table, n, [](std::string_view id) { return id == "MSG"; }), 1);
}

std::vector<std::string> messageLines(const SegmentTable& table) {
  std::vector<std::string> lines(messageCount(table));
  // The last MSG row of each unit gives its line, as messageLine reads it.
  for (std::size_t k = 1; k < table.rowCount(); ++k) {
    if (table.id(k) != "MSG") continue;
    const int unit = table.claimNumbers(k).setClaim;
    if (unit >= 1 && static_cast<std::size_t>(unit) <= lines.size())
      lines[static_cast<std::size_t>(unit) - 1] = element(table, k, 1);
  }
  return lines;
}

std::string messageTitle(const SegmentTable& table) {
  return elementOr(table, lastRow(table, [&](std::size_t k) { return table.id(k) == "MIT"; }), 2);
}

std::string messageTitleLine(const SegmentTable& table) { return "      " + messageTitle(table); }

}  // namespace qv::listings
