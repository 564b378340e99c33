/*
 * Tests downloadToFile and downloadToMemory against a local HTTP fixture server, which serves
 * files from a temporary folder. Each test lists the target folder afterwards to prove that only
 * the asked-for file, or nothing, is left there. Limits cover stall time, size, redirect count and
 * cancellation. The address and name helpers isHttpAddress, safeDownloadName and encodeAddressPath
 * are checked on their own.
 */
#include "platform/net/download.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "http_fixture_server.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// The names in a folder, so a test sees every file a download left behind.
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // Sorting is needed because directory_iterator gives no fixed order, and the tests compare whole
  // vectors.
  std::sort(names.begin(), names.end());
  return names;
}

// Each test gets a fresh served folder and target folder. The server is started in SetUp, only
// after the served files exist.
class DownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The length 19 is passed explicitly so that every byte, including the line-break pair and the
    // final byte, is written and later compared exactly.
    qvtest::writeFile(served_ / "hello.txt", std::string("line one\r\nline two\x1A", 19));
    qvtest::writeFile(served_ / "big.bin", std::string(100, 'x'));
    server_.emplace(served_.path());
    // Skipping in SetUp skips the test body as well, so tests never run without a live server.
    if (!server_->running()) GTEST_SKIP() << "python3 is not available for the local HTTP server";
  }

  qvtest::TempDir served_;
  qvtest::TempDir target_;
  // Held in an optional so that the server is built in SetUp, after the files, and not when the
  // fixture is constructed.
  std::optional<qvtest::HttpFixtureServer> server_;
};

TEST_F(DownloadTest, SavesTheBodyExactlyAndLeavesNoTemporaryFile) {
  const qv::DownloadResult result = qv::downloadToFile(server_->address() + "/hello.txt", target_ / "hello.txt");
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.status, 200);
  EXPECT_EQ(qvtest::readFile(target_ / "hello.txt"), std::string("line one\r\nline two\x1A", 19));
  // Only the final name is present: no temporary or partial file remains beside it.
  EXPECT_EQ(namesIn(target_.path()), std::vector<std::string>{"hello.txt"});

  std::string body;
  ASSERT_TRUE(qv::downloadToMemory(server_->address() + "/hello.txt", body).ok);
  EXPECT_EQ(body.size(), 19u);
}

// A server that answers and then sends nothing is given up on within the
// stall limit, not the transfer's whole time, and leaves nothing behind.
TEST_F(DownloadTest, AStalledServerIsGivenUpOnAndLeavesNothing) {
  // The empty "slow.x12.stall" file marks "/slow.x12" as a path the fixture server answers on and
  // then goes silent.
  qvtest::writeFile(served_ / "slow.x12.stall", "");
  qv::DownloadLimits limits;
  limits.stallSeconds = 1;
  const auto started = std::chrono::steady_clock::now();
  const qv::DownloadResult result = qv::downloadToFile(server_->address() + "/slow.x12", target_ / "slow.x12", limits);
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_FALSE(result.ok);
  // The error names both the stall limit and the full address.
  EXPECT_EQ(result.error, "the server sent nothing for 1 seconds: " + server_->address() + "/slow.x12");
  // Ten seconds is a loose bound well above the one-second stall limit, so the test does not
  // depend on timing.
  EXPECT_LT(took, std::chrono::seconds(10));
  EXPECT_TRUE(namesIn(target_.path()).empty());
}

TEST_F(DownloadTest, AMissingFileIsAnErrorAndKeepsTheOldFile) {
  // The server's error page must not land under the asked-for name.
  const qv::DownloadResult fresh = qv::downloadToFile(server_->address() + "/missing.x12", target_ / "new.x12");
  EXPECT_FALSE(fresh.ok);
  // The HTTP status is kept in the result even when the download fails.
  EXPECT_EQ(fresh.status, 404);
  EXPECT_NE(fresh.error.find("404"), std::string::npos) << fresh.error;
  EXPECT_TRUE(namesIn(target_.path()).empty());

  qvtest::writeFile(target_ / "old.x12", "kept");
  // A failed download over an existing name leaves the old content and adds no other file.
  EXPECT_FALSE(qv::downloadToFile(server_->address() + "/missing.x12", target_ / "old.x12").ok);
  EXPECT_EQ(qvtest::readFile(target_ / "old.x12"), "kept");
  EXPECT_EQ(namesIn(target_.path()), std::vector<std::string>{"old.x12"});

  std::string body = "stale";
  EXPECT_FALSE(qv::downloadToMemory(server_->address() + "/missing.x12", body).ok);
  // On failure the in-memory body is emptied, not left holding its earlier "stale" content.
  EXPECT_TRUE(body.empty());
}

TEST_F(DownloadTest, ABodyPastTheSizeLimitIsRefused) {
  qv::DownloadLimits limits;
  // The served "big.bin" is 100 bytes, ten times this limit.
  limits.maxBytes = 10;
  const qv::DownloadResult result = qv::downloadToFile(server_->address() + "/big.bin", target_ / "big.bin", limits);
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("larger than 10 bytes"), std::string::npos) << result.error;
  EXPECT_TRUE(namesIn(target_.path()).empty());
}

// A redirect is followed only on the scheme, host and port the download
// began on: another host (even the same machine under another name) or
// another scheme is refused with the address it pointed at, and nothing
// is saved.
TEST_F(DownloadTest, RedirectsStayOnTheAddressTheDownloadBeganOn) {
  // The port is whatever follows the last ':' in the fixture's address.
  const std::string port = server_->address().substr(server_->address().rfind(':') + 1);
  struct Case {
    const char* name;
    std::string location;
    const char* refusal;  // "" when the redirect is followed
  };
  const std::vector<Case> cases = {
      {"same.x12", "/hello.txt", ""},
      {"full.x12", server_->address() + "/hello.txt", ""},
      {"other-host.x12", "http://localhost:" + port + "/hello.txt", "another address (http://localhost:"},
      {"other-scheme.x12", "https://127.0.0.1:" + port + "/hello.txt", "another address (https://127.0.0.1:"},
      {"loop.x12", "/loop.x12", "more than 5 redirects"},
  };
  // Each name gets a ".redirect" file whose content is the location the fixture redirects that
  // name to.
  for (const Case& c : cases) qvtest::writeFile(served_ / (std::string(c.name) + ".redirect"), c.location);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const qv::DownloadResult result = qv::downloadToFile(server_->address() + "/" + c.name, target_ / c.name);
    // An empty refusal string means the redirect must be followed and the body saved.
    if (*c.refusal == '\0') {
      ASSERT_TRUE(result.ok) << result.error;
      EXPECT_EQ(qvtest::readFile(target_ / c.name), std::string("line one\r\nline two\x1A", 19));
    } else {
      EXPECT_FALSE(result.ok);
      EXPECT_NE(result.error.find(c.refusal), std::string::npos) << result.error;
      EXPECT_FALSE(fs::exists(target_ / c.name));
    }
  }
}

// A download cancelled before it starts or while the body arrives ends as
// a failure that says so, and leaves nothing behind.
TEST_F(DownloadTest, ACancelledDownloadSavesNothing) {
  // The first pass is cancelled before any transfer. The second becomes cancelled from the first
  // progress report with any bytes received.
  for (bool midway : {false, true}) {
    SCOPED_TRACE(midway);
    bool cancel = !midway;
    qv::DownloadLimits limits;
    limits.onProgress = [&](std::uint64_t received, std::uint64_t) { cancel = cancel || received > 0; };
    limits.cancelled = [&] { return cancel; };
    const qv::DownloadResult result = qv::downloadToFile(server_->address() + "/big.bin", target_ / "big.bin", limits);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("the download was cancelled"), std::string::npos) << result.error;
    EXPECT_TRUE(namesIn(target_.path()).empty());
  }
}

TEST(Download, OnlyHttpAndHttpsAddressesAreFetched) {
  qvtest::TempDir target;
  // A file address, an ftp address, one with no scheme and an empty string are all refused.
  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "127.0.0.1/x", ""}) {
    const qv::DownloadResult result = qv::downloadToFile(url, target / "out");
    EXPECT_FALSE(result.ok) << url;
    EXPECT_NE(result.error.find("only http and https"), std::string::npos) << url;
  }
  EXPECT_TRUE(namesIn(target.path()).empty());
  // The scheme test ignores case.
  EXPECT_TRUE(qv::isHttpAddress("HTTPS://example.org"));
}

TEST(Download, ANoConnectionFailureCarriesTheClientsReason) {
  qvtest::TempDir target;
  // Port 1 on the loopback address: nothing listens there.
  const qv::DownloadResult result = qv::downloadToFile("http://127.0.0.1:1/x", target / "out");
  EXPECT_FALSE(result.ok);
  // Only a non-empty reason is checked, since its wording comes from the HTTP client.
  EXPECT_FALSE(result.error.empty());
  EXPECT_TRUE(namesIn(target.path()).empty());
}

TEST(Download, NamesFromDownloadsAreReducedOrRefused) {
  struct Case {
    const char* name;
    std::optional<std::string> expected;
  };
  // Surrounding whitespace is trimmed and spaces and '$' become '_'. Names with '/' or '\\', "."
  // and "..", names beginning with a dot, and blank names are refused.
  const Case cases[] = {
      {"source.x12", "source.x12"},
      {"  basicdbf.dbs\r\n", "basicdbf.dbs"},
      {"my file$.txt", "my_file_.txt"},
      {"../x", std::nullopt},
      {"/etc/passwd", std::nullopt},
      {"..\\..\\boot.ini", std::nullopt},
      {"sub/inner.txt", std::nullopt},
      {"..", std::nullopt},
      {".", std::nullopt},
      {".bashrc", std::nullopt},
      {"   ", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(qv::safeDownloadName(c.name), c.expected) << c.name;
}

TEST(Download, AddressPathsArePercentEncoded) {
  EXPECT_EQ(qv::encodeAddressPath("qadbt1/source.x12"), "qadbt1/source.x12");
  // Spaces become %20 and '#' becomes %23, while '/' is kept as a path separator.
  EXPECT_EQ(qv::encodeAddressPath("project1/my file#1.txt"), "project1/my%20file%231.txt");
}

}  // namespace
