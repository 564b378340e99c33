/*
 * Builds and shows the window that reports a finished parser run. The run's summary lines appear
 * as selectable text. Up to twenty failure texts go in a red read-only list, followed by a count
 * of those left out. Two buttons open the parse log or close the window. installRunSummaryWindow
 * hands the builder to the runner, so each summary the runner reports opens a new window of its
 * own. The log's path is fixed as an absolute path while the window is built, then captured by the
 * button's handler.
 */
#include "parse/screens/run_summary_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "base/identity.h"
#include "platform/files/files.h"
#include "platform/kit/launcher.h"
#include "platform/kit/qt/dialog.h"
#include "platform/kit/qt/fonts.h"
#include "platform/kit/qt/text.h"
#include "platform/kit/ui.h"

namespace qv {

namespace {

// At most this many failure texts are listed; parse.log has them all.
constexpr std::size_t kFailuresShown = 20;

// Checking first means a missing log gives a "Not found" alert naming the file and its folder,
// instead of a launcher error.
void openLogFile(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    ui().alert(file.filename().string() + "  Not found " + file.parent_path().string());
    return;
  }
  std::string error;
  if (!launch(file.string(), &error)) ui().alert(file.string() + " could not be opened: " + error);
}

// For a source ending in a separator, filename() is empty, so the whole text is used; for example
// "C:/in/" stays "C:/in/", while "C:/in/a.x12" gives "a.x12".
std::string fileNameOf(const std::string& source) {
  const std::string name = std::filesystem::path(source).filename().string();
  return name.empty() ? source : name;
}

}  // namespace

QWidget* showRunSummaryWindow(const RunSummary& summary) {
  auto* window = new kit::KitDialog(nullptr, "oRunSummary", productTitle(summary.productCode), 0, 0);
  // The caption first, then the file and the outcome, so that the
  // summaries of several runs can be told apart.
  const QString dash = QString::fromUtf8(" \u2014 ");
  window->setWindowTitle(window->windowTitle() + dash + kit::toQt(fileNameOf(summary.source)) + dash +
                         (summary.failed() ? "Run Failed" : "Run Finished"));
  window->setMinimumSize(360, 0);
  window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  auto* layout = new QVBoxLayout(window);
  std::string text;
  for (const std::string& line : runSummaryLines(summary)) text += line + "\n";
  // Drops the newline added after the last line, so the label ends without a blank line.
  text.pop_back();
  auto* figures = new QLabel(kit::toQt(text), window);
  figures->setObjectName("oRunFigures");
  figures->setFont(kit::standardQFont(1));
  figures->setTextInteractionFlags(Qt::TextSelectableByMouse);
  figures->setWordWrap(true);
  layout->addWidget(figures);
  if (!summary.failures.empty()) {
    std::string failures;
    // For example, with 25 failures the first 20 are listed and then "... 5 more in the log" is
    // added.
    for (std::size_t i = 0; i < summary.failures.size() && i < kFailuresShown; ++i)
      failures += summary.failures[i] + "\n";
    if (summary.failures.size() > kFailuresShown)
      failures += "... " + std::to_string(summary.failures.size() - kFailuresShown) + " more in the log\n";
    auto* list = new QPlainTextEdit(kit::toQt(failures), window);
    list->setObjectName("oRunFailures");
    list->setReadOnly(true);
    list->setStyleSheet("color: #b00000;");
    list->setMinimumHeight(80);
    layout->addWidget(list, 1);
  }
  auto* buttons = new QHBoxLayout;
  auto* viewLog = new QPushButton("View Parse Log", window);
  viewLog->setObjectName("oViewParseLog");
  auto* ok = new QPushButton("OK", window);
  ok->setObjectName("oOK");
  ok->setDefault(true);
  buttons->addWidget(viewLog);
  buttons->addStretch(1);
  buttons->addWidget(ok);
  layout->addLayout(buttons);
  // The log is named where the run wrote it, whatever folder is current
  // when the button is pressed.
  const std::filesystem::path logFile = std::filesystem::absolute(resolveUserPath(summary.logFile));
  // The lambda holds its own copy of the path, so the button keeps working after the summary it
  // came from is gone.
  QObject::connect(viewLog, &QPushButton::clicked, window, [logFile] { openLogFile(logFile); });
  QObject::connect(ok, &QPushButton::clicked, window, &QDialog::close);
  window->adjustSize();
  window->showAsWindow(kit::mainWindow());
  ok->setFocus();
  return window;
}

void installRunSummaryWindow() {
  // The returned window is not kept; per the header, the window deletes itself when closed.
  setRunSummaryScreen([](const RunSummary& summary) { showRunSummaryWindow(summary); });
}

}  // namespace qv
