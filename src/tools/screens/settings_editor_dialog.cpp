#include "tools/screens/settings_editor_dialog.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/kit/qt/controls.h"
#include "platform/kit/ui.h"
#include "tools/settings_editor.h"

namespace qv {

namespace {

using kit::Place;

// 480/1.6 by 640/1.2 pixels.
constexpr double kHeightDivisor = 1.6;
constexpr double kWidthDivisor = 1.2;
constexpr double kButtonRow = 8.5;
constexpr int kMargin = 8;

}  // namespace

SettingsEditorDialog::SettingsEditorDialog(QWidget* parent, const std::filesystem::path& folder)
    : kit::KitDialog(parent, "o66100", "V7.INI Editor", kit::px(kit::dialogSize(kHeightDivisor, kWidthDivisor).width),
                     kit::px(kit::dialogSize(kHeightDivisor, kWidthDivisor).height)),
      file_(settingsFileIn(folder)) {
  // The buttons stand on the bottom edge and the field takes the dialog's
  // width and height above them, so long setting lines stay readable and no
  // room is left empty below the buttons.
  QPushButton* saveButton = kit::addButton(this, "Save", "Save", Place{kButtonRow, 16, 3.5, 2.2}, [this] { save(); });
  QPushButton* exitButton = kit::addButton(this, "Exit", "Exit", Place{kButtonRow, 22, 3.5, 2.2}, [this] { reject(); });
  const int buttonTop = height() - saveButton->height() - kMargin;
  saveButton->move(saveButton->x(), buttonTop);
  exitButton->move(exitButton->x(), buttonTop);
  const kit::UnitRect origin = kit::unitRect(1, 1, 0, 0);
  editor_ = kit::addMemo(this, "oeditor", "", Place{1, 1, 1, 1}, false);
  editor_->setGeometry(kit::px(origin.x), kit::px(origin.y), width() - 2 * kit::px(origin.x),
                       buttonTop - kMargin - kit::px(origin.y));
  // The text is UTF-8 made from the file's Windows-1252 bytes, not a
  // program text: it goes to the widget as it is.
  editor_->setPlainText(QString::fromStdString(settingsFileEditorText(file_)));
  editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
  makeResizable(320, 200);
  kit::follow(this, editor_, kit::Follow::Width | kit::Follow::Height);
  kit::follow(this, saveButton, kit::Follow::BottomEdge);
  kit::follow(this, exitButton, kit::Follow::BottomEdge);
  // The settings are what the window is for: typing goes into them first.
  setTabOrder(editor_, saveButton);
  setTabOrder(saveButton, exitButton);
  editor_->setFocus();
}

std::string SettingsEditorDialog::editorText() const {
  // The raw text: toPlainText() would turn a no-break space (0xA0 in the
  // file) into a blank. Lines are kept apart by paragraph separators there.
  QString text = editor_->document()->toRawText();
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));
  return text.toStdString();
}

void SettingsEditorDialog::save() {
  const bool changed = editor_->document()->isModified();
  if (!saveSettingsFileText(file_, editorText())) return;
  editor_->document()->setModified(false);
  // The program reads its settings when it starts: say so, rather than
  // let the user wonder why a new value (OPENWITH=) is not yet in use.
  if (changed)
    ui().alert("The settings were saved in " + file_.string() +
                   ". The new values apply when the program is started again.",
               "V7.INI Editor");
  accept();
}

void SettingsEditorDialog::reject() {
  if (editor_->document()->isModified() &&
      !ui().askYesNo("V7.INI Editor", "Discard the changes made to " + file_.string() + "?", false))
    return;
  kit::KitDialog::reject();
}

void showSettingsEditor(const std::filesystem::path& folder) {
  SettingsEditorDialog dialog(kit::dialogParent(), folder);
  dialog.runModal();
}

void installSettingsEditorWindow() { setSettingsEditorWindow(&showSettingsEditor); }

}  // namespace qv
