// What the record writer and Build Tables share about a schema table: its
// OPTIONS tokens, where its DBF file lies, how its ODBC connection string is
// formed, and which transaction sets its rows come from.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parse/schema/schema.h"
#include "platform/odbc/connection_string.h"

namespace qv {

// The choices a table's OPTIONS= value makes, one per group.
struct TableOptions {
  enum class AddRule { Add, Lookup };
  enum class IndexKind { Index0, Index1, IndexNtx, IndexCdx };

  AddRule addRule = AddRule::Add;
  IndexKind indexKind = IndexKind::Index0;
  ConnectionForm connection = ConnectionForm::Conn0;
};

// The keywords of a table's OPTIONS value, in the order that decides
// which one wins when a table names two of a group.
enum class TableOptionKeyword { Add = 1, Lookup, Index0, Index1, IndexNtx, IndexCdx, Conn0, Conn1, Conn2 };
// True when a token of the OPTIONS value names the keyword. Tokens are
// separated by commas, compared upper-cased and not trimmed; a token
// matches when it begins with the keyword.
bool tableOptionNamed(std::string_view options, TableOptionKeyword which);

// Updates the running choices with one table's options: a group that the
// table names takes the table's keyword (the later keyword of the list
// above when it names two); a group it does not name keeps the choice of
// the table before it.
void applyTableOptions(TableOptions& choice, std::string_view options);

// True when the driver names a DBF table (DRIVER begins with "DBF",
// upper-cased).
bool isDbfDriver(std::string_view driver);

// The DBF file of a table: SERVER-or-DRIVE + DSN-or-DIRECTORY + "/" +
// TABLE + ".dbf"; with neither folder part the table lies in the current
// folder.
std::string dbfTableFile(const SchemaTable& table);
// The same without ".dbf": the index name.
std::string dbfIndexBase(const SchemaTable& table);

// The clear password of a table: a protected PASSWORD= value is decrypted,
// a value typed in clear is used as it stands. nullopt (error set, without
// the value) when a protected value cannot be decrypted.
std::optional<std::string> tablePassword(const SchemaTable& table, std::string& error);

// Why the table's DRIVER= value must not reach the driver manager (a path
// to a library, a driver not registered), naming the schema line and its
// table; "" when it may.
std::string tableDriverRefusal(const SchemaTable& table, int tableNumber);

// A schema that came with a download (a sample project, an example) keeps
// the files its tables write inside its own folder: a DBF table's
// DRIVE+DIRECTORY and an SQLite table's database file are taken from the
// schema's folder, and one that is absolute, climbs out with "..", or
// leads out through a symbolic link is refused. The tables are rewritten
// with the resolved folder; the answer is the refusal naming the schema
// line and its table, or "" when every table stays inside.
std::string keepTablesInSchemaFolder(std::vector<SchemaTable>& tables, const std::filesystem::path& schemaFolder);
// The file a download leaves in every folder it writes into, so that a
// schema that came with a download is known as one wherever it is used
// later (Build Tables, a run, a dialog opened from the menu).
inline constexpr const char* kDownloadedFolderMarker = ".downloaded";
// Leaves the marker in folder (once); false when it cannot be written.
bool markFolderDownloaded(const std::filesystem::path& folder);
// The schema's own folder when the schema came with a download: it lies
// inside downloadFolder, or its folder holds the download marker; empty
// otherwise.
std::filesystem::path downloadedSchemaFolder(const std::filesystem::path& schemaFile,
                                             const std::filesystem::path& downloadFolder);
// Why a schema that came with a download may not be used (its tables or
// maps reach outside its folder), or "" when it may, or did not come with
// one. What the run and Build Tables refuse, asked before either begins.
std::string downloadedSchemaRefusal(const std::filesystem::path& schemaFile,
                                    const std::filesystem::path& downloadFolder = {});
// A map name of a downloaded schema's transaction list: the file of that
// name beside the schema when it is there, else the name as it stands.
std::string mapBesideSchema(const std::string& name, const std::filesystem::path& schemaFolder);
// A downloaded schema's maps come with it: the refusal naming the first
// transaction-list line whose map name is absolute, climbs out with "..",
// or leads out through a symbolic link, or "" when every map name stays
// inside the schema's folder.
std::string mapsOutsideSchemaFolder(const std::filesystem::path& schemaFile,
                                    const std::filesystem::path& schemaFolder);

// The connection string of a table in a form:
//   Conn0: Server (host[:port]), Driver, UID, PWD, Database = DSN
//   Conn1: Driver, DSN, UID, PWD
//   Conn2: the database file SERVER + DSN + "/" + TABLE, Driver
// Values are brace-quoted where needed.
std::string tableConnectionString(ConnectionForm form, const SchemaTable& table, const std::string& password);

// The transaction set of the file whose records are being written: ST01 and
// the claim type of its implementation guide ("837P"; empty for sets that
// have none).
struct RecordTransactionType {
  std::string st01;
  std::string guideType;
};

// True when a table takes records of that set: a table without a type list
// takes every record; otherwise one entry of its list (trimmed, compared
// ignoring case) equals the guide type or ST01, or, when the set has no
// guide type, begins with ST01 ("278A" for a 278 set).
bool tableTakesTransaction(const SchemaTable& table, const RecordTransactionType& type);


}  // namespace qv
