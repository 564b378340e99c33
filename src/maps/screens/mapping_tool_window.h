// The Parser Mapping Tool window: the working folder's map files, Notepad,
// Review (the map's lines and the labelled view of the current line),
// Generate and Exit. A non-modal window that lives until it is closed.
#pragma once

#include <string>
#include <vector>

#include "maps/mapping_tool.h"
#include "platform/kit/qt/dialog.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QResizeEvent;
class QTableView;

namespace qv::kit {
class ArrayGridModel;
}

namespace qv {

class MappingToolWindow : public kit::KitDialog {
 public:
  MappingToolWindow(QWidget* parent, MappingToolRequest request);

  // "Notepad": opens the selected file in the external editor and closes
  // the tool.
  void openInEditor();
  // "Review": reads the selected file's lines into the review grid.
  void review();
  // "Generate": runs the map generator, shows the map it saved as selected
  // and lists the folder's maps again.
  void generate();

  const std::vector<std::string>& mapFiles() const { return mapFiles_; }
  const std::vector<std::string>& reviewLines() const { return reviewLines_; }
  const std::string& selectedFile() const { return selectedFile_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The current entry of the file list (empty when none is current).
  std::string currentListEntry() const;
  // Selects the file of the current list entry and shows it.
  std::filesystem::path selectCurrentEntry();
  void setSelectedFile(const std::string& path);
  void showMapFiles();
  void showReviewLines();
  void showLabelledView(int row);
  void layOut();

  MappingToolRequest request_;
  std::vector<std::string> mapFiles_{""};
  std::vector<std::string> reviewLines_;
  std::string selectedFile_;

  QPushButton* exit_ = nullptr;
  QPushButton* notepad_ = nullptr;
  QPushButton* review_ = nullptr;
  QPushButton* generate_ = nullptr;
  QTableView* fileGrid_ = nullptr;
  kit::ArrayGridModel* fileModel_ = nullptr;
  QTableView* reviewGrid_ = nullptr;
  kit::ArrayGridModel* reviewModel_ = nullptr;
  QLineEdit* workingFolderLabel_ = nullptr;
  QLineEdit* selectedFileLabel_ = nullptr;
  QPlainTextEdit* detail_ = nullptr;
};

// Registers the window with the maps core, so that openMappingTool (from the
// menu or the Database Parser) opens it.
void installMappingToolWindow();

}  // namespace qv
