// Every real 837, 835, 277 and 271 sample exports to CSV, XML and DBF with its
// type's whole catalogue as the field list, one record per CLM, CLP or
// subscriber item, counted here from the file's own bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "export/export_engine.h"
#include "export/fields/field_catalogue.h"
#include "platform/dbf/dbf_table.h"
#include "platform/kit/scripted_ui.h"
#include "test_support.h"
#include "x12/delimiters.h"

namespace qv::exporting {
namespace {

struct Sample {
  std::string path;
  std::string setType;
};

std::vector<Sample> samples() {
  std::vector<Sample> out;
  for (auto& [path, type] : qvtest::samplePathsOfTypes({"837", "835", "277", "271"}))
    out.push_back({std::move(path), std::move(type)});
  return out;
}

// Records by the file's bytes: segments split at the terminator, the id
// before the first element separator; 277 and 271 items are HL segments
// whose third element is 22. A 277 without such levels (a claim
// acknowledgement) has an item per level that carries a status (STC) or
// names a patient (PT), as its listing shows.
std::size_t expectedRecords(const std::string& bytes, const Delimiters& d, const std::string& setType) {
  std::size_t n = 0;
  std::size_t statusLevels = 0;
  bool inLevel = false, levelCounted = false;
  std::stringstream segments(bytes);
  std::string segment;
  while (std::getline(segments, segment, d.terminator)) {
    const std::size_t begin = segment.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) continue;
    std::vector<std::string> elements;
    std::stringstream parts(segment.substr(begin));
    std::string part;
    while (std::getline(parts, part, d.element)) elements.push_back(part);
    const std::string& id = elements[0];
    if (setType == "837" && id == "CLM") ++n;
    if (setType == "835" && id == "CLP") ++n;
    if ((setType == "277" || setType == "271") && id == "HL" && elements.size() > 3 && elements[3].starts_with("22"))
      ++n;
    if (id == "HL") {
      inLevel = true;
      levelCounted = elements.size() > 3 && elements[3] == "PT";
      if (levelCounted) ++statusLevels;
    } else if (id == "SE") {
      inLevel = false;
    } else if (id == "STC" && inLevel && !levelCounted) {
      levelCounted = true;
      ++statusLevels;
    }
  }
  return setType == "277" && n == 0 ? statusLevels : n;
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

TEST(ExportSamples, EverySetExportsOneRecordPerClaimUnit) {
  if (!qvtest::haveSharedSamples()) GTEST_SKIP() << "no shared samples";
  int exported = 0;
  const bool havePython = std::system("/usr/bin/python3 -c 'import xml.etree.ElementTree' >/dev/null 2>&1") == 0;
  for (const Sample& sample : samples()) {
    SCOPED_TRACE(sample.path);
    std::string bytes = qvtest::readFile(qvtest::sharedDir() / "samples/x12" / sample.path);
    const InterchangeStart start = locateInterchange(bytes);
    if (!start.isaOffset) continue;
    const std::size_t expected = expectedRecords(bytes, start.delimiters, sample.setType);
    auto table = std::make_shared<SegmentTable>();
    const std::size_t terminators = countTerminators(bytes, start.delimiters.terminator);
    loadSegmentTable(*table, std::move(bytes), terminators, start.delimiters, LoopList{}, *start.isaOffset);

    qvtest::TempDir dir;
    ScriptedUi ui;
    UiScope scope(ui);
    ExportRequest request;
    request.table = table;
    request.functionCode = ViewerOutputMode::Export;
    request.setType = sample.setType;
    request.claimType = claimTypeOfFirstClaim(*table, findClaimStarts(*table, ClaimNumbering::File));
    request.fields = namesOf(fullCatalogue({sample.setType, request.claimType, false, dir.path()}));
    request.folder = dir.path();
    request.request.slot3 = dir.path().string();
    request.request.destination = "out";
    request.request.options = "HO";
    for (ExportFormat format : {ExportFormat::Csv, ExportFormat::Xml, ExportFormat::Dbf}) {
      request.format = format;
      const ExportOutcome o = runExport(request);
      ASSERT_TRUE(o.written);
      EXPECT_EQ(o.recordsWritten, expected);
      if (format == ExportFormat::Dbf) {
        DbfStatus status;
        const auto dbf = DbfTable::openReadOnly(o.output, status);
        ASSERT_TRUE(dbf) << status.message;
        EXPECT_EQ(static_cast<std::size_t>(dbf->recordCount()), expected);
        continue;
      }
      const std::string out = qvtest::readFile(o.output);
      if (format == ExportFormat::Csv) {
        EXPECT_EQ(count(out, "\r\n"), expected + 1);
        continue;
      }
      EXPECT_EQ(count(out, "<CLAIM>"), expected);
      // Python's XML parser reads the file and finds as many CLAIM elements.
      if (havePython) {
        const std::string command = "/usr/bin/python3 -c \"import sys, xml.etree.ElementTree as E; "
                                    "r = E.parse(sys.argv[1]).getroot(); "
                                    "sys.exit(0 if r.tag == 'EXPORTDATA' and len(r.findall('CLAIM')) == " +
                                    std::to_string(expected) + " else 1)\" '" + o.output.string() + "' 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << "python's XML parser";
      }
    }
    EXPECT_TRUE(ui.promptsOf("alert").empty());
    ++exported;
  }
  EXPECT_GT(exported, 40);
}

}  // namespace
}  // namespace qv::exporting
