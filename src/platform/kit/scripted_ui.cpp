/*
 * Implements Ui without any windows: every prompt is appended to prompts_ as a kind, title and
 * text, and questions are answered in order from the answers_ queue. Meters are kept in a map of
 * open flag, value and status. Every meter call is also logged in meterEvents_, so both final
 * state and call order can be checked afterwards.
 */
#include "platform/kit/scripted_ui.h"

#include <stdexcept>

namespace qv {

// Returns copies of the recorded prompts of one kind, in the order they were made.
std::vector<ScriptedUi::Prompt> ScriptedUi::promptsOf(const std::string& kind) const {
  std::vector<Prompt> out;
  for (const auto& p : prompts_)
    if (p.kind == kind) out.push_back(p);
  return out;
}

bool ScriptedUi::meterIsOpen(MeterId id) const {
  auto it = meters_.find(id);
  return it != meters_.end() && it->second.open;
}

double ScriptedUi::meterValue(MeterId id) const {
  auto it = meters_.find(id);
  // An unknown id reads as 0; a closed meter keeps the last value it took while open.
  return it == meters_.end() ? 0 : it->second.value;
}

std::string ScriptedUi::meterStatus(MeterId id) const {
  auto it = meters_.find(id);
  return it == meters_.end() ? std::string() : it->second.status;
}

// nextMeter_ is not reset, so ids handed out after a clear never match meters from before it.
void ScriptedUi::clear() {
  answers_.clear();
  prompts_.clear();
  meterEvents_.clear();
  meters_.clear();
  clipboard_.clear();
}

bool ScriptedUi::take(const std::string& kind, const std::string& title, const std::string& text,
                      Answer::Kind expected, Answer& out) {
  // The prompt is recorded before the queue is looked at, so it appears even when no answer is
  // queued.
  prompts_.push_back({kind, title, text});
  // An empty queue returns false, and each caller falls back to its own default: defaultAnswer, an
  // empty string, -1 or nullopt.
  if (answers_.empty()) return false;
  Answer a = answers_.front();
  // A wrong kind throws and leaves the answer at the front of the queue; a Cancel fits any prompt.
  if (a.kind != expected && a.kind != Answer::Cancel)
    throw std::logic_error("scripted answer of the wrong kind for " + kind + " prompt \"" + title +
                           "\"");
  answers_.pop_front();
  // A Cancel is consumed but answers like an empty queue.
  if (a.kind == Answer::Cancel) return false;
  out = std::move(a);
  return true;
}

void ScriptedUi::alert(const std::string& text, const std::string& title) {
  prompts_.push_back({"alert", title, text});
}

bool ScriptedUi::askYesNo(const std::string& title, const std::string& text, bool defaultAnswer) {
  Answer a;
  return take("yesno", title, text, Answer::YesNo, a) ? a.yes : defaultAnswer;
}

std::string ScriptedUi::pickOpenFile(const std::string& title, const std::string&,
                                     const std::string&) {
  Answer a;
  return take("open", title, {}, Answer::Text, a) ? a.text : std::string();
}

std::string ScriptedUi::pickSaveFile(const std::string& title, const std::string&,
                                     const std::string&, const std::string& suggestedName) {
  Answer a;
  // A save prompt records the suggested name as its text; start folder and mask are not recorded.
  return take("save", title, suggestedName, Answer::Text, a) ? a.text : std::string();
}

std::string ScriptedUi::pickFolder(const std::string& title, const std::string&) {
  Answer a;
  return take("folder", title, {}, Answer::Text, a) ? a.text : std::string();
}

int ScriptedUi::choose(const std::string& title, const std::string& text,
                       const std::vector<std::string>&, int) {
  Answer a;
  // The scripted index is returned without checking it against the options.
  return take("choose", title, text, Answer::Choice, a) ? a.index : -1;
}

std::optional<double> ScriptedUi::askNumber(const std::string& title, const std::string& text,
                                            double, double, double) {
  Answer a;
  if (take("number", title, text, Answer::Number, a)) return a.number;
  return std::nullopt;
}

std::optional<std::string> ScriptedUi::askText(const std::string& title, const std::string& text,
                                               const std::string&, bool) {
  Answer a;
  if (take("text", title, text, Answer::Text, a)) return a.text;
  return std::nullopt;
}

void ScriptedUi::notice(const std::string& title, const std::string& text, int) {
  // Like alert, a notice is only recorded and consumes no answer.
  prompts_.push_back({"notice", title, text});
}

void ScriptedUi::setClipboardText(const std::string& text) {
  prompts_.push_back({"clipboard", "", text});
  clipboard_ = text;
}

MeterId ScriptedUi::openMeter(const std::string& caption, const std::string& message,
                              const std::string& statusText) {
  MeterId id = nextMeter_++;
  // Each meter opens at value 0 with the given status; the event's text joins caption, message and
  // status with "|".
  meters_[id] = Meter{true, 0, statusText};
  meterEvents_.push_back({"open", id, 0, caption + "|" + message + "|" + statusText});
  return id;
}

void ScriptedUi::closeMeter(MeterId id) {
  // The close is logged even for an unknown id.
  meterEvents_.push_back({"close", id, 0, {}});
  auto it = meters_.find(id);
  if (it != meters_.end()) it->second.open = false;
}

void ScriptedUi::setMeterValue(MeterId id, double percent) {
  meterEvents_.push_back({"value", id, percent, {}});
  auto it = meters_.find(id);
  // A value is logged in every case but stored only while the meter is open.
  if (it != meters_.end() && it->second.open) it->second.value = percent;
}

void ScriptedUi::setMeterStatus(MeterId id, const std::string& text) {
  meterEvents_.push_back({"status", id, 0, text});
  auto it = meters_.find(id);
  if (it != meters_.end() && it->second.open) it->second.status = text;
}

std::function<bool()> ScriptedUi::offerMeterCancel(MeterId id) {
  meterEvents_.push_back({"cancel", id, 0, ""});
  // Every offer shares the one cancelMeters_ flag and reads it at each call, so setting it later
  // reports Cancel for every meter at once.
  return [answer = cancelMeters_] { return answer->load(); };
}

}  // namespace qv
