// The examples browser and sample-projects windows: the tree of what the
// server offers, the tree of what is installed locally, the local folder,
// and buttons for the file chooser and the logs. Non-modal windows that
// live until they are closed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/kit/qt/dialog.h"
#include "tools/examples.h"
#include "tools/projects.h"

class QLineEdit;
class QPushButton;
class QResizeEvent;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv {

// Which of the two tools a window is.
enum class ExamplesTool {
  Examples,  // "o63300": examples installed and run
  Projects,  // "o63600": sample projects downloaded and run
};

class ExamplesWindow : public kit::KitDialog {
 public:
  ExamplesWindow(QWidget* parent, ExamplesTool tool, ExamplesWindowRequest request);

  // "Download List of Available ...": fetches the list and refills the
  // available tree, expanded. A failed fetch leaves the tree as it was.
  void downloadList();
  // What selecting a text of either tree does: install or download from the
  // available tree, run from the local tree; the local tree is refilled
  // afterwards.
  void selectAvailable(const std::string& text);
  void selectLocal(const std::string& text);
  // "Folder": the user chooses the local folder.
  void chooseFolder();
  // "Browse Files": the "View File Using" chooser on the local folder.
  void browseFiles();

  // The local folder the field names.
  std::filesystem::path folder() const;
  void setFolder(const std::filesystem::path& folder);

  QTreeWidget* availableTree() const { return available_; }
  QTreeWidget* localTree() const { return local_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fillAvailable();
  void fillLocal();
  void layOut();

  ExamplesTool tool_;
  ExamplesWindowRequest request_;
  std::string manifest_;                     // examples: the last manifest.xml
  std::vector<AvailableProject> projects_;   // projects: the last projects.xml

  QTreeWidget* available_ = nullptr;
  QTreeWidget* local_ = nullptr;
  QLineEdit* folderField_ = nullptr;
};

// The "View File Using" chooser: asks for a file in folder and, when it
// exists, offers the viewers for it in a modal dialog ("o63301" for the
// examples, "o63601" for the projects).
void chooseFileViewer(const std::filesystem::path& folder, ExamplesMode mode, QWidget* opener,
                      const std::string& productCode, ExamplesTool tool);

// Registers both windows with the tools core and lets their downloads run
// off the GUI thread.
void installExamplesWindows();

}  // namespace qv
