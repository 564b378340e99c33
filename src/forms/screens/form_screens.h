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

// One page's picture: 712 × 920 pixels for the sheet, the page painted as
// the printer paints it.
QImage drawFormImage(const print::RecordedPage& page);
// Saves each page's picture in the format as its file (written to a
// temporary name and renamed) and shows the first in the window "test" on
// the desktop.
bool paintFormImages(const std::vector<print::RecordedPage>& pages, FormImageFormat format,
                     const std::vector<std::filesystem::path>& files, std::string& error);

}  // namespace qv::forms
