// HTTP downloads over libcurl, in the one safe form the program allows:
// http and https only, redirects followed only within the scheme, host and
// port the download began on (up to 5), a 2xx status required, a size limit
// and a time limit, and a file written under a temporary name in its
// destination folder and renamed into place only when the whole body
// arrived. Nothing downloaded is ever executed or loaded.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

struct DownloadLimits {
  std::uint64_t maxBytes = 256ull * 1024 * 1024;  // a larger body is refused
  long totalSeconds = 300;                         // the whole transfer
  long connectSeconds = 30;                        // connecting only
  // A server that sends nothing for this long is given up on: a stalled
  // server does not hold the download (and the user) for totalSeconds.
  long stallSeconds = 20;
  // Called now and then while the body arrives with the bytes so far and
  // the bytes expected (0 while unknown); on the downloading thread.
  std::function<void(std::uint64_t received, std::uint64_t expected)> onProgress;
  // Asked now and then while the transfer runs (on the downloading thread):
  // true ends it at once as a failure ("the download was cancelled"), and
  // nothing is saved.
  std::function<bool()> cancelled;
};

struct DownloadResult {
  bool ok = false;
  long status = 0;          // the HTTP status, 0 when none arrived
  std::uint64_t bytes = 0;  // body bytes received
  std::string error;        // the client's reason when !ok
};

// Fetches url into body (replaced). A status outside 200..299 is a failure
// whose error names the status.
DownloadResult downloadToMemory(const std::string& url, std::string& body, const DownloadLimits& limits = {});

// Fetches url into file. The body goes to a uniquely named temporary file in
// the file's folder, renamed over file after a complete, successful
// transfer; on any failure the temporary file is removed and file is left as
// it was.
DownloadResult downloadToFile(const std::string& url, const std::filesystem::path& file,
                              const DownloadLimits& limits = {});

// Removes what downloads into folder left behind when their process was
// killed: the hidden temporary files of a process that no longer runs (a
// running download's file is kept). The number removed.
std::size_t removeLeftoverDownloads(const std::filesystem::path& folder);

// True when the address starts with "http://" or "https://" (any case).
bool isHttpAddress(std::string_view url);

// A name taken from a download (a listed file name) reduced to a plain file
// name: trimmed, every byte other than letters, digits, ".", "-" and "_"
// replaced by "_". nullopt for a name that would leave its folder or that
// names no file: empty, containing "/" or "\", ".", "..", or starting with
// "." (a hidden file).
std::optional<std::string> safeDownloadName(std::string_view name);

// Percent-encodes every byte of a path for an address except letters,
// digits, "-", ".", "_", "~" and "/".
std::string encodeAddressPath(std::string_view path);

}  // namespace qv
