// The X12 file compare window ("o63400"): the report, the two files as a
// tree of segments, elements and components, and the comparison tree.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/kit/qt/dialog.h"
#include "tools/file_compare.h"

class QTreeView;
class QListView;

namespace qv {

class LazyTreeModel;
class LazyLinesModel;

class FileCompareWindow : public kit::KitDialog {
 public:
  FileCompareWindow(QWidget* parent, std::filesystem::path initialFolder);
  // "Select a File": asks for the base and the compared file and compares them.
  void selectFiles();
  // Reads and compares the files (off the GUI thread, with the meter).
  void compare(const std::filesystem::path& base, const std::filesystem::path& compared);

  QTreeView* fileTree() const { return fileTree_; }
  QTreeView* comparisonTree() const { return comparisonTree_; }
  QListView* report() const { return report_; }

 private:
  void clear();

  std::filesystem::path initialFolder_;
  std::shared_ptr<const CompareResult> result_;
  LazyTreeModel* fileModel_;
  LazyTreeModel* comparisonModel_;
  LazyLinesModel* reportModel_;
  QTreeView* fileTree_;
  QTreeView* comparisonTree_;
  QListView* report_;
};

void installFileCompareWindow();

}  // namespace qv
