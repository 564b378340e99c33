// The ODBC writer: a table of a data source named "DSN:TABLE", written
// through one connection and one prepared INSERT for the run, in one
// transaction: table and column names are checked and quoted, values are
// bound, and the key SQLRECID continues from the highest key the table
// already holds (or starts again from 1 when the user chose to overwrite
// the table, whose old rows then go in the same transaction). A value
// longer than its column is cut and counted.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "export/fields/field_catalogue.h"
#include "export/plan/export_values.h"
#include "export/writers/export_trace.h"
#include "export/writers/export_writer.h"
#include "export/writers/odbc_destination.h"
#include "export/writers/parallel_units.h"
#include "export/writers/value_text.h"
#include "platform/files/files.h"
#include "platform/kit/ui.h"
#include "platform/odbc/connection_string.h"
#include "platform/odbc/sql_driver.h"

namespace qv::exporting {
namespace {

constexpr std::size_t kMaxCatalogueColumns = 255;

std::size_t settingLimit(long value) { return static_cast<std::size_t>(std::max(0L, value)); }

FieldCatalogue catalogueOf(const ExportRun& run, bool shortList) {
  return fullCatalogue({run.request.setType, run.request.claimType, shortList, run.request.folder});
}

// The number in the highest "RECIDnnnnnn" key of the table; 0 for none.
// Keys past a million are longer, and a longer key is a higher number
// whatever its text sorts as, so the highest is taken among the longest.
std::size_t highestRecordNumber(SqlConnection& connection, const std::string& quotedTable,
                                const std::string& quotedKey, bool& ok) {
  std::unique_ptr<SqlQueryArea> area =
      connection.openQuery("SELECT MAX(" + quotedKey + ") FROM " + quotedTable + " WHERE LENGTH(" + quotedKey +
                               ") = (SELECT MAX(LENGTH(" + quotedKey + ")) FROM " + quotedTable + ")",
                           {}, "recid");
  ok = area != nullptr;
  if (!area || area->eof() || area->fieldCount() < 1) return 0;
  const std::string key(trimBlanks(area->get(1)));
  std::size_t n = 0;
  for (std::size_t i = 5; i < key.size() && key[i] >= '0' && key[i] <= '9'; ++i) n = n * 10 + static_cast<std::size_t>(key[i] - '0');
  return n;
}

// The 837's error and track texts: the track text starts with "track.log"
// (which is taken away) and both are written back when not blank.
class ClaimRunTexts {
 public:
  ClaimRunTexts(const ExportRun& run, bool active) : folder_(run.request.folder), active_(active) {
    if (!active_) return;
    const std::filesystem::path track = folder_ / kTrackLog;
    std::error_code ec;
    if (isRegularFile(track) && readWholeFile(track, trackText_, ec, true)) std::filesystem::remove(track, ec);
  }
  ~ClaimRunTexts() {
    if (!active_) return;
    std::error_code ec;
    if (!trimBlanks(errorText_).empty()) replaceFile(folder_ / kErrorLog, errorText_, ec);
    if (!trimBlanks(trackText_).empty()) replaceFile(folder_ / kTrackLog, trackText_, ec);
  }
  ClaimRunTexts(const ClaimRunTexts&) = delete;
  ClaimRunTexts& operator=(const ClaimRunTexts&) = delete;

 private:
  std::filesystem::path folder_;
  bool active_;
  std::string errorText_;
  std::string trackText_;
};

bool odbcFailure(SqlConnection* connection, const std::string& what, const SqlError& error) {
  if (connection && connection->inTransaction()) connection->rollback();
  ui().alert(what + (error.text.empty() ? "" : ": " + error.text), "ODBC Error");
  return false;
}

// The column names of a table as its data source holds them.
std::optional<std::vector<std::string>> heldColumns(SqlConnection& connection, const std::string& quotedTable) {
  const std::unique_ptr<SqlQueryArea> area =
      connection.openQuery("SELECT * FROM " + quotedTable + " WHERE 1 = 0", {}, "columns");
  if (!area) return std::nullopt;
  std::vector<std::string> names;
  for (int c = 1; c <= area->fieldCount(); ++c) names.push_back(area->field(c).name);
  return names;
}

// A column of the table after the key.
struct OdbcColumn {
  std::string name;
  std::size_t field = 0;  // position in the field list (837, 835)
  int width = 0;
};

// 837 and 835: a column per name of the field list the definitions know,
// once each; 277 and 271: the type's short catalogue.
std::vector<OdbcColumn> odbcColumns(const ExportRun& run) {
  const bool claims = run.type() == ExportSetType::Claims837;
  std::vector<OdbcColumn> columns;
  if (!claims && run.type() != ExportSetType::Remittances835) {
    for (const ExportFieldDefinition& row : catalogueOf(run, true)) {
      if (columns.size() >= kMaxCatalogueColumns - 1) break;
      if (!row.name.empty()) columns.push_back({row.name, 0, std::max(1, row.width)});
    }
    return columns;
  }
  const std::vector<std::string>& names = run.request.fields;
  const FieldCatalogue chain = definitionChain(names);
  // The remittance columns are as wide as the catalogue says (the
  // definitions are narrower than the values some fields hold).
  const FieldCatalogue catalogue = claims ? FieldCatalogue() : catalogueOf(run, false);
  std::size_t limit = names.size();
  if (names.size() > kMaxCatalogueColumns) limit = kMaxCatalogueColumns;
  else if (claims) limit = settingLimit(run.settings.dbfFieldCount);
  std::vector<std::string> taken;
  for (std::size_t i = 0; i < names.size() && columns.size() < limit; ++i) {
    if (names[i].empty() || i >= chain.size() || chain[i].name != names[i]) continue;
    // A name the list repeats has its column once (a table cannot hold two).
    if (std::find(taken.begin(), taken.end(), names[i]) != taken.end()) continue;
    taken.push_back(names[i]);
    const int width = claims ? chain[i].width : rowOfName(names[i], catalogue).width;
    columns.push_back({names[i], i, std::max(1, width)});
  }
  return columns;
}

// PERF: the database's own work on a row (binding, stepping, writing its
// pages) is most of what the writing thread of a big run does. It runs on
// a thread of its own, fed rows a batch at a time in file order, while the
// writing thread takes the cells of the next rows, their keys and their
// cut values. The rows of a batch go through the run's one INSERT (several
// rows a statement on an SQLite file) in the one transaction: only the
// thread that runs it changes, and one thread at a time uses the connection.
class RowFeed {
 public:
  // Rows of `width` values: their texts one after another and where each ends.
  struct Batch {
    std::string text;
    std::vector<std::size_t> ends;
    std::size_t rows = 0;
  };

  RowFeed(SqlRowInsert& insert, std::size_t width) : insert_(insert), width_(width), thread_([this] { run(); }) {}
  ~RowFeed() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  RowFeed(const RowFeed&) = delete;
  RowFeed& operator=(const RowFeed&) = delete;

  // Adds a row: the values of `values`, each given as text.
  template <class Values>
  void add(const Values& values) {
    for (const auto& v : values) {
      filling_.text.append(v.data(), v.size());
      filling_.ends.push_back(filling_.text.size());
    }
    if (++filling_.rows >= kBatchRows) send();
  }
  // Adds a row: its key, then the cells as rendered. Cells that follow one
  // another in one text (as rendered blocks hold them) go in with one copy.
  void add(std::string_view key, const std::vector<std::string_view>& cells) {
    std::string& text = filling_.text;
    text.append(key);
    filling_.ends.push_back(text.size());
    bool adjoining = !cells.empty();
    for (std::size_t c = 1; c < cells.size() && adjoining; ++c)
      adjoining = cells[c].data() == cells[c - 1].data() + cells[c - 1].size();
    if (adjoining) {
      const char* first = cells.front().data();
      const std::size_t base = text.size();
      text.append(first, static_cast<std::size_t>(cells.back().data() + cells.back().size() - first));
      for (const std::string_view& cell : cells)
        filling_.ends.push_back(base + static_cast<std::size_t>(cell.data() + cell.size() - first));
    } else {
      for (const std::string_view& cell : cells) {
        text.append(cell);
        filling_.ends.push_back(text.size());
      }
    }
    if (++filling_.rows >= kBatchRows) send();
  }
  // False once a row was refused (the rows after it are not run).
  bool refused() const { return refusedFlag_; }
  // Runs the rows still held and waits for every row to be run. True when
  // all were inserted; else refusedKey is the first value of the row refused
  // and inserted the rows before it.
  bool finish(std::size_t& inserted, std::string& refusedKey) {
    send();
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return (queued_.empty() && !busy_) || refused_; });
    changed_.wait(lock, [&] { return !busy_; });
    if (failure_) std::rethrow_exception(failure_);
    inserted = inserted_;
    refusedKey = refusedKey_;
    return !refused_;
  }

 private:
  // Rows a batch holds: a few hundred kilobytes of values.
  static constexpr std::size_t kBatchRows = 256;
  // Batches handed over and not yet run, at most: the writing thread waits
  // beyond that, so memory stays bounded.
  static constexpr std::size_t kQueued = 2;

  void send() {
    if (filling_.rows == 0) return;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return queued_.size() < kQueued || refused_; });
    if (refused_) {
      filling_ = {};
      return;
    }
    queued_.push_back(std::move(filling_));
    if (!spare_.empty()) {
      filling_ = std::move(spare_.back());
      spare_.pop_back();
    } else {
      filling_ = {};
    }
    filling_.text.clear();
    filling_.ends.clear();
    filling_.rows = 0;
    changed_.notify_all();
  }

  void run() {
    std::vector<std::string_view> views;
    for (;;) {
      Batch batch;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !queued_.empty() || stopped_; });
        if (stopped_) return;
        batch = std::move(queued_.front());
        queued_.pop_front();
        busy_ = true;
      }
      bool ok = true;
      std::size_t done = 0;  // rows inserted
      try {
        // The ends rise from 0 to the text's size (add() made them so):
        // the views are taken without substr's checks.
        const char* text = batch.text.data();
        views.resize(batch.ends.size());
        std::size_t begin = 0;
        for (std::size_t v = 0; v < views.size(); ++v) {
          views[v] = std::string_view(text + begin, batch.ends[v] - begin);
          begin = batch.ends[v];
        }
        done = insert_.runRows(views);
        ok = done == batch.rows;
      } catch (...) {
        std::lock_guard lock(mutex_);
        failure_ = std::current_exception();
        ok = false;
      }
      std::lock_guard lock(mutex_);
      busy_ = false;
      inserted_ += done;
      if (!ok) {
        refused_ = true;
        refusedFlag_ = true;
        if (!failure_) refusedKey_ = std::string(views[done * width_]);
        queued_.clear();
      }
      if (spare_.size() < kQueued) spare_.push_back(std::move(batch));
      changed_.notify_all();
    }
  }

  SqlRowInsert& insert_;
  std::size_t width_;
  Batch filling_;  // the writing thread's
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Batch> queued_;
  std::vector<Batch> spare_;  // batches run, kept for their room
  bool busy_ = false, stopped_ = false, refused_ = false;
  std::atomic<bool> refusedFlag_ = false;  // refused_, read without the lock
  std::size_t inserted_ = 0;
  std::string refusedKey_;
  std::exception_ptr failure_;
  std::thread thread_;  // last: started once the rest is ready
};

// The table opened for the run: its connection, its name and columns as
// the data source holds them, quoted.
struct OdbcTable {
  std::unique_ptr<SqlConnection> connection;
  std::string quotedTable;
  std::vector<std::string> quotedColumns;
};

class OdbcWriter : public ExportWriter {
 public:
  bool write(ExportRun& run) override {
    ClaimRunTexts texts(run, run.type() == ExportSetType::Claims837);
    if (run.request.batch() && !trimBlanks(run.request.request.slot6).empty()) {
      // A table list in slot 6 has no reader: refused rather than run empty.
      ui().alert(kTableListRefused);
      return false;
    }
    destination_ = odbcDestination(run.output.filename().string(), run.type() == ExportSetType::Claims837);
    run.trace += "DSN    " + destination_.dataSource + kCrLf + "Table    " + destination_.table + kCrLf +
                 "Table Type    " + run.request.setType + kCrLf;
    if (destination_.table.empty()) {
      ui().alert(kMissingTableName);
      return false;
    }
    columns_ = odbcColumns(run);
    if (!openTable(run)) return false;
    run.trace += "Table Loaded  " + traceClock() + kCrLf;
    ExportValues values(run.request);
    if (!insertRows(run, values)) return false;
    run.trace += std::string(" ODBC Point A2") + kCrLf;
    run.runText += fileTypeLines(run, units_);
    run.runText += run.cuts.runTextLine();
    return true;
  }

 private:
  // Connects, checks the names, finds the table as held (or creates it as
  // named) and quotes its name and columns.
  bool openTable(ExportRun& run) {
    ConnectionParts parts;
    parts.dsn = destination_.dataSource;
    SqlError error;
    table_.connection = SqlConnection::open(buildConnectionString(ConnectionForm::Conn1, parts), error);
    SqlConnection* connection = table_.connection.get();
    if (!connection) return odbcFailure(nullptr, "session not successfully initialized", error);
    run.trace += std::string(" ODBC Point A") + kCrLf;
    std::vector<SqlColumn> definition{{kRecordKeyColumn, "char", 16, true}};
    for (const OdbcColumn& c : columns_) definition.push_back({c.name, "char", c.width, false});
    std::string refused = connection->checkName(destination_.table, SqlNameKind::Table);
    for (std::size_t c = 0; c < definition.size() && refused.empty(); ++c)
      refused = connection->checkName(definition[c].name, SqlNameKind::Column);
    if (!refused.empty()) {
      ui().alert(refused, "ODBC Error");
      return false;
    }
    // A table the data source holds under another case is written as held,
    // its columns too; any other is created as the user named it.
    const std::string& table = destination_.table;
    const std::optional<std::vector<std::string>> tables = connection->tables();
    if (!tables)
      return odbcFailure(connection, "The tables of " + destination_.dataSource + " cannot be read",
                         connection->lastError());
    run.trace += " - Xdbtc=" + std::to_string(tables->size()) + kCrLf + "xdbcc    " +
                 std::to_string(definition.size()) + kCrLf;
    const std::string held = heldNameSpelling(*tables, table);
    if (held.empty() && !connection->createTable(table, definition))
      return odbcFailure(connection, "Table " + table + " cannot be created", connection->lastError());
    const std::optional<std::string> quotedTable = connection->quoteName(held.empty() ? table : held, SqlNameKind::Table);
    if (!quotedTable) return odbcFailure(connection, "Table " + table, connection->lastError());
    table_.quotedTable = *quotedTable;
    std::vector<std::string> names;
    for (const SqlColumn& c : definition) names.push_back(c.name);
    if (!held.empty()) {
      const std::optional<std::vector<std::string>> heldNames = heldColumns(*connection, *quotedTable);
      if (!heldNames) return odbcFailure(connection, "Table " + held + " cannot be read", connection->lastError());
      for (std::string& name : names)
        if (std::string spelled = heldNameSpelling(*heldNames, name); !spelled.empty()) name = std::move(spelled);
    }
    for (const std::string& name : names) {
      const std::optional<std::string> quoted = connection->quoteName(name, SqlNameKind::Column);
      if (!quoted) return odbcFailure(connection, "Column " + name, connection->lastError());
      table_.quotedColumns.push_back(*quoted);
    }
    return true;
  }

  // The rows of every record in one transaction; the old rows first taken
  // away when the table is overwritten.
  bool insertRows(ExportRun& run, ExportValues& values) {
    SqlConnection* connection = table_.connection.get();
    const std::string& table = destination_.table;
    bool ok = true;
    std::size_t row = run.replaceRows
                          ? 0
                          : highestRecordNumber(*connection, table_.quotedTable, table_.quotedColumns.front(), ok);
    if (!ok) return odbcFailure(connection, "Table " + table + " cannot be read", connection->lastError());
    if (!connection->begin()) return odbcFailure(connection, "No transaction", connection->lastError());
    // "Overwrite it?" answered Yes: the old rows go in the same transaction
    // as the new ones come, so a failed run leaves the table as it was.
    if (run.replaceRows && !connection->execute("DELETE FROM " + table_.quotedTable))
      return odbcFailure(connection, "The rows of " + table + " cannot be replaced", connection->lastError());
    std::unique_ptr<SqlRowInsert> insert = SqlRowInsert::prepare(*connection, table_.quotedTable, table_.quotedColumns);
    if (!insert) return odbcFailure(connection, "Rows cannot be added to " + table, connection->lastError());
    run.trace += std::string(" ODBC Point A1") + kCrLf;
    std::vector<std::string> rowValues(columns_.size() + 1);
    const std::size_t units = values.unitCount();
    units_ = units;
    if (values.type() == ExportSetType::Claims837 || values.type() == ExportSetType::Remittances835) {
      if (!insertClaimsInParallel(run, values, *insert, row, rowValues))
        return odbcFailure(connection, "Row " + rowValues[0] + " cannot be added to " + table, insert->lastError());
    } else {
      for (std::size_t unit = 1; unit <= units; ++unit) {
        const std::size_t records = values.recordCount(unit);
        for (std::size_t record = 1; record <= records; ++record) {
          rowValues[0] = odbcRecordKey(++row);
          for (std::size_t c = 0; c < columns_.size(); ++c)
            rowValues[c + 1] = columnValue(run, values, columns_[c], unit, record);
          if (!insert->run(rowValues))
            return odbcFailure(connection, "Row " + rowValues[0] + " cannot be added to " + table,
                               insert->lastError());
          ++run.recordsWritten;
        }
        moveMeter(unit, units);
      }
    }
    insert.reset();
    if (!connection->commit()) return odbcFailure(connection, "The rows cannot be committed", connection->lastError());
    return true;
  }

  // The 837's and 835's values read in blocks of claims on several threads,
  // the rows inserted in file order (and the values cut to their columns
  // counted in that order). False when a row was refused: rowValues[0]
  // holds its key.
  bool insertClaimsInParallel(ExportRun& run, ExportValues& values, SqlRowInsert& insert, std::size_t& row,
                              std::vector<std::string>& rowValues) {
    const bool claims = values.type() == ExportSetType::Claims837;
    std::vector<std::string_view> views(rowValues.size());
    std::vector<std::string> cut(rowValues.size());  // the values cut to their column
    const std::size_t before = run.recordsWritten;
    RowFeed feed(insert, rowValues.size());
    units_ = renderRecordsInParallel(
        values, values.unitCount(), columns_.size(),
        [&](ExportValues& worker, std::size_t unit, std::size_t record, std::size_t c, std::string& text) {
          const std::size_t at = text.size();
          worker.appendValue(unit, record, columns_[c].field, ValueUse::WithoutRunValue, text);
          // In place, as csvCleaned (837) or xmlCleaned (835) cleans it.
          for (auto i = text.begin() + static_cast<std::ptrdiff_t>(at); i != text.end(); ++i)
            if (claims ? *i == ',' : xmlCleansByte(*i)) *i = ' ';
        },
        [&](const std::vector<std::string_view>& cells) {
          if (feed.refused()) return;
          rowValues[0] = odbcRecordKey(++row);
          views[0] = rowValues[0];
          bool whole = true;  // no value cut: the cells go as rendered
          for (std::size_t c = 0; c < columns_.size(); ++c) {
            views[c + 1] = cells[c];
            if (cells[c].size() <= static_cast<std::size_t>(columns_[c].width)) continue;
            // An 837 column keeps one character less than its width.
            const std::size_t width = static_cast<std::size_t>(columns_[c].width) - (claims ? 1 : 0);
            cut[c + 1] = run.cuts.fit(std::string(cells[c]), width, columns_[c].name, run.recordsWritten + 1);
            views[c + 1] = cut[c + 1];
            whole = false;
          }
          if (whole) feed.add(rowValues[0], cells);
          else feed.add(views);
          ++run.recordsWritten;
        });
    std::size_t inserted = 0;
    if (feed.finish(inserted, rowValues[0])) return true;
    run.recordsWritten = before + inserted;
    return false;
  }

  // The value of a 277 or 271 column for a record, cleaned and fitted to
  // its width.
  static std::string columnValue(ExportRun& run, ExportValues& values, const OdbcColumn& column, std::size_t unit,
                                 std::size_t record) {
    std::string text = values.valueOfName(unit, record, column.name, ValueUse::WithoutRunValue).text;
    if (trimBlanks(text).empty()) return {};
    return run.cuts.fit(xmlCleaned(std::move(text)), static_cast<std::size_t>(column.width), column.name,
                        run.recordsWritten + 1);
  }

  OdbcDestination destination_;
  std::vector<OdbcColumn> columns_;
  OdbcTable table_;
  std::size_t units_ = 0;  // the claim units written (over every piece of a file read in pieces)
};

}  // namespace

std::unique_ptr<ExportWriter> odbcWriter() { return std::make_unique<OdbcWriter>(); }

}  // namespace qv::exporting
