// The run-time error handler: an error that nothing else handled (an
// exception escaping a screen action, or std::terminate) is written to
// "error.log" in the current folder and shown in a box, so the program
// never just vanishes.
#pragma once

#include <functional>
#include <string>

namespace qv {

// Writes "error.log" in the current folder describing the error and shows
// its text through the current Ui. Returns the text written.
std::string reportRunTimeError(const std::string& what);

// Runs action; an exception that escapes it is reported as above and false
// is returned. Screen actions and slots run through this (the Qt
// application does it for every event it delivers).
bool runGuarded(const std::function<void()>& action);

// The description of the exception being handled (inside a catch block or a
// terminate handler); "unknown error" for a non-standard one.
std::string describeCurrentException();

// Makes std::terminate report the error as above and end the process with
// status 3.
void installTerminateHandler();

// Errors reported in this run.
int runTimeErrorCount();

}  // namespace qv
