// The questions of a map generation on the desktop: the choosers as rows of
// buttons with "Exit", the count prompt as a whole number with "Continue",
// and the text prompts ("Save Map") with "Continue" and "Cancel", each as
// wide as its title and its text need, so nothing is cut. Every other
// call goes on to the Ui it wraps.
#pragma once

#include "platform/kit/ui.h"

namespace qv {

class MapPromptUi : public Ui {
 public:
  explicit MapPromptUi(Ui& target) : target_(target) {}

  int choose(const std::string& title, const std::string& text, const std::vector<std::string>& options,
             int defaultIndex) override;
  std::optional<double> askNumber(const std::string& title, const std::string& text, double initial,
                                  double minimum, double maximum) override;
  std::optional<std::string> askText(const std::string& title, const std::string& text,
                                     const std::string& initial, bool masked = false) override;

  void alert(const std::string& text, const std::string& title = "Alert") override { target_.alert(text, title); }
  bool askYesNo(const std::string& title, const std::string& text, bool defaultAnswer) override {
    return target_.askYesNo(title, text, defaultAnswer);
  }
  std::string pickOpenFile(const std::string& title, const std::string& startFolder,
                           const std::string& mask) override {
    return target_.pickOpenFile(title, startFolder, mask);
  }
  std::string pickSaveFile(const std::string& title, const std::string& startFolder, const std::string& mask,
                           const std::string& suggestedName) override {
    return target_.pickSaveFile(title, startFolder, mask, suggestedName);
  }
  std::string pickFolder(const std::string& title, const std::string& startFolder) override {
    return target_.pickFolder(title, startFolder);
  }
  void notice(const std::string& title, const std::string& text, int milliseconds) override {
    target_.notice(title, text, milliseconds);
  }
  void noticeInPassing(const std::string& title, const std::string& text, int milliseconds) override {
    target_.noticeInPassing(title, text, milliseconds);
  }
  void setClipboardText(const std::string& text) override { target_.setClipboardText(text); }
  MeterId openMeter(const std::string& caption, const std::string& message,
                    const std::string& statusText) override {
    return target_.openMeter(caption, message, statusText);
  }
  void closeMeter(MeterId id) override { target_.closeMeter(id); }
  void setMeterValue(MeterId id, double percent) override { target_.setMeterValue(id, percent); }
  void setMeterStatus(MeterId id, const std::string& text) override { target_.setMeterStatus(id, text); }

 private:
  Ui& target_;
};

}  // namespace qv
