// Finding and closing the program's top-level windows in screen tests.
#pragma once

#include <string_view>

class QWidget;

namespace qvtest {

// The visible top-level window with this object name ("CTLD70206", ...),
// or nullptr.
QWidget* topLevel(std::string_view objectName);

// Closes every top-level window and lets the closing events run.
void closeAllWindows();

}  // namespace qvtest
