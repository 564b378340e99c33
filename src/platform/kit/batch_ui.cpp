/*
 * Serves a command-line run without dialogs: alerts, notices and clipboard requests all end in
 * report, which flattens the text and writes it to the error stream and then to the optional sink.
 * Questions return their default; pickers and prompts return empty or no value. offerMeterCancel
 * and closeMeter share a saved SIGINT action and a process-wide flag, so Ctrl+C is caught only
 * between one meter's offer and its close.
 */
#include "platform/kit/batch_ui.h"

#include <signal.h>

#include <atomic>

#include <iostream>

namespace qv {

namespace {

// A message box text may hold CR LF line breaks; one report line keeps them
// as blanks so a log stays one line per message.
std::string oneLine(const std::string& text) {
  // CR is dropped and LF becomes a blank, then trailing blanks go: "Done.\r\nNext\r\n" gives
  // "Done. Next".
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\r') continue;
    out.push_back(c == '\n' ? ' ' : c);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace

BatchUi::BatchUi(std::ostream* err) : err_(err ? err : &std::cerr) {}

void BatchUi::report(const std::string& title, const std::string& text) {
  const std::string line = (title.empty() ? std::string() : title + ": ") + oneLine(text);
  (*err_) << line << '\n';
  err_->flush();
  // The sink gets the same line without the newline, after the stream has it.
  if (sink_) sink_(line);
}

void BatchUi::alert(const std::string& text, const std::string& title) {
  ++alerts_;
  report(title, text);
}

bool BatchUi::askYesNo(const std::string&, const std::string&, bool defaultAnswer) {
  return defaultAnswer;
}

std::string BatchUi::pickOpenFile(const std::string&, const std::string&, const std::string&) {
  return {};
}

std::string BatchUi::pickSaveFile(const std::string&, const std::string&, const std::string&,
                                  const std::string&) {
  return {};
}

std::string BatchUi::pickFolder(const std::string&, const std::string&) { return {}; }

int BatchUi::choose(const std::string&, const std::string&, const std::vector<std::string>&, int) {
  return -1;
}

std::optional<double> BatchUi::askNumber(const std::string&, const std::string&, double, double,
                                         double) {
  return std::nullopt;
}

std::optional<std::string> BatchUi::askText(const std::string&, const std::string&,
                                            const std::string&, bool) {
  return std::nullopt;
}

void BatchUi::notice(const std::string& title, const std::string& text, int) {
  report(title, text);
}

void BatchUi::setClipboardText(const std::string& text) {
  report("Clipboard", std::to_string(text.size()) + " bytes not copied (no clipboard in a batch run)");
}

MeterId BatchUi::openMeter(const std::string&, const std::string&, const std::string&) {
  // Ids start at 1 and only rise, so 0 stays free to mean no meter in cancelMeter_.
  return nextMeter_++;
}
namespace {

std::atomic<bool>& interruptAsked() {
  static std::atomic<bool> asked{false};
  return asked;
}

void onInterrupt(int) { interruptAsked().store(true); }

struct sigaction& savedInterrupt() {
  static struct sigaction saved {};
  return saved;
}

}  // namespace

std::function<bool()> BatchUi::offerMeterCancel(MeterId id) {
  // Only the first meter offered installs the handler; later offers while it is set just get the
  // same poll of the shared flag.
  if (cancelMeter_ == 0) {
    // Cleared first so a Ctrl+C from an earlier meter does not cancel this one; the previous
    // action is saved for closeMeter.
    interruptAsked().store(false);
    struct sigaction action {};
    action.sa_handler = &onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &savedInterrupt());
    cancelMeter_ = id;
    report("Meter", "Press Ctrl+C to cancel");
  }
  return [] { return interruptAsked().load(); };
}

void BatchUi::closeMeter(MeterId id) {
  // Only the meter that installed the handler restores the saved action; id 0 or another meter's
  // id leaves Ctrl+C caught.
  if (id == 0 || id != cancelMeter_) return;
  sigaction(SIGINT, &savedInterrupt(), nullptr);
  cancelMeter_ = 0;
}
void BatchUi::setMeterValue(MeterId, double) {}
void BatchUi::setMeterStatus(MeterId, const std::string&) {}

}  // namespace qv
