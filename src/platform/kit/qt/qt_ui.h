// The desktop Ui: message boxes, file dialogs, input dialogs, timed notices
// and the progress meter dialog, parented to the active window.
#pragma once

#include <QDialog>
#include <QPointer>
#include <atomic>
#include <functional>
#include <map>
#include <memory>

#include "platform/kit/ui.h"

namespace qv::kit {

// A widget property: true on a widget that takes the user's input while
// work holds the other windows (the meter's Cancel, the one way to stop it).
inline constexpr const char* kTakesInputWhileWorking = "qvTakesInputWhileWorking";

class QtUi : public Ui {
 public:
  ~QtUi() override;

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
  // A notice box that closes by itself while the caller goes on.
  void noticeInPassing(const std::string& title, const std::string& text, int milliseconds) override;
  void setClipboardText(const std::string& text) override;
  MeterId openMeter(const std::string& caption, const std::string& message,
                    const std::string& statusText) override;
  void closeMeter(MeterId id) override;
  void setMeterValue(MeterId id, double percent) override;
  void setMeterStatus(MeterId id, const std::string& text) override;
  // A "Cancel" button ("ocancel") under the meter's lines.
  std::function<bool()> offerMeterCancel(MeterId id) override;

  // The meter dialog of an id (nullptr when it is not open).
  QDialog* meterDialog(MeterId id) const;

 private:
  // True when the caller is not on the screens' thread: the call was posted
  // there instead of made.
  static bool postedToScreensThread(std::function<void()> call);
  std::map<MeterId, QPointer<QDialog>> meters_;
  // The pressed flag of each meter's Cancel: a second offer on one meter
  // answers from the same button.
  std::map<MeterId, std::shared_ptr<std::atomic<bool>>> cancels_;
  MeterId nextMeter_ = 1;
};

// From now on an opener that fails after it started (no program for the
// kind of file) is told in an Alert, shown on the GUI thread, naming the
// file and the reason, followed by hint (what the user can do about it).
// stopReportingLaunchFailures ends that before the application goes.
void reportLaunchFailuresInAlerts(const std::string& hint);
void stopReportingLaunchFailures();

// Builds the progress meter dialog "o702mtr" (shown by openMeter): the
// meter, "Percent" and "Complete", the message "otitle" and the status line
// "omdisp".
QDialog* buildMeterDialog(QWidget* parent, const std::string& caption, const std::string& message,
                          const std::string& statusText);

}  // namespace qv::kit
