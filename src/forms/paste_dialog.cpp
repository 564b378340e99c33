/*
 * Keeps one registered paste dialog in a function-local static and writes the text it returns to a
 * .tmp file.
 */
#include "forms/paste_dialog.h"

#include <system_error>

#include "platform/files/files.h"
#include "platform/kit/ui.h"

namespace qv::forms {

namespace {

PasteDialog& registeredDialog() {
  static PasteDialog dialog;
  return dialog;
}

}  // namespace

void registerPasteDialog(PasteDialog dialog) { registeredDialog() = std::move(dialog); }

std::string pasteAndLoad(const std::string& name) {
  const std::string file = name + ".tmp";
  // With no dialog registered, or the dialog closed, nothing is written, but the name is still
  // returned.
  if (!registeredDialog()) return file;
  const std::optional<std::string> text = registeredDialog()();
  if (!text) return file;
  std::error_code ec;
  if (!replaceFile(resolveUserPath(file), *text, ec)) ui().alert(file + " cannot be written: " + ec.message() + ".");
  return file;
}

}  // namespace qv::forms
