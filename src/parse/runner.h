// The Database Parser request runner: the single entry for parse runs.
#pragma once

#include <string>

namespace qv {

// mode: 3 asks for the Database Parser dialog, 0 runs without it;
// kRunnerNoMode (no mode given) counts as neither.
inline constexpr int kRunnerNoMode = -1;

// Runs one request and returns the log text.
std::string CTLD61203(const std::string& productCode, const std::string& type, const std::string& source,
                      const std::string& destination, const std::string& options,
                      const std::string& workingFolder, const std::string& startFolder,
                      const std::string& pathSeparator, int mode = kRunnerNoMode,
                      const std::string& schema = "");

}  // namespace qv
