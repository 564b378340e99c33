#include "tools/example_server.h"

#include <algorithm>
#include <system_error>

#include "base/settings.h"
#include "parse/schema/table_options.h"
#include "platform/files/files.h"
#include "platform/kit/launcher.h"
#include "platform/kit/ui.h"
#include "platform/net/download.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

DownloadWorkFunction& downloadWorkSlot() {
  static DownloadWorkFunction slot;
  return slot;
}

void runDownloadWork(const std::function<void()>& work) { doWork(downloadWorkSlot(), work); }

const char* serverKey(ExamplesMode mode) {
  return mode == ExamplesMode::Conversion ? kConversionServerKey : kDatabaseServerKey;
}

// The session of the download under way (screens' thread only).
DownloadSession*& currentSession() {
  static DownloadSession* session = nullptr;
  return session;
}

}  // namespace

struct DownloadSessionAccess {
  static MeterId meter(const DownloadSession& s) { return s.meter_; }
  static const std::function<bool()>& cancelOffer(const DownloadSession& s) { return s.cancelOffer_; }
  static void setCancelled(DownloadSession& s) { s.cancelled_ = true; }
};

DownloadSession::DownloadSession(const std::string& what)
    : meter_(ui().openMeter("Please Wait..", "Downloading " + what, "")), outer_(currentSession()) {
  cancelOffer_ = ui().offerMeterCancel(meter_);
  currentSession() = this;
}

DownloadSession::~DownloadSession() {
  currentSession() = outer_;
  ui().closeMeter(meter_);
}

bool DownloadSession::cancelled() const { return cancelled_; }

namespace {

// Runs one download with the meter open and moving, so a slow server is
// seen to be working; inside a session, in the session's meter.
DownloadResult downloadWithMeter(const std::string& address,
                                 const std::function<DownloadResult(const DownloadLimits&)>& download,
                                 DownloadLimits limits) {
  DownloadSession* session = currentSession();
  const MeterId meter = session ? DownloadSessionAccess::meter(*session)
                                : ui().openMeter("Please Wait..", "Downloading " + address, "");
  if (session) ui().setMeterStatus(meter, "Downloading " + address);
  int shown = -1;
  limits.onProgress = [meter, &shown](std::uint64_t received, std::uint64_t expected) {
    if (expected == 0) return;
    const int percent = static_cast<int>(std::min<std::uint64_t>(100, received * 100 / expected));
    if (percent == shown) return;
    shown = percent;
    ui().setMeterValue(meter, percent);
  };
  // The meter's Cancel ends the transfer; nothing of it is saved.
  limits.cancelled = session ? DownloadSessionAccess::cancelOffer(*session) : ui().offerMeterCancel(meter);
  DownloadResult result;
  runDownloadWork([&] { result = download(limits); });
  if (session) {
    if (limits.cancelled && limits.cancelled()) DownloadSessionAccess::setCancelled(*session);
  } else {
    ui().closeMeter(meter);
  }
  return result;
}

// Where the user sets the mode's server, as the messages name it.
std::string serverSetting(ExamplesMode mode) {
  return std::string(serverKey(mode)) + " in the " + kExamplesSettingsSection + " section of " + kSettingsFileName;
}

// A download that failed: what was asked for, why, and what to check.
void showDownloadError(ExamplesMode mode, const std::string& address, const std::string& reason) {
  ui().alert("Could not download " + address + ": " + reason + ".\nCheck the network connection and the server set with " +
             serverSetting(mode) + ".");
}

// The full address of a path on the mode's server, or nullopt after telling
// the user that no server is set.
std::optional<std::string> addressOf(ExamplesMode mode, const std::string& path) {
  if (!examplesServerIsSet(mode)) return std::nullopt;
  return examplesServerAddress(mode) + "/" + encodeAddressPath(path);
}

}  // namespace

bool examplesServerIsSet(ExamplesMode mode) {
  if (!examplesServerAddress(mode).empty()) return true;
  ui().alert("No examples server is set: name one with " + serverSetting(mode) + ".");
  return false;
}

std::string examplesServerAddress(ExamplesMode mode) {
  const SettingsFile settings = SettingsFile::load(".");
  std::string address(trimBlanks(settings.value(kExamplesSettingsSection, serverKey(mode)).value_or("")));
  while (!address.empty() && address.back() == '/') address.pop_back();
  return address;
}

bool fetchExampleFile(ExamplesMode mode, const std::string& path, const fs::path& localFile) {
  if (currentSession() && currentSession()->cancelled()) return false;
  const std::optional<std::string> address = addressOf(mode, path);
  if (!address) return false;
  const fs::path folder = localFile.parent_path().empty() ? fs::path(".") : localFile.parent_path();
  removeLeftoverDownloads(folder);
  // The folder is marked before anything arrives, so whatever comes (a
  // schema above all) is checked as downloaded wherever it is used later.
  if (!markFolderDownloaded(folder)) {
    ui().alert("Could not download " + *address + ": " + folder.string() + " cannot be written.");
    return false;
  }
  const DownloadResult result = downloadWithMeter(
      *address, [&](const DownloadLimits& limits) { return downloadToFile(*address, localFile, limits); }, {});
  if (!result.ok) showDownloadError(mode, *address, result.error);
  return result.ok;
}

std::optional<std::string> fetchExampleText(ExamplesMode mode, const std::string& path) {
  const std::optional<std::string> address = addressOf(mode, path);
  if (!address) return std::nullopt;
  std::string body;
  // The lists are small; a reply past this size is not a list.
  DownloadLimits listLimits;
  listLimits.maxBytes = 16u * 1024 * 1024;
  const DownloadResult result = downloadWithMeter(
      *address, [&](const DownloadLimits& limits) { return downloadToMemory(*address, body, limits); }, listLimits);
  if (!result.ok) {
    showDownloadError(mode, *address, result.error);
    return std::nullopt;
  }
  return body;
}

std::optional<std::string> downloadExamplesManifest(ExamplesMode mode) {
  return fetchExampleText(mode, "manifest.xml");
}

std::optional<std::string> downloadProjectList(ExamplesMode mode) { return fetchExampleText(mode, "projects.xml"); }

bool askToCreateFolder(const fs::path& folder) {
  if (!ui().askYesNo("Create folder?", "Create folder " + folder.string() + " ?", true)) return false;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) ui().alert("DOS error " + std::to_string(ec.value()));
  return fs::is_directory(folder, ec);
}

void setDownloadWork(DownloadWorkFunction runner) { downloadWorkSlot() = std::move(runner); }

void viewCsvFile(const fs::path& file) {
  std::string error;
  if (!launch(file.string(), &error)) ui().alert(file.string() + " could not be opened: " + error);
}

}  // namespace qv
