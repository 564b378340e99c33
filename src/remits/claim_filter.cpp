#include "remits/claim_filter.h"

#include <algorithm>
#include <cctype>

#include "platform/files/files.h"

namespace qv::remits {

namespace {

// Reads a number the way the user's filter text means it: an optional sign
// and the digits after it; anything else ends it, and no digits read 0.
long leadingNumber(std::string_view text) {
  text = trimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  long n = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    if (n < 1'000'000'000) n = n * 10 + (c - '0');
  }
  return negative ? -n : n;
}

std::string trimmedUpper(std::string_view s) { return toUpper(trimBlanks(s)); }

bool beginsWith(std::string_view text, std::string_view prefix) { return matchesKey(text, prefix); }

// "#start:length:text": the piece of the field value, upper-cased, begins
// with the text upper-cased. Start and length are clamped to the value, so a
// start of 0 or a length past the end never reads outside it.
bool slicePasses(std::string_view spec, std::string_view fieldValue) {
  const std::size_t firstColon = spec.find(':');
  const std::string_view startText = spec.substr(0, firstColon);
  std::string_view rest = firstColon == std::string_view::npos ? std::string_view() : spec.substr(firstColon + 1);
  const std::size_t secondColon = rest.find(':');
  const std::string_view lengthText = rest.substr(0, secondColon);
  std::string text;
  if (secondColon != std::string_view::npos)
    for (char c : rest.substr(secondColon + 1))
      if (c != ':') text += c;  // further colons are dropped

  const long start = std::max(1L, leadingNumber(startText));
  const long length = std::max(0L, leadingNumber(lengthText));
  std::string_view piece;
  if (static_cast<std::size_t>(start) <= fieldValue.size())
    piece = fieldValue.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length));
  return beginsWith(toUpper(piece), toUpper(text));
}

}  // namespace

bool isOperatorFilter(std::string_view filterValue) {
  return !filterValue.empty() && (filterValue.front() == '#' || filterValue.front() == '>' || filterValue.front() == '<');
}

bool operatorFilterPasses(std::string_view filterValue, std::string_view fieldValue) {
  if (filterValue.empty()) return false;
  const std::string_view text = filterValue.substr(1);
  switch (filterValue.front()) {
    case '#': return slicePasses(text, fieldValue);
    // The filter text stands on the left of the comparison: ">M" keeps the
    // values below M. Users' saved filters rely on this direction.
    case '>': return text > fieldValue;
    case '<': return text < fieldValue;
    default: return false;
  }
}

bool filterPasses(const ClaimFilter& filter, const ClaimFilterValues& values) {
  if (!filter.active()) return true;
  if (isOperatorFilter(filter.value)) {
    for (const std::string* v : {&values.claim, &values.header, &values.service, &values.serviceMatch}) {
      const std::string candidate = trimmedUpper(*v);
      if (!candidate.empty()) return operatorFilterPasses(filter.value, candidate);
    }
    return operatorFilterPasses(filter.value, "");
  }
  const std::string wanted = trimmedUpper(filter.value);
  if (!trimBlanks(values.claim).empty()) return beginsWith(trimmedUpper(values.claim), wanted);
  if (!trimBlanks(values.header).empty()) return beginsWith(trimmedUpper(values.header), wanted);
  std::string service = values.service;
  std::replace(service.begin(), service.end(), ',', ' ');
  if (beginsWith(toUpper(service), wanted)) return true;
  return beginsWith(toUpper(values.serviceMatch), wanted);
}

ClaimFilterValues claimFilterValues(const ClaimFilter& filter, const RemitClaim& claim, const RemitSetRows& set) {
  ClaimFilterValues values;
  values.claim = claimFieldValue(claim, filter.field);
  values.header = headerFieldValue(claim.table, set, filter.field);
  values.service = serviceFieldValue(claim, filter.field, 0);
  values.serviceMatch = serviceLineMatch(claim, filter.field, filter.value);
  return values;
}

bool claimPassesFilter(const ClaimFilter& filter, const RemitClaim& claim, const RemitSetRows& set) {
  if (!filter.active()) return true;
  // The values are read in the order they are tried and the first
  // non-blank claim or header value decides, so most claims cost one lookup.
  ClaimFilterValues values;
  values.claim = claimFieldValue(claim, filter.field);
  if (!trimBlanks(values.claim).empty()) return filterPasses(filter, values);
  values.header = headerFieldValue(claim.table, set, filter.field);
  if (!trimBlanks(values.header).empty()) return filterPasses(filter, values);
  values.service = serviceFieldValue(claim, filter.field, 0);
  values.serviceMatch = serviceLineMatch(claim, filter.field, filter.value);
  return filterPasses(filter, values);
}

}  // namespace qv::remits
