// Every 837 name the catalogues, the default map and the generator offer is
// one the claim field dictionary resolves, or is on the reviewed list of
// names the dictionary does not know (they export empty).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "claims/claim_field_dictionary.h"
#include "export/export_map.h"
#include "export/field_catalogue.h"
#include "export/map_generator.h"
#include "platform/kit/scripted_ui.h"
#include "test_support.h"

namespace qv::exporting {
namespace {

TEST(NameAudit, Every837NameResolvesOrIsReviewed) {
  qvtest::TempDir dir;
  std::set<std::string> names;
  for (const char* claimType : {"DENTAL", "PROFESSIONAL", "INSTITUTIONAL"})
    for (const std::string& name : namesOf(fullCatalogue({"837", claimType, false, dir.path()}))) names.insert(name);
  for (const std::string& name : professionalDefaultMap()) names.insert(name);
  for (GeneratorType type : {GeneratorType::I837, GeneratorType::P837, GeneratorType::D837}) {
    ScriptedUi ui;
    UiScope scope(ui);
    for (int i = 0; i < 40; ++i) ui.answerYes();
    registerGeneratorDialogs({{}, [](const std::string&, const std::string&) { return std::string("2"); }, {}});
    for (const std::string& name : readXmlMap(generatorFieldLines(type))) names.insert(name);
  }
  registerGeneratorDialogs({});
  // Reviewed: names the catalogues, the default map and the generator
  // offer as they always did, for which no 837 value is defined (the
  // adjudication ids, the dental units, links and pricing of the generator,
  // the institutional line pricing, the submitter's last name).
  const char* reviewed[] = {"ADJUDID",  "DADJUDID",  "DDXLINK",   "DPRICEAMT",     "DPRICEREF",
                            "DUNITS",   "IPRICEAMT", "IPRICEREF", "SUBMITTERLNAME"};
  std::string unresolved;
  for (const std::string& name : names) {
    if (claims::keyGroupOf(name) != claims::ClaimFieldGroup::Unknown) continue;
    const bool known = std::any_of(std::begin(reviewed), std::end(reviewed), [&](const char* stem) {
      return name.starts_with(stem) && name.find_first_not_of("0123456789", std::string_view(stem).size()) ==
                                           std::string::npos;
    });
    if (!known) unresolved += name + " ";
  }
  EXPECT_EQ(unresolved, "");
}

}  // namespace
}  // namespace qv::exporting
