#include "maps/default_map.h"

#include <array>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>
#include <system_error>

#include "maps/map_generator.h"
#include "maps/map_templates.h"
#include "platform/files/files.h"
#include "platform/kit/ui.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

// The transactions that have a default map, in the order their names are
// tried. The dental claim and the payment order get none.
constexpr std::array<TransactionIndex, 10> kDefaultRows = {
    TransactionIndex::Institutional837,       TransactionIndex::Remittance835,
    TransactionIndex::ClaimStatusInquiry276,  TransactionIndex::ClaimStatusResponse277,
    TransactionIndex::EligibilityInquiry270,  TransactionIndex::EligibilityResponse271,
    TransactionIndex::ReviewRequest278,       TransactionIndex::ReviewResponse278,
    TransactionIndex::Enrollment834,          TransactionIndex::Professional837,
};

struct DefaultMapName {
  TransactionIndex transaction;
  VersionOption version;
  std::string fileName;  // the version-specific name the map is written under
};

// Map names may come typed with "\\" between folders.
fs::path mapNamePath(std::string mapName) {
  for (char& c : mapName)
    if (c == '\\') c = '/';
  return fs::path(mapName);
}

std::string withoutCfg(const std::string& name) {
  if (name.size() > 4 && equalsIgnoreCase(std::string_view(name).substr(name.size() - 4), ".cfg"))
    return name.substr(0, name.size() - 4);
  return name;
}

// A guide id is the version, "X" and the guide number (ten characters),
// then addenda ("A1", "A2") and, for a request/response pair, the letter
// that tells the two apart. Two ids name the same map when the first ten
// characters agree and the pair letters do; the addenda do not count, so an
// "A1" map serves an "A2" file, but a 277 never gets the 276 map.
std::string pairLetter(std::string_view guideId) {
  std::string letters;
  std::string_view rest = guideId.size() > 10 ? guideId.substr(10) : std::string_view();
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const bool addenda = rest[i] == 'A' && i + 1 < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i + 1]));
    if (addenda) {
      while (i + 1 < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i + 1]))) ++i;
      continue;
    }
    letters += rest[i];
  }
  return letters;
}

bool sameGuide(std::string_view given, std::string_view canonical) {
  if (given.size() < 10 || canonical.substr(0, 10) != given.substr(0, 10)) return false;
  const std::string letter = pairLetter(given);
  return letter.empty() || letter == pairLetter(canonical);
}

// The default map that stands for a map name: a version-specific name is
// matched by its guide id, a transaction-based name (what the engine
// detects) stands for its transaction's 5010 map.
std::optional<DefaultMapName> defaultMapFor(const std::string& mapName) {
  const std::string fileName = mapNamePath(mapName).filename().string();
  const std::string given = withoutCfg(fileName);
  for (VersionOption version : {VersionOption::Version5010, VersionOption::Version4010})
    for (TransactionIndex t : kDefaultRows) {
      const std::string canonical = MapFileNameTable::name(t, version);
      if (sameGuide(given, withoutCfg(canonical))) return DefaultMapName{t, version, canonical};
    }
  for (TransactionIndex t : kDefaultRows)
    if (equalsIgnoreCase(fileName, MapFileNameTable::name(t, VersionOption::TransactionBased)))
      return DefaultMapName{t, VersionOption::Version5010, MapFileNameTable::name(t, VersionOption::Version5010)};
  return std::nullopt;
}

// The map is kept beside the name asked for, so a map folder given to the
// engine is where the default map is looked for and written.
fs::path defaultMapPath(const std::string& mapName, const std::string& fileName) {
  const fs::path folder = mapNamePath(mapName).parent_path();
  return folder.empty() ? fs::path(fileName) : folder / fileName;
}

bool mapFileExists(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(resolveUserPath(path.string()), ec);
}

}  // namespace

MapGenerationAnswers defaultMapAnswers(TransactionIndex transaction, VersionOption version) {
  MapGenerationAnswers a;
  a.transaction = transaction;
  a.version = version;
  a.serviceLineCount = 10;
  a.includeBillingProvider = true;
  a.billingProviderAtBatchLevel = true;
  a.includeSubscriber = true;
  a.includePatient = true;
  a.includeCoverage = true;
  a.includeServiceProvider = true;
  a.includeProviderAdjustments = true;
  // Up to four PLB segments of a payment, each of six adjustments, reach the
  // CSV, XML and tables and go back into the payment's set.
  a.providerAdjustmentCount = 4;
  return a;
}

std::string findDefaultMap(const std::string& mapName) {
  std::optional<DefaultMapName> found = defaultMapFor(mapName);
  if (!found) return {};
  fs::path path = defaultMapPath(mapName, found->fileName);
  if (mapFileExists(path)) return path.string();
  // A transaction-based name also takes an existing 4010 map of its set.
  const std::string fileName = mapNamePath(mapName).filename().string();
  if (equalsIgnoreCase(fileName, MapFileNameTable::name(found->transaction, VersionOption::TransactionBased))) {
    path = defaultMapPath(mapName, MapFileNameTable::name(found->transaction, VersionOption::Version4010));
    if (mapFileExists(path)) return path.string();
  }
  return {};
}

std::string createDefaultMap(const std::string& mapName) {
  std::optional<DefaultMapName> found = defaultMapFor(mapName);
  if (!found) return {};
  MapTemplateText body = MapTemplateCatalogue::expandText(defaultMapAnswers(found->transaction, found->version));
  if (!body.ok()) {
    ui().alert("The default map " + found->fileName + " could not be built: " + body.error);
    return {};
  }
  const std::string path = defaultMapPath(mapName, found->fileName).string();
  if (!writeMapFile(path, body.text)) return {};
  return path;
}

namespace {

// Every transaction of the chooser but the payment order.
constexpr std::array<TransactionIndex, 11> kSetRows = {
    TransactionIndex::Institutional837,      TransactionIndex::Remittance835,
    TransactionIndex::ClaimStatusInquiry276, TransactionIndex::ClaimStatusResponse277,
    TransactionIndex::EligibilityInquiry270, TransactionIndex::EligibilityResponse271,
    TransactionIndex::ReviewRequest278,      TransactionIndex::ReviewResponse278,
    TransactionIndex::Enrollment834,         TransactionIndex::Professional837,
    TransactionIndex::Dental837,
};

bool isIndustry(const std::string& industryType, std::string_view code) {
  return industryType.compare(0, code.size(), code) == 0;
}

void offerSupplyChainMap() {
  const std::string name = askIndustryMapName("X12M");
  if (name.empty()) return;
  askCount("Number of Service Lines", 10);  // asked as for every map; the catalogue body has no lines
  MapTemplateText body = expandMapTemplateText(MapTemplateCatalogue::supplyChainBody(), MapGenerationAnswers{});
  if (!body.ok()) {
    ui().alert("The map could not be built: " + body.error);
    return;
  }
  const std::vector<std::string> lines = {
      "********** Vexa Software Parser Map",
      "********** Generated :" + mapTimeStamp(localTimeNow()),
      mapNoticeLine(),
      "************************** 832 Price/Sales Catalog",
      std::string(50, '*'),
      "********* File Name : " + name,
      "",
  };
  saveMapDialog(name, mapTemplateText(lines) + body.text);
}

void writeTransactionMapSet() {
  for (TransactionIndex t : kSetRows) {
    MapTemplateText body = MapTemplateCatalogue::expandText(defaultMapAnswers(t, VersionOption::TransactionBased));
    const std::string name = MapFileNameTable::name(t, VersionOption::TransactionBased);
    if (!body.ok()) {
      ui().alert("The default map " + name + " could not be built: " + body.error);
      continue;
    }
    writeMapFile(name, body.text);
  }
}

}  // namespace

bool defaultMapSetPresent(const std::string& industryType) {
  std::error_code ec;
  if (isIndustry(industryType, "X12M")) {
    for (fs::directory_iterator it(fs::current_path(ec), ec), end; !ec && it != end; it.increment(ec))
      if (it->is_regular_file(ec) && equalsIgnoreCase(it->path().extension().string(), ".cfg")) return true;
    return false;
  }
  if (isIndustry(industryType, "X12N")) {
    for (TransactionIndex t : kSetRows)
      if (!mapFileExists(MapFileNameTable::name(t, VersionOption::TransactionBased))) return false;
    return true;
  }
  return true;
}

void offerDefaultMapSet(bool enabled, const std::string& industryType) {
  const bool supplyChain = isIndustry(industryType, "X12M");
  if (!enabled || !(supplyChain || isIndustry(industryType, "X12N"))) return;
  if (defaultMapSetPresent(industryType)) return;
  if (!ui().askYesNo("Generate Maps", "Maps are needed to parse files. Generate Default Maps?", false)) return;
  if (supplyChain)
    offerSupplyChainMap();
  else
    writeTransactionMapSet();
}

}  // namespace qv
