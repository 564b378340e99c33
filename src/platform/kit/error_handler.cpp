/*
 * Turns an unhandled error into a report: reportRunTimeError counts it, writes its lines to
 * error.log in the current folder through replaceFile, and shows them through the current Ui
 * unless a report is already being shown. runGuarded and the terminate handler both feed it the
 * text from describeCurrentException; the terminate path then ends the process at once.
 */
#include "platform/kit/error_handler.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/kit/ui.h"
#include "platform/files/files.h"

namespace qv {

namespace {

std::atomic<int> errorCount{0};
std::atomic<bool> reporting{false};

std::string timeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "Date: %m/%d/%Y  Time: %H:%M:%S", &tm);
  return buf;
}

void onTerminate() {
  std::string what = "program terminated";
  // describeCurrentException rethrows, and a bare throw with no active exception would call
  // std::terminate again, hence the check.
  if (std::current_exception()) what = describeCurrentException();
  reportRunTimeError(what);
  // _Exit ends the process without running destructors or atexit handlers.
  std::_Exit(3);
}

}  // namespace

std::string describeCurrentException() {
  try {
    // Must run while an exception is active: the rethrow lets each catch below pick the
    // description.
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (const std::string& s) {
    return s;
  } catch (const char* s) {
    return s ? s : "unknown error";
  } catch (...) {
    return "unknown error";
  }
}

std::string reportRunTimeError(const std::string& what) {
  ++errorCount;
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::current_path(ec);
  std::vector<std::string> lines = {
      "Quorvane Run-time Error",
      timeStamp(),
      "Error: " + what,
      "Folder: " + folder.string(),
  };
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  // A failed current_path leaves folder empty, and the log is then written as a relative
  // error.log.
  std::filesystem::path logPath = folder.empty() ? std::filesystem::path("error.log") : folder / "error.log";
  bool written = replaceFile(logPath, wholeFileText(lines), ec);
  std::string shown = text + (written ? "\r\nThis report was written to error.log."
                                      : "\r\nerror.log could not be written: " + ec.message());
  // A second error while the first one is being shown only goes to the log
  // and to standard error; the box is never stacked.
  if (reporting.exchange(true)) {
    std::fputs(shown.c_str(), stderr);
    return text;
  }
  try {
    ui().alert(shown, "Run-time Error");
  } catch (...) {
    std::fputs(shown.c_str(), stderr);
  }
  reporting = false;
  return text;
}

bool runGuarded(const std::function<void()>& action) {
  try {
    action();
    return true;
  } catch (...) {
    reportRunTimeError(describeCurrentException());
    return false;
  }
}

void installTerminateHandler() { std::set_terminate(onTerminate); }

int runTimeErrorCount() { return errorCount; }

}  // namespace qv
