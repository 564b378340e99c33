/*
 * Maintains the data dictionary: DBF tables of field definitions whose names are listed, under
 * numbered keys, in a settings profile that also holds each table's connection details. The browse
 * screen is driven by node texts: dictionaryTree and fieldDetailTree build them,
 * classifyDictionaryNode maps a chosen text back to an action, and chooseDictionaryNode carries
 * the action out through screen callbacks kept in one static registry set by
 * setDataDictionaryScreens. A field node text holds a record number and a table name, so it can be
 * parsed back and the record reread; the reread is accepted only when its field name still
 * matches. Map files are imported by turning their FIELD= lines into records appended to a table.
 */
#include "maps/data_dictionary.h"

#include <algorithm>
#include <cctype>
#include <system_error>
#include <utility>

#include "base/not_available.h"
#include "platform/dbf/dbf_table.h"
#include "platform/dbf/table_name.h"
#include "platform/files/files.h"
#include "platform/ini/profile.h"
#include "platform/kit/ui.h"
#include "platform/odbc/secret.h"

namespace qv {

namespace {

using Member = std::string DictionaryField::*;

// The DBF columns in table order: name, character width and the member each fills.
// dictionaryTableFields creates tables from this list, and currentRecord and putRecord read and
// write every column through the member pointer, so a new column needs an entry here only.
const std::array<DictionaryColumn, 19> kColumns = {{
    {"FIELDNAME", 120, &DictionaryField::fieldName},
    {"DESC", 255, &DictionaryField::description},
    {"TRANS", 255, &DictionaryField::transaction},
    {"WIDTH", 255, &DictionaryField::width},
    {"SEGMENT", 255, &DictionaryField::segment},
    {"SEGQUAL", 255, &DictionaryField::segmentQualifier},
    {"SEGQUALPOS", 16, &DictionaryField::segmentQualifierPosition},
    {"ELEMENTPOS", 16, &DictionaryField::elementPosition},
    {"SUBELPOS", 16, &DictionaryField::subElementPosition},
    {"CONDFIELD", 120, &DictionaryField::conditionalField},
    {"OCCURRENCE", 16, &DictionaryField::occurrence},
    {"LEVEL", 5, &DictionaryField::level},
    {"LINENO", 16, &DictionaryField::lineNumber},
    {"DATASPOS", 16, &DictionaryField::dataStartPosition},
    {"FUNCTION", 255, &DictionaryField::function},
    {"PREVSEG", 16, &DictionaryField::previousSegment},
    {"PREVSEGQ", 16, &DictionaryField::previousSegmentQualifier},
    {"PREVSEGQP", 16, &DictionaryField::previousSegmentQualifierPosition},
    {"TFIELD", 120, &DictionaryField::toggleField},
}};

// The members a FIELD= line fills, by column 1 to 19 (column 14, the data
// length, has no field; the transaction has no column).
const std::array<Member, 19> kMapColumns = {
    &DictionaryField::fieldName,          &DictionaryField::width,
    &DictionaryField::segment,            &DictionaryField::segmentQualifier,
    &DictionaryField::segmentQualifierPosition, &DictionaryField::elementPosition,
    &DictionaryField::subElementPosition, &DictionaryField::conditionalField,
    &DictionaryField::occurrence,         &DictionaryField::level,
    &DictionaryField::lineNumber,         &DictionaryField::description,
    &DictionaryField::dataStartPosition,  nullptr,
    &DictionaryField::function,           &DictionaryField::previousSegment,
    &DictionaryField::previousSegmentQualifier, &DictionaryField::previousSegmentQualifierPosition,
    &DictionaryField::toggleField,
};

// The detail tree's labels, in the order they are shown (spelling as the
// screen has always shown it).
struct DetailLabel {
  const char* label;
  Member member;
};
const DetailLabel kDetailLabels[] = {
    {"Field Name", &DictionaryField::fieldName},
    {"Field Description", &DictionaryField::description},
    {"X12 Transaction", &DictionaryField::transaction},
    {"Field Width", &DictionaryField::width},
    {"Segment", &DictionaryField::segment},
    {"Segment Qualifier", &DictionaryField::segmentQualifier},
    {"Segment Qulaifier Position", &DictionaryField::segmentQualifierPosition},
    {"Previous Segment", &DictionaryField::previousSegment},
    {"Previous Segment Qualifier", &DictionaryField::previousSegmentQualifier},
    {"Previous Segment Qulaifier Position", &DictionaryField::previousSegmentQualifierPosition},
    {"Element Position", &DictionaryField::elementPosition},
    {"Sub-Element Position", &DictionaryField::subElementPosition},
    {"Conditional Field", &DictionaryField::conditionalField},
    {"Toggle Field", &DictionaryField::toggleField},
    {"Occurrence", &DictionaryField::occurrence},
    {"Level", &DictionaryField::level},
    {"Line Number", &DictionaryField::lineNumber},
    {"Data Starting Position", &DictionaryField::dataStartPosition},
    {"Function", &DictionaryField::function},
};

// Node texts shared by the tree builders and classifyDictionaryNode; changing one string changes
// both what is shown and what a click is recognised as.
constexpr const char* kBuildTablePrefix = "Build Table for ";
constexpr const char* kAddFieldPrefix = "Add Field to ";
constexpr const char* kAvailableFieldsPrefix = "Available Fields";
constexpr const char* kPrimaryTableNode = "Primary Table";
constexpr const char* kCreateTableNode = "Create a Primary Table";
constexpr const char* kOptionsNode = "Options";

// A function-local static, so callbacks set once by setDataDictionaryScreens stay for the
// program's run; until then each callback is empty.
DataDictionaryScreens& registeredScreens() {
  static DataDictionaryScreens screens;
  return screens;
}

// Strips trailing blanks and NUL characters, so a padded column value such as "NM1   " compares
// equal to "NM1".
std::string trimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

bool beginsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// The record the table is positioned on.
DictionaryField currentRecord(const WorkArea& table) {
  DictionaryField field;
  for (const auto& column : kColumns) field.*column.member = trimRight(table.get(column.name));
  return field;
}

bool putRecord(WorkArea& table, const DictionaryField& field) {
  bool ok = true;
  // The put comes before && so every column is written even after one fails; the result is false
  // if any put failed.
  for (const auto& column : kColumns) ok = table.put(column.name, field.*column.member) && ok;
  return ok;
}

// Null when the table cannot be opened; the status message is copied out only when an error string
// is passed.
std::unique_ptr<DbfTable> openTable(const std::filesystem::path& file, std::string* error = nullptr) {
  DbfStatus status;
  auto table = DbfTable::open(file, status);
  if (!table && error) *error = status.message;
  return table;
}

}  // namespace

// Tells the user why a table name is refused; false for a plain name.
bool refuseTableName(const std::string& table) {
  // An empty problem text means the name is accepted and nothing is shown.
  const std::string problem = dbfTableNameProblem(table);
  if (problem.empty()) return false;
  ui().alert(problem);
  return true;
}

const std::array<DictionaryColumn, 19>& dictionaryColumns() { return kColumns; }

std::vector<FieldInfo> dictionaryTableFields() {
  std::vector<FieldInfo> fields;
  // Every column is a character ('C') field of its listed width with no decimals.
  for (const auto& column : kColumns) fields.push_back({column.name, 'C', column.width, 0});
  return fields;
}

// Map columns are numbered from 1: column 3 gives kMapColumns[2], the segment; 0, anything past 19
// and column 14 give nullptr, which callers skip.
std::string DictionaryField::*memberForMapColumn(int column) {
  if (column < 1 || column > static_cast<int>(kMapColumns.size())) return nullptr;
  return kMapColumns[static_cast<std::size_t>(column - 1)];
}

std::filesystem::path dictionarySettingsFile(const std::filesystem::path& folder) {
  return findIgnoringCase(folder, kDictionarySettingsName);
}

// Gives an empty path for a refused name, so later file checks on the result fail instead of
// reaching another folder.
std::filesystem::path dictionaryTableFile(const std::filesystem::path& folder, const std::string& table) {
  // A name from a hand-edited settings file could point anywhere.
  if (!dbfTableNameProblem(table).empty()) return {};
  return findIgnoringCase(folder, table + ".dbf");
}

std::string readDictionarySetting(const std::filesystem::path& settings, const std::string& section,
                                  const std::string& key) {
  return profileGet(settings, section, key);
}

bool writeDictionarySetting(const std::filesystem::path& settings, const std::string& section,
                            const std::string& key, const std::string& value) {
  return profileSet(settings, section, key, value);
}

// Reads keys "1" up to kDictionaryTableKeys; a blank entry is skipped, so a gap in the numbering
// does not end the list.
std::vector<std::string> listedDictionaryTables(const std::filesystem::path& settings) {
  const ProfileFile profile = ProfileFile::load(settings);
  std::vector<std::string> tables;
  for (int key = 1; key <= kDictionaryTableKeys; ++key) {
    std::string name(trimBlanks(profile.get(kDictionaryTablesSection, std::to_string(key))));
    if (!name.empty()) tables.push_back(std::move(name));
  }
  return tables;
}

bool enterDictionaryTable(const std::filesystem::path& settings, const std::string& table,
                          const std::string& section) {
  ProfileFile profile = ProfileFile::load(settings);
  for (int key = 1; key <= kDictionaryTableKeys; ++key) {
    const std::string held(trimBlanks(profile.get(section, std::to_string(key))));
    // The same name already listed: sections compare ignoring case, so a
    // second entry would name the same section.
    if (!held.empty() && equalsIgnoreCase(held, table)) return true;
    // The first empty key takes the name, and the result of saving the profile is the result.
    if (held.empty()) {
      profile.set(section, std::to_string(key), table);
      std::error_code ec;
      return profile.save(settings, ec);
    }
  }
  return true;
}

bool storeDictionaryTable(const std::filesystem::path& settings, const DictionaryTableDefinition& table,
                          bool keepStoredPassword) {
  if (refuseTableName(table.name)) return false;
  std::string storedPassword;
  // A new password is stored encrypted; with none given, keepStoredPassword copies the value
  // already stored, and otherwise the stored password becomes empty.
  if (!table.password.empty()) {
    std::string error;
    if (!encryptSecret(table.password, storedPassword, error)) {
      ui().alert("The password could not be stored: " + error);
      return false;
    }
  } else if (keepStoredPassword) {
    storedPassword = profileGet(settings, table.name, "Password");
  }
  // The name is listed before its section is written; the profile is loaded again afterwards so
  // the list entry saved here is part of what is written back.
  if (!enterDictionaryTable(settings, table.name)) {
    ui().alert("The data dictionary settings could not be written: " + settings.string());
    return false;
  }
  ProfileFile profile = ProfileFile::load(settings);
  profile.set(table.name, "File Name", table.fileName);
  profile.set(table.name, "Driver", table.driver);
  profile.set(table.name, "Server", table.server);
  profile.set(table.name, "DSN", table.dsn);
  profile.set(table.name, "User", table.user);
  profile.set(table.name, "Password", storedPassword);
  profile.set(table.name, "Options", table.options);
  profile.set(table.name, "Directory", table.folder);
  std::error_code ec;
  if (!profile.save(settings, ec)) {
    ui().alert("The data dictionary settings could not be written: " + settings.string() + ": " + ec.message());
    return false;
  }
  return true;
}

// The password itself is never read back; hasPassword reports only whether a non-empty one is
// stored.
DictionaryTableDefinition loadDictionaryTable(const std::filesystem::path& settings, const std::string& table,
                                              bool* hasPassword) {
  const ProfileFile profile = ProfileFile::load(settings);
  DictionaryTableDefinition d;
  d.name = table;
  d.fileName = profile.get(table, "File Name");
  d.driver = profile.get(table, "Driver");
  d.server = profile.get(table, "Server");
  d.dsn = profile.get(table, "DSN");
  d.user = profile.get(table, "User");
  d.options = profile.get(table, "Options");
  d.folder = profile.get(table, "Directory");
  if (hasPassword) *hasPassword = !profile.get(table, "Password").empty();
  return d;
}

bool buildDictionaryTable(const std::filesystem::path& folder, const std::string& table) {
  if (refuseTableName(table)) return false;
  const std::filesystem::path file = dictionaryTableFile(folder, table);
  // Only a table that opens and holds records asks first, with "no" as the default answer; an
  // empty or unopenable file is rebuilt without a question.
  if (isRegularFile(file)) {
    long records = 0;
    if (auto existing = openTable(file)) {
      records = static_cast<long>(existing->recordCount());
      existing->close();
    }
    if (records > 0 &&
        !ui().askYesNo(kBuildTablePrefix + table,
                       file.filename().string() + " holds " + std::to_string(records) +
                           " field definitions. Build it again empty?",
                       false))
      return false;
  }
  DbfStatus status;
  auto created = DbfTable::create(file, dictionaryTableFields(), status);
  if (!created) {
    ui().alert("Cfile <ERROR> " + file.filename().string() + ": " + status.message);
    return false;
  }
  created->close();
  return true;
}

// Record 3 of table CLAIMS with field name "PATNAME  " gives "(3-CLAIMS) PATNAME";
// parseFieldNodeText reads this form back.
std::string fieldNodeText(long record, const std::string& table, const std::string& fieldName) {
  return "(" + std::to_string(record) + "-" + table + ") " + std::string(trimBlanks(fieldName));
}

// "(3-CLAIMS) PATNAME" gives record 3, table "CLAIMS" and field name "PATNAME". The table runs up
// to the first ") " after the dash, and the parts are filled before the empty-table check, so they
// may be set when false is returned.
bool parseFieldNodeText(const std::string& text, FieldNodeParts& parts) {
  if (text.size() < 2 || text[0] != '(') return false;
  std::size_t i = 1;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  // At most nine digits: a record number, never more than a long holds.
  if (i == 1 || i > 10 || i >= text.size() || text[i] != '-') return false;
  const std::size_t close = text.find(") ", i + 1);
  if (close == std::string::npos) return false;
  parts.record = std::stol(text.substr(1, i - 1));
  parts.table = text.substr(i + 1, close - i - 1);
  parts.fieldName = text.substr(close + 2);
  return !parts.table.empty();
}

// Empty when the table cannot be opened; records come in the table's order, which dictionaryTree
// numbers from 1.
std::vector<DictionaryField> readDictionaryFields(const std::filesystem::path& tableFile) {
  std::vector<DictionaryField> fields;
  auto table = openTable(tableFile);
  if (!table) return fields;
  for (table->goTop(); !table->eof(); table->skip()) fields.push_back(currentRecord(*table));
  table->close();
  return fields;
}

// Root "Primary Table" holds one node per listed table: with its file present, "Available Fields
// (n)" with a node per field plus "Add Field to <table>", otherwise "Build Table for <table>".
// "Create a Primary Table" appears only when no table is listed, and "Options" is always last.
DictionaryNode dictionaryTree(const std::filesystem::path& folder) {
  DictionaryNode root{kPrimaryTableNode, {}};
  const std::vector<std::string> tables = listedDictionaryTables(dictionarySettingsFile(folder));
  for (const auto& name : tables) {
    DictionaryNode tableNode{name, {}};
    const std::filesystem::path file = dictionaryTableFile(folder, name);
    if (isRegularFile(file)) {
      const std::vector<DictionaryField> fields = readDictionaryFields(file);
      DictionaryNode available{std::string(kAvailableFieldsPrefix) + " (" + std::to_string(fields.size()) + ")", {}};
      long record = 0;
      // Pre-increment numbers the first field 1, the number fieldDetailTree and
      // loadDictionaryField pass to goTo.
      for (const auto& field : fields) available.children.push_back({fieldNodeText(++record, name, field.fieldName), {}});
      tableNode.children.push_back(std::move(available));
      tableNode.children.push_back({kAddFieldPrefix + name, {}});
    } else {
      tableNode.children.push_back({kBuildTablePrefix + name, {}});
    }
    root.children.push_back(std::move(tableNode));
  }
  if (tables.empty()) root.children.push_back({kCreateTableNode, {}});
  root.children.push_back({kOptionsNode, {}});
  return root;
}

// A text that is not a field node gives a root with empty text; an unopenable table gives the root
// alone; a record whose name no longer matches the node gives no children.
DictionaryNode fieldDetailTree(const std::filesystem::path& folder, const std::string& nodeText) {
  DictionaryNode root{nodeText, {}};
  FieldNodeParts parts;
  if (!parseFieldNodeText(nodeText, parts)) {
    root.text.clear();
    return root;
  }
  auto table = openTable(dictionaryTableFile(folder, parts.table));
  if (!table) return root;
  if (table->goTo(parts.record)) {
    const DictionaryField field = currentRecord(*table);
    if (field.fieldName == trimBlanks(parts.fieldName)) {
      for (const auto& label : kDetailLabels) {
        const std::string& value = field.*label.member;
        // Empty values are left out, except Field Name, which is always shown.
        if (value.empty() && label.member != &DictionaryField::fieldName) continue;
        root.children.push_back({label.label, {{value, {}}}});
      }
    }
  }
  table->close();
  return root;
}

// The tests run in order: exact texts, then the two prefixes, then field nodes starting with "(",
// then the header texts, which do nothing. Any other text is taken as a table name, so "Build
// Table for CLAIMS" gives BuildTable with "CLAIMS" while "CLAIMS" alone gives EditTable. In the
// detail tree only a field node text (its root) leads anywhere.
NodeChoice classifyDictionaryNode(const std::string& text, DictionaryTree tree) {
  if (tree == DictionaryTree::Detail) {
    FieldNodeParts parts;
    if (parseFieldNodeText(text, parts)) return {NodeAction::EditField, text};
    return {};
  }
  if (text.empty()) return {};
  if (text == kOptionsNode) return {NodeAction::Options, {}};
  if (text == kCreateTableNode) return {NodeAction::CreateTable, {}};
  if (beginsWith(text, kBuildTablePrefix)) return {NodeAction::BuildTable, text.substr(std::string_view(kBuildTablePrefix).size())};
  if (beginsWith(text, kAddFieldPrefix)) return {NodeAction::AddField, text.substr(std::string_view(kAddFieldPrefix).size())};
  if (text[0] == '(') return {NodeAction::ShowField, text};
  if (text == kPrimaryTableNode || beginsWith(text, kAvailableFieldsPrefix)) return {};
  return {NodeAction::EditTable, text};
}

void setDataDictionaryScreens(DataDictionaryScreens screens) { registeredScreens() = std::move(screens); }

void openDictionaryOptions() {
  if (const auto& open = registeredScreens().options) open();
}

void openDictionaryTableDialog(const std::filesystem::path& folder, const std::string& nodeText, TableDialogMode mode) {
  if (const auto& open = registeredScreens().table) open(folder, nodeText, mode);
}

void openDictionaryFieldDialog(const std::filesystem::path& folder, const std::string& target, FieldDialogMode mode) {
  if (const auto& open = registeredScreens().field) open(folder, target, mode);
}

// Acts on the choice and returns "" for every action except ShowField, whose node text is returned
// so the caller can show that field's details.
std::string chooseDictionaryNode(const std::filesystem::path& folder, const std::string& text,
                                 DictionaryTree tree) {
  const NodeChoice choice = classifyDictionaryNode(text, tree);
  switch (choice.action) {
    case NodeAction::None:
      break;
    case NodeAction::Options:
      openDictionaryOptions();
      break;
    case NodeAction::CreateTable:
      // Create passes the clicked text itself, since that node names no table.
      openDictionaryTableDialog(folder, text, TableDialogMode::Create);
      break;
    case NodeAction::EditTable:
      openDictionaryTableDialog(folder, choice.argument, TableDialogMode::Edit);
      break;
    case NodeAction::BuildTable:
      buildDictionaryTable(folder, choice.argument);
      break;
    case NodeAction::AddField:
      openDictionaryFieldDialog(folder, choice.argument, FieldDialogMode::Add);
      break;
    case NodeAction::EditField:
      openDictionaryFieldDialog(folder, choice.argument, FieldDialogMode::Edit);
      break;
    case NodeAction::ShowField:
      return choice.argument;
  }
  return {};
}

void openDataDictionary() {
  std::error_code ec;
  // On failure current_path(ec) gives an empty path, which is passed on as the folder.
  registeredScreens().window(std::filesystem::current_path(ec));
}

// A fixed tree whose leaf texts chooseAdditionalFunction compares whole; the "Import" and "Export"
// headers match nothing there.
DictionaryNode additionalFunctionsTree() {
  return {"Additional Functions",
          {{"Import", {{"Import Map", {}}, {"Import Table", {}}}}, {"Export", {{"Export Map", {}}, {"Export Table", {}}}}}};
}

void chooseAdditionalFunction(const std::filesystem::path& folder, const std::string& text,
                              const std::string& table, const std::string& folderField) {
  if (text == "Import Map") {
    importMapWithQuestions(folder, table, folderField);
  } else if (text == "Import Table" || text == "Export Map" || text == "Export Table") {
    reportNotAvailable();
  }
}

// A typed folder is tried as given, relative to the dictionary folder when not absolute (folder
// "/data", typed "maps" gives "/data/maps"); if that is not a directory, the joined text below is
// tried, and the dictionary folder is the fallback.
std::filesystem::path pickerStartFolder(const std::filesystem::path& folder, const std::string& folderField) {
  const std::string_view typed = trimBlanks(folderField);
  if (!typed.empty()) {
    std::filesystem::path wanted = resolveUserPath(typed);
    if (wanted.is_relative()) wanted = folder / wanted;
    std::error_code ec;
    if (std::filesystem::is_directory(wanted, ec)) return wanted;
    // "\dd" as typed means a folder below the dictionary's own.
    std::filesystem::path below = resolveUserPath(folder.string() + "/" + std::string(typed));
    if (std::filesystem::is_directory(below, ec)) return below;
  }
  return folder;
}

void importMapWithQuestions(const std::filesystem::path& folder, const std::string& table,
                            const std::string& folderField) {
  // The questions come first: cancelling the prompt or the file picker returns quietly before the
  // table name or table file is checked.
  if (!ui().askYesNo("Import Map?", "Import Map?", true)) return;
  const std::string map = ui().pickOpenFile("Select a Map File", pickerStartFolder(folder, folderField).string(), "*.cfg");
  if (map.empty()) return;
  if (refuseTableName(table)) return;
  const std::filesystem::path tableFile = dictionaryTableFile(folder, table);
  if (!isRegularFile(tableFile)) {
    ui().alert("dtable not there " + tableFile.string());
    return;
  }
  const std::string outcome = importMapFields(map, tableFile);
  if (!outcome.empty()) ui().alert(outcome);
}

// Takes lines that begin "FIELD=" in any case after trimming, and splits the rest at commas into
// columns 1, 2, 3 and so on, dropping every '='. "FIELD=PATNAME,35,NM1" gives field name PATNAME,
// width 35 and segment NM1; columns past 19 are read but stored nowhere.
std::vector<DictionaryField> mapFieldRecords(const std::string& mapText) {
  std::vector<DictionaryField> records;
  for (std::string_view line : splitLines(mapText)) {
    line = trimBlanks(line);
    if (line.size() < 6 || toUpper(line.substr(0, 6)) != "FIELD=") continue;
    DictionaryField record;
    int column = 1;
    std::string value;
    auto closeColumn = [&] {
      if (Member member = memberForMapColumn(column)) record.*member = value;
      value.clear();
      ++column;
    };
    for (char c : line.substr(6)) {
      if (c == ',') {
        closeColumn();
      } else if (c != '=') {
        value += c;
      }
    }
    // Closes the last column, which has no comma after it.
    closeColumn();
    records.push_back(std::move(record));
  }
  return records;
}

// Returns "" on success or an error text naming the missing map, the missing table or the table
// error; records counts each record written. Records appended before a failure stay in the table.
std::string importMapFields(const std::filesystem::path& mapFile, const std::filesystem::path& tableFile,
                            long* records) {
  if (records) *records = 0;
  std::string text;
  std::error_code ec;
  if (mapFile.empty() || !isRegularFile(mapFile) || !readWholeFile(mapFile, text, ec)) return "Missing Map " + mapFile.string();
  if (!isRegularFile(tableFile)) return "Missing Table " + tableFile.string();
  std::string error;
  auto table = openTable(tableFile, &error);
  if (!table) return "Cfile <ERROR> " + tableFile.string() + ": " + error;
  for (const DictionaryField& record : mapFieldRecords(text)) {
    if (!table->appendBlank() || !putRecord(*table, record)) {
      const std::string why = table->lastError();
      table->close();
      return "Cfile <ERROR> " + tableFile.string() + ": " + why;
    }
    if (records) ++*records;
  }
  if (!table->flush()) {
    const std::string why = table->lastError();
    table->close();
    return "Cfile <ERROR> " + tableFile.string() + ": " + why;
  }
  table->close();
  return {};
}

bool writeDictionaryField(const std::filesystem::path& tableFile, const DictionaryField& field,
                          long recordNumber) {
  if (!isRegularFile(tableFile)) {
    ui().alert("Cant find " + tableFile.string());
    return false;
  }
  if (trimBlanks(field.fieldName).empty()) {
    ui().alert("Can't add Blank Field Name");
    return false;
  }
  std::string error;
  auto table = openTable(tableFile, &error);
  bool ok = table != nullptr;
  if (ok) {
    // A positive record number rewrites that record; zero or less appends a new one.
    ok = recordNumber > 0 ? table->goTo(recordNumber) : table->appendBlank();
    if (ok) ok = putRecord(*table, field) && table->flush();
    // Taken after open succeeded, so the table's own error replaces the empty text.
    if (!ok) error = table->lastError();
    table->close();
  }
  if (!ok) ui().alert("Cfile <ERROR> " + tableFile.string() + ": " + error);
  return ok;
}

// Rereads the record the node names and accepts it only when its field name matches the node's,
// which catches a table changed since the tree was built.
bool loadDictionaryField(const std::filesystem::path& folder, const std::string& nodeText, DictionaryField& field) {
  FieldNodeParts parts;
  parseFieldNodeText(nodeText, parts);
  if (refuseTableName(parts.table)) return false;
  const std::filesystem::path file = dictionaryTableFile(folder, parts.table);
  auto table = openTable(file);
  if (!table) {
    ui().alert("Error Can't find " + file.string());
    return false;
  }
  bool found = table->goTo(parts.record);
  if (found) {
    field = currentRecord(*table);
    found = field.fieldName == trimBlanks(parts.fieldName);
  }
  table->close();
  if (!found) ui().alert("Error db#xfld");
  return found;
}

// "" when both tables exist; otherwise the first missing one is named, the source being checked
// first.
std::string dictionaryCopyProblem(const std::filesystem::path& source, const std::filesystem::path& destination) {
  if (!isRegularFile(source)) return "Missing Source Table " + source.string();
  if (!isRegularFile(destination)) return "Missing Destination Table " + destination.string();
  return {};
}

}  // namespace qv
