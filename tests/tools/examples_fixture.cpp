/*
 * Records each opening of the parser and conversion runner dialogs in a process-wide list and
 * installs the recorders for the length of one test. SetUp clears the recordings and the queued
 * side effects, enters the temporary working folder and the scripted UI, saves the dialog
 * functions in place and swaps in the recorders. TearDown restores those functions and releases
 * the scopes in reverse order. Each recorder returns the request with its type cleared.
 */
#include "examples_fixture.h"

namespace qvtest {

std::vector<DialogCall>& dialogCalls() {
  // A function-local static, so one list is shared by every test in the process; SetUp clears it
  // before each test.
  static std::vector<DialogCall> calls;
  return calls;
}

std::vector<std::function<void(const qv::ParseRequest&)>>& conversionSideEffects() {
  static std::vector<std::function<void(const qv::ParseRequest&)>> effects;
  return effects;
}

namespace {

qv::ParseRequest recordParserDialog(const qv::RunRequest& door, qv::ParseRequest request, const std::string& schema) {
  dialogCalls().push_back(
      {"parser", door.startFolder.string(), door.workingFolder.string(), request, schema, door.mode,
       door.downloadFolder.string()});
  request.type.clear();  // "Exit"
  return request;
}

qv::ParseRequest recordConversionDialog(const qv::RunRequest& door, qv::ParseRequest request) {
  // Conversion calls always record WithDialog, whatever the door's mode, and keep no schema or
  // download folder.
  dialogCalls().push_back({"conversion", door.startFolder.string(), door.workingFolder.string(), request, "",
                           qv::RunnerMode::WithDialog});
  // Each call takes at most one queued effect, front first, so the Nth conversion call runs the
  // Nth effect. The effect is copied out before the erase, which would otherwise destroy it. An
  // empty function is used up but not called.
  if (!conversionSideEffects().empty()) {
    auto effect = conversionSideEffects().front();
    conversionSideEffects().erase(conversionSideEffects().begin());
    if (effect) effect(request);
  }
  request.type.clear();
  return request;
}

}  // namespace

void ExamplesTest::SetUp() {
  dialogCalls().clear();
  conversionSideEffects().clear();
  // The current folder is entered before the UI scope opens, and TearDown resets them in the
  // reverse order.
  inWork_.emplace(work_.path());
  uiScope_.emplace(ui_);
  // Saved so that TearDown puts back whatever was installed, not a null function.
  previousParser_ = qv::parserDialog();
  previousConversion_ = qv::conversionDialog();
  qv::setParserDialog(&recordParserDialog);
  qv::setConversionDialog(&recordConversionDialog);
}

void ExamplesTest::TearDown() {
  qv::setParserDialog(previousParser_);
  qv::setConversionDialog(previousConversion_);
  uiScope_.reset();
  inWork_.reset();
  // Reset last; an optional that was never emplaced is left as it is.
  server_.reset();
}

bool ExamplesTest::startServer() {
  // The server serves the served_ folder. A false result means no server is running.
  server_.emplace(served_.path());
  return server_->running();
}

void ExamplesTest::writeSettings(const std::string& examplesLines) {
  // The header line ends in CR LF, so the given lines should carry their own CR LF endings.
  writeFile(work_ / "v7.ini", "[EXAMPLES]\r\n" + examplesLines);
}

std::vector<std::string> ExamplesTest::alerts() const {
  std::vector<std::string> texts;
  for (const auto& prompt : ui_.promptsOf("alert")) texts.push_back(prompt.text);
  return texts;
}

}  // namespace qvtest
