// Thin helpers that create controls at positions of the standard dialog
// sizing (rows of 16 pixels, columns of 9.6 or 9 pixels, widths in 16-pixel
// units, heights in column units), with the given object name and one of
// the five standard fonts. A one-line control is never made lower than its
// font needs, and a button never narrower than its caption, so texts are
// always readable.
#pragma once

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/kit/sizing.h"

class QWidget;
class QLabel;
class QPushButton;
class QLineEdit;
class QCheckBox;
class QComboBox;
class QListWidget;
class QProgressBar;
class QTableView;
class QAbstractItemView;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class QPlainTextEdit;

namespace qv::kit {

// Where a control goes, and how it looks.
struct Place {
  double row = 0;
  double column = 0;
  double width = 0;   // 16-pixel units
  double height = 0;  // column units
  int font = 1;
  double columnUnit = kColumn;
};

// Moves and sizes a widget to a place and gives it its font.
void place(QWidget* widget, const Place& at, bool oneLine = true);

QLabel* addLabel(QWidget* parent, const std::string& name, const std::string& text, const Place& at);
QPushButton* addButton(QWidget* parent, const std::string& name, const std::string& text, const Place& at,
                       std::function<void()> onClick = {});
// An entry field; inputMask is a Qt input mask ("" for none); masked hides
// what is typed (passwords).
QLineEdit* addEdit(QWidget* parent, const std::string& name, const std::string& text, const Place& at,
                   bool masked = false, const std::string& inputMask = "");
QPlainTextEdit* addMemo(QWidget* parent, const std::string& name, const std::string& text, const Place& at,
                        bool readOnly = false);
QCheckBox* addCheck(QWidget* parent, const std::string& name, const std::string& text, bool checked,
                    const Place& at);
QComboBox* addCombo(QWidget* parent, const std::string& name, const std::vector<std::string>& items,
                    const Place& at, bool editable = false);
QListWidget* addList(QWidget* parent, const std::string& name, const std::vector<std::string>& items,
                     const Place& at);
// A meter from 0 to total.
QProgressBar* addMeter(QWidget* parent, const std::string& name, const Place& at, int total = 100);
QTreeWidget* addTree(QWidget* parent, const std::string& name, const Place& at);
// Adds a node under parent (nullptr: a top-level node) and returns it.
QTreeWidgetItem* addTreeNode(QTreeWidget* tree, QTreeWidgetItem* parent, const std::string& text);

// A one-column list over lines the caller keeps: the view asks for the rows
// it shows, and only those are turned into display text, so a list of
// 250,000 lines holds no item per line. textOf(row) gives row `row` (from
// 0) as shown; the lines must outlive the model.
class LineListModel : public QAbstractListModel {
 public:
  using TextOf = std::function<QString(std::size_t)>;
  // Whether row `row` begins with `prefix`, case ignored.
  using StartsWith = std::function<bool(std::size_t row, const QString& prefix)>;
  LineListModel(std::string title, std::size_t count, TextOf textOf, QObject* parent = nullptr);
  // The type-ahead (a view's keyboard search) asks whether a row begins with
  // what was typed: for lines that are costly to make, startsWith can tell
  // without making most of them. Without it the rows' texts are compared.
  void setStartsWith(StartsWith startsWith) { startsWith_ = std::move(startsWith); }
  // The lines changed: `count` of them, read through the same textOf.
  void setCount(std::size_t count);
  std::size_t count() const { return count_; }
  QString text(std::size_t row) const { return textOf_(row); }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits = 1,
                        Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap)) const override;

 private:
  std::string title_;
  std::size_t count_;
  TextOf textOf_;
  StartsWith startsWith_;
};

// The view of such a list, beside addTree: one column titled `title`, rows
// of one height, no branches, in the given font, with its model made and
// set after the view is set up (a font set later lays out every row
// again). The caller places it (a layout or place()).
QTreeView* addLineList(QWidget* parent, const std::string& name, const std::string& title, std::size_t count,
                       LineListModel::TextOf textOf, int font = 1, LineListModel** model = nullptr);

// A grid over an array of rows of texts; the array is held by the model and
// replaced with setRows.
class ArrayGridModel : public QAbstractTableModel {
 public:
  explicit ArrayGridModel(std::vector<std::string> headers, QObject* parent = nullptr);
  void setRows(std::vector<std::vector<std::string>> rows);
  const std::vector<std::vector<std::string>>& rows() const { return rows_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  std::vector<std::string> headers_;
  std::vector<std::vector<std::string>> rows_;
};

QTableView* addGrid(QWidget* parent, const std::string& name, const std::vector<std::string>& headers,
                    const Place& at, ArrayGridModel** model = nullptr);

// Ctrl+C on a list or grid copies its current line.
void copyCurrentLineOnCtrlC(QAbstractItemView* view);

}  // namespace qv::kit
