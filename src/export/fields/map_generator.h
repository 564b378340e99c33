// The export map generator behind "Generate Map": writes the XML map of a
// transaction type from questions instead of a hand-made selection, then
// opens it in the text editor.
//
//   generateExportMap(folder);   // "Select Transaction Type", yes/no per group, counts
//
// The user picks the type (837I, 837P, 837D, 835, 270, 271, 276, 277),
// answers yes or no for each group of fields and gives the counts of the
// repeated groups; each count is asked again until it lies in its range.
// Every question goes through the Ui (the three small dialogs are
// registered by the screens; without them the Ui's chooser and text prompt
// ask), so the whole dialogue runs in a test with scripted answers.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "base/slot.h"

namespace qv::exporting {

// The types the generator knows, in the order of its buttons (1 to 8).
enum class GeneratorType { I837 = 1, P837, D837, X835, X270, X271, X276, X277 };
// "837I" ... "277".
std::string generatorTypeLabel(GeneratorType type);
// "v7837i.xml" ... "v7277.xml".
std::string generatorFileName(GeneratorType type);

// The whole run in the folder.
void generateExportMap(const std::filesystem::path& folder);
// The field lines of the type's questions (step 4 alone).
std::string generatorFieldLines(GeneratorType type);

// "Select Transaction Type": 1 to 8; closed otherwise 1.
int askGeneratorType();
// The count dialog: the text entered (three digits at most), preset to the
// default.
std::string askGeneratorCount(const std::string& defaultText, const std::string& question);
// "Select File Type": 2 XML, 1 CSV; closed otherwise 1.
int askMapFileType();
// The number a text begins with (blanks before it skipped); 0 for none.
int leadingCount(const std::string& text);
// Adds a name to a list: form 2 appends its XML field line, form 1 joins
// with ",".
std::string addMapName(const std::string& list, const std::string& name, int form);

// The same questions through the Ui's chooser and text prompt.
int askGeneratorTypeThroughUi();
std::string askGeneratorCountThroughUi(const std::string& defaultText, const std::string& question);
int askMapFileTypeThroughUi();

// The dialogs the screens provide; an empty one asks through the Ui.
struct GeneratorDialogs {
  Slot<int()> chooseType;  // 1 to 8
  Slot<std::string(const std::string& defaultText, const std::string& question)> askCount;
  Slot<int()> chooseFileType;  // 1 or 2
};
void registerGeneratorDialogs(GeneratorDialogs dialogs);

inline constexpr const char* kSelectTransactionTypeTitle = "Select Transaction Type";
inline constexpr const char* kSelectFileTypeTitle = "Select File Type";

}  // namespace qv::exporting
