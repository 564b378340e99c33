// Every 837P and 835 sample of the shared sample folder goes to CSV and to
// XML with the program's own default map and back to X12: each output must
// be read by an independent strict reader, hold the mandatory elements of
// the segments it writes, and keep every claim and service line with their
// amounts. Skipped without the sample folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "base/state.h"
#include "parse/engine/engine_helpers.h"
#include "maps/default_map.h"
#include "parse/run/runner.h"
#include "platform/kit/scripted_ui.h"
#include "parse/convert/strict_set_read.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSamples = qvtest::sharedDir() / "samples" / "x12";

// The segments of an X12 text, split with the delimiters of its ISA.
std::vector<std::vector<std::string>> segmentsOf(std::string text) {
  std::vector<std::vector<std::string>> out;
  const std::size_t isa = text.find("ISA");
  if (isa == std::string::npos || text.size() < isa + 106) return out;
  const char element = text[isa + 3], component = text[isa + 104], terminator = text[isa + 105];
  // Composites compared with ":" between their parts, whatever the file used.
  if (component != ':')
    for (std::size_t i = isa + 106; i < text.size(); ++i)
      if (text[i] == component) text[i] = ':';
  std::size_t at = isa;
  while (at < text.size()) {
    std::size_t end = text.find(terminator, at);
    if (end == std::string::npos) end = text.size();
    std::string segment = text.substr(at, end - at);
    segment.erase(0, segment.find_first_not_of(" \t\r\n"));
    while (!segment.empty() && (segment.back() == '\r' || segment.back() == '\n' || segment.back() == ' '))
      segment.pop_back();
    if (!segment.empty()) {
      std::vector<std::string> elements;
      std::stringstream in(segment);
      for (std::string e; std::getline(in, e, element);) elements.push_back(e);
      if (segment.back() == element) elements.emplace_back();
      out.push_back(std::move(elements));
    }
    at = end + 1;
  }
  return out;
}

std::string element(const std::vector<std::string>& s, std::size_t n) { return n < s.size() ? s[n] : std::string(); }

// A procedure composite up to its fourth modifier: the description and
// other parts after it have no field in the default maps.
std::string procedure(const std::string& composite) {
  std::size_t at = 0;
  for (int piece = 0; piece < 6 && at != std::string::npos; ++piece) at = composite.find(':', at == 0 && piece == 0 ? 0 : at + 1);
  std::string kept = at == std::string::npos ? composite : composite.substr(0, at);
  while (!kept.empty() && kept.back() == ':') kept.pop_back();
  return kept;
}

// Amounts compared as numbers ("150" and "150.00" are one amount).
std::string amount(const std::string& text) {
  if (text.empty()) return text;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", std::strtod(text.c_str(), nullptr));
  return buffer;
}

// The claims of a file as text: per claim its id and amounts, then per line
// its procedure composite and amounts, up to the lines a record of the
// default maps holds.
constexpr int kMapLines = 10;
std::vector<std::string> claimsOf(const std::vector<std::vector<std::string>>& segments, bool remit) {
  std::vector<std::string> claims;
  int lines = 0;
  for (const auto& s : segments) {
    if (s[0] == "CLM" || s[0] == "CLP") lines = 0;
    if ((s[0] == "SV1" || s[0] == "SVC") && ++lines > kMapLines) continue;
    if (!remit && s[0] == "CLM")
      claims.push_back(element(s, 1) + " " + amount(element(s, 2)) + " " + element(s, 5) + " " + element(s, 6) + " " +
                       element(s, 7) + " " + element(s, 8) + " " + element(s, 9));
    if (remit && s[0] == "CLP")
      claims.push_back(element(s, 1) + " " + amount(element(s, 3)) + " " + amount(element(s, 4)));
    if (claims.empty()) continue;
    if (!remit && s[0] == "SV1") claims.back() += " | " + procedure(element(s, 1)) + " " + amount(element(s, 2));
    if (remit && s[0] == "SVC")
      claims.back() += " | " + procedure(element(s, 1)) + " " + amount(element(s, 2)) + " " + amount(element(s, 3));
  }
  return claims;
}

// The mandatory elements of the segments written, as "SEG01" names of the
// missing ones.
std::vector<std::string> missingMandatoryElements(const std::vector<std::vector<std::string>>& segments) {
  static const std::map<std::string, std::vector<std::size_t>> kMandatory = {
      {"CLM", {1, 2, 5}}, {"NM1", {1, 2}}, {"CAS", {1, 2, 3}}, {"DTP", {1, 2, 3}}, {"DTM", {1, 2}},
      {"SV1", {1, 2}},    {"SV2", {1, 2}}, {"SVC", {1, 2}},    {"HI", {1}},        {"CLP", {1, 2, 3, 4}},
      {"LX", {1}},        {"N3", {1}},     {"N4", {1}},        {"REF", {1, 2}},    {"SBR", {1}}};
  std::vector<std::string> missing;
  for (const auto& s : segments) {
    const auto it = kMandatory.find(s[0]);
    if (it == kMandatory.end()) continue;
    for (std::size_t n : it->second)
      if (element(s, n).empty()) missing.push_back(s[0] + (n < 10 ? "0" : "") + std::to_string(n));
    // NM103 (the last or organisation name) is required unless the entity
    // is identified by id alone.
    if (s[0] == "NM1" && element(s, 3).empty() && element(s, 9).empty()) missing.push_back("NM103");
  }
  return missing;
}

using qvtest::StrictRead;
using qvtest::strictX12SetRead;

struct Sample {
  fs::path path;
  bool remit = false;
  std::string map;
};

// The 837P and 835 samples of the index that are well formed.
std::vector<Sample> samples() {
  std::vector<Sample> out;
  for (const std::vector<std::string>& columns : qvtest::sampleIndexRows()) {
    if (columns.size() < 13 || (columns[3] != "837P" && columns[3] != "835")) continue;
    if (columns[12].find("MALFORMED") != std::string::npos) continue;
    Sample s;
    s.path = kSamples / columns[0];
    s.remit = columns[3] == "835";
    const bool v4010 = columns[5].rfind("004010", 0) == 0;
    s.map = s.remit ? (v4010 ? "004010X091A1.cfg" : "005010X221A1.cfg") : (v4010 ? "004010X098A1.cfg" : "005010X222A1.cfg");
    out.push_back(s);
  }
  return out;
}

TEST(RoundTripSamples, ClaimsLinesAndAmountsSurviveAsValidX12) {
  if (!qvtest::haveSharedSamples() || !fs::exists(kSamples / "INDEX.tsv")) GTEST_SKIP() << "no sample folder";
  qvtest::TempDir dir;
  qvtest::CurrentDir cd{dir.path()};
  qv::ScriptedUi ui;
  qv::UiScope scope{ui};
  // The sender and receiver of an office's own settings: a CSV has no
  // envelope columns in the default maps.
  qvtest::writeFile(dir / "v7.ini", "[X12]\r\nISA06=OFFICE\r\nISA08=PAYER\r\nCOMMAND=0\r\n");
  int n = 0;
  std::map<std::string, std::string> maps;  // default map of each name
  for (const Sample& sample : samples()) {
    SCOPED_TRACE(sample.path.string());
    const std::string name = "s" + std::to_string(++n);
    fs::copy_file(sample.path, dir / (name + ".x12"));
    std::string& map = maps[sample.map];
    if (map.empty()) map = qv::createDefaultMap(sample.map);
    ASSERT_FALSE(map.empty()) << sample.map;
    const auto source = segmentsOf(qvtest::readFile(dir / (name + ".x12")));
    const std::vector<std::string> expected = claimsOf(source, sample.remit);
    for (const char* kind : {"CSV", "XML"}) {
      SCOPED_TRACE(kind);
      const std::string there = std::string("X12,") + kind, back = std::string(kind) + ",X12";
      const std::string folder = name + kind;
      auto run = [&](const std::string& type, const std::string& src, const std::string& to) {
        return qv::runRequest({qv::RunKind::Conversion, qv::requestTexts(type, src, to, "map=" + map + ",ow"),
                               dir.path(), dir.path(), qv::RunnerMode::WithoutDialog, "", "V7K2P612"});
      };
      const std::string first = run(there, name + ".x12", folder);
      const std::string middle = folder + "/" + name + (std::string(kind) == "CSV" ? ".csv" : ".xml");
      const std::string log = run(back, middle, folder + "/back");
      const fs::path output = dir / folder / "back" / (name + ".x12");
      ASSERT_TRUE(fs::exists(output)) << first << log;
      const auto written = segmentsOf(qvtest::readFile(output));
      const std::vector<std::string> claims = claimsOf(written, sample.remit);
      EXPECT_EQ(claims.size(), expected.size());
      for (std::size_t c = 0; c < claims.size() && c < expected.size(); ++c)
        if (claims[c] != expected[c]) {
          ADD_FAILURE() << "claim " << c << "\n  written:  " << claims[c] << "\n  expected: " << expected[c];
          break;
        }
      // Written as the file held them: an element missing from the output
      // must be missing from the source too.
      const std::vector<std::string> inSource = missingMandatoryElements(source);
      for (const std::string& e : missingMandatoryElements(written))
        EXPECT_NE(std::find(inSource.begin(), inSource.end(), e), inSource.end()) << e << " is empty in the output";
      // NM102 is the entity type: a person (1) or not (2), never the entity's code.
      for (const auto& segment : written)
        if (segment[0] == "NM1") {
          const std::string type = element(segment, 2);
          EXPECT_TRUE(type == "1" || type == "2") << "NM1*" << element(segment, 1) << " has NM102 " << type;
        }
      // Through XML the envelope comes back as the source held it; through
      // CSV (no envelope columns in the default maps) from the settings.
      const bool viaXml = std::string(kind) == "XML";
      EXPECT_EQ(element(written[0], 6), viaXml ? element(source[0], 6) : "OFFICE         ");
      EXPECT_EQ(element(written[0], 8), viaXml ? element(source[0], 8) : "PAYER          ");
      if (viaXml) {
        EXPECT_EQ(element(written[0], 13), element(source[0], 13));
      }
      const std::optional<StrictRead> strict = strictX12SetRead(output);
      if (strict) {
        EXPECT_TRUE(strict->ok) << strict->output;
      }
      qv::state().exitStatus = 0;
    }
  }
  EXPECT_GE(n, 30);  // the well-formed 837P and 835 samples of the index
}

}  // namespace
