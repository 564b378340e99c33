// Export maps as the export finds them in its folder: the CSV and XML forms
// read from fuzzed text, the XML form written and read back (the same
// names), and the load of each set type's map file (837 by claim type, 835,
// 277, 271) giving what the form's reader gives, or the default map.
// The input is cut at "\n#--\n": a CSV map, an XML map, the MAP= option.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "export/fields/export_map.h"
#include "fuzz_support.h"

namespace {

namespace fs = std::filesystem;
using qv::exporting::ExportMap;

// The names of a map that its XML form can carry: not empty, and without a
// "<" that could begin or end a field in the file.
ExportMap writableNames(const ExportMap& map) {
  ExportMap names;
  for (const std::string& name : map)
    if (!name.empty() && name.find('<') == std::string::npos) names.push_back(name);
  if (names.empty()) names.push_back("");
  return names;
}

// The folder the maps are written in and loaded from (the current one).
const fs::path& folder() {
  static const fs::path work = qvfuzz::workFolder();
  return work;
}

// The files an input writes are the three maps it places (each written
// over the last input's) and the 835 map it saves. Before the save, the
// 835 forms go: a CSV map would be read in place of the saved one, and a
// saved map already there is kept, the batch run answering No to
// overwriting it. The other maps take no part in the 835 load.
void removeMapsOf835() {
  for (const char* name : {"V7835.csv", "v7835.xml"}) (void)::unlink(name);
}

void checkLoad(const std::string& setType, const std::string& claimType, std::string_view option,
               const ExportMap& expected) {
  qv::exporting::MapLoad load{setType, claimType, false, nullptr, std::string(option), folder(), {}};
  const ExportMap loaded = qv::exporting::loadExportMap(load);
  if (loaded != expected) std::abort();
}

// The text of a file as the program reads it: one 0x1A closing a file
// written whole is not part of it.
std::string_view asRead(std::string_view file) {
  if (!file.empty() && file.back() == '\x1a') file.remove_suffix(1);
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qvfuzz::quietUi();
  qvfuzz::resetWorkFolder();
  (void)folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string_view> parts = qvfuzz::splitParts(qvfuzz::asText(data, size), 3);
  const ExportMap csv = qv::exporting::readCsvMap(parts[0]);
  if (csv.empty() || qv::exporting::readXmlMap(parts[1]).empty()) std::abort();  // an empty map is one empty entry

  // The XML form of the names reads back as the same names.
  const ExportMap names = writableNames(csv);
  if (qv::exporting::readXmlMap(qv::exporting::xmlMapText(names)) != names) std::abort();

  // Each type's map file in the folder is what its form's reader gives.
  // The last input's saved 835 XML map may still be there: the CSV map
  // comes first, so it is not read.
  qvfuzz::writeBytes("V7835.csv", parts[0]);
  qvfuzz::writeBytes("v7837i.xml", parts[1]);
  qvfuzz::writeBytes("v7277.xml", parts[1]);
  checkLoad("835", "", "", qv::exporting::readCsvMap(asRead(parts[0])));
  checkLoad("837", "INSTITUTIONAL", "", qv::exporting::readXmlMap(asRead(parts[1])));
  checkLoad("277", "", "", qv::exporting::readXmlMap(asRead(parts[1])));
  checkLoad("271", "", "", {""});
  // A MAP= option names another file; whatever it names, the load ends.
  (void)qv::exporting::exportMapFiles("835", "", parts[2]);
  qv::exporting::MapLoad optioned{"835", "", false, nullptr, std::string(parts[2]), folder(), {}};
  (void)qv::exporting::loadExportMap(optioned);

  // Saved, then loaded: the names saved.
  removeMapsOf835();
  if (qv::exporting::saveExportMap("835", names, "", folder())) checkLoad("835", "", "", names);
  return 0;
}
