// The shared "Search" and "Go To Segement" dialogs and the hub's test-mode
// dialog, driven headless.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "modal_script.h"
#include "platform/kit/scripted_ui.h"
#include "base/state.h"
#include "test_support.h"
#include "viewer/entry_points.h"
#include "viewer/screens/entry_points.h"

namespace qv {
namespace {

using qvtest::ModalScript;

// Both prompt dialogs are read through their first QLineEdit.
QLineEdit* field(QWidget* d) { return d->findChild<QLineEdit*>(); }

TEST(SearchDialog, ReturnsTheFieldWithItsBlanks) {
  struct Case {
    const char* name;
    std::string previous;
    // byFrame closes the dialog as its window frame would, instead of clicking Find; the typed
    // text still comes back.
    const char* typed;  // nullptr: leave the field as it is
    bool byFrame;
    std::string want;
  };
  const Case cases[] = {
      {"unchanged", "nm1", nullptr, false, "nm1" + std::string(37, ' ')},
      {"typed", std::string(40, ' '), "CLM*A1", false, "CLM*A1"},
      {"frame", "abc", "HL*2", true, "HL*2"},
      {"frame unchanged", "", nullptr, true, std::string(40, ' ')},
      {"long", std::string(45, 'x'), nullptr, false, std::string(45, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string shown;
    ModalScript script;
    script.then("CTL702SEEK", [&](QWidget* d) {
      EXPECT_EQ(d->windowTitle(), "Search");
      EXPECT_TRUE(d->isModal());
      shown = field(d)->text().toStdString();
      // The whole text starts out selected, so the first key typed replaces it.
      EXPECT_EQ(field(d)->selectedText(), field(d)->text());  // typing replaces the old text
      if (c.typed) field(d)->setText(c.typed);
      if (c.byFrame) d->close();
      else d->findChild<QPushButton*>("Find")->click();
    });
    EXPECT_EQ(CTL702SEEK(c.previous), c.want);
    // Expected display: previous text padded to 40, or kept whole when it is already 40 or longer.
    EXPECT_EQ(shown, c.previous.size() < 40 ? c.previous + std::string(40 - c.previous.size(), ' ') : c.previous);
  }
}

TEST(GoToDialog, ReturnsTheNumberInTheField) {
  struct Case {
    const char* name;
    long number;
    const char* typed;
    long want;
  };
  const Case cases[] = {
      {"unchanged", 17, nullptr, 17},
      {"typed", 1, "250", 250},
      {"empty", 3, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModalScript script;
    script.then("CTL702GOTO", [&](QWidget* d) {
      EXPECT_EQ(d->windowTitle(), "Go To Segement");
      EXPECT_EQ(field(d)->text().toStdString(), std::to_string(c.number));
      if (c.typed) field(d)->setText(c.typed);
      d->findChild<QPushButton*>("Go To")->click();
    });
    EXPECT_EQ(CTL702GOTO(c.number), c.want);
  }
}

TEST(ViewerHubTestMode, ShowsItsMessagesAndTheEmptyX12Dialog) {
  ScriptedUi sui;
  UiScope scope(sui);
  bool shown = false;
  ModalScript script;
  script.then("CTLD70200", [&](QWidget* d) {
    shown = true;
    // In HubTest mode the hub shows this dialog with exactly one button, Exit, and nothing else.
    EXPECT_EQ(d->windowTitle(), "X12");
    auto buttons = d->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text(), "Exit");
    buttons[0]->click();
  });
  EXPECT_EQ(CTLD70200("P", 0, "", qvtest::fixture("x12/two_sets.x12").string(), "", ViewerOutputMode::HubTest), "");
  EXPECT_TRUE(shown);
  // The only prompts are these two alerts, in this order.
  ASSERT_EQ(sui.promptsOf("alert").size(), 2u);
  EXPECT_EQ(sui.promptsOf("alert")[0].text, "in");
  EXPECT_EQ(sui.promptsOf("alert")[1].text, "now here here");
  // The file is not loaded: no question on its two sets, no meter.
  EXPECT_TRUE(sui.promptsOf("yesno").empty());
  EXPECT_TRUE(sui.meterEvents().empty());
  // Even this mode, which loads nothing, must leave RunMode at Interactive.
  EXPECT_EQ(state().RunMode, qv::RunMode::Interactive);
}

}  // namespace
}  // namespace qv
