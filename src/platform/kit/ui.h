// The one channel through which core code talks to the user: alerts, yes/no
// questions, file and folder pickers, choosers, prompts, timed notices and
// the progress meter.
//
// Three implementations exist: the Qt one (platform/kit/qt/qt_ui.h) for the
// desktop, ScriptedUi (scripted_ui.h) for tests and BatchUi (batch_ui.h) for
// command-line runs. Core code never includes Qt; it calls qv::ui().
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qv {

// Identifies one open progress meter dialog; 0 means "no meter".
using MeterId = int;

class Ui {
 public:
  virtual ~Ui() = default;

  // A warning box (title "Alert" unless given) with an OK button.
  virtual void alert(const std::string& text, const std::string& title = "Alert") = 0;

  // A yes/no question. Where no user can answer (batch runs), the
  // question's default answer is taken.
  virtual bool askYesNo(const std::string& title, const std::string& text, bool defaultAnswer) = 0;

  // File and folder pickers. mask is a pattern such as "*.*" or "*.dbf".
  // They return the chosen path, or an empty text when cancelled.
  virtual std::string pickOpenFile(const std::string& title, const std::string& startFolder,
                                   const std::string& mask) = 0;
  virtual std::string pickSaveFile(const std::string& title, const std::string& startFolder,
                                   const std::string& mask, const std::string& suggestedName) = 0;
  virtual std::string pickFolder(const std::string& title, const std::string& startFolder) = 0;

  // Lets the user pick one of options; returns its index, or -1 when
  // cancelled.
  virtual int choose(const std::string& title, const std::string& text,
                     const std::vector<std::string>& options, int defaultIndex) = 0;

  // Numeric and text prompts; nullopt when cancelled. A masked text prompt
  // hides what is typed (passwords).
  virtual std::optional<double> askNumber(const std::string& title, const std::string& text,
                                          double initial, double minimum, double maximum) = 0;
  virtual std::optional<std::string> askText(const std::string& title, const std::string& text,
                                             const std::string& initial, bool masked = false) = 0;

  // A notice that closes by itself after milliseconds.
  virtual void notice(const std::string& title, const std::string& text, int milliseconds) = 0;
  // The same notice without holding the caller: the work it announces goes
  // on while it shows. By default the same as notice.
  virtual void noticeInPassing(const std::string& title, const std::string& text, int milliseconds) {
    notice(title, text, milliseconds);
  }

  // Sets the clipboard's text (Windows-1252 bytes). The desktop sets the
  // system clipboard; a batch run has none and logs that it kept the text.
  // By default nothing happens.
  virtual void setClipboardText(const std::string& text) { (void)text; }

  // The progress meter dialog: a caption, a fixed message, a meter from 0 to
  // 100 and a status line. Operations on an id that is not open do nothing.
  virtual MeterId openMeter(const std::string& caption, const std::string& message,
                            const std::string& statusText) = 0;
  virtual void closeMeter(MeterId id) = 0;
  virtual void setMeterValue(MeterId id, double percent) = 0;
  virtual void setMeterStatus(MeterId id, const std::string& text) = 0;
  // Lets the user cancel the work an open meter shows (a "Cancel" button;
  // in a batch run, Ctrl+C while the meter is open). The answer tells, on
  // any thread, whether the user asked to cancel. By default nothing is
  // offered and the answer is always no.
  virtual std::function<bool()> offerMeterCancel(MeterId id) {
    (void)id;
    return [] { return false; };
  }
};

// The process-wide current Ui. Until setUi is called it is a BatchUi that
// writes to standard error, so core code always has somewhere to report.
Ui& ui();
// Makes ui() answer with the given object (not owned); nullptr restores the
// default batch Ui.
void setUi(Ui* ui);

// Installs a Ui for the lifetime of the object and restores the previous
// one afterwards (tests).
class UiScope {
 public:
  explicit UiScope(Ui& ui);
  ~UiScope();
  UiScope(const UiScope&) = delete;
  UiScope& operator=(const UiScope&) = delete;

 private:
  Ui* previous_;
};

}  // namespace qv
