// The claim forms' screens: "Form Alignment Offset", the form image window
// "test", "Paste and Load X12 File"; and their registration at start-up.
#pragma once

namespace qv::forms {

// Registers the forms with the claim list services, the "Form Control"
// button, the alignment dialog and the image painter.
void registerFormScreens();

}  // namespace qv::forms
