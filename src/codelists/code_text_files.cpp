/*
 * Reads published code texts from CSV files in the code-list folder when they are first asked for,
 * and keeps them in one process-wide store guarded by a mutex. Each lookup or status query goes
 * through fileLocked, which loads a file on its first request with loadFile and then keeps the
 * result under the file name, even when the load failed. loadFile finds the file ignoring case,
 * checks its type and size, reads it and hands the bytes to parseCodeTextCsv. The parser splits
 * them with splitCsvRecords and skips, counts and reports malformed records. setCodeListFolder
 * empties the store and raises a generation counter, which caches built from the texts compare
 * against.
 */
#include "codelists/code_text_files.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/kit/cp1252.h"
#include "platform/files/files.h"

namespace fs = std::filesystem;

namespace qv {
namespace {

// One parsed record: its fields in order, whether a quoted field ran to the end of the text
// without a closing quote, and the line where the record starts, which the parser uses in its
// problem message.
struct CsvRecord {
  std::vector<std::string> fields;
  bool unterminatedQuote = false;
  std::size_t line = 0;  // line of the file where the record starts
};

bool isLineBreak(char c) { return c == '\r' || c == '\n'; }

// Splits CSV text into records (RFC 4180, with CR, LF and CR LF record ends).
// A quote inside an unquoted field is kept as it stands; characters after a
// closing quote are appended to the field.
std::vector<CsvRecord> splitCsvRecords(std::string_view text) {
  // The records come out in file order; parseCodeTextCsv depends on that to recognise the header
  // as record 0.
  std::vector<CsvRecord> records;
  std::size_t i = 0;
  // The line count starts at 1. It advances at each record end and at each line break inside a
  // quoted field, so rec.line matches the line a text editor shows.
  std::size_t line = 1;
  // Each pass reads one record. A record end at the very end of the text starts no new record, so
  // "a,b\n" gives one record. "a,b\n\n" gives a second record with one empty field, which the
  // parser treats as a blank line.
  while (i < text.size()) {
    CsvRecord rec;
    rec.line = line;
    std::string field;
    bool recordDone = false;
    while (!recordDone) {
      // Only a quote at the start of a field opens a quoted field; a quote met later is ordinary
      // text.
      if (i < text.size() && text[i] == '"') {  // quoted field
        ++i;
        bool closed = false;
        while (i < text.size()) {
          const char c = text[i];
          if (c == '"') {
            // A doubled quote inside quotes stands for one literal quote: the field "say ""hi"""
            // gives say "hi".
            if (i + 1 < text.size() && text[i + 1] == '"') {
              field.push_back('"');
              i += 2;
              continue;
            }
            ++i;
            closed = true;
            break;
          }
          if (isLineBreak(c)) {  // a break inside a text becomes one blank
            // A run of breaks such as CR LF CR LF becomes one blank but still advances line by 2.
            // Each LF counts, and a CR counts only when no LF follows it, so CR LF counts once.
            while (i < text.size() && isLineBreak(text[i])) {
              if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
                ++line;
              ++i;
            }
            field.push_back(' ');
            continue;
          }
          field.push_back(c);
          ++i;
        }
        // Without a closing quote the loop has consumed the rest of the text, so everything after
        // the opening quote lands in this field and this record.
        if (!closed) rec.unterminatedQuote = true;
      }
      while (i < text.size() && text[i] != ',' && !isLineBreak(text[i])) field.push_back(text[i++]);
      // The field is pushed even when it is empty, so "a," yields two fields, "a" and "", and an
      // empty line yields one empty field.
      rec.fields.push_back(std::move(field));
      field.clear();
      // After a comma another field follows in the same record.
      if (i < text.size() && text[i] == ',') {
        ++i;
        continue;
      }
      // At the end of the text there is no record end to consume, and line is not advanced.
      if (i < text.size()) {  // record end: CR LF, CR or LF
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        ++i;
        ++line;
      }
      recordDone = true;
    }
    records.push_back(std::move(rec));
  }
  return records;
}

// Blanks and letter case are ignored, so " Code , TEXT " counts as the header. The parser tests
// only the first record.
bool isHeader(const CsvRecord& rec) {
  return rec.fields.size() == 2 && equalsIgnoreCase(trimBlanks(rec.fields[0]), "code") &&
         equalsIgnoreCase(trimBlanks(rec.fields[1]), "text");
}

// A failed load also produces a LoadedFile: its texts stay empty and its status describes the
// failure.
struct LoadedFile {
  CodeTextFileStatus status;
  std::unordered_map<std::string, std::string> texts;
};

// An empty folder means defaultCodeListFolder. Files are keyed by their requested name, and
// std::less<> lets find take a string_view without building a string.
struct CodeTextStore {
  std::mutex mutex;
  std::optional<fs::path> folder;
  unsigned generation = 0;
  std::map<std::string, std::unique_ptr<LoadedFile>, std::less<>> files;
};

// A function-local static is created once, on first use, and that creation is thread-safe under
// C++11.
CodeTextStore& store() {
  static CodeTextStore s;
  return s;
}

fs::path currentFolder(const CodeTextStore& s) { return s.folder ? *s.folder : defaultCodeListFolder(); }

// Each failure returns early with problem set and texts empty. found becomes true once the path
// exists, and loaded becomes true only after the bytes were read.
std::unique_ptr<LoadedFile> loadFile(const fs::path& folder, std::string_view fileName) {
  auto loaded = std::make_unique<LoadedFile>();
  CodeTextFileStatus& st = loaded->status;
  std::error_code ec;
  const fs::path path = findIgnoringCase(folder, std::string(fileName));
  const auto kind = fs::status(path, ec).type();
  // A status error is reported as "not found" even when the file may exist but cannot be examined.
  if (kind == fs::file_type::not_found || ec) {
    st.problem = "not found: " + path.string();
    return loaded;
  }
  st.found = true;
  if (kind != fs::file_type::regular) {  // a folder or a pipe would never give a list
    st.problem = "not a regular file: " + path.string();
    return loaded;
  }
  // The size is checked before reading, so a file over 16 MiB is never read into memory.
  const auto size = fs::file_size(path, ec);
  if (ec || size > kMaxCodeTextFileBytes) {
    st.problem = ec ? "cannot read " + path.string() + ": " + ec.message()
                    : "too large to be a code list: " + path.string();
    return loaded;
  }
  std::string bytes;
  if (!readWholeFile(path, bytes, ec)) {
    st.problem = "cannot read " + path.string() + ": " + ec.message();
    return loaded;
  }
  // A parse problem, such as the first skipped record, is kept in status.problem even though
  // loaded is true.
  ParsedCodeTexts parsed = parseCodeTextCsv(bytes);
  loaded->texts = std::move(parsed.texts);
  st.loaded = true;
  st.entries = loaded->texts.size();
  st.skipped = parsed.skipped;
  st.problem = std::move(parsed.problem);
  return loaded;
}

// The loaded file of a name; the caller holds the store's mutex.
const LoadedFile& fileLocked(CodeTextStore& s, std::string_view fileName) {
  // The first load of a name, failed or not, is kept. A file added to the folder later is read
  // only after setCodeListFolder clears the store. Loading runs while the mutex is held, so
  // concurrent lookups wait for it.
  auto it = s.files.find(fileName);
  if (it == s.files.end())
    it = s.files.emplace(std::string(fileName), loadFile(currentFolder(s), fileName)).first;
  return *it->second;
}

}  // namespace

ParsedCodeTexts parseCodeTextCsv(std::string_view bytes) {
  ParsedCodeTexts out;
  // Dropping the UTF-8 byte order mark keeps it out of the first code and lets the header test see
  // "code".
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);  // byte order mark
  const auto records = splitCsvRecords(bytes);
  auto skip = [&out](const CsvRecord& rec, const char* why) {
    ++out.skipped;
    if (out.problem.empty()) out.problem = "line " + std::to_string(rec.line) + ": " + why;
  };
  for (std::size_t r = 0; r < records.size(); ++r) {
    const CsvRecord& rec = records[r];
    // A blank line is neither an entry nor a skipped record.
    if (rec.fields.size() == 1 && rec.fields[0].empty() && !rec.unterminatedQuote) continue;  // blank line
    // Only the first record can be the header.
    if (r == 0 && isHeader(rec)) continue;
    if (rec.unterminatedQuote) {
      skip(rec, "quote not closed");
      continue;
    }
    // A text with an unquoted comma, such as 45,Charge,exceeds, gives three fields and is skipped.
    if (rec.fields.size() != 2) {
      skip(rec, "not two fields (code,text)");
      continue;
    }
    // The code is trimmed and converted so that it compares equal to the program's Windows-1252
    // codes; the text is converted but not trimmed.
    std::string code = utf8ToCp1252(trimBlanks(rec.fields[0]));
    if (code.empty()) {
      skip(rec, "empty code");
      continue;
    }
    // An empty text adds no entry and is not counted as skipped, so lookups for that code find
    // nothing.
    if (rec.fields[1].empty()) continue;  // a code without a text is a code without a text
    // emplace keeps the text already stored, so the first record of a code wins and each later one
    // is counted and reported.
    if (!out.texts.emplace(std::move(code), utf8ToCp1252(rec.fields[1])).second)
      skip(rec, "code repeated");
  }
  return out;
}

fs::path defaultCodeListFolder() {
  std::error_code ec;
  // /proc/self/exe is the Linux link to the running executable. When it cannot be read, the
  // relative path "codelists" is used, which resolves against the working directory when the files
  // are opened.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return fs::path("codelists");
  return exe.parent_path() / "codelists";
}

void setCodeListFolder(const fs::path& folder) {
  CodeTextStore& s = store();
  std::lock_guard lock(s.mutex);
  s.folder = folder;
  // Clearing drops every loaded file, failed loads included, so each file is looked up again in
  // the new folder on the next request.
  s.files.clear();
  // The new generation tells caches built from the old texts to rebuild.
  ++s.generation;
}

fs::path codeListFolder() {
  CodeTextStore& s = store();
  std::lock_guard lock(s.mutex);
  return currentFolder(s);
}

std::optional<std::string> publishedCodeText(std::string_view fileName, std::string_view code) {
  CodeTextStore& s = store();
  std::lock_guard lock(s.mutex);
  const LoadedFile& f = fileLocked(s, fileName);
  // The code is matched as a whole string, without trimming, and letter case counts.
  const auto it = f.texts.find(std::string(code));
  if (it == f.texts.end()) return std::nullopt;
  return it->second;
}

unsigned codeListGeneration() {
  CodeTextStore& s = store();
  std::lock_guard lock(s.mutex);
  return s.generation;
}

CodeTextFileStatus codeTextFileStatus(std::string_view fileName) {
  CodeTextStore& s = store();
  std::lock_guard lock(s.mutex);
  // The status is copied out while the lock is held.
  return fileLocked(s, fileName).status;
}

// A list counts as missing when it did not load or loaded with no entries. Each name is queried on
// its own, loading it if needed. For example, carc.csv with 280 entries and rarc.csv not found
// gives "...: rarc.csv not found in <folder>. ...", and two missing lists are joined as "carc.csv,
// rarc.csv".
std::string missingCodeTextsHint(std::initializer_list<std::string_view> fileNames) {
  std::string missing;
  for (std::string_view name : fileNames) {
    const CodeTextFileStatus status = codeTextFileStatus(name);
    if (status.loaded && status.entries > 0) continue;
    if (!missing.empty()) missing += ", ";
    missing += name;
  }
  // The result is empty when every named list has at least one text, and also for an empty list of
  // names.
  if (missing.empty()) return {};
  return "Codes are shown without their texts: " + missing + " not found in " + codeListFolder().string() +
         ". Put the code-list files there, or name their folder with CODELISTS= in the [SYSTEM] section of v7.ini.";
}

}  // namespace qv
