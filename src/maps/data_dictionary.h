// The data dictionary: definitions of parser-map fields kept in DBF tables,
// one table per dictionary table, and a settings file that lists the tables
// with their connection details.
//
// Everything lives in one folder (the current folder when the window opens):
//   test1.ini       [Tables] 1..21 = table names; one section per table
//                   ("File Name", "Driver", "Server", "DSN", "User",
//                   "Password" (encrypted), "Options", "Directory")
//   <table>.dbf     one record per field definition, nineteen character
//                   fields (dictionaryColumns())
//
// The core builds the two trees of the window as plain nodes, classifies a
// chosen node and runs what needs no screen (building a table, importing a
// map). The window and its dialogs live in maps/screens; they register
// themselves with setDataDictionaryScreens, and what a node opens goes
// through them. Messages go through qv::ui().
//
//   auto tree = dictionaryTree(folder);       // "Primary Table" and below
//   chooseDictionaryNode(folder, "Build Table for Claims", DictionaryTree::Tables);
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/slot.h"
#include "platform/dbf/work_area.h"

namespace qv {

inline constexpr const char* kDictionarySettingsName = "test1.ini";
inline constexpr const char* kDictionaryTablesSection = "Tables";
inline constexpr int kDictionaryTableKeys = 21;
// What the table dialog's Folder field holds until the user changes it.
inline constexpr const char* kDictionaryFolderPreset = "\\dd";
// The table the create mode proposes.
inline constexpr const char* kPrimaryTableName = "Data_Dictionary";

// One field definition: one record of a dictionary table.
struct DictionaryField {
  std::string fieldName;
  std::string description;
  std::string transaction;
  std::string width;
  std::string segment;
  std::string segmentQualifier;
  std::string segmentQualifierPosition;
  std::string elementPosition;
  std::string subElementPosition;
  std::string conditionalField;
  std::string occurrence;
  std::string level;
  std::string lineNumber;
  std::string dataStartPosition;
  std::string function;
  std::string previousSegment;
  std::string previousSegmentQualifier;
  std::string previousSegmentQualifierPosition;
  std::string toggleField;

  bool operator==(const DictionaryField&) const = default;
};

// One character field of a dictionary table and the member it holds.
struct DictionaryColumn {
  const char* name;
  int width;
  std::string DictionaryField::*member;
};

// The nineteen fields of a dictionary table, in file order.
const std::array<DictionaryColumn, 19>& dictionaryColumns();
// The same as the field list a table is created from.
std::vector<FieldInfo> dictionaryTableFields();
// The member that column n (1 to 19) of a FIELD= line fills; nullptr for
// column 14 (the data length has no field) and anything out of range.
std::string DictionaryField::*memberForMapColumn(int column);

// Tells the user why a table name is refused and returns true; false (and
// nothing said) for a plain name.
bool refuseTableName(const std::string& table);

// The settings file of a dictionary folder.
std::filesystem::path dictionarySettingsFile(const std::filesystem::path& folder);
// "<table>.dbf" in the folder (found ignoring case; the documented spelling
// when there is none); an empty path for a name that is not a plain table
// name (letters, digits and underscore), so no name reaches outside it.
std::filesystem::path dictionaryTableFile(const std::filesystem::path& folder, const std::string& table);

// One key of the settings file; empty when the file, section or key is
// missing. Writing returns false when the file could not be written.
std::string readDictionarySetting(const std::filesystem::path& settings, const std::string& section,
                                  const std::string& key);
bool writeDictionarySetting(const std::filesystem::path& settings, const std::string& section,
                            const std::string& key, const std::string& value);

// The table names of [Tables], keys "1" to "21" in order, empty keys skipped.
std::vector<std::string> listedDictionaryTables(const std::filesystem::path& settings);
// Enters a table name under the first empty key of the section unless a key
// already holds the same name (ignoring case, as section names compare).
// Nothing is entered when all 21 keys are taken. False only when the file
// could not be written.
bool enterDictionaryTable(const std::filesystem::path& settings, const std::string& table,
                          const std::string& section = kDictionaryTablesSection);

// A table definition as the table dialog shows it. The password is the
// clear text the user typed; it is stored encrypted.
struct DictionaryTableDefinition {
  std::string name;
  std::string fileName;
  std::string driver;
  std::string server;
  std::string dsn;
  std::string user;
  std::string password;
  std::string options;
  std::string folder;
};

// Lists the table and writes its section. An empty password keeps the one
// stored when keepStoredPassword is set (the edit mode), else it is stored
// empty. Refuses (with an alert) a name that is not a plain table name and
// a password that cannot be encrypted. False when nothing was stored.
bool storeDictionaryTable(const std::filesystem::path& settings, const DictionaryTableDefinition& table,
                          bool keepStoredPassword);
// The stored definition of a table, password left empty (the stored value
// is never handed to a screen). hasPassword tells whether one is stored.
DictionaryTableDefinition loadDictionaryTable(const std::filesystem::path& settings, const std::string& table,
                                              bool* hasPassword = nullptr);

// Builds "<table>.dbf" in the folder from the dictionary layout, replacing
// an existing file; a table that holds records is replaced only when the
// user agrees. Refuses a table name that is not plain. False when no table
// was built (the user was told why, or declined).
bool buildDictionaryTable(const std::filesystem::path& folder, const std::string& table);

// A node of the window's trees.
struct DictionaryNode {
  std::string text;
  std::vector<DictionaryNode> children;
};

// "(" + record + "-" + table + ") " + trimmed field name.
std::string fieldNodeText(long record, const std::string& table, const std::string& fieldName);
// The parts of a field node text; false when text is no field node text.
struct FieldNodeParts {
  long record = 0;
  std::string table;
  std::string fieldName;
};
bool parseFieldNodeText(const std::string& text, FieldNodeParts& parts);

// The left tree: "Primary Table", a node per listed table with its fields
// ("Available Fields (n)", the field nodes, "Add Field to " + name) or
// "Build Table for " + name, "Create a Primary Table" when no table is
// listed, then "Options".
DictionaryNode dictionaryTree(const std::filesystem::path& folder);
// The detail tree of a field node: the node text as root and, when the
// record still holds that field, a label node per non-empty value ("Field
// Name" always) with the value as its child. Any other text gives a root
// with that text alone (empty for a node that is not a field).
DictionaryNode fieldDetailTree(const std::filesystem::path& folder, const std::string& nodeText);

// Which tree a chosen node belongs to.
enum class DictionaryTree { Tables = 0, Detail = 1 };

// What choosing a node does.
enum class NodeAction {
  None,
  Options,      // the "Options" dialog
  CreateTable,  // the table dialog in create mode
  BuildTable,   // build "<argument>.dbf"
  AddField,     // the field dialog in add mode for table <argument>
  ShowField,    // the detail tree shows the field (left tree only)
  EditField,    // the field dialog in edit mode for the field node <argument>
  EditTable,    // the table dialog in edit mode for table <argument>
};
struct NodeChoice {
  NodeAction action = NodeAction::None;
  std::string argument;
};
// Classifies a node text. In the detail tree only the root (a field node
// text) acts: labels and values never do, whatever they read.
NodeChoice classifyDictionaryNode(const std::string& text, DictionaryTree tree);

// The dialogs a node opens; maps/screens registers them. Each is modal and
// returns when it closes.
enum class TableDialogMode { Create = 0, Edit = 1 };
enum class FieldDialogMode { Add = 0, Edit = 1 };
struct DataDictionaryScreens {
  Slot<void(const std::filesystem::path& folder)> window;
  Slot<void()> options;
  Slot<void(const std::filesystem::path& folder, const std::string& nodeText, TableDialogMode)> table;
  // target: the table name (add) or the field node text (edit).
  Slot<void(const std::filesystem::path& folder, const std::string& target, FieldDialogMode)> field;
};
void setDataDictionaryScreens(DataDictionaryScreens screens);
// The registered dialogs (nothing happens without one).
void openDictionaryOptions();
void openDictionaryTableDialog(const std::filesystem::path& folder, const std::string& nodeText, TableDialogMode mode);
void openDictionaryFieldDialog(const std::filesystem::path& folder, const std::string& target, FieldDialogMode mode);

// Runs what choosing a node does. Returns the field node text when a field
// node of the left tree was chosen, else empty text. The caller rebuilds
// both trees afterwards.
std::string chooseDictionaryNode(const std::filesystem::path& folder, const std::string& text,
                                 DictionaryTree tree);

// Opens the "Data Dictionary" window on the current folder ("Not available
// in this build." without a registered window).
void openDataDictionary();

// The table dialog's "Additional Functions" tree.
DictionaryNode additionalFunctionsTree();
// Runs a chosen "Additional Functions" node for a table: "Import Map"
// imports a map; "Import Table", "Export Map" and "Export Table" say "Not
// available in this build."; anything else does nothing. folderField is
// the dialog's Folder field, where the map picker starts.
void chooseAdditionalFunction(const std::filesystem::path& folder, const std::string& text,
                              const std::string& table, const std::string& folderField);

// Where the dialog's pickers start: the Folder field's folder when it
// exists ("\" read as "/", relative to folder), else folder.
std::filesystem::path pickerStartFolder(const std::filesystem::path& folder, const std::string& folderField);

// "Import Map" for a table: asks, lets the user pick a map and imports it.
void importMapWithQuestions(const std::filesystem::path& folder, const std::string& table,
                            const std::string& folderField);

// Appends one record per FIELD= line of the map to the table, in one table
// session. Returns empty text, "Missing Map " + map, "Missing Table " +
// table, or the table's error when a write failed. records (when given)
// receives the number of records appended.
std::string importMapFields(const std::filesystem::path& mapFile, const std::filesystem::path& tableFile,
                            long* records = nullptr);
// The FIELD= lines of a map text as field records (lines end at CR LF, CR
// or LF; the last line needs no line end; "FIELD=" counts only as the
// keyword at the line start, in any case).
std::vector<DictionaryField> mapFieldRecords(const std::string& mapText);

// Appends one field record (recordNumber 0) or rewrites record
// recordNumber. Tells the user "Cant find " + file for a missing table and
// "Can't add Blank Field Name" for a blank name; false then and on a failed
// write.
bool writeDictionaryField(const std::filesystem::path& tableFile, const DictionaryField& field,
                          long recordNumber);
// Loads the record a field node names. Tells the user "Error Can't find " +
// file for a missing table and "Error db#xfld" when the record no longer
// holds that field; false then.
bool loadDictionaryField(const std::filesystem::path& folder, const std::string& nodeText, DictionaryField& field);

// Every record of a table, in record order; empty when it cannot be opened.
std::vector<DictionaryField> readDictionaryFields(const std::filesystem::path& tableFile);

// The message of copying one table into another, which no screen offers:
// "Missing Source Table " or "Missing Destination Table " + the file, or
// empty text when both exist.
std::string dictionaryCopyProblem(const std::filesystem::path& source, const std::filesystem::path& destination);

}  // namespace qv
