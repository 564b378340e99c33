#include "http_fixture_server.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawnp so the child inherits the test's environment.
extern char** environ;

namespace qvtest {

namespace {

// Binds port 0 so the system picks a free port, prints it, then serves the
// folder quietly until killed.
constexpr const char* kServerScript = R"(
import functools, http.server, sys
class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass
    # NAME.redirect in the folder answers NAME with a 302 to the address
    # the file holds.
    def do_GET(self):
        import os
        target = os.path.join(sys.argv[1], self.path.lstrip("/") + ".redirect")
        if os.path.isfile(target):
            with open(target) as f:
                location = f.read().strip()
            self.send_response(302)
            self.send_header("Location", location)
            self.send_header("Content-Length", "9")
            self.end_headers()
            self.wfile.write(b"redirect\n")
            return
        # NAME.stall answers NAME with a few bytes of a longer body and
        # then nothing, for at most 30 seconds (the test gives up first).
        stall = os.path.join(sys.argv[1], self.path.lstrip("/") + ".stall")
        if os.path.isfile(stall):
            import time
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b"partial")
            self.wfile.flush()
            time.sleep(30)
            return
        super().do_GET()
handler = functools.partial(Quiet, directory=sys.argv[1])
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
print(server.server_address[1], flush=True)
server.serve_forever()
)";

}  // namespace

HttpFixtureServer::HttpFixtureServer(const std::filesystem::path& folder) {
  int out[2];
  if (pipe(out) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output becomes the write end of the pipe, so the port line the script
  // prints reaches out[0]; the child also closes its copy of the read end.
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::string dir = folder.string();
  const char* argv[] = {"python3", "-c", kServerScript, dir.c_str(), nullptr};
  const int spawned = posix_spawnp(&pid_, "python3", &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end at once, so that fgets sees end of file if the child exits
  // without printing, instead of waiting forever.
  close(out[1]);
  if (spawned != 0) {
    pid_ = -1;
    close(out[0]);
    return;
  }
  // Only the first line is read (at most 31 characters); atoi gives 0 for text that is not a
  // number, which the check below treats as a failed start.
  std::FILE* in = fdopen(out[0], "r");
  char line[32] = {0};
  if (in && std::fgets(line, sizeof line, in)) port_ = std::atoi(line);
  // fclose also closes out[0], which the FILE now owns.
  if (in) std::fclose(in);
  // A child that started but printed no usable port is stopped and reaped, so no stray server
  // outlives the object.
  if (port_ <= 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    port_ = 0;
  }
}

HttpFixtureServer::~HttpFixtureServer() {
  // pid_ is -1 after any failed start, so only a running child is signalled; waitpid reaps it so
  // no zombie remains.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

std::string HttpFixtureServer::address() const { return "http://127.0.0.1:" + std::to_string(port_); }

}  // namespace qvtest
