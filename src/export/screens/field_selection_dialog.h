// The field selection dialog (objectName CTLD70204): "Available Fields" on
// the left, the selection on the right, the buttons between and below. It
// is non-modal: the screen that opened it stays usable. Every button calls
// the field selection's own operations (export/field_selection.h).
#pragma once

#include <memory>

#include "export/field_selection.h"

class QWidget;

namespace qv::exporting {

// Builds and shows the dialog over the state; returns it (it deletes itself
// when closed).
QWidget* showFieldSelectionDialog(std::shared_ptr<FieldSelection> state);

}  // namespace qv::exporting
