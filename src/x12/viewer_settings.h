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

// One value of the viewer settings by code: text codes 1, 116, 117, 118;
// number codes 112 to 115 as digits. Lists come from viewerFieldList.
std::string CTL70200L(int code, const SettingsFile& settings);
std::string CTL70200L(int code);  // v7.ini of the current folder
// The list of a code 100 to 111.
std::vector<std::string> viewerFieldList(int code, const SettingsFile& settings);
// All twelve lists.
ViewerFieldLists readViewerFieldLists(const SettingsFile& settings);

// Part n (1 to 4) of a text by commas; "" beyond the last part.
std::string CTL70200AE(std::string_view text, int n);

// The name and value pairs of [X12CHECKTABLE].
CheckTable CTL70200T(int ignored, const SettingsFile& settings);
CheckTable CTL70200T(int ignored = 0);

// True when the file's first four bytes, upper-cased, are "ISA ".
bool CTL70200AO(const std::filesystem::path& file);
// The text after its first CR (an LF after it stays).
std::string CTL70200AI(std::string_view text);

}  // namespace qv
