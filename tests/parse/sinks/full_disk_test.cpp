// A CSV or XML output that cannot be written whole (a file-size limit, as a
// full disk) is never left behind as if it were whole: a file the run made is
// removed; a file it added to (MF) is cut back to what it held.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "parse/engine/engine.h"
#include "parse/engine/engine_helpers.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// An 837P interchange of many small claims, so that its CSV and XML pass
// the limit below.
std::string manyClaims(int count) {
  std::string x12 =
      "ISA*00*          *00*          *ZZ*SAMPLECLINIC   *ZZ*SAMPLEPAYER    *240402*1015*^*00501*000000201*0*T*:~\n"
      "GS*HC*SAMPLECLINIC*SAMPLEPAYER*20240402*1015*201*X*005010X222A1~\n"
      "ST*837*0001*005010X222A1~\nBHT*0019*00*SAMPLE0201*20240402*1015*CH~\n"
      "HL*1**20*1~\nNM1*85*2*MAPLE STREET CLINIC*****XX*1999999992~\n";
  for (int k = 0; k < count; ++k) {
    const std::string n = std::to_string(k + 2);
    x12 += "HL*" + n + "*1*22*0~\nSBR*P*18*******CI~\nNM1*IL*1*SAMPLE*ALEX****MI*SMP" + n +
           "~\nCLM*PCLM" + n + "*185***11:B:1*Y*A*Y*Y~\nLX*1~\nSV1*HC:99213*110*UN*1***1~\n";
  }
  return x12 + "SE*5*0001~\nGE*1*201~\nIEA*1*000000201~\n";
}

constexpr rlim_t kLimit = 16 * 1024;

// Runs the engine in a child limited to kLimit bytes a file (writes past it
// fail with EFBIG, as on a full disk); returns the engine's error texts.
std::string runLimited(const qv::ParseEngineArgs& args) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "pipe failed";
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{kLimit, kLimit};
    setrlimit(RLIMIT_FSIZE, &limit);
    const qv::ParseEngineResult result = qv::runParseEngine(args);
    std::string errors = result.ok ? "ok" : "";
    for (const std::string& e : result.errors) errors += e + "\n";
    const ssize_t wrote = write(pipeEnds[1], errors.data(), errors.size());
    _exit(wrote < 0 ? 2 : 0);
  }
  close(pipeEnds[1]);
  std::string errors;
  char buffer[4096];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) errors.append(buffer, static_cast<std::size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return errors;
}

TEST(FullDisk, AnOutputThatCannotBeWrittenWholeIsNotLeftAsIfWhole) {
  qvtest::TempDir dir;
  qvtest::CurrentDir cd(dir.path());
  qvtest::writeFile(dir / "837p.cfg", qvtest::readFile(fs::path(QV_SOURCE_DIR) / "samples" / "837p.cfg"));
  qvtest::writeFile(dir / "many.837p", manyClaims(2000));
  const std::string wholeXml = "<?xml version=\"1.0\"  encoding=\"ISO-8859-1\"?>\r\n<EXPORTDATA>\r\n</EXPORTDATA>\r\n";
  struct Case {
    const char* type;
    const char* before;  // the destination's bytes before the run; nullptr: none
    const char* options;
  };
  const Case cases[] = {
      {"X12,CSV", nullptr, "HO"},
      {"X12,XML", nullptr, ""},
      {"X12,CSV", "PCLM1,SMP1,SAMPLE,185,99213,110,,\r\n", "MF"},
      {"X12,XML", wholeXml.c_str(), "MF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.options);
    fs::remove(dir / "out");
    if (c.before) qvtest::writeFile(dir / "out", c.before);
    qv::ParseEngineArgs args = qvtest::engineArgs("many.837p", "837p.cfg", c.type, c.options, "out");
    args.options.merge = c.before != nullptr;
    const std::string errors = runLimited(args);
    EXPECT_NE(errors.find("<ERROR> Destination file could not be written : out ("), std::string::npos) << errors;
    if (c.before) {
      EXPECT_EQ(qvtest::readFile(dir / "out"), c.before);
      EXPECT_NE(errors.find("; the output was cut back to what it held before"), std::string::npos) << errors;
    } else {
      EXPECT_FALSE(fs::exists(dir / "out"));
      EXPECT_NE(errors.find("; the incomplete output was removed"), std::string::npos) << errors;
    }
  }
  // Without the limit the same runs write the whole file.
  fs::remove(dir / "out");
  const qv::ParseEngineResult whole = qv::runParseEngine(qvtest::engineArgs("many.837p", "837p.cfg", "X12,CSV", "", "out"));
  EXPECT_TRUE(whole.ok);
  EXPECT_GT(fs::file_size(dir / "out"), kLimit);
}

}  // namespace
