// "Form Alignment Offset": the printer alignment of the claim forms kept in
// form.cfg of the current folder. The file is written as soon as the dialog
// opens (so it always exists after), then again by each of its buttons.
#pragma once

#include <functional>
#include <string>

#include "base/slot.h"
#include "forms/form_config.h"

namespace qv::forms {

enum class AlignmentButton {
  Continue,       // keeps the entered offsets
  PrintForm,      // ... and prints the form picture (ARTSWITCH ON)
  UsePreprinted,  // ... and prints on preprinted forms (ARTSWITCH OFF)
  Closed,         // closed otherwise: the file stays as first written
};

struct AlignmentAnswer {
  AlignmentButton button = AlignmentButton::Closed;
  int vertical = 0;
  int horizontal = 0;
};

inline constexpr const char* kPrintsWithFormText = "Currently set to print with form";
inline constexpr const char* kPrintsPreprintedText = "Currently set to print on perprinted forms";

// The dialog shows the values and answers with the button and the entries.
using AlignmentDialog = Slot<AlignmentAnswer(const FormConfig& current)>;
void registerFormAlignmentDialog(AlignmentDialog dialog);

// Runs the dialog (without one registered, only the first write happens);
// the text of form.cfg written last.
std::string runFormAlignment();

}  // namespace qv::forms
