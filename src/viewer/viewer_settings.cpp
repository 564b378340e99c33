#include "viewer/viewer_settings.h"

#include <fstream>
#include <limits>

#include "platform/files/files.h"
#include "x12/segment_view.h"

namespace qv {

namespace {

// The settings lines as the viewer reads them: upper-cased, padded to 5.
std::vector<std::string> viewerLines(const SettingsFile& settings) {
  std::vector<std::string> out;
  for (const SettingsLine& l : settings.lines()) {
    std::string u = l.upper;
    if (u.size() < 5) u.resize(5, ' ');
    out.push_back(std::move(u));
  }
  return out;
}

struct CodeRule {
  std::vector<std::string_view> headers;
  std::vector<std::string_view> keys;
  int part;  // 0: the rest of the line
};

// The field lists: codes 100 to 111, each a part of the FIELD= (and, on
// the screen, TITLE=) lines of one section.
CodeRule listRule(int code) {
  if (code == 100 || code == 101) return {{"[X12837VIEWER]"}, {"FIELD="}, code - 99};
  if (code == 102 || code == 103) return {{"[X12837LISTING]"}, {"FIELD="}, code - 101};
  if (code >= 104 && code <= 107) return {{"[X12837SCREEN]"}, {"FIELD=", "TITLE="}, code - 103};
  if (code >= 108 && code <= 111) return {{"[X12837FORM]"}, {"FIELD="}, code - 107};
  return {};
}

CodeRule settingRule(ViewerSetting setting) {
  switch (setting) {
    case ViewerSetting::FileMask: return {{"[X12VIEWER]"}, {"SETEXTENSION="}, 0};
    case ViewerSetting::FileReadBlock: return {{"[X12PARSER]", "[PARSER]"}, {"FILEREADBLOCK="}, 0};
    case ViewerSetting::StartBlock: return {{"[X12PARSER]", "[PARSER]"}, {"STARTBLOCK="}, 0};
    case ViewerSetting::BlockCount: return {{"[X12PARSER]", "[PARSER]"}, {"BLOCKCOUNT="}, 0};
    case ViewerSetting::SetsKeptApart: return {{"[X12PARSER]", "[PARSER]"}, {"MERGEST="}, 0};
    case ViewerSetting::Box25Ein: return {{"[CMS1500]", "[CMS-1500]"}, {"BOX25EIN="}, 0};
    case ViewerSetting::Box25Ssn: return {{"[CMS1500]", "[CMS-1500]"}, {"BOX25SSN="}, 0};
    case ViewerSetting::XmlEncoding: return {{"[X12PARSER]", "[PARSER]"}, {"XMLENCODING="}, 0};
  }
  return {};
}

// Every line's rest after the key, in the sections of the rule.
std::vector<std::string> matchingRests(const CodeRule& rule, const SettingsFile& settings) {
  static const std::string_view kAllHeaders[] = {"[X12VIEWER]", "[X12837VIEWER]", "[X12837LISTING]",
                                                 "[X12837SCREEN]", "[X12837FORM]", "[X12PARSER]", "[PARSER]",
                                                 "[CMS1500]", "[CMS-1500]", "[X12837CHECK]", "[X12837CHECKTABLE]"};
  std::vector<std::string> rests;
  std::string_view current;
  // The lines as read, not padded: every header and key is longer than the
  // padding, so it matches the same lines, and the file is not copied for
  // each of the many settings read from it.
  for (const SettingsLine& read : settings.lines()) {
    const std::string& line = read.upper;
    // Only a line that begins with "[" can be one of the headers.
    bool header = false;
    if (!line.empty() && line.front() == '[')
      for (auto h : kAllHeaders)
        if (matchesKey(line, h)) {
          current = h;
          header = true;
          break;
        }
    if (header) continue;
    if (matchesKey(line, "COMMAND=0")) {
      current = {};
      continue;
    }
    bool inSection = false;
    for (auto h : rule.headers) inSection = inSection || current == h;
    if (!inSection) continue;
    for (auto key : rule.keys)
      if (matchesKey(line, key)) {
        rests.push_back(line.substr(key.size()));
        break;
      }
  }
  return rests;
}

// The digits a setting begins with; a number too long for a long reads as
// the largest one, as the C library's conversion does.
long leadingNumber(std::string_view s) {
  s = trimBlanks(s);
  constexpr long kMost = std::numeric_limits<long>::max();
  long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    const int digit = c - '0';
    if (v > (kMost - digit) / 10) return kMost;
    v = v * 10 + digit;
  }
  return v;
}

}  // namespace

ViewerFieldLists::ViewerFieldLists() {
  for (auto& l : lists) l = {""};
}

namespace {

// The list of one part of the matching lines' rests; one empty entry when
// no line gives a part.
std::vector<std::string> partList(const std::vector<std::string>& rests, int part) {
  std::vector<std::string> list;
  for (const std::string& rest : rests) {
    std::string piece(trimBlanks(SegmentView::piece(rest, ',', part)));
    if (!piece.empty()) list.push_back(std::move(piece));
  }
  if (list.empty()) list.push_back("");
  return list;
}

}  // namespace

std::vector<std::string> viewerFieldList(int code, const SettingsFile& settings) {
  if (code < 100 || code > 111) return {""};
  const CodeRule rule = listRule(code);
  return partList(matchingRests(rule, settings), rule.part);
}

ViewerFieldLists readViewerFieldLists(const SettingsFile& settings) {
  ViewerFieldLists lists;
  // The codes of one section share its lines: they are found once per
  // section and each code takes its part of them.
  for (int code = 100; code <= 111;) {
    const CodeRule rule = listRule(code);
    const std::vector<std::string> rests = matchingRests(rule, settings);
    for (; code <= 111 && listRule(code).headers == rule.headers; ++code)
      lists[code] = partList(rests, listRule(code).part);
  }
  return lists;
}

std::string viewerSetting(ViewerSetting setting, const SettingsFile& settings) {
  const std::vector<std::string> rests = matchingRests(settingRule(setting), settings);
  const std::string first = rests.empty() ? std::string() : std::string(trimBlanks(rests.front()));
  switch (setting) {
    case ViewerSetting::FileMask: return first.empty() ? "*.*" : first;
    case ViewerSetting::FileReadBlock:
    case ViewerSetting::StartBlock:
    case ViewerSetting::BlockCount: return std::to_string(leadingNumber(first));
    case ViewerSetting::SetsKeptApart: return matchesKey(first, "OFF") ? "1" : "0";
    case ViewerSetting::Box25Ein:
    case ViewerSetting::Box25Ssn:
    case ViewerSetting::XmlEncoding: return first;
  }
  return {};
}

std::string viewerSetting(ViewerSetting setting) { return viewerSetting(setting, SettingsFile::load(".")); }

CheckTable readCheckTable(const SettingsFile& settings) {
  CheckTable table{};
  std::size_t next = 0;
  bool inside = false;
  for (const std::string& line : viewerLines(settings)) {
    if (matchesKey(line, "[X12CHECKTABLE]")) {
      inside = true;
      continue;
    }
    if (matchesKey(line, "COMMAND=0")) {
      inside = false;
      continue;
    }
    if (!inside || next >= table.size()) continue;
    std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string name(trimBlanks(line.substr(0, eq)));
    std::string value;
    for (char c : line.substr(eq + 1))
      if (c != '=') value += c;
    value = std::string(trimBlanks(value));
    if (!name.empty() && !value.empty()) table[next++] = {name, value};
  }
  return table;
}

CheckTable readCheckTable() { return readCheckTable(SettingsFile::load(".")); }

bool fileStartsWithIsaBlank(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  char b[4] = {};
  if (!in.read(b, 4)) return false;
  return toUpper(std::string_view(b, 4)) == "ISA ";
}

std::string textAfterFirstCr(std::string_view text) {
  std::size_t cr = text.find('\r');
  return cr == std::string_view::npos ? std::string() : std::string(text.substr(cr + 1));
}

}  // namespace qv
