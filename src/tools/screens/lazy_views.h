// Views over the tools' compact arrays: a tree model whose items exist only
// as keys into the arrays (the view asks for the rows it shows), and a list
// model of lines made on demand. Neither copies the data into widgets, so a
// file of millions of segments opens without a wait.
#pragma once

#include <QAbstractItemModel>
#include <QAbstractListModel>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QTreeView;
class QListView;
class QWidget;

namespace qv {

// What a lazy tree shows. A node is a key; key 0 is the invisible root
// above the top-level nodes.
class LazyTreeSource {
 public:
  using Key = std::uint64_t;
  virtual ~LazyTreeSource() = default;
  virtual std::size_t childCount(Key parent) const = 0;
  virtual Key child(Key parent, std::size_t row) const = 0;
  virtual Key parent(Key node) const = 0;  // 0 for a top-level node
  virtual std::size_t row(Key node) const = 0;
  virtual std::string text(Key node) const = 0;  // the program's bytes
  // All nodes, when cheap to tell (0: many, do not expand all).
  virtual std::size_t totalNodes() const { return 0; }
};

class LazyTreeModel : public QAbstractItemModel {
 public:
  explicit LazyTreeModel(QObject* parent = nullptr) : QAbstractItemModel(parent) {}
  void setSource(std::shared_ptr<const LazyTreeSource> source);
  const LazyTreeSource* source() const { return source_.get(); }
  // The text of the node at index ("" for none).
  std::string textAt(const QModelIndex& index) const;
  // Shows a folder picture before every node that holds others.
  void setFolderPictures(bool on) { folders_ = on; }

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  std::shared_ptr<const LazyTreeSource> source_;
  bool folders_ = false;
};

// Lines made on demand: count() lines, line(i) the program's bytes.
class LazyLinesModel : public QAbstractListModel {
 public:
  explicit LazyLinesModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
  void setLines(std::size_t count, std::function<std::string(std::size_t)> line);
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  std::size_t count_ = 0;
  std::function<std::string(std::size_t)> line_;
};

// A tree view of the kit's look: one column, no header, uniform rows,
// scrolling both ways; selecting a node beeps and puts its text into the
// main window's title.
QTreeView* addLazyTree(QWidget* parent, const std::string& name, LazyTreeModel* model);
// A read-only list of lines of the kit's look.
QListView* addLazyLines(QWidget* parent, const std::string& name, LazyLinesModel* model);
// Expands the whole tree while it is small, else its top two levels.
void expandWhileSmall(QTreeView* view, const LazyTreeModel& model);

}  // namespace qv
