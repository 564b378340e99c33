// A Ui for tests: answers are queued in order and every prompt is recorded
// with its kind, title and text. When no answer is queued a question takes
// its default and a picker or prompt is cancelled, as in a batch run. An
// answer of the wrong kind for the prompt met throws std::logic_error, so a
// test notices when the code asked something other than expected.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "platform/kit/ui.h"

namespace qv {

class ScriptedUi : public Ui {
 public:
  // One recorded prompt. kind is one of "alert", "yesno", "open", "save",
  // "folder", "choose", "number", "text", "notice", "clipboard" (its text
  // is the text set).
  struct Prompt {
    std::string kind;
    std::string title;
    std::string text;
  };

  // One recorded meter operation: "open", "close", "value", "status",
  // "cancel" (a Cancel offered).
  struct MeterEvent {
    std::string op;
    MeterId id = 0;
    double value = 0;
    std::string text;
  };

  // Queue answers, used in order by the next prompts that take answers.
  void answerYes() { push({Answer::YesNo, true, {}, 0, 0}); }
  void answerNo() { push({Answer::YesNo, false, {}, 0, 0}); }
  // A path for a file or folder picker, or a text for a text prompt.
  void answerText(const std::string& text) { push({Answer::Text, false, text, 0, 0}); }
  void answerNumber(double number) { push({Answer::Number, false, {}, number, 0}); }
  void answerChoice(int index) { push({Answer::Choice, false, {}, 0, index}); }
  // Cancels whatever prompt comes next (a question gets its default).
  void answerCancel() { push({Answer::Cancel, false, {}, 0, 0}); }

  const std::vector<Prompt>& prompts() const { return prompts_; }
  const std::vector<MeterEvent>& meterEvents() const { return meterEvents_; }
  // Answers still queued.
  std::size_t pendingAnswers() const { return answers_.size(); }
  // The prompts of one kind, in order.
  std::vector<Prompt> promptsOf(const std::string& kind) const;
  // True while the meter is open; its last value and status text.
  bool meterIsOpen(MeterId id) const;
  double meterValue(MeterId id) const;
  std::string meterStatus(MeterId id) const;
  void clear();

  void alert(const std::string& text, const std::string& title = "Alert") override;
  bool askYesNo(const std::string& title, const std::string& text, bool defaultAnswer) override;
  std::string pickOpenFile(const std::string& title, const std::string& startFolder,
                           const std::string& mask) override;
  std::string pickSaveFile(const std::string& title, const std::string& startFolder,
                           const std::string& mask, const std::string& suggestedName) override;
  std::string pickFolder(const std::string& title, const std::string& startFolder) override;
  int choose(const std::string& title, const std::string& text,
             const std::vector<std::string>& options, int defaultIndex) override;
  std::optional<double> askNumber(const std::string& title, const std::string& text,
                                  double initial, double minimum, double maximum) override;
  std::optional<std::string> askText(const std::string& title, const std::string& text,
                                     const std::string& initial, bool masked = false) override;
  void notice(const std::string& title, const std::string& text, int milliseconds) override;
  void setClipboardText(const std::string& text) override;
  // The text last set on the clipboard.
  const std::string& clipboardText() const { return clipboard_; }
  MeterId openMeter(const std::string& caption, const std::string& message,
                    const std::string& statusText) override;
  void closeMeter(MeterId id) override;
  void setMeterValue(MeterId id, double percent) override;
  void setMeterStatus(MeterId id, const std::string& text) override;
  // Records a "cancel" meter event; the answer is what cancelMeters set.
  std::function<bool()> offerMeterCancel(MeterId id) override;
  // Answers every offered meter cancel with yes from now on.
  void cancelMeters(bool cancel = true) { *cancelMeters_ = cancel; }

 private:
  struct Answer {
    enum Kind { YesNo, Text, Number, Choice, Cancel } kind;
    bool yes;
    std::string text;
    double number;
    int index;
  };
  struct Meter {
    bool open = false;
    double value = 0;
    std::string status;
  };

  void push(Answer a) { answers_.push_back(std::move(a)); }
  // Records the prompt and takes the next answer; false when none is queued
  // or the answer cancels. Throws when the answer is of another kind.
  bool take(const std::string& kind, const std::string& title, const std::string& text,
            Answer::Kind expected, Answer& out);

  std::deque<Answer> answers_;
  std::vector<Prompt> prompts_;
  std::shared_ptr<std::atomic<bool>> cancelMeters_ = std::make_shared<std::atomic<bool>>(false);
  std::vector<MeterEvent> meterEvents_;
  std::map<MeterId, Meter> meters_;
  MeterId nextMeter_ = 1;
  std::string clipboard_;
};

}  // namespace qv
