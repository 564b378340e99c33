// How the X12 file tools do their long work (reading, comparing, masking):
// the screens register a runner that does it off the GUI thread while the
// windows keep painting and the meter moves; without one (tests, a build
// without screens) the work runs in place.
#pragma once

#include <functional>
#include <string>

#include "base/slot.h"

namespace qv {

using ToolWorkRunner = WorkRunner;
void setToolWorkRunner(ToolWorkRunner runner);
void runToolWork(const std::function<void()>& work);

// The meter of the file tools: moved to the share of bytes read after every
// block. Opens with "Parsing File " + file and the caption "Please Wait..".
class FileToolMeter {
 public:
  explicit FileToolMeter(const std::string& file);
  ~FileToolMeter();
  FileToolMeter(const FileToolMeter&) = delete;
  FileToolMeter& operator=(const FileToolMeter&) = delete;
  // A share done of a file of total bytes; with several files, the part
  // names which one (0-based) of count.
  void moved(unsigned long long done, unsigned long long total, int part = 0, int count = 1);

 private:
  int meter_;
};

}  // namespace qv
