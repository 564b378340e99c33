/*
 * Checks the non-desktop Ui implementations. ScriptedUi consumes queued answers in order and
 * records every prompt with a kind, title and text. BatchUi writes alerts and notices to a stream
 * and a log sink and answers with defaults. UiScope swaps the current ui() for its lifetime.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "platform/kit/batch_ui.h"
#include "platform/kit/scripted_ui.h"
#include "platform/kit/ui.h"

// Answers are queued before the questions and taken one per prompt in queue order, so their order
// must match the order of the calls below.
TEST(ScriptedUi, AnswersInOrderAndRecordsEveryPrompt) {
  qv::ScriptedUi ui;
  ui.answerYes();
  ui.answerText("/tmp/a.x12");
  ui.answerChoice(2);
  ui.answerNumber(7.5);
  ui.answerText("secret");
  EXPECT_TRUE(ui.askYesNo("Question", "Proceed?", false));
  EXPECT_EQ(ui.pickOpenFile("Select X12 File", "/tmp", "*.*"), "/tmp/a.x12");
  EXPECT_EQ(ui.choose("Pick", "One of", {"a", "b", "c"}, 0), 2);
  EXPECT_EQ(ui.askNumber("N", "Number", 1, 0, 10), 7.5);
  EXPECT_EQ(ui.askText("Password", "Enter", "", true), "secret");
  ui.alert("Source File or Folder Required.");
  // Six prompts: the five questions plus the alert, which is recorded even though it takes no
  // answer.
  ASSERT_EQ(ui.prompts().size(), 6u);
  EXPECT_EQ(ui.prompts()[1].kind, "open");
  EXPECT_EQ(ui.prompts()[1].title, "Select X12 File");
  EXPECT_EQ(ui.prompts()[5].kind, "alert");
  // An alert is recorded under the fixed title "Alert", with the message as its text.
  EXPECT_EQ(ui.prompts()[5].title, "Alert");
  EXPECT_EQ(ui.prompts()[5].text, "Source File or Folder Required.");
}

// With an empty queue, a yes/no question returns the default it was given, pickers return "",
// choose returns -1 and askText returns no value.
TEST(ScriptedUi, WithoutAnswersQuestionsTakeDefaultsAndPickersCancel) {
  qv::ScriptedUi ui;
  EXPECT_TRUE(ui.askYesNo("Q", "?", true));
  EXPECT_FALSE(ui.askYesNo("Q", "?", false));
  EXPECT_EQ(ui.pickFolder("F", "/"), "");
  EXPECT_EQ(ui.choose("C", "", {"a"}, 0), -1);
  EXPECT_FALSE(ui.askText("T", "", "x").has_value());
  ui.answerCancel();
  EXPECT_EQ(ui.pickSaveFile("S", "/", "*.txt", "format.txt"), "");
  // The save prompt records the suggested file name as its text.
  EXPECT_EQ(ui.promptsOf("save").at(0).text, "format.txt");
}

TEST(ScriptedUi, AnswerOfTheWrongKindIsAnError) {
  qv::ScriptedUi ui;
  ui.answerYes();
  // A yes answer at the head of the queue, met by a file pick, throws std::logic_error rather than
  // being reinterpreted.
  EXPECT_THROW(ui.pickOpenFile("Select", "/", "*.*"), std::logic_error);
}

TEST(BatchUi, ReportsToStandardErrorAndLogAndTakesDefaults) {
  std::ostringstream err;
  qv::BatchUi ui(&err);
  std::vector<std::string> log;
  ui.setLogSink([&](const std::string& l) { log.push_back(l); });
  ui.alert("Cfile <ERROR> FC-Open # 2\r\nnext");
  ui.notice("Printing", "Claims", 2000);
  // The "\r\n" inside the alert is written as a single space. Notices come out as "title: text",
  // one per line.
  EXPECT_EQ(err.str(), "Alert: Cfile <ERROR> FC-Open # 2 next\nPrinting: Claims\n");
  EXPECT_EQ(log, (std::vector<std::string>{"Alert: Cfile <ERROR> FC-Open # 2 next", "Printing: Claims"}));
  EXPECT_EQ(ui.alertCount(), 1);
  EXPECT_FALSE(ui.askYesNo("Q", "?", false));
  EXPECT_TRUE(ui.askYesNo("Q", "?", true));
  EXPECT_EQ(ui.pickOpenFile("Select", "/", "*.*"), "");
  // With no one to answer, askNumber returns no value.
  EXPECT_FALSE(ui.askNumber("N", "", 0, 0, 1).has_value());
  // The meter prints nothing.
  qv::MeterId m = ui.openMeter("Parsing", "Please Stand By..", "");
  ui.setMeterValue(m, 50);
  ui.setMeterStatus(m, "file 1");
  ui.closeMeter(m);
  // The stream is unchanged after the meter calls.
  EXPECT_EQ(err.str(), "Alert: Cfile <ERROR> FC-Open # 2 next\nPrinting: Claims\n");
}

TEST(CurrentUi, SetAndRestored) {
  qv::ScriptedUi scripted;
  {
    qv::UiScope scope(scripted);
    qv::ui().alert("x");
  }
  EXPECT_EQ(scripted.prompts().size(), 1u);
  // After the scope ends, ui() no longer refers to the scripted instance.
  EXPECT_NE(&qv::ui(), static_cast<qv::Ui*>(&scripted));
}

// The clipboard in its three forms: recorded (scripted), a log line and no
// copy (batch), and the passing notice, which is a notice everywhere but
// on the desktop.
TEST(Ui, ClipboardTextAndPassingNotices) {
  qv::ScriptedUi scripted;
  scripted.setClipboardText("A\r\nB\r\n");
  scripted.noticeInPassing("Printing X ....", "Printing X ....", 2000);
  EXPECT_EQ(scripted.clipboardText(), "A\r\nB\r\n");
  ASSERT_EQ(scripted.prompts().size(), 2u);
  EXPECT_EQ(scripted.prompts()[0].kind, "clipboard");
  EXPECT_EQ(scripted.prompts()[1].kind, "notice");

  std::ostringstream err;
  qv::BatchUi batch(&err);
  std::vector<std::string> log;
  batch.setLogSink([&](const std::string& l) { log.push_back(l); });
  batch.setClipboardText("A\r\nB\r\n");
  batch.noticeInPassing("Printing X ....", "Printing X ....", 2000);
  // "A\r\nB\r\n" is 6 bytes, so the batch log reports 6 bytes not copied. The passing notice is
  // logged as title and text, like any notice.
  EXPECT_EQ(log, (std::vector<std::string>{"Clipboard: 6 bytes not copied (no clipboard in a batch run)",
                                           "Printing X ....: Printing X ...."}));
  // Neither the clipboard call nor the passing notice counts as an alert.
  EXPECT_EQ(batch.alertCount(), 0);
}
