// Long work off the GUI thread: a Ui that hands every call of a worker
// thread to the GUI thread and waits for the answer, and a runner that does
// a piece of work on a worker while the windows keep painting.
#pragma once

#include <functional>

#include "platform/kit/ui.h"

class QObject;

namespace qv {

// Forwards every call to target on the GUI thread (a blocking queued call
// from a worker; a direct call on the GUI thread itself) and returns its
// answer. Widgets may only be touched on the GUI thread, so the Qt Ui cannot
// be called from a worker directly.
class GuiThreadUi : public Ui {
 public:
  explicit GuiThreadUi(Ui& target);
  ~GuiThreadUi() override;
  GuiThreadUi(const GuiThreadUi&) = delete;
  GuiThreadUi& operator=(const GuiThreadUi&) = delete;

  // True while a forwarded call is being answered on the GUI thread (its
  // boxes must take the user's input).
  bool answering() const { return answering_ > 0; }

  void alert(const std::string& text, const std::string& title = "Alert") override;
  bool askYesNo(const std::string& title, const std::string& text, bool defaultAnswer) override;
  std::string pickOpenFile(const std::string& title, const std::string& startFolder,
                           const std::string& mask) override;
  std::string pickSaveFile(const std::string& title, const std::string& startFolder, const std::string& mask,
                           const std::string& suggestedName) override;
  std::string pickFolder(const std::string& title, const std::string& startFolder) override;
  int choose(const std::string& title, const std::string& text, const std::vector<std::string>& options,
             int defaultIndex) override;
  std::optional<double> askNumber(const std::string& title, const std::string& text, double initial,
                                  double minimum, double maximum) override;
  std::optional<std::string> askText(const std::string& title, const std::string& text,
                                     const std::string& initial, bool masked = false) override;
  void notice(const std::string& title, const std::string& text, int milliseconds) override;
  void noticeInPassing(const std::string& title, const std::string& text, int milliseconds) override;
  void setClipboardText(const std::string& text) override;
  MeterId openMeter(const std::string& caption, const std::string& message,
                    const std::string& statusText) override;
  void closeMeter(MeterId id) override;
  void setMeterValue(MeterId id, double percent) override;
  void setMeterStatus(MeterId id, const std::string& text) override;
  // The target's Cancel offered on the GUI thread; its answer may be read
  // on any thread, the worker's included.
  std::function<bool()> offerMeterCancel(MeterId id) override;

 private:
  void onGuiThread(const std::function<void()>& call);

  Ui& target_;
  QObject* guiObject_;  // lives on the GUI thread; queued calls run in its thread
  int answering_ = 0;
};

// Runs work on a worker thread while a local event loop turns on the GUI
// thread: windows repaint, timers fire and the meter moves; ui() answers
// through a GuiThreadUi for the time of the work. The user's clicks and keys
// outside the boxes the work asks with are dropped, as under a modal
// dialog, so no second run starts inside this one. An exception of the work
// is thrown again here. Without a QApplication, or when called off the GUI
// thread, the work runs in place.
void runOffGuiThread(const std::function<void()>& work);

// Makes runOffGuiThread the runner's way of doing a dialog run's work.
void installDialogRunWork();

}  // namespace qv
