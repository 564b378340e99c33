/*
 * Keeps recent entries as numbered keys of one section in the product's .mru profile file, loading
 * the file again on every read and write. readKeys gives key k at index k - 1, blank when the key
 * is absent and for the password section. RecentFileList::add rewrites its whole section.
 * appendRecentEntry sets a single key, and the other free functions read keys by number.
 */
#include "base/recent_files.h"

#include <algorithm>

#include "platform/ini/profile.h"
#include "platform/files/files.h"

namespace qv {

namespace {

// Keys 1 to 21 are read by appendRecentEntry, recentEntriesByKey and recentDropDownItems; the
// drop-down lists only keys 1 to 20.
constexpr int kAppendKeys = 21;
constexpr int kDropDownKeys = 20;

// The values of keys "1" to last of a section, as read ("" when absent);
// nothing at all from a secret section.
std::vector<std::string> readKeys(const std::string& productCode, const std::string& section, int last) {
  std::vector<std::string> values(static_cast<std::size_t>(last));
  // The password section yields last empty values without opening the file, so callers see no
  // keys.
  if (isSecretRecentSection(section)) return values;
  ProfileFile f = ProfileFile::load(recentListPath(productCode));
  for (int k = 1; k <= last; ++k) values[static_cast<std::size_t>(k - 1)] = f.get(section, std::to_string(k));
  return values;
}

}  // namespace

std::filesystem::path recentListPath(const std::string& productCode) {
  std::error_code ec;
  return findIgnoringCase(std::filesystem::current_path(ec), productCode + ".mru");
}

bool isSecretRecentSection(const std::string& section) {
  return equalsIgnoreCase(trimBlanks(section), "ODBC-Password");
}

RecentFileList::RecentFileList(std::string productCode, std::string section)
    : productCode_(std::move(productCode)), section_(std::move(section)) {}

std::vector<std::string> RecentFileList::entries() const {
  std::vector<std::string> out;
  for (auto& v : readKeys(productCode_, section_, kCapacity))
    if (!v.empty()) out.push_back(std::move(v));
  return out;
}

bool RecentFileList::add(const std::string& entry) {
  if (entry.empty() || isSecretRecentSection(section_)) return true;
  std::vector<std::string> list = entries();
  // Duplicates are found by exact string equality, and the file is then left as it was.
  if (std::find(list.begin(), list.end(), entry) != list.end()) return true;
  list.insert(list.begin(), entry);
  // With 25 entries listed, the new one makes 26 and the last one listed is dropped.
  if (list.size() > static_cast<std::size_t>(kCapacity)) list.resize(kCapacity);
  const auto path = recentListPath(productCode_);
  ProfileFile f = ProfileFile::load(path);
  // Keys beyond the list are dropped too, so the section holds the list
  // exactly, in key order.
  for (const auto& key : f.keys(section_)) f.removeKey(section_, key);
  for (std::size_t i = 0; i < list.size(); ++i) f.set(section_, std::to_string(i + 1), list[i]);
  std::error_code ec;
  return f.save(path, ec);
}

bool RecentFileList::clear() {
  std::error_code ec;
  return profileDeleteSection(recentListPath(productCode_), section_, ec);
}

void addToRecentList(RecentFileList& list, const std::string& fileName) {
  if (!fileName.empty()) list.add(fileName);
}

void appendRecentEntry(const std::string& productCode, const std::string& value, const std::string& section) {
  if (isSecretRecentSection(section)) return;
  std::vector<std::string> values = readKeys(productCode, section, kAppendKeys);
  // The walk stops at the first empty key: with keys 1 and 2 filled and 3 empty, the trimmed value
  // is stored at key 3. A blank value stores nothing, and neither does a full set of 21 keys.
  for (int k = 1; k <= kAppendKeys; ++k) {
    const std::string& stored = values[static_cast<std::size_t>(k - 1)];
    if (stored.empty()) {
      if (trimBlanks(value).empty()) return;
      profileSet(recentListPath(productCode), section, std::to_string(k), std::string(trimBlanks(value)));
      return;
    }
    // A stored value for which matchesKey holds ends the walk before any empty key is reached.
    if (matchesKey(stored, value)) return;
  }
}

std::vector<std::optional<std::string>> recentEntriesByKey(const std::string& productCode, const std::string& section) {
  std::vector<std::string> values = readKeys(productCode, section, kAppendKeys);
  // Keys 1 = a and 3 = c give [a, nullopt, c], because resize(3) adds the gap as nullopt. With no
  // keys the result is one empty text.
  std::vector<std::optional<std::string>> out(1, std::string());
  for (int k = 1; k <= kAppendKeys; ++k) {
    const std::string& v = values[static_cast<std::size_t>(k - 1)];
    if (v.empty()) continue;
    out.resize(static_cast<std::size_t>(k));
    out[static_cast<std::size_t>(k - 1)] = v;
  }
  return out;
}

std::string recentEntry(const std::string& productCode, const std::string& section, int keyNumber) {
  if (isSecretRecentSection(section)) return {};
  return profileGet(recentListPath(productCode), section, std::to_string(keyNumber));
}

std::vector<std::pair<int, std::string>> recentDropDownItems(const std::string& productCode,
                                                             const std::string& section) {
  std::vector<std::string> values = readKeys(productCode, section, kAppendKeys);
  std::vector<std::pair<int, std::string>> out;
  for (int k = 1; k <= kDropDownKeys; ++k)
    if (!values[static_cast<std::size_t>(k - 1)].empty()) out.emplace_back(k, values[static_cast<std::size_t>(k - 1)]);
  return out;
}

}  // namespace qv
