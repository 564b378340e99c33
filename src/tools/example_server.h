// The examples servers and the downloads of the examples and sample-project
// tools: addresses from the settings, every fetch through the platform's
// safe download, failures told to the user in one style.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/slot.h"
#include "platform/kit/ui.h"
#include "tools/examples.h"

namespace qv {

// The settings section and keys of the two servers' addresses (v7.ini).
inline constexpr const char* kExamplesSettingsSection = "[EXAMPLES]";
inline constexpr const char* kConversionServerKey = "CONVERSIONSERVER=";
inline constexpr const char* kDatabaseServerKey = "DATABASESERVER=";

// The address of the mode's server as set (trimmed, without a final "/");
// empty when not set.
std::string examplesServerAddress(ExamplesMode mode);

// True when the mode's server is set; otherwise the user is told, in the
// style of every download failure, which setting names it.
bool examplesServerIsSet(ExamplesMode mode);

// A download of several files (an example, a project) as one: while a
// session lives, every fetch shows in its one meter, and its one Cancel
// ends the whole download: the fetch under way stops and the later ones
// are not begun (they answer false without a message).
class DownloadSession {
 public:
  explicit DownloadSession(const std::string& what);
  ~DownloadSession();
  DownloadSession(const DownloadSession&) = delete;
  DownloadSession& operator=(const DownloadSession&) = delete;
  // True once a fetch of the session ended by its Cancel.
  bool cancelled() const;

 private:
  friend struct DownloadSessionAccess;
  MeterId meter_;
  std::function<bool()> cancelOffer_;
  bool cancelled_ = false;
  DownloadSession* outer_;
};

// Fetches server + "/" + path into localFile. Failures (no server set, no
// connection, a status other than 2xx, a size or time limit) are shown as
// "Could not download " + the address + ": " + the reason, with what to
// check, and leave localFile as it was.
bool fetchExampleFile(ExamplesMode mode, const std::string& path, const std::filesystem::path& localFile);

// Fetches server + "/" + path as text (manifest.xml, projects.xml);
// nullopt, after the same message, when it failed.
std::optional<std::string> fetchExampleText(ExamplesMode mode, const std::string& path);

// The examples list (manifest.xml) and the project list (projects.xml) of
// the mode's server.
std::optional<std::string> downloadExamplesManifest(ExamplesMode mode);
std::optional<std::string> downloadProjectList(ExamplesMode mode);

// Asks "Create folder <folder> ?" and creates it (and its missing parents)
// on Yes; a failure shows "DOS error " and the system error number. True
// when the folder exists afterwards.
bool askToCreateFolder(const std::filesystem::path& folder);

// How the downloads run. The screens library installs one that does the
// work off the GUI thread so the windows keep painting; without one the
// work runs in place.
using DownloadWorkFunction = WorkRunner;
void setDownloadWork(DownloadWorkFunction runner);

// The CSV viewer: this build has none of its own, so the file opens in the
// desktop's handler for it (through the launcher); a failure is told.
void viewCsvFile(const std::filesystem::path& file);

}  // namespace qv
