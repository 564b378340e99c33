// The Ui of command-line runs: no dialog is ever shown. Alerts and notices
// go to the run's log sink (when one is set) and to standard error;
// questions take their default answer; pickers and prompts are cancelled;
// the progress meter prints nothing.
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "platform/kit/ui.h"

namespace qv {

class BatchUi : public Ui {
 public:
  using LogSink = std::function<void(const std::string& line)>;

  // err is where alerts and notices are printed (standard error by default).
  explicit BatchUi(std::ostream* err = nullptr);

  // The run's log: every alert and notice is also handed to it as one line.
  void setLogSink(LogSink sink) { sink_ = std::move(sink); }

  // Number of alerts reported so far (a failed run reports at least one).
  int alertCount() const { return alerts_; }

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
  // Logs "Clipboard: <n> bytes not copied (no clipboard in a batch run)".
  void setClipboardText(const std::string& text) override;
  MeterId openMeter(const std::string& caption, const std::string& message,
                    const std::string& statusText) override;
  void closeMeter(MeterId id) override;
  void setMeterValue(MeterId id, double percent) override;
  void setMeterStatus(MeterId id, const std::string& text) override;
  // Ctrl+C while the meter is open asks to cancel instead of ending the
  // program (the meter's closing restores the program's own handling).
  std::function<bool()> offerMeterCancel(MeterId id) override;

 private:
  void report(const std::string& title, const std::string& text);

  std::ostream* err_;
  LogSink sink_;
  int alerts_ = 0;
  MeterId nextMeter_ = 1;
  MeterId cancelMeter_ = 0;  // the meter Ctrl+C cancels, 0: none
};

}  // namespace qv
