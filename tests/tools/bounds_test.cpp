// The file tools and the settings readers on big or hostile files: a file
// that cannot be what it claims is refused at once with a message, and a
// file the tools walk is read in memory that does not grow with one huge
// segment.
#include <gtest/gtest.h>

#include "base/settings.h"
#include "platform/kit/scripted_ui.h"
#include "test_support.h"
#include "tools/file_compare.h"
#include "tools/file_info.h"
#include "tools/settings_editor.h"
#include "x12/raw_segments.h"

namespace fs = std::filesystem;

namespace {

const std::string kIsa =
    "ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *240101*1200*^*00501*000000001*0*T*:~";

// A file that holds no ISA in its first bytes, made sparse (no disk used).
fs::path sparseFile(const qvtest::TempDir& dir, const std::string& name, std::uintmax_t size) {
  const fs::path file = dir / name;
  qvtest::writeFile(file, "");
  fs::resize_file(file, size);
  return file;
}

// An interchange whose one BIN segment carries `body` (several MB).
std::string oneHugeSegment(const std::string& body) { return kIsa + "\r\nBIN*" + body + "~\r\nIEA*1*000000001~"; }

// A body of about three blocks: letters with a line feed every 100,000
// bytes, so control characters lie in the part of the segment not kept.
std::string hugeBody() {
  std::string body(3 * (std::size_t(1) << 20) + 12345, 'A');
  for (std::size_t i = 50'000; i < body.size(); i += 100'000) body[i] = '\n';
  return body;
}

TEST(FileToolBounds, AFileWithNoIsaInItsFirstMegabyteIsRefusedAtOnce) {
  qvtest::TempDir dir;
  struct Case {
    const char* what;
    std::uintmax_t size;
    bool refusedAsNotX12;  // the "first 1 MB" message; else the loader's own
  };
  const std::vector<Case> cases = {
      {"2 GB of nothing", std::uintmax_t(2) << 30, true},
      {"just over the first megabyte", (std::uintmax_t(1) << 20) + 1, true},
      {"a short file", 4096, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = sparseFile(dir, "noisa.x12", c.size);
    const std::string expected =
        c.refusedAsNotX12 ? qv::noIsaInFirstBytesText(file) : std::string("<ERROR> No ISA segment found");
    EXPECT_EQ(expected.find("holds no ISA segment in its first 1 MB") != std::string::npos, c.refusedAsNotX12);

    const qv::FileInformation info = qv::readFileInformation(file);
    EXPECT_EQ(info.error, expected);
    // The big ones are not read on for their control characters (2 GB of
    // zero bytes were two thousand million report lines).
    EXPECT_EQ(info.controlChars.size(), c.refusedAsNotX12 ? 0u : c.size);

    qv::ScriptedUi ui;
    qv::UiScope scope(ui);
    const qv::CompareResult result = qv::compareFiles(file, file);
    EXPECT_EQ(result.base->error(), expected);
    EXPECT_EQ(result.base->size(), 0u);
    ASSERT_EQ(ui.promptsOf("alert").size(), 2u);
    EXPECT_EQ(ui.promptsOf("alert")[0].text, expected);
  }
}

TEST(FileToolBounds, OneHugeSegmentIsReadByItsFirstBytesAndComparedWhole) {
  qvtest::TempDir dir;
  const std::string body = hugeBody();
  const std::string bytes = oneHugeSegment(body);
  qvtest::writeFile(dir / "base.x12", bytes);

  // File information: every byte below 32 at its position, those in the
  // part of the segment not kept included.
  const qv::FileInformation info = qv::readFileInformation(dir / "base.x12");
  EXPECT_EQ(info.error, "");
  std::vector<std::uint64_t> expected;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (static_cast<unsigned char>(bytes[i]) < 32) expected.push_back(i);
  ASSERT_EQ(info.controlChars.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(info.controlPosition(i), expected[i]) << i;

  // The compare: the segment shows its first bytes and knows its length.
  const auto list = qv::SegmentList::read(dir / "base.x12");
  ASSERT_EQ(list->size(), 3u);
  EXPECT_EQ(list->id(1), "BIN");
  EXPECT_EQ(list->length(1), 4 + body.size());
  EXPECT_EQ(list->text(1).size(), qv::kShownSegmentBytes);
  EXPECT_EQ(list->text(1).substr(0, 8), "BIN*AAAA");
  EXPECT_EQ(list->text(2), "IEA*1*000000001");

  struct Case {
    const char* what;
    std::size_t changedAt;  // in the body; npos: unchanged
    std::string report;
  };
  const std::string lastPiece = "BIN2 Source " + body.substr(0, qv::kShownSegmentBytes - 4);
  const std::vector<Case> cases = {
      {"the same bytes", std::string::npos, ""},
      {"a byte in the part shown", 10, "BIN2 Source " + body.substr(0, qv::kShownSegmentBytes - 4)},
      {"only the last byte differs", body.size() - 1, lastPiece},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string other = body;
    if (c.changedAt != std::string::npos) other[c.changedAt] = 'B';
    qvtest::writeFile(dir / "compared.x12", oneHugeSegment(other));
    const qv::CompareResult result = qv::compareFiles(dir / "base.x12", dir / "compared.x12");
    const std::string report = qv::compareReport(result);
    if (c.report.empty()) {
      EXPECT_EQ(report, "");
    } else {
      ASSERT_EQ(result.findings.size(), 1u) << report.substr(0, 200);
      EXPECT_EQ(result.findings[0].position, 1u);
      EXPECT_TRUE(report.compare(0, c.report.size(), c.report) == 0) << report.substr(0, 80);
    }
  }
}

TEST(FileToolBounds, TheScannerCutsASegmentPastItsCapAndHandsOnTheRest) {
  qvtest::TempDir dir;
  const std::string body = hugeBody();
  const std::string bytes = oneHugeSegment(body);
  qvtest::writeFile(dir / "in.x12", bytes);
  for (const std::size_t cap : {std::size_t(0), std::size_t(4096)}) {
    SCOPED_TRACE(cap);
    qv::RawSegmentScanner scanner;
    ASSERT_TRUE(scanner.open(dir / "in.x12"));
    scanner.keepAtMost(cap);
    std::string rebuilt;  // the kept bytes and the skipped ones, in order
    std::vector<std::uint64_t> lengths;
    std::uint64_t expectedOffset = 0;
    std::string pending;
    ASSERT_TRUE(scanner.forEach(
        [&](const qv::RawSegment& s) {
          EXPECT_EQ(s.offset, expectedOffset);
          EXPECT_EQ(s.cut, cap > 0 && s.length > cap);
          rebuilt += s.bytes;
          rebuilt += pending;
          pending.clear();
          lengths.push_back(s.length);
          expectedOffset += s.length;
          return true;
        },
        {}, [&](std::string_view skipped, std::uint64_t) { pending += skipped; }));
    EXPECT_TRUE(rebuilt == bytes);
    ASSERT_EQ(lengths.size(), 3u);
    EXPECT_EQ(lengths[1], 2 + 4 + body.size() + 1);  // CR LF, "BIN*", the body, "~"
  }
}

// A settings file larger than any settings file is not read: the defaults
// are used and the user is told once, however many readers load it.
TEST(SettingsBounds, AnOversizedSettingsFileIsRefusedWithAMessage) {
  struct Case {
    const char* what;
    std::size_t size;
    bool read;
  };
  const std::vector<Case> cases = {
      {"exactly the largest", std::size_t(qv::kLargestSettingsFile), true},
      {"one byte over", std::size_t(qv::kLargestSettingsFile) + 1, false},
      {"300 MB", std::size_t(300) << 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qvtest::TempDir dir;
    qvtest::CurrentDir inDir(dir.path());
    std::string text = "[SYSTEM]\r\nPASSWORD=YES\r\n";
    text.resize(std::min<std::size_t>(c.size, std::size_t(2) << 20), ' ');
    qvtest::writeFile(dir / "v7.ini", text);
    if (c.size > text.size()) fs::resize_file(dir / "v7.ini", c.size);  // the rest sparse

    qv::ScriptedUi ui;
    qv::UiScope scope(ui);
    qv::SettingsFlagStrings flags;
    flags.system = qv::kSystemFlagsDefault;
    const std::string system = qv::readSettingsValue(qv::SettingsMode::SystemFlags, "?", flags);
    EXPECT_EQ(system[7], c.read ? 'B' : 'A');
    const qv::SettingsFile again = qv::SettingsFile::load(".");
    if (c.read) {
      EXPECT_TRUE(ui.promptsOf("alert").empty());
      continue;
    }
    EXPECT_FALSE(again.present());
    EXPECT_EQ(again.loadErrors(), qv::oversizedSettingsFileText(again.path(), c.size));
    ASSERT_EQ(ui.promptsOf("alert").size(), 1u);  // two loads, one message
    const std::string& alert = ui.promptsOf("alert")[0].text;
    EXPECT_NE(alert.find("a settings file is at most 1 MB"), std::string::npos) << alert;
    EXPECT_NE(alert.find("the defaults are used"), std::string::npos) << alert;

    // The editor does not open on it, and it is not taken as a replacement.
    int opened = 0;
    qv::setSettingsEditorWindow([&](const fs::path&) { ++opened; });
    qv::openSettingsFileEditor();
    EXPECT_EQ(opened, 0);
    ui.answerYes();
    ui.answerText((dir / "v7.ini").string());
    EXPECT_EQ(qv::replaceSettingsText("kept", dir.path()), "kept");
    EXPECT_EQ(ui.promptsOf("alert").size(), 3u);
    qv::setSettingsEditorWindow({});
    EXPECT_EQ(fs::file_size(dir / "v7.ini"), c.size);  // untouched
  }
}

}  // namespace
