// A local HTTP server for download tests: a python3 http.server child
// serving one folder on a free port of 127.0.0.1. Tests skip when python3
// is not there. A file NAME.redirect in the folder makes NAME answer with
// a redirect to the address the file holds; a file NAME.stall makes NAME
// send a few bytes of its body and then nothing (for 30 seconds at most).
#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace qvtest {

class HttpFixtureServer {
 public:
  // Serves folder; running() is false when the server could not start.
  explicit HttpFixtureServer(const std::filesystem::path& folder);
  ~HttpFixtureServer();
  HttpFixtureServer(const HttpFixtureServer&) = delete;
  HttpFixtureServer& operator=(const HttpFixtureServer&) = delete;

  bool running() const { return port_ > 0; }
  // "http://127.0.0.1:<port>"
  std::string address() const;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace qvtest
