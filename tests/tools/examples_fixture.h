// Shared set-up of the examples and sample-project tests: a local HTTP
// server over a folder, a current folder whose v7.ini names it, a scripted
// Ui, and recording stand-ins for the Database Parser and conversion
// dialogs (each records the request it was opened with and answers "Exit",
// so nothing runs).
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/parse_request.h"
#include "http_fixture_server.h"
#include "parse/run/conversion_runner.h"
#include "parse/run/runner.h"
#include "platform/kit/scripted_ui.h"
#include "test_support.h"

namespace qvtest {

// One opening of a runner's dialog.
struct DialogCall {
  std::string kind;  // "parser" or "conversion"
  std::string startFolder;
  std::string workingFolder;
  qv::ParseRequest request;
  std::string schema;
  qv::RunnerMode mode = qv::RunnerMode::NotGiven;
  std::string downloadFolder = {};  // the folder whose schema keeps its tables inside it
};

// The calls of the recording dialogs, in order, and what a conversion
// dialog call does before it answers (a test may write the file a real
// conversion would have written).
std::vector<DialogCall>& dialogCalls();
std::vector<std::function<void(const qv::ParseRequest&)>>& conversionSideEffects();

class ExamplesTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the server over served_; false (and the test should skip) when
  // python3 is missing.
  bool startServer();
  // Writes v7.ini in the current folder with the given [EXAMPLES] lines.
  void writeSettings(const std::string& examplesLines);
  std::vector<std::string> alerts() const;

  TempDir served_;
  TempDir work_;
  std::optional<CurrentDir> inWork_;
  std::optional<HttpFixtureServer> server_;
  qv::ScriptedUi ui_;
  std::optional<qv::UiScope> uiScope_;
  qv::ParserDialogFunction previousParser_ = nullptr;
  qv::ConversionDialogFunction previousConversion_ = nullptr;
};

}  // namespace qvtest
