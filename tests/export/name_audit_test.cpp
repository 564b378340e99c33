// Every name the catalogues, the default maps and the generator offer is
// one the set type's reader resolves (the 837 claim field dictionary, the
// 835 remittance getters, the 277 claim status and 271 eligibility
// readers), or is on the reviewed list of names the reader does not know
// (they export empty).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "claims/claim_field_dictionary.h"
#include "export/fields/export_map.h"
#include "export/fields/field_catalogue.h"
#include "export/fields/map_generator.h"
#include "listings/eligibility/eligibility_fields.h"
#include "listings/statuses/status_fields.h"
#include "remits/remit_fields.h"
#include "platform/kit/scripted_ui.h"
#include "test_support.h"

namespace qv::exporting {
namespace {

// Adds the names the generator writes for each type, every question
// answered Yes and every count 2.
void addGeneratorNames(std::set<std::string>& names, std::initializer_list<GeneratorType> types) {
  for (GeneratorType type : types) {
    ScriptedUi ui;
    UiScope scope(ui);
    for (int i = 0; i < 40; ++i) ui.answerYes();
    registerGeneratorDialogs({{}, [](const std::string&, const std::string&) { return std::string("2"); }, {}});
    for (const std::string& name : readXmlMap(generatorFieldLines(type))) names.insert(name);
  }
  registerGeneratorDialogs({});
}

// The names one set type's catalogue (full and short), default map and
// generator offer.
std::set<std::string> offeredNames(const char* setType, std::initializer_list<GeneratorType> generators) {
  qvtest::TempDir dir;
  std::set<std::string> names;
  for (bool shortList : {false, true}) {
    const FieldCatalogue catalogue = fullCatalogue({setType, "", shortList, dir.path()});
    for (const std::string& name : namesOf(catalogue)) names.insert(name);
    for (const std::string& name : defaultExportMap(setType, "", &catalogue)) names.insert(name);
  }
  addGeneratorNames(names, generators);
  names.erase("");
  return names;
}

// The offered names the reader does not know, less the reviewed ones (a
// reviewed name stands for itself and itself followed by digits).
template <typename Knows>
std::string unresolvedNames(const std::set<std::string>& names, Knows knows,
                            std::initializer_list<const char*> reviewed) {
  std::string unresolved;
  for (const std::string& name : names) {
    if (knows(name)) continue;
    const bool known = std::any_of(reviewed.begin(), reviewed.end(), [&](const char* stem) {
      return name.starts_with(stem) && name.find_first_not_of("0123456789", std::string_view(stem).size()) ==
                                           std::string::npos;
    });
    if (!known) unresolved += name + " ";
  }
  return unresolved;
}

TEST(NameAudit, Every837NameResolvesOrIsReviewed) {
  qvtest::TempDir dir;
  std::set<std::string> names;
  for (const char* claimType : {"DENTAL", "PROFESSIONAL", "INSTITUTIONAL"})
    for (const std::string& name : namesOf(fullCatalogue({"837", claimType, false, dir.path()}))) names.insert(name);
  for (const std::string& name : professionalDefaultMap()) names.insert(name);
  addGeneratorNames(names, {GeneratorType::I837, GeneratorType::P837, GeneratorType::D837});
  // Reviewed: names the catalogues, the default map and the generator
  // offer as they always did, for which no 837 value is defined (the
  // adjudication ids, the dental units, links and pricing of the generator,
  // the institutional line pricing, the submitter's last name).
  EXPECT_EQ(unresolvedNames(
                names, [](const std::string& n) { return claims::keyGroupOf(n) != claims::ClaimFieldGroup::Unknown; },
                {"ADJUDID", "DADJUDID", "DDXLINK", "DPRICEAMT", "DPRICEREF", "DUNITS", "IPRICEAMT", "IPRICEREF",
                 "SUBMITTERLNAME"}),
            "");
}

// Reviewed, 835: catalogue names whose segment is not plain (the claim's
// first supplemental amount or quantity, covered days, the remark code,
// the rendering provider's id, the line's service code, payment
// information, rendering provider and non-covered amount), and the
// generator's subscriber and patient questions shared with the 837, whose
// addresses, birth dates and relations an 835 does not carry. 277: the
// catalogue's CLAIMID and CLAIMAMT and the generator's shared patient and
// subscriber questions, which a claim status does not carry.
TEST(NameAudit, EveryRemittanceStatusAndEligibilityNameResolvesOrIsReviewed) {
  EXPECT_EQ(unresolvedNames(offeredNames("835", {GeneratorType::X835}),
                            [](const std::string& n) { return remits::knowsRemitFieldName(n); },
                            {"CLMPAYAMT", "CLMPAYAMTCODE", "CLMPAYQTY", "CLMPAYQTYCODE", "COVEREDDAYS", "REMARKCODE",
                             "RENPROVID", "RENPROVIDCODE", "SERVICECODE", "SERVICEPAYCODE", "SERVICEPAYINFO",
                             "SERVICERENPROVID", "SERVICERENPROVIDCODE", "PROCNONCOVERED", "SUBADDR", "SUBCITY",
                             "SUBST", "SUBZIP", "SUBSEX", "SUBSTATUS", "SUBDOB", "SUBREL", "SUBORDER", "PATADDR",
                             "PATCITY", "PATST", "PATZIP", "PATSEX", "PATMSTAT", "PATDOB", "PATREL"}),
            "");
  EXPECT_EQ(unresolvedNames(offeredNames("277", {GeneratorType::X276, GeneratorType::X277}),
                            [](const std::string& n) { return listings::knowsClaimStatusFieldName(n); },
                            {"CLAIMID", "CLAIMAMT", "PATDOB", "PATMSTAT", "PATREL", "PATSEX", "SUBORDER", "SUBREL"}),
            "");
  EXPECT_EQ(unresolvedNames(offeredNames("271", {GeneratorType::X270, GeneratorType::X271}),
                            [](const std::string& n) { return listings::knowsEligibilityFieldName(n); }, {}),
            "");
}

}  // namespace
}  // namespace qv::exporting
