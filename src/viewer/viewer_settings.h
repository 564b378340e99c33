// The viewer sections of v7.ini that the hub reads for its screens: the file
// mask, the twelve field lists, the parser keys and MERGEST=, the CMS-1500
// box 25 keys, and the name and value pairs of [X12CHECKTABLE].
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/settings.h"

namespace qv {

// Lists 100 to 111; each holds at least one (possibly empty) string.
struct ViewerFieldLists {
  std::array<std::vector<std::string>, 12> lists;
  ViewerFieldLists();
  std::vector<std::string>& operator[](int code) { return lists[static_cast<std::size_t>(code - 100)]; }
  const std::vector<std::string>& operator[](int code) const {
    return lists[static_cast<std::size_t>(code - 100)];
  }
};

// 100 rows of {name, value}, empty at first.
using CheckTable = std::array<std::pair<std::string, std::string>, 100>;

// The single values of the viewer settings (the field lists, codes 100 to
// 111, come from viewerFieldList). The numbers are the codes the settings
// reader has always been asked with (the second argument of its entry
// point, viewer/entry_points.h): 1 the file mask, 100 to 111 the field
// lists, 112 to 118 the values after them. They are kept so that a code
// named in an issue or an old caller still finds its value; inside the
// program a setting is only ever named.
enum class ViewerSetting {
  FileMask = 1,         // [X12VIEWER] SETEXTENSION=, "*.*" when unset
  FileReadBlock = 112,  // [X12PARSER] FILEREADBLOCK=, as digits
  StartBlock = 113,     // [X12PARSER] STARTBLOCK=, as digits
  BlockCount = 114,     // [X12PARSER] BLOCKCOUNT=, as digits
  SetsKeptApart = 115,  // [X12PARSER] MERGEST=: "1" when OFF, else "0"
  Box25Ein = 116,       // [CMS1500] BOX25EIN=
  Box25Ssn = 117,       // [CMS1500] BOX25SSN=
  XmlEncoding = 118,    // [X12PARSER] XMLENCODING=
};
std::string viewerSetting(ViewerSetting setting, const SettingsFile& settings);
std::string viewerSetting(ViewerSetting setting);  // v7.ini of the current folder
// The list of a code 100 to 111.
std::vector<std::string> viewerFieldList(int code, const SettingsFile& settings);
// All twelve lists.
ViewerFieldLists readViewerFieldLists(const SettingsFile& settings);

// The name and value pairs of [X12CHECKTABLE].
CheckTable readCheckTable(const SettingsFile& settings);
CheckTable readCheckTable();  // v7.ini of the current folder

// True when the file's first four bytes, upper-cased, are "ISA ".
bool fileStartsWithIsaBlank(const std::filesystem::path& file);
// The text after its first CR (an LF after it stays).
std::string textAfterFirstCr(std::string_view text);

}  // namespace qv
