// Saving the editor's schema: the writer's text, with each table's KEYFIELD=
// and OPTIONS= lines kept.
#include <filesystem>

#include "parse/screens/schema_dialogs.h"
#include "platform/kit/ui.h"
#include "shell/files.h"

namespace qv {

namespace {

// Opens each table block; the text after it is the block's 1-based table number.
constexpr std::string_view kBlockHeader = "************************** Database ";

// Puts KEYFIELD= and OPTIONS= of each table before the first FIELD= line of
// its block (or at the block's end).
std::string withKeyLines(std::string_view text, const std::vector<SchemaTable>& tables) {
  // A trailing 0x1A byte is dropped before splitting, so it does not become a last line of its
  // own.
  if (!text.empty() && text.back() == '\x1a') text.remove_suffix(1);
  std::vector<std::string> out;
  std::vector<std::string> pending;
  // Held key lines are written just before the line being handled. That is the block's first
  // FIELD= line, the next header, or, through the last flush, the end of the text.
  auto flush = [&] {
    out.insert(out.end(), pending.begin(), pending.end());
    pending.clear();
  };
  for (std::string_view line : splitLines(text)) {
    if (matchesKey(line, kBlockHeader)) {
      flush();
      const std::size_t n = std::stoul(std::string(line.substr(kBlockHeader.size())));
      // Blocks numbered outside 1..tables.size() get no key lines. For example, "... Database 2"
      // with tables[1].keyField "ID" gets "KEYFIELD=ID" above its first FIELD= line.
      if (n >= 1 && n <= tables.size()) {
        const SchemaTable& t = tables[n - 1];
        if (!t.keyField.empty()) pending.push_back("KEYFIELD=" + t.keyField);
        if (!t.options.empty()) pending.push_back("OPTIONS=" + t.options);
      }
    } else if (matchesKey(line, "FIELD=")) {
      flush();
    }
    out.emplace_back(line);
  }
  flush();
  return wholeFileText(out);
}

}  // namespace

std::string writeSchemaFile(const std::string& schemaFile, const SchemaFlags& flags, const SchemaMaps& maps,
                            const std::vector<SchemaTable>& tables) {
  std::error_code ec;
  std::string file = schemaFile;
  // With no existing file, the user is asked for a .dbs name, starting in the current folder. A
  // cancelled picker gives a blank name, and the function returns empty.
  if (trimBlanks(file).empty() || !std::filesystem::is_regular_file(resolveUserPath(file), ec))
    file = ui().pickSaveFile("Enter File Name", std::filesystem::current_path(ec).string(), "*.dbs", "");
  if (trimBlanks(file).empty()) return {};
  std::string error;
  const std::optional<std::string> text = schemaFileText(flags, maps, tables, error);
  if (!text) {
    ui().alert(error);
    return {};
  }
  // The key lines are added to the writer's text here; replaceFile then writes the whole file.
  if (!replaceFile(resolveUserPath(file), withKeyLines(*text, tables), ec)) {
    ui().alert("The schema could not be written : " + file + " (" + ec.message() + ")");
    return {};
  }
  ui().alert("Schema Saved:\r\n" + file);
  // Returns the saved name. Every failure returns empty, so callers can keep their previous name.
  return file;
}

}  // namespace qv
