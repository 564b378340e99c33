// The X12 file information window ("o65200"): the outline tree, the
// counters and totals, and the control-character report of one file.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/kit/qt/dialog.h"
#include "tools/file_info.h"

class QLabel;
class QTreeView;
class QListView;

namespace qv {

class LazyTreeModel;
class LazyLinesModel;

class FileInformationWindow : public kit::KitDialog {
 public:
  FileInformationWindow(QWidget* parent, std::filesystem::path initialFolder);
  // Reads the file (off the GUI thread, with the meter) and shows it.
  void showFile(const std::filesystem::path& file);
  // "Select a File": asks for the file and shows it.
  void selectFile();

  QTreeView* tree() const { return tree_; }
  const FileInformation* information() const { return info_.get(); }

 private:
  void show(std::shared_ptr<const FileInformation> info);

  std::filesystem::path initialFolder_;
  std::shared_ptr<const FileInformation> info_;
  LazyTreeModel* treeModel_;
  LazyLinesModel* reportModel_;
  QTreeView* tree_;
  QListView* report_;
  QLabel* batches_;
  QLabel* claims_;
  QLabel* claimsTotal_;
  QLabel* remittances_;
  QLabel* remittanceTotal_;
  QLabel* serviceCount_;
  QLabel* serviceTotal_;
};

void installFileInformationWindow();

}  // namespace qv
