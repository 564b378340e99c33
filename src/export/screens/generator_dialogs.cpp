/*
 * Runs the map generator's three small modal dialogs, each on the kit's dialog parent. Every
 * dialog keeps its answer in a local that a button lambda sets by reference, presets that local so
 * that closing the window returns the default, and is deleted after runModal returns, when no
 * lambda can still run.
 */
#include "export/screens/generator_dialogs.h"

#include <QLineEdit>

#include "export/fields/map_generator.h"
#include "platform/kit/qt/controls.h"
#include "platform/kit/qt/dialog.h"
#include "platform/kit/qt/text.h"

namespace qv::exporting {

int runTransactionTypeDialog() {
  static const char* kTypes[] = {"837I", "837P", "837D", "835", "270", "271", "276", "277"};
  auto* dialog = kit::KitDialog::sized(kit::dialogParent(), "CTL702MAPE", kSelectTransactionTypeTitle, 1.6, 2);
  int answer = 1;
  // Button i answers i + 1 in kTypes order: "835" at index 3 gives 4 and sits at column 0.6 + 2.1
  // * 3 = 6.9.
  for (int i = 0; i < 8; ++i) {
    kit::addButton(dialog, std::string("o") + kTypes[i], kTypes[i], {0.6 + 2.1 * i, 12, 5, 2.0, 1},
                   [dialog, i, &answer] {
                     answer = i + 1;
                     dialog->accept();
                   });
  }
  dialog->runModal();
  delete dialog;
  return answer;
}

std::string runCountDialog(const std::string& defaultText, const std::string& question) {
  auto* dialog = kit::KitDialog::sized(kit::dialogParent(), "CTL702MAPB", question, 5, 1.6);
  kit::addLabel(dialog, "oQuestion", question, {0.6, 1, 22, 1.5, 1});
  QLineEdit* entry = kit::addEdit(dialog, "oCount", defaultText, {2.4, 1, 3, 1.5, 1});
  // Three characters at most, so a count above 999 cannot be typed.
  entry->setMaxLength(3);
  kit::addButton(dialog, "oContinue", "Continue", {2.4, 12, 6, 2.0, 1}, [dialog] { dialog->accept(); });
  entry->setFocus();
  entry->selectAll();
  dialog->runModal();
  // The text is read before delete, since the entry belongs to the dialog.
  const std::string text = kit::fromQt(entry->text());
  delete dialog;
  return text;
}

int runFileTypeDialog() {
  auto* dialog = kit::KitDialog::sized(kit::dialogParent(), "CTL702MAPC", kSelectFileTypeTitle, 4, 3);
  // Preset to CSV's 1; only XML changes it to 2.
  int answer = 1;
  kit::addButton(dialog, "oXml", "XML", {0.8, 2, 5, 2.0, 1}, [dialog, &answer] {
    answer = 2;
    dialog->accept();
  });
  kit::addLabel(dialog, "oPreferred", "(Preferred)", {1.1, 14, 8, 1.5, 1});
  kit::addButton(dialog, "oCsv", "CSV", {3.2, 2, 5, 2.0, 1}, [dialog, &answer] {
    answer = 1;
    dialog->accept();
  });
  dialog->runModal();
  delete dialog;
  return answer;
}

}  // namespace qv::exporting
