/*
 * Holds a settings file as a list of parsed lines, each keeping its raw text, so comments, blank
 * lines and untouched entries are written back as they were read. parse and load build the list;
 * get, has, keys and sections search it, comparing names ignoring ASCII case; set and the remove
 * calls edit it in place; text and save write it out. The free profile functions each load the
 * file afresh, make one call and, when writing, save the whole file again.
 */
#include "platform/ini/profile.h"

#include <unordered_set>

#include "platform/files/files.h"

namespace qv {

namespace {

constexpr std::size_t npos = std::string::npos;

// Drops CR and LF so a value can never split into a second line, then cuts it to kMaxProfileValue
// bytes.
std::string cleanValue(const std::string& value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value)
    if (c != '\r' && c != '\n') out.push_back(c);
  if (out.size() > kMaxProfileValue) out.resize(kMaxProfileValue);
  return out;
}

// Drops CR and LF and trims blanks and tabs, the same trimming parseLine applies when the name is
// read back.
std::string cleanName(const std::string& name) {
  std::string out;
  for (char c : name)
    if (c != '\r' && c != '\n') out.push_back(c);
  return std::string(trimBlanks(out));
}

}  // namespace

// A blank line, a line starting with ';' and a line with no '=' that is no header all keep the
// default kind; such lines live only in raw, which text() writes back unchanged.
ProfileFile::Line ProfileFile::parseLine(const std::string& raw) {
  Line line;
  line.raw = raw;
  std::string_view t = trimBlanks(raw);
  if (t.empty() || t.front() == ';') return line;
  if (t.front() == '[') {
    std::size_t close = t.find(']');
    line.kind = Line::Section;
    // Without a closing bracket the rest of the line is the name; any text after ']' is ignored.
    line.name = std::string(trimBlanks(t.substr(1, close == npos ? npos : close - 1)));
    return line;
  }
  // The first '=' splits the line, so a value may hold '=': "a=b=c" gives name a and value b=c.
  std::size_t eq = t.find('=');
  if (eq == npos) return line;
  line.kind = Line::Entry;
  line.name = std::string(trimBlanks(t.substr(0, eq)));
  std::string_view v = trimBlanks(t.substr(eq + 1));
  // One matching pair of double or single quotes is removed; a lone quote or a mismatched pair
  // stays part of the value.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  line.value = std::string(v.substr(0, kMaxProfileValue));
  return line;
}

ProfileFile ProfileFile::parse(const std::string& text) {
  ProfileFile f;
  const std::vector<std::string_view> lines = splitLines(text);
  f.lines_.reserve(lines.size());
  for (std::string_view l : lines) f.lines_.push_back(parseLine(std::string(l)));
  return f;
}

ProfileFile ProfileFile::load(const std::filesystem::path& file) {
  std::string text;
  std::error_code ec;
  // A missing or unreadable file gives an empty profile, so profileSet on a missing file creates
  // it.
  if (!readWholeFile(file, text, ec)) return {};
  return parse(text);
}

// Only the first header of a name is found, so get, has, set, removeKey and keys never reach a
// later duplicate.
std::size_t ProfileFile::findSection(const std::string& section) const {
  const std::string want(trimBlanks(section));
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].kind == Line::Section && equalsIgnoreCase(lines_[i].name, want)) return i;
  return npos;
}

std::size_t ProfileFile::sectionEnd(std::size_t header) const {
  std::size_t i = header + 1;
  while (i < lines_.size() && lines_[i].kind != Line::Section) ++i;
  return i;
}

std::size_t ProfileFile::findKey(std::size_t header, const std::string& key) const {
  const std::string want(trimBlanks(key));
  std::size_t end = sectionEnd(header);
  for (std::size_t i = header + 1; i < end; ++i)
    if (lines_[i].kind == Line::Entry && equalsIgnoreCase(lines_[i].name, want)) return i;
  return npos;
}

std::string ProfileFile::get(const std::string& section, const std::string& key,
                             const std::string& fallback) const {
  std::size_t h = findSection(section);
  if (h == npos) return fallback;
  std::size_t k = findKey(h, key);
  return k == npos ? fallback : lines_[k].value;
}

bool ProfileFile::has(const std::string& section, const std::string& key) const {
  std::size_t h = findSection(section);
  return h != npos && findKey(h, key) != npos;
}

void ProfileFile::set(const std::string& section, const std::string& key, const std::string& value) {
  const std::string name = cleanName(key);
  const std::string entry = name + "=" + cleanValue(value);
  std::size_t h = findSection(section);
  // A section not yet present is added at the end of the file, header first and then the entry.
  if (h == npos) {
    lines_.push_back(parseLine("[" + cleanName(section) + "]"));
    lines_.push_back(parseLine(entry));
    return;
  }
  std::size_t k = findKey(h, name);
  if (k != npos) {
    // Only the first matching entry is replaced, where it stands; later repeats of the key in the
    // section stay.
    lines_[k] = parseLine(entry);
    return;
  }
  // After the last entry of the section, so blank lines that separate it
  // from the next section stay where they are.
  std::size_t at = h + 1;
  // at starts just after the header, for a section with no entries. Example: a header at 3,
  // entries at 4 and 5, a blank at 6 and the next header at 7 give at 6, so the blank still comes
  // before the next header.
  const std::size_t end = sectionEnd(h);
  for (std::size_t i = h + 1; i < end; ++i)
    if (lines_[i].kind == Line::Entry) at = i + 1;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), parseLine(entry));
}

bool ProfileFile::removeKey(const std::string& section, const std::string& key) {
  std::size_t h = findSection(section);
  if (h == npos) return false;
  std::size_t k = findKey(h, key);
  if (k == npos) return false;
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(k));
  return true;
}

bool ProfileFile::removeSection(const std::string& section) {
  bool removed = false;
  // Each pass looks up the first remaining header again, so every section of that name goes, from
  // its header to the line before the next header.
  for (std::size_t h = findSection(section); h != npos; h = findSection(section)) {
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(h),
                 lines_.begin() + static_cast<std::ptrdiff_t>(sectionEnd(h)));
    removed = true;
  }
  return removed;
}

std::vector<std::string> ProfileFile::keys(const std::string& section) const {
  std::vector<std::string> out;
  std::size_t h = findSection(section);
  if (h == npos) return out;
  std::unordered_set<std::string> seen;  // upper-cased: names differing only in case are one
  const std::size_t end = sectionEnd(h);
  for (std::size_t i = h + 1; i < end; ++i) {
    if (lines_[i].kind != Line::Entry) continue;
    const std::string& n = lines_[i].name;
    if (seen.insert(toUpper(n)).second) out.push_back(n);
  }
  return out;
}

std::vector<std::string> ProfileFile::sections() const {
  std::vector<std::string> out;
  std::unordered_set<std::string> seen;  // upper-cased: names differing only in case are one
  for (const auto& l : lines_) {
    if (l.kind != Line::Section) continue;
    if (seen.insert(toUpper(l.name)).second) out.push_back(l.name);
  }
  return out;
}

// Each line, the last one too, ends with CR LF; no 0x1A byte is added.
std::string ProfileFile::text() const {
  std::size_t size = 0;
  for (const auto& l : lines_) size += l.raw.size() + 2;
  std::string out;
  out.reserve(size);
  for (const auto& l : lines_) {
    out += l.raw;
    out += "\r\n";
  }
  return out;
}

// Goes through replaceFile, so a failed save leaves the old file untouched and ec says why.
bool ProfileFile::save(const std::filesystem::path& file, std::error_code& ec) const {
  return replaceFile(file, text(), ec);
}

std::string profileGet(const std::filesystem::path& file, const std::string& section,
                       const std::string& key, const std::string& fallback) {
  return ProfileFile::load(file).get(section, key, fallback);
}

bool profileSet(const std::filesystem::path& file, const std::string& section,
                const std::string& key, const std::string& value, std::error_code& ec) {
  ProfileFile f = ProfileFile::load(file);
  f.set(section, key, value);
  return f.save(file, ec);
}

bool profileSet(const std::filesystem::path& file, const std::string& section,
                const std::string& key, const std::string& value) {
  std::error_code ec;
  return profileSet(file, section, key, value, ec);
}

// Nothing to remove counts as success and writes nothing, so a missing file also returns true.
bool profileDeleteKey(const std::filesystem::path& file, const std::string& section,
                      const std::string& key, std::error_code& ec) {
  ProfileFile f = ProfileFile::load(file);
  if (!f.removeKey(section, key)) return true;
  return f.save(file, ec);
}

bool profileDeleteSection(const std::filesystem::path& file, const std::string& section,
                          std::error_code& ec) {
  ProfileFile f = ProfileFile::load(file);
  if (!f.removeSection(section)) return true;
  return f.save(file, ec);
}

bool profileDeleteSection(const std::filesystem::path& file, const std::string& section) {
  std::error_code ec;
  return profileDeleteSection(file, section, ec);
}

std::vector<std::string> profileKeys(const std::filesystem::path& file, const std::string& section) {
  return ProfileFile::load(file).keys(section);
}

std::vector<std::string> profileSections(const std::filesystem::path& file) {
  return ProfileFile::load(file).sections();
}

}  // namespace qv
