/*
 * Builds an export map file by asking a chain of yes/no and count questions for a chosen
 * transaction type, then writing the resulting XML field lines. generateExportMap picks the type,
 * asks whether to create or replace the file, and calls generatorFieldLines. That function routes
 * to one question builder per type, and each builder feeds names into a Collector, which appends
 * one XML field line per name in the order asked. Counts go through askCountInRange and
 * leadingCount. Every question goes either to a dialog kept in the shared static GeneratorDialogs
 * or to the Ui fallback, so a registration must happen before a run for its dialogs to be used.
 */
#include "export/fields/map_generator.h"

#include <cctype>
#include <system_error>
#include <vector>

#include "export/fields/export_map.h"
#include "platform/files/files.h"
#include "platform/kit/launcher.h"
#include "platform/kit/ui.h"

namespace qv::exporting {
namespace {

// Function-local static, built on first use. registerGeneratorDialogs overwrites it, and every ask
// function reads it on each call, so a later registration applies from the next question on.
GeneratorDialogs& dialogs() {
  static GeneratorDialogs registered;
  return registered;
}

using Names = std::initializer_list<const char*>;

// Each list is appended in its written order, so the order here is the order of the field lines in
// the map.
const Names kSubmitter = {"SUBMITTERLNAME", "SUBMITTERADDR1", "SUBMITTERADDR2", "SUBMITTERCITY",
                          "SUBMITTERST",    "SUBMITTERZIP",   "SUBMITTERCONTACT", "SUBMITTERID"};
const Names kReceiver = {"RECEIVERNAME", "RECEIVERADDITIONALNAME", "RECEIVERID", "RECEIVERADDR1",
                         "RECEIVERADDR2", "RECEIVERCITY", "RECEIVERST", "RECEIVERZIP"};
const Names kBillingProvider = {"BILLINGPROVIDERNAME", "BILLINGPROVIDERADDR1", "BILLINGPROVIDERADDR2",
                                "BILLINGPROVIDERCITY", "BILLINGPROVIDERST",    "BILLINGPROVIDERZIP",
                                "BILLINGPROVIDERIDTYPE", "BILLINGPROVIDERIDCODE", "BILLINGPROVIDERID"};
const Names kPayToProvider = {"PAYTOPROVIDERNAME", "PAYTOPROVIDERADDR1", "PAYTOPROVIDERADDR2",
                              "PAYTOPROVIDERCITY", "PAYTOPROVIDERST",    "PAYTOPROVIDERZIP",
                              "PAYTOPROVIDERIDTYPE", "PAYTOPROVIDERIDCODE", "PAYTOPROVIDERID"};
const Names kSubscriber = {"SUBLNAME", "SUBFNAME", "SUBMI",  "SUBIDCODE", "SUBADDR1",  "SUBADDR2", "SUBCITY",
                           "SUBST",    "SUBZIP",   "SUBSEX", "SUBSTATUS", "SUBDOB",    "SUBREL",   "SUBORDER"};
const Names kPatient = {"PATLNAME", "PATFNAME", "PATMI",  "PATADDR1", "PATADDR2", "PATCITY",
                        "PATST",    "PATZIP",   "PATSEX", "PATMSTAT", "PATDOB",   "PATREL"};
const Names kPayer = {"PAYERNAME", "PAYERADDR1", "PAYERADDR2", "PAYERCITY", "PAYERST", "PAYERZIP"};
const Names kReferring = {"REFLNAME", "REFFNAME", "REFID", "REFIDTYPE", "REFSECONDARYID", "REFSECONDARYIDCODE"};
const Names kAttending = {"ATTENDLNAME", "ATTENDFNAME", "ATTENDID", "ATTENDSECONDARYID", "ATTENDSECONDARYIDCODE"};
const Names kOperating = {"OPERATELNAME", "OPERATEFNAME", "OPERATEID", "OPERATESECONDARYID",
                          "OPERATESECONDARYIDCODE"};
const Names kRendering = {"RENLNAME", "RENFNAME", "RENIDTYPECODE", "RENIDTYPE", "RENID"};
const Names kFacility = {"FACILITYNAME",   "FACILITYADDR1",          "FACILITYADDR2",           "FACILITYCITY",
                         "FACILITYST",     "FACILITYZIP",            "FACILITYIDTYPE",          "FACILITYIDCODE",
                         "FACILITYID",     "FACILITYSECONDARYIDTYPE", "FACILITYSECONDARYIDCODE", "FACILITYSECONDARYID"};
const Names kServiceLocation = {"SERVICELOCATIONNAME", "SERVICELOCATIONADDR1", "SERVICELOCATIONADDR2",
                                "SERVICELOCATIONCITY", "SERVICELOCATIONST",    "SERVICELOCATIONZIP"};
const Names kIndependentLab = {"ILABNAME", "ILABADDR1", "ILABADDR2", "ILABCITY", "ILABST", "ILABZIP"};
const Names kTestingLab = {"TLABNAME", "TLABADDR1", "TLABADDR2", "TLABCITY", "TLABST", "TLABZIP"};

const Names kClaimPayment835 = {"CLAIMPATCTL", "CLAIMSTATUSCODE", "CLAIMSTATUSDESC", "CLAIMTOTALCHARGE",
                                "CLAIMTOTALPAID", "PATRESPONSIBLE", "FILIND", "FILINDDESC", "PAYERCLAIMCODE",
                                "FACILITYTYPECODE", "CLAIMFREQ", "DATEOFSERVICE", "CLAIMSUPPLEMENTALAMTAU",
                                "CLAIMMSTATEMENTPERIODSTART", "CLAIMMSTATEMENTPERIODEND"};
const Names kClaimAdjustment835 = {"CLMADJGRPCODE", "CLMADJGRPDESC", "CLMADJCODE", "CLMADJAMT", "CLMADJQTY"};
const Names kOutpatientInpatient835 = {
    "MOAPERCENT",      "MOAMOUNTPAYABLE",   "MOAREMARK1",      "MOAREMARK2",       "MOAREMARK3",
    "MOAREMARK4",      "MOAREMARK5",        "MOAPAYMENT",      "MOANONPAYABLE",    "MIACOVDVC",
    "MIAOPOUTAMT",     "MIALIFPSYDAYS",     "MIADRGAMT",       "MIAREMARK1",       "MIASHAREAMT",
    "MIAMSPPASSAMT",   "MIAPPSCAPAMT",      "MIAFSPDRGAMT",    "MIAHSPDRGAMT",     "MIADHSDRGAMT",
    "MIAOLDCAPAMT",    "MIAIMEAMT",         "MIAOHSDRG",       "MIACOSTRPTDATCNT", "MIAOFSDRG",
    "MIAPPSCAPOUTAMT", "MIAINDTEACHAMT",    "MIANONPAYPROAMT", "MIAREMARK2",       "MIAREMARK3",
    "MIAREMARK4",      "MIACAPEXCPAMT"};
const Names kServiceLine835 = {
    "DATEOFSERVICE",   "PROCEDURE",          "PROCEDUREMODA",    "PROCEDUREMODB",     "PROCEDUREMODC",
    "PROCEDUREMODD",   "PROCBILLEDAMT",      "PROCPAYAMT",       "PROCREVENUECODE",   "PROCUNITSPAID",
    "PROCUNITS",       "PROCEDUREDESCRIPTION", "PROCALLOWEDAMT", "PROCPERDAYLIMITAMT", "PROCDEDUCTIONAMT",
    "PROCNETBILLEDAMT", "PROCTAXAMT",        "PROCTOTALBEFORETAXESAMT", "PROCDEDUCTAMT", "PROCCOINSAMT",
    "PROCCOADJAMT",    "PROCPROTHERAM",      "PROCCOPAYAMT",     "SERVICEDATEFROM",   "SERVICEDATETO",
    "PROCPRIORAUTHNUMBER", "PROCCTLNUMBER",  "PROCREMARKCODE"};

// These lists serve both 270 and 271. kBenefit270 is repeated once per counted line, with the line
// number appended.
const Names kSubscriber270 = {"SUBID",   "SUBIDQUAL", "SUBLNAME", "SUBFNAME",         "SUBMI",
                              "SUBADDR1", "SUBADDR2", "SUBCITY",  "SUBST",            "SUBZIP",
                              "SUBADDIDCODEDESC", "SUBADDIDCODE", "SUBADDID", "SUBDOB", "SUBGENDER"};
const Names kDependent270 = {"DEPID",    "DEPLNAME", "DEPFNAME", "DEPMI", "DEPADDR1",
                             "DEPADDR2", "DEPCITY",  "DEPST",    "DEPZIP"};
const Names kInquiry270 = {"INQUIRYCODE", "INQUIRYDESC", "REQVALRESPONSECODE", "REQVALREJECTREASONDESC",
                           "REQVALREJECTREASONCODE", "REQVALFOLLOWUPCODE", "TRACEREFID", "TRACEORGID",
                           "TRACEREFRENCEID", "INFORMATIONRECEIVERNAME", "INFORMATIONRECEIVERIDTYPECODE",
                           "INFORMATIONRECEIVERIDTYPEDESC", "INFORMATIONRECEIVERIDCODE", "XOVERCARRIER",
                           "SERVICEDATE", "ISSUEDATE", "ELIGIBILITYDATE", "ADMISSIONSERVICEDATE",
                           "SERVICEPROVIDERID", "SERVICEPROVIDER"};
const Names kBenefit270 = {"BENEFITCODE", "BENEFIT",       "COVERAGECODE", "COVERAGELEVEL", "SERVICECODE", "SERVICETYPE",
                           "INSURANCECODE", "INSURANCETYPE", "DESCRIPTION", "TIMEPERIOD",   "AMOUNT"};
const Names kClaim277 = {"DATEOFSERVICE",    "CLAIMPERIODDATESTART", "DATERECEIVED",     "TRACEID",
                         "CLAIMPAYMENTMETHODCOD", "CLAIMCHECKDATE",  "CLAIMCHECKNUMBER", "CLAIMTOTALAMOUNT",
                         "CLAIMPAYMENTAMOUNT", "CLAIMSTATUS1",       "CLAIMSTATUSCODE1", "CLAIMSTATUS2",
                         "CLAIMSTATUSCODE2", "CLAIMSTATUS3",         "CLAIMSTATUSCODE3"};

// One repeated group of the 837I: its question, title, base name, the
// subject of its count questions and the names that come first.
struct RepeatedGroup {
  const char* question;
  const char* title;
  // Stem of the generated names. Only base reaches the map, while title is just the dialog title,
  // so the two may differ in case, as in OtherDX and OTHERDX.
  const char* base;
  const char* subject;
  // Added once, right after the two counts are asked, even when both counts are 0. An empty list
  // adds nothing.
  Names first;
};
// institutional asks these in this order, each on its own. A No skips that group's count questions
// entirely.
const RepeatedGroup kRepeatedGroups[] = {
    {"Include Diagnosis Information?", "OtherDX", "OTHERDX", "Diagnosis", {"ADMITDX", "PRINCIPALDX"}},
    {"Include Procedure Information?", "OTHERPROC", "OTHERPROC", "Procedure", {"PRINCIPLEPROC", "PRINCIPLEPROCDATE"}},
    {"Include Other Procedure Date Information?", "OTHERPROCDATE", "OTHERPROCDATE", "Procedure Date", {}},
    {"Include Other Occurence Span Information?", "OCCURRENCESPAN", "OCCURRENCESPAN", "Occurence Span", {}},
    {"Include Other Occurence Code Information?", "OCCURRENCECODE", "OCCURRENCECODE", "Occurence Code", {}},
    {"Include Other Occurence Date Information?", "OCCURRENCEDATE", "OCCURRENCEDATE", "Occurence Date", {}},
    {"Include Other Value Code Information?", "VALUECODE", "VALUECODE", "Value Code", {}},
    {"Include Other Value Amount Information?", "VALUEAMOUNT", "VALUEAMOUNT", "Value Amount", {}},
    {"Include Other Value Quantity  Information?", "VALUEQTY", "VALUEQTY", "Value Quantity ", {}},
    {"Include Other Condition Code Information?", "CONDITIONCODE", "CONDITIONCODE", "Condition Code", {}},
    {"Include Other Condition Date Information?", "CONDITIONDATE", "CONDITIONDATE", "Condition Date", {}},
    {"Include Other Treatment Code Information?", "TREATMENTCODE", "TREATMENTCODE", "Treatment Code", {}},
};

// The field lines collected while the questions are answered.
class Collector {
 public:
  // Always uses form 2, so every name becomes an XML field line appended to lines_. The comma form
  // of addMapName is never used here.
  void add(const std::string& name) { lines_ = addMapName(lines_, name, 2); }
  // Appends the suffix to every name: {"PPROC","MODA"} with "3" gives PPROC3, then MODA3.
  void add(Names names, const std::string& suffix = {}) {
    for (const char* name : names) add(name + suffix);
  }
  // Asks and adds the names on Yes.
  bool group(const std::string& question, const std::string& title, Names names) {
    // The default answer is No. The answer is returned so that callers such as remittance can ask
    // follow-up counts only after a Yes.
    const bool yes = ui().askYesNo(title, question, false);
    if (yes) add(names);
    return yes;
  }
  const std::string& lines() const { return lines_; }

 private:
  // Accumulated text of field lines. It starts empty and nothing is ever removed from it.
  std::string lines_;
};

// Asks a count until it lies in 0..maximum.
int askCountInRange(const std::string& question, const std::string& defaultText, int maximum) {
  for (;;) {
    // leadingCount skips leading blanks, so defaults like " 10" read as 10. Text with no leading
    // digits counts as 0 and is accepted, because 0 always lies in range.
    const int count = leadingCount(askGeneratorCount(defaultText, question));
    if (count >= 0 && count <= maximum) return count;
    // The loop has no limit, and only an in-range answer ends it. For example, 30 with a maximum
    // of 25 shows "Must be 0 minimum 25 maximum." and asks again.
    ui().alert("Must be 0 minimum " + std::to_string(maximum) + " maximum.");
  }
}

void repeatedGroup(Collector& names, const RepeatedGroup& group) {
  // On No, neither count is asked and nothing is added, not even group.first.
  if (!ui().askYesNo(group.title, group.question, false)) return;
  const std::string subject = group.subject;
  const int segments = askCountInRange("Number of Other " + subject + " Segments to include?", " 1", 25);
  const int elements = askCountInRange("Number of Other " + subject + " Elements to include per Segment?", " 10", 12);
  names.add(group.first);
  const std::string base = group.base;
  // A single segment gives two-digit element numbers: OTHERDX with 3 elements yields OTHERDX01,
  // OTHERDX02 and OTHERDX03. Elements 10 to 12 need no padding.
  if (segments == 1) {
    for (int e = 1; e <= elements; ++e) names.add(base + (e < 10 ? "0" : "") + std::to_string(e));
    return;
  }
  // Several segments give a letter per element and a number per segment, element by element: 2
  // elements by 3 segments yields OTHERDXA1, A2, A3, then B1, B2, B3. With at most 12 elements the
  // letters run A to L. Zero segments adds no numbered names.
  for (int e = 0; e < elements; ++e)
    for (int s = 1; s <= segments; ++s) names.add(base + static_cast<char>('A' + e) + std::to_string(s));
}

// One prompt with the default 10 serves every type that counts lines. Callers pass their own upper
// limit, either 999 or 50.
int serviceLineCount(int maximum) { return askCountInRange("Number of service lines to include?", " 10", maximum); }

// All five groups share one dialog title and are asked in this fixed order. Only the institutional
// and professional builders use this function.
void subscriberDataGroups(Collector& names) {
  names.group("Include Submitter Information?", "Subscriber Data", kSubmitter);
  names.group("Include Receiver Information?", "Subscriber Data", kReceiver);
  names.group("Include Billing Provider Information?", "Subscriber Data", kBillingProvider);
  names.group("Include Pay to Provider Information?", "Subscriber Data", kPayToProvider);
  names.group("Include Subscriber Information?", "Subscriber Data", kSubscriber);
}

// The question order sets the field line order: party groups, four claim fields, provider groups,
// the twelve repeated groups, then service lines.
void institutional(Collector& names) {
  subscriberDataGroups(names);
  names.group("Include Patient Information?", "", kPatient);
  names.group("Include Payer Information?", "", kPayer);
  // These four names are added without any question.
  names.add({"CLAIMID", "CLAIMAMT", "POSCODE", "ICNDCN"});
  names.group("Include Referring Provider Information?", "", kReferring);
  names.group("Include Attending Provider Information?", "", kAttending);
  names.group("Include Operating Provider Information?", "Payer", kOperating);
  names.group("Include Facility Information?", "Payer", kFacility);
  for (const RepeatedGroup& group : kRepeatedGroups) repeatedGroup(names, group);
  // A No here ends the builder. The drug-code question and the line count are asked only after a
  // Yes.
  if (!ui().askYesNo("Service Lines", "Include Service Line Information?", false)) return;
  // Asked once, before the count, and applied to every line.
  const bool drugCodes = ui().askYesNo("NDC", "Include National Drug Code Information?", false);
  const int lines = serviceLineCount(999);
  // Each line adds 14 names suffixed with its number, plus 3 drug-code names when chosen. So 2
  // lines with drug codes add 34 names, such as IREVCODE2 and NDCCODE2.
  for (int n = 1; n <= lines; ++n) {
    const std::string k = std::to_string(n);
    names.add({"IREVCODE", "IPROCTYPE", "IPROC", "IMODA", "IMODB", "IMODC", "IDOS", "IAMT", "IUNITS", "IPRICEAMT",
               "IPRICEREF", "IADJUDID", "IADJUDAMT", "IADJUDDATE"},
              k);
    if (drugCodes) names.add({"NDCUNITS", "NDCCODE", "NDCUNITPRICE"}, k);
  }
}

// Like institutional, but five DX fields are always added, there are more provider groups and no
// repeated groups, and there are at most 50 service lines of 12 names each.
void professional(Collector& names) {
  subscriberDataGroups(names);
  names.group("Include Patient Information?", "", kPatient);
  names.group("Include Payer Information?", "", kPayer);
  names.add({"CLAIMID", "CLAIMAMT", "POSCODE", "ICNDCN", "DX1", "DX2", "DX3", "DX4", "DX5"});
  names.group("Include Referring Provider Information?", "Payer", kReferring);
  names.group("Include Attending Provider Information?", "Payer", kAttending);
  names.group("Include Operating Provider Information?", "Payer", kOperating);
  names.group("Include Rendering Provider Information?", "Payer", kRendering);
  names.group("Include Facility Information?", "Payer", kFacility);
  names.group("Include Service Location Information?", "Payer", kServiceLocation);
  names.group("Include Independent LAB Information?", "Payer", kIndependentLab);
  names.group("Include Testing LAB Information?", "Payer", kTestingLab);
  if (!ui().askYesNo("Service Lines", "Include Service Line Information?", false)) return;
  const int lines = serviceLineCount(50);
  for (int n = 1; n <= lines; ++n)
    names.add({"PPROC", "MODA", "MODB", "MODC", "DOS", "AMT", "UNITS", "DXLINK", "POSLINECODE", "PRICEAMT",
               "PRICEREF", "ADJUDID"},
              std::to_string(n));
}

// Asks only the subscriber, patient and payer groups and always adds nine claim fields. It then
// adds up to 50 service lines of 11 names each.
void dental(Collector& names) {
  names.group("Include Subscriber Information?", "Subscriber Data", kSubscriber);
  names.group("Include Patient Information?", "Payer", kPatient);
  names.group("Include Payer Information?", "Payer", kPayer);
  names.add({"CLAIMID", "CLAIMAMT", "CLAIMPAIDDATE", "POSCODE", "DX1", "DX2", "DX3", "DX4", "DX5"});
  if (!ui().askYesNo("Service Lines", "Include Service Line Information?", false)) return;
  const int lines = serviceLineCount(50);
  for (int n = 1; n <= lines; ++n)
    names.add({"DPROC", "DMODA", "DMODB", "DMODC", "DDOS", "DAMT", "DUNITS", "DDXLINK", "DPRICEAMT", "DPRICEREF",
               "DADJUDID"},
              std::to_string(n));
}

void remittanceServiceLines(Collector& names) {
  const int lines = serviceLineCount(999);
  const int segments = askCountInRange("Number of ajustment segments per service lines to include?", " 1", 99);
  // The occurrence question is asked only when there is more than one segment. Otherwise
  // occurrences stays 0 and is not read.
  const int occurrences =
      segments > 1 ? askCountInRange("Number of ajustment occurrences per segment?", " 1", 10) : 0;
  for (int n = 1; n <= lines; ++n) {
    const std::string k = std::to_string(n);
    names.add(kServiceLine835, k);
    if (segments <= 1) {
      names.add({"PROCADJGRPCODE", "PROCADJCODE", "PROCADJAMT", "PROCADJQTY"}, k);
      continue;
    }
    for (int s = 1; s <= segments; ++s) {
      // Segment names use line.segment, such as PROCADJGRPCODE4.2. The group code appears once per
      // segment, whatever the occurrence count.
      const std::string ks = k + "." + std::to_string(s);
      names.add("PROCADJGRPCODE" + ks);
      // One occurrence keeps the line.segment suffix. Several occurrences add a third part, such
      // as PROCADJAMT4.2.3. Zero occurrences leave only the group code.
      if (occurrences == 1) {
        names.add({"PROCADJCODE", "PROCADJAMT", "PROCADJQTY"}, ks);
        continue;
      }
      for (int o = 1; o <= occurrences; ++o) names.add({"PROCADJCODE", "PROCADJAMT", "PROCADJQTY"}, ks + "." + std::to_string(o));
    }
  }
}

// Subscriber, patient and claim payment are plain yes/no groups. The extra adjustment counts and
// the kOutpatientInpatient835 names depend on the claim adjustment answer.
void remittance(Collector& names) {
  names.group("Include Subscriber Information?", "Subscriber Data", kSubscriber);
  names.group("Include Patient Information?", "Payer", kPatient);
  names.group("Include Claim Payment Information?", "CLP Segment Data Loop 2100", kClaimPayment835);
  // group returns the answer, so the numbered adjustments and kOutpatientInpatient835 are added
  // only after a Yes. The default text "6" is already the maximum.
  if (names.group("Include Claim Adjustments?", "CAS Segment Data Loop 2100", kClaimAdjustment835)) {
    const int more = askCountInRange("Number of additional claim adjustments to include?", "6", 6);
    // The numbered sets follow the unnumbered kClaimAdjustment835 names: a count of 6 gives
    // CLMADJCODE1 through CLMADJCODE6.
    for (int n = 1; n <= more; ++n) names.add({"CLMADJCODE", "CLMADJAMT", "CLMADJQTY"}, std::to_string(n));
    names.add(kOutpatientInpatient835);
  }
  if (ui().askYesNo("Loop 2110 Data", "Include Service Line Information?", false)) remittanceServiceLines(names);
  if (ui().askYesNo("Provider Summary Adjustments", "Include Provider Adjustments?", false)) {
    const int adjustments = askCountInRange("Number of additional claim adjustments to include?", "1", 10);
    for (int n = 1; n <= adjustments; ++n) {
      const std::string k = std::to_string(n);
      names.add({"PROVADJREFID", "PROVADJPERIOD"}, k);
      // Each adjustment adds 18 lettered names after its two numbered ones: letters A to F times
      // three stems, with the number last, such as PROVADJREASONCODEA2, PROVADJREASONIDA2 and
      // PROVADJAMTA2 for adjustment 2.
      for (char letter = 'A'; letter <= 'F'; ++letter)
        for (const char* stem : {"PROVADJREASONCODE", "PROVADJREASONID", "PROVADJAMT"})
          names.add(std::string(stem) + letter + k);
    }
  }
}

// kInquiry270 is always added, and the benefit count is asked with no yes/no before it, so every
// run asks it. A count of 0 adds no benefit names.
void eligibility(Collector& names) {
  names.group("Include Subscriber Information?", "Subscriber Data", kSubscriber270);
  names.group("Include Dependent Information?", "Dependent", kDependent270);
  names.add(kInquiry270);
  const int lines = serviceLineCount(999);
  for (int n = 1; n <= lines; ++n) names.add(kBenefit270, std::to_string(n));
}

// Three yes/no groups and no counts. If all are answered No, the map text is empty.
void claimStatus(Collector& names) {
  names.group("Include Subscriber Information?", "Subscriber Data", kSubscriber);
  names.group("Include Patient Information?", "Payer", kPatient);
  names.group("Include Claim Information?", "CLP Segment Data Loop 2100", kClaim277);
}

}  // namespace

std::string generatorTypeLabel(GeneratorType type) {
  static const char* labels[] = {"837I", "837P", "837D", "835", "270", "271", "276", "277"};
  // The enum starts at 1, so subtracting 1 gives the array index. The labels follow the enum
  // order.
  return labels[static_cast<int>(type) - 1];
}

std::string generatorFileName(GeneratorType type) {
  static const char* files[] = {"v7837i.xml", "v7837p.xml", "v7837d.xml", "v7835.xml",
                                "v7270.xml",  "v7271.xml",  "v7276.xml",  "v7277.xml"};
  // Same order and indexing as generatorTypeLabel.
  return files[static_cast<int>(type) - 1];
}

// Replaces all three slots at once. An empty slot in d makes its question fall back to the Ui.
void registerGeneratorDialogs(GeneratorDialogs d) { dialogs() = std::move(d); }

int askGeneratorType() {
  if (!dialogs().chooseType) return askGeneratorTypeThroughUi();
  const int answer = dialogs().chooseType();
  // A registered answer outside 1 to 8 is taken as 1.
  return answer >= 1 && answer <= 8 ? answer : 1;
}

int askGeneratorTypeThroughUi() {
  const int index = ui().choose(kSelectTransactionTypeTitle, kSelectTransactionTypeTitle,
                                {"837I", "837P", "837D", "835", "270", "271", "276", "277"}, 0);
  // The chooser's zero-based index maps to 1 through 8, and any other index becomes 1.
  return index >= 0 && index < 8 ? index + 1 : 1;
}

std::string askGeneratorCount(const std::string& defaultText, const std::string& question) {
  // A registered count dialog takes priority. Its text is returned unchecked, and askCountInRange
  // parses and range-checks it.
  if (dialogs().askCount) return dialogs().askCount(defaultText, question);
  return askGeneratorCountThroughUi(defaultText, question);
}

std::string askGeneratorCountThroughUi(const std::string& defaultText, const std::string& question) {
  // No cancel: a prompt closed otherwise keeps the default.
  return ui().askText(question, question, defaultText).value_or(defaultText);
}

int askMapFileType() {
  // Any registered answer other than 2 counts as 1.
  if (dialogs().chooseFileType) return dialogs().chooseFileType() == 2 ? 2 : 1;
  return askMapFileTypeThroughUi();
}

int askMapFileTypeThroughUi() {
  const int index = ui().choose(kSelectFileTypeTitle, kSelectFileTypeTitle, {"XML (Preferred)", "CSV"}, 0);
  // The XML entry is listed first and its index 0 maps to 2. Every other index, CSV included,
  // gives 1.
  return index == 0 ? 2 : 1;
}

int leadingCount(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  int value = 0;
  bool any = false;
  // Digits are read only while value is below 100000, so at most six digits count: "1234567"
  // yields 123456 and the rest is ignored.
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && value < 100000) {
    value = value * 10 + (text[i] - '0');
    any = true;
    ++i;
  }
  // Text with no leading digit, such as "", "abc" or "-3", gives 0.
  return any ? value : 0;
}

std::string addMapName(const std::string& list, const std::string& name, int form) {
  // Any form other than 2 takes the comma path below.
  if (form == 2) return list + xmlFieldLine(name);
  // An empty list takes the name alone, so adding "A" and then "B" builds "A,B" with no leading
  // comma.
  return list.empty() ? name : list + "," + name;
}

std::string generatorFieldLines(GeneratorType type) {
  Collector names;
  switch (type) {
    case GeneratorType::I837: institutional(names); break;
    case GeneratorType::P837: professional(names); break;
    case GeneratorType::D837: dental(names); break;
    case GeneratorType::X835: remittance(names); break;
    case GeneratorType::X270:
    case GeneratorType::X271: eligibility(names); break;
    case GeneratorType::X276:
    case GeneratorType::X277: claimStatus(names); break;
  }
  // remittance and claimStatus answered No throughout give an empty string. The other builders
  // always add some fixed names.
  return names.lines();
}

void generateExportMap(const std::filesystem::path& folder) {
  // askGeneratorType only returns 1 to 8, so the cast and the label and file lookups get an index
  // from 0 to 7.
  const auto type = static_cast<GeneratorType>(askGeneratorType());
  const std::string label = generatorTypeLabel(type);
  const std::string name = generatorFileName(type);
  // Matches ignoring case, so an earlier map with different capitals is offered for replacement
  // too.
  const std::filesystem::path existing = findIgnoringCase(folder, name);
  bool write = false;
  // Both questions default to No. Declining leaves write false and skips straight to opening
  // whatever file exists.
  if (isRegularFile(existing)) {
    write = ui().askYesNo(" Erase Existing V7" + label + ".XML Mapping File?",
                          "A map file already exists. Do you wish to replace the existing " + label + " map file?",
                          false);
  } else {
    write = ui().askYesNo(" Create a V7" + label + ".XML Mapping File?",
                          "Do you wish to create an " + label + " map file?", false);
  }
  // The file is always written under the exact name from generatorFileName, whatever spelling the
  // existing file has.
  const std::filesystem::path target = folder / name;
  if (write) {
    const std::string text = xmlMapTextOfFieldLines(generatorFieldLines(type));
    // The old file stays until the new one is complete.
    std::error_code ec;
    const bool written = replaceFile(target, text, ec);
    // Runs only after a successful write. An existing file under a different spelling is removed
    // so that one map remains, and a removal error stays in ec unreported.
    if (written && existing.filename() != target.filename() && isRegularFile(existing))
      std::filesystem::remove(existing, ec);
    // On failure, any old file is kept and the error text set by replaceFile is shown.
    if (!written) ui().alert(target.string() + " cannot be written: " + ec.message() + ".");
    if (type == GeneratorType::X270 || type == GeneratorType::X271) ui().alert(written ? "true" : "false");
  }
  // Looked up again, because the write may have created the file or removed the old spelling.
  const std::filesystem::path shown = findIgnoringCase(folder, name);
  if (!isRegularFile(shown)) return;
  std::string reason;
  // A launch failure is only reported. The map file stays as written.
  if (!launch(shown.string(), &reason)) ui().alert(shown.string() + " could not be opened in a text editor: " + reason);
}

}  // namespace qv::exporting
