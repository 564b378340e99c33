#include "platform/net/download.h"

#include <curl/curl.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <random>
#include <system_error>

namespace qv {

namespace fs = std::filesystem;

namespace {

// curl_global_init is not thread-safe: it runs once, before the first
// handle, whichever thread downloads first.
void initialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Where a transfer's body goes; the write callback stops the transfer as
// soon as the body passes the size limit (a chunked reply has no length to
// refuse up front).
struct BodySink {
  CURL* curl = nullptr;  // the transfer, to tell a redirect's own body from the download
  std::string* memory = nullptr;
  std::FILE* file = nullptr;
  std::uint64_t maxBytes = 0;
  std::uint64_t bytes = 0;
  bool tooLarge = false;
  bool writeFailed = false;
};

std::size_t writeBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<BodySink*>(user);
  const std::size_t n = size * count;
  long status = 0;
  if (sink->curl && curl_easy_getinfo(sink->curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status >= 300 &&
      status < 400)
    return n;  // the page of a redirect is not the download
  if (sink->bytes + n > sink->maxBytes) {
    sink->tooLarge = true;
    return 0;  // a short count makes curl end the transfer with a write error
  }
  if (sink->memory) sink->memory->append(data, n);
  if (sink->file && std::fwrite(data, 1, n, sink->file) != n) {
    sink->writeFailed = true;
    return 0;
  }
  sink->bytes += n;
  return n;
}

int reportProgress(void* user, curl_off_t expected, curl_off_t received, curl_off_t, curl_off_t) {
  const auto* limits = static_cast<const DownloadLimits*>(user);
  if (limits->onProgress && received >= 0 && expected >= 0)
    limits->onProgress(static_cast<std::uint64_t>(received), static_cast<std::uint64_t>(expected));
  return limits->cancelled && limits->cancelled() ? 1 : 0;  // non-zero aborts the transfer
}

// Scheme, host and port of an address, lower-cased ("" when it cannot be
// read): a redirect is followed only within the one the download began on.
std::string originOf(const std::string& url) {
  CURLU* parts = curl_url();
  if (!parts) return {};
  std::string origin;
  if (curl_url_set(parts, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char *scheme = nullptr, *host = nullptr, *port = nullptr;
    if (curl_url_get(parts, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(parts, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(parts, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK)
      origin = std::string(scheme) + "://" + host + ":" + port;
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
  }
  curl_url_cleanup(parts);
  for (char& c : origin)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return origin;
}

constexpr int kMaxRedirects = 5;

DownloadResult transfer(const std::string& url, BodySink& sink, const DownloadLimits& limits) {
  DownloadResult result;
  if (!isHttpAddress(url)) {
    result.error = "only http and https addresses are fetched: " + url;
    return result;
  }
  initialiseCurlOnce();
  CURL* curl = curl_easy_init();
  if (!curl) {
    result.error = "the HTTP client could not be started";
    return result;
  }
  char errorText[CURL_ERROR_SIZE] = {0};
  sink.maxBytes = limits.maxBytes;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are followed here, one by one, and only within the scheme,
  // host and port the download began on: a server must not send the
  // program to another machine (one inside the user's network, say).
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  sink.curl = curl;
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // threads: no SIGALRM for timeouts
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits.connectSeconds);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, limits.totalSeconds);
  if (limits.stallSeconds > 0) {
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, limits.stallSeconds);
  }
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &writeBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  if (limits.onProgress || limits.cancelled) {
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &reportProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &limits);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  }
  CURLcode code = CURLE_OK;
  long status = 0;
  const std::string origin = originOf(url);
  std::string redirectRefused;
  for (int redirects = 0;; ++redirects) {
    code = curl_easy_perform(curl);
    status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    char* location = nullptr;
    if (code != CURLE_OK || status < 300 || status > 399 ||
        curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) != CURLE_OK || !location)
      break;
    const std::string next = location;
    if (originOf(next) != origin || origin.empty()) {
      redirectRefused = "the server sent the download on to another address (" + next +
                        "); only addresses on " + origin + " are followed";
      break;
    }
    if (redirects >= kMaxRedirects) {
      redirectRefused = "more than " + std::to_string(kMaxRedirects) + " redirects for " + url;
      break;
    }
    curl_easy_setopt(curl, CURLOPT_URL, next.c_str());
  }
  curl_easy_cleanup(curl);
  sink.curl = nullptr;

  result.status = status;
  result.bytes = sink.bytes;
  if (!redirectRefused.empty()) {
    result.error = redirectRefused;
  } else if (code == CURLE_ABORTED_BY_CALLBACK) {
    result.error = "the download was cancelled: " + url;
  } else if (sink.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    result.error = "the download is larger than " + std::to_string(limits.maxBytes) + " bytes: " + url;
  } else if (sink.writeFailed) {
    result.error = "the downloaded file could not be written";
  } else if (code == CURLE_OPERATION_TIMEDOUT && limits.stallSeconds > 0 &&
             std::string_view(errorText).find("too slow") != std::string_view::npos) {
    result.error = "the server sent nothing for " + std::to_string(limits.stallSeconds) + " seconds: " + url;
  } else if (code != CURLE_OK) {
    result.error = errorText[0] ? std::string(errorText) : std::string(curl_easy_strerror(code));
  } else if (status < 200 || status > 299) {
    result.error = "HTTP status " + std::to_string(status) + " for " + url;
  } else {
    result.ok = true;
  }
  return result;
}

constexpr std::string_view kPartMark = ".part-";

// A temporary name beside the file that no other download uses. It carries
// the process id, so a later start can tell a download that is still
// running from one whose process was killed.
fs::path temporaryNameFor(const fs::path& file) {
  static std::mt19937_64 numbers{std::random_device{}()};
  static std::mutex guard;
  std::lock_guard<std::mutex> lock(guard);
  char suffix[48];
  std::snprintf(suffix, sizeof suffix, "%ld-%016llx", static_cast<long>(::getpid()),
                static_cast<unsigned long long>(numbers()));
  return file.parent_path() / ("." + file.filename().string() + std::string(kPartMark) + suffix);
}

// The process that writes a temporary download file, when its name says
// (0 for a name written before names carried it).
long partFileProcess(std::string_view name) {
  const std::size_t mark = name.rfind(kPartMark);
  std::string_view rest = name.substr(mark + kPartMark.size());
  const std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos || dash == 0) return 0;
  long pid = 0;
  for (char c : rest.substr(0, dash)) {
    if (c < '0' || c > '9' || pid > 100'000'000) return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

bool processRuns(long pid) { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

}  // namespace

bool isHttpAddress(std::string_view url) {
  auto startsWith = [&](std::string_view prefix) {
    if (url.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
      char c = url[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != prefix[i]) return false;
    }
    return true;
  };
  return startsWith("http://") || startsWith("https://");
}

DownloadResult downloadToMemory(const std::string& url, std::string& body, const DownloadLimits& limits) {
  body.clear();
  BodySink sink;
  sink.memory = &body;
  DownloadResult result = transfer(url, sink, limits);
  if (!result.ok) body.clear();
  return result;
}

DownloadResult downloadToFile(const std::string& url, const fs::path& file, const DownloadLimits& limits) {
  DownloadResult result;
  const fs::path temporary = temporaryNameFor(file);
  // "x": the temporary file is created new or not at all.
  std::FILE* out = std::fopen(temporary.c_str(), "wbx");
  if (!out) {
    result.error = "cannot create " + temporary.string() + ": " + std::generic_category().message(errno);
    return result;
  }
  BodySink sink;
  sink.file = out;
  result = transfer(url, sink, limits);
  if (std::fclose(out) != 0 && result.ok) {
    result.ok = false;
    result.error = "the downloaded file could not be written";
  }
  std::error_code ec;
  if (result.ok) {
    fs::rename(temporary, file, ec);
    if (ec) {
      result.ok = false;
      result.error = "cannot rename the download to " + file.string() + ": " + ec.message();
    }
  }
  if (!result.ok) fs::remove(temporary, ec);
  return result;
}

std::size_t removeLeftoverDownloads(const fs::path& folder) {
  std::size_t removed = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() < 2 || name[0] != '.' || name.find(kPartMark) == std::string::npos) continue;
    if (!entry.is_regular_file(ec) || entry.is_symlink(ec)) continue;
    const long pid = partFileProcess(name);
    if (pid > 0 && processRuns(pid)) continue;
    // A name without a process: kept while it may still be written to.
    if (pid == 0) {
      const auto age = fs::file_time_type::clock::now() - entry.last_write_time(ec);
      if (ec || age < std::chrono::minutes(10)) continue;
    }
    if (fs::remove(entry.path(), ec)) ++removed;
  }
  return removed;
}

std::optional<std::string> safeDownloadName(std::string_view name) {
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t' || name.front() == '\r' || name.front() == '\n'))
    name.remove_prefix(1);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\r' || name.back() == '\n'))
    name.remove_suffix(1);
  if (name.empty() || name.front() == '.') return std::nullopt;
  std::string safe;
  safe.reserve(name.size());
  for (char c : name) {
    if (c == '/' || c == '\\') return std::nullopt;
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                       c == '-' || c == '_';
    safe += plain ? c : '_';
  }
  return safe;
}

std::string encodeAddressPath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      out += c;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
  return out;
}

}  // namespace qv
