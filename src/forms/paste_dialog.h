// "Paste and Load X12 File": text pasted into a box is written whole to a
// file named after the caller's name with ".tmp" appended.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/slot.h"

namespace qv::forms {

// The registered dialog returns the box's text on "Continue", nothing when
// it was closed otherwise.
using PasteDialog = Slot<std::optional<std::string>()>;
void registerPasteDialog(PasteDialog dialog);

// Shows the dialog and writes its text to name + ".tmp" on "Continue"; the
// file name either way. A failed write is an Alert.
std::string pasteAndLoad(const std::string& name);

}  // namespace qv::forms
