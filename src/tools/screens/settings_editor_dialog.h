// The settings-file editor ("o66100", "V7.INI Editor"): the text of v7.ini
// in a plain editing field, "Save" (writes it whole and closes; a refused
// save keeps the dialog and its text) and "Exit" (closes, writes nothing).
#pragma once

#include <filesystem>

#include "platform/kit/qt/dialog.h"

class QPlainTextEdit;

namespace qv {

class SettingsEditorDialog : public kit::KitDialog {
 public:
  // Edits the settings file of folder.
  SettingsEditorDialog(QWidget* parent, const std::filesystem::path& folder);

  void save();
  // Exit, Escape and the window's close: text typed and not saved is
  // discarded only when the user says so.
  void reject() override;
  QPlainTextEdit* editor() const { return editor_; }
  // The editor's text as the core takes it (UTF-8, "\n" between lines).
  std::string editorText() const;

 private:
  std::filesystem::path file_;
  QPlainTextEdit* editor_ = nullptr;
};

// Shows the editor on folder's settings file modally.
void showSettingsEditor(const std::filesystem::path& folder);

// Registers the editor with the tools core.
void installSettingsEditorWindow();

}  // namespace qv
