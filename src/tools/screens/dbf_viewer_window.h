// The DBF viewer's window: a modal dialog titled and labelled with the
// table's file name, over a grid that reads the records it shows.
#pragma once

#include <QAbstractTableModel>
#include <filesystem>
#include <memory>

#include "platform/kit/qt/dialog.h"

class QTableView;

namespace qv {

class DbfTable;

// Columns: the record number, the deleted mark ("*"), then the fields.
class DbfGridModel : public QAbstractTableModel {
 public:
  DbfGridModel(std::unique_ptr<DbfTable> table, QObject* parent = nullptr);
  ~DbfGridModel() override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  std::unique_ptr<DbfTable> table_;
};

class DbfViewerDialog : public kit::KitDialog {
 public:
  DbfViewerDialog(QWidget* parent, std::unique_ptr<DbfTable> table, const std::filesystem::path& file);
  QTableView* grid() const { return grid_; }

 private:
  QTableView* grid_;
};

void installDbfViewerWindow();

}  // namespace qv
