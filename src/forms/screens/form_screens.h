// The claim forms' screens: "Form Alignment Offset", the form image window
// "test", "Paste and Load X12 File"; and their registration at start-up.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "forms/form_alignment.h"
#include "forms/form_outputs.h"

namespace qv::forms {

// Registers the forms with the claim list services, the "Form Control"
// button, the alignment dialog and the image painter.
void registerFormScreens();

// The modal "Form Alignment Offset" dialog (objectName CTL702PRTK; entries
// "overtical", "ohorizontal"; buttons by caption).
AlignmentAnswer runAlignmentDialog(const FormConfig& current);

// The modal "Paste and Load X12 File" dialog: the box's text on
// "Continue", nothing when closed otherwise.
std::optional<std::string> runPasteDialog();

// One page's picture: lines 4 to 64 of the page, each character in its
// cell, moved right by the offset.
QImage drawFormImage(const FormImagePage& page, int horizontalOffset);
// Saves test.bmp / test.tif (test_<n>.* for page n > 1) in the folder and
// shows the first in the window "test".
bool paintFormImages(const std::vector<FormImagePage>& pages, int horizontalOffset,
                     const std::filesystem::path& folder, std::string& error);

}  // namespace qv::forms
