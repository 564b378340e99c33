/*
 * Builds the reason and remark code lists once, on first use. A code is turned into its published
 * text only when it is listed; any other code, or a listed one without text, comes back unchanged.
 */
#include "codelists/adjustment_codes.h"

#include <unordered_set>

#include "codelists/code_text_files.h"

namespace qv {
namespace {

// Appends prefix + n for n = first..last, numbers below 10 padded to width.
void appendRange(std::vector<std::string>& codes, const char* prefix, int first, int last, size_t width = 1) {
  for (int n = first; n <= last; ++n) {
    std::string digits = std::to_string(n);
    // Pads only up to width: with width 2, MA1 becomes MA01 and MA100 stays as it is.
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    codes.push_back(prefix + digits);
  }
}

struct CodeList {
  std::vector<std::string> ordered;
  // The views point into ordered, so ordered must not change after construction, and a copied
  // CodeList would still point at the original's strings.
  std::unordered_set<std::string_view> members;  // views into ordered

  explicit CodeList(std::vector<std::string> codes) : ordered(std::move(codes)) {
    for (const auto& c : ordered) members.insert(c);
  }
  bool contains(std::string_view code) const { return members.count(code) != 0; }
};

const CodeList& reasonCodes() {
  static const CodeList list = [] {
    std::vector<std::string> codes;
    // Width 1 means no padding: reason code 1 is "1", not "01".
    appendRange(codes, "", 1, 225);
    appendRange(codes, "A", 0, 8);
    appendRange(codes, "B", 1, 23);
    appendRange(codes, "D", 1, 22);
    codes.push_back("W1");
    return CodeList(std::move(codes));
  }();
  return list;
}

const CodeList& remarkCodes() {
  static const CodeList list = [] {
    std::vector<std::string> codes;
    appendRange(codes, "M", 1, 144);
    appendRange(codes, "MA", 1, 134, 2);
    appendRange(codes, "N", 1, 366);
    appendRange(codes, "N", 368, 504);
    return CodeList(std::move(codes));
  }();
  return list;
}

std::string textOrCode(const CodeList& list, std::string_view file, std::string_view code) {
  if (list.contains(code)) {
    if (auto text = publishedCodeText(file, code)) return *std::move(text);
  }
  return std::string(code);
}

}  // namespace

std::string claimAdjustmentReasonText(std::string_view code) { return textOrCode(reasonCodes(), kReasonCodeFile, code); }

std::string remittanceRemarkText(std::string_view code) { return textOrCode(remarkCodes(), kRemarkCodeFile, code); }

// The codes come in the order they were appended, not sorted: 1 to 225 come before A0.
const std::vector<std::string>& claimAdjustmentReasonCodes() { return reasonCodes().ordered; }

const std::vector<std::string>& remittanceRemarkCodes() { return remarkCodes().ordered; }

}  // namespace qv
