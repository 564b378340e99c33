/*
 * Keeps form.cfg of the current folder in step with the alignment dialog. It starts from the
 * stored file, or from defaults with revision "0805" when there is none, and writes it back at
 * once. A dialog registered beforehand then sets the offsets and the art switch, and the file is
 * written again.
 */
#include "forms/form_alignment.h"

#include <filesystem>

#include "platform/kit/ui.h"

namespace qv::forms {

namespace {

AlignmentDialog& registeredDialog() {
  static AlignmentDialog dialog;
  return dialog;
}

}  // namespace

void registerFormAlignmentDialog(AlignmentDialog dialog) { registeredDialog() = std::move(dialog); }

std::string runFormAlignment() {
  const std::filesystem::path folder = std::filesystem::current_path();
  FormConfig config;
  config.revision = "0805";
  if (std::optional<FormConfig> stored = readFormConfig(folder)) config = *stored;
  const std::filesystem::path file = formConfigFile(folder);
  std::string error;
  // A failed write raises an alert, but the text of the values is still returned.
  auto write = [&] {
    if (!writeFormConfig(file, config, error)) ui().alert(error);
    return formConfigText(config.vertical, config.horizontal, config.artSwitch, config.revision);
  };
  std::string written = write();
  if (!registeredDialog()) return written;
  const AlignmentAnswer answer = registeredDialog()(config);
  if (answer.button == AlignmentButton::Closed) return written;
  // The entered numbers are stored as three-character entries, so 5 becomes "  5".
  config.vertical = offsetEntry(answer.vertical);
  config.horizontal = offsetEntry(answer.horizontal);
  if (answer.button == AlignmentButton::PrintForm) config.artSwitch = "ON";
  if (answer.button == AlignmentButton::UsePreprinted) config.artSwitch = "OFF";
  return write();
}

}  // namespace qv::forms
