// The "Data Dictionary" window and its dialogs: the tables tree on the left,
// the detail tree of the chosen field on the right and "Exit"; the modal
// "Options", table and field dialogs that its nodes open. What a node does
// is decided in the core (maps/data_dictionary.h); the window runs it and
// rebuilds both trees after every choice, so a change shows at once.
#pragma once

#include <filesystem>
#include <string>

#include "maps/data_dictionary.h"
#include "platform/kit/qt/dialog.h"

class QTreeWidget;
class QTreeWidgetItem;
class QPushButton;

namespace qv {

class DataDictionaryWindow : public kit::KitDialog {
 public:
  DataDictionaryWindow(QWidget* parent, std::filesystem::path folder);

  // Runs what choosing a node of a tree does, then rebuilds both trees.
  void choose(const std::string& nodeText, DictionaryTree tree);
  // Rebuilds the left tree and shows detailNode in the detail tree.
  void refresh(const std::string& detailNode = {});

  const std::filesystem::path& folder() const { return folder_; }

 private:
  void chooseLater(QTreeWidgetItem* item, DictionaryTree tree);

  std::filesystem::path folder_;
  QTreeWidget* tables_ = nullptr;
  QTreeWidget* detail_ = nullptr;
  QPushButton* exit_ = nullptr;
};

// The modal dialogs.
void showDictionaryOptions();
void showDictionaryTableDialog(const std::filesystem::path& folder, const std::string& nodeText, TableDialogMode mode);
void showDictionaryFieldDialog(const std::filesystem::path& folder, const std::string& target, FieldDialogMode mode);

// Registers the window and its dialogs with the maps core, so that
// openDataDictionary (the menu's "Data Dictionary") opens them.
void installDataDictionaryWindow();

}  // namespace qv
