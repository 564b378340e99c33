// The code lists of the code-value dictionary, by set, row slot and element
// slot. Codes stand in their stored order: callers that stop at the first
// match depend on it. The texts keep the program's own wording.
//
// The service-type (EB03), insurance-type (EB04) and entity-identifier
// (STC01-3) lists carry only a few texts of their own; the other codes of
// these lists take the published text from the code-list folder.
#include "codelists/code_value_tables.h"

#include "codelists/code_text_files.h"

namespace qv::codevalues {
namespace {

// ---------------------------------------------------------------- code lists

// NM1 billing provider: identification code qualifier (NM108)
constexpr CodeEntry kSet2Row13Slot8Codes[] = {
    {"24", "Employers ID"}, {"34", "Social Security"}, {"XX", "National Provider ID"},
};
// Reached as {2, 13, 8}: set 2, row 13, slot 8. No published file is named, so these three texts
// are the only ones.
constexpr ElementNode kSet2Row13Slot8{"identification code qualifier (NM108)", "", kSet2Row13Slot8Codes};

// SBR: payer responsibility sequence number code (SBR01)
constexpr CodeEntry kSet2Row25Slot1Codes[] = {
    {"P", "Primary"}, {"S", "Secondary"}, {"T", "Tertiary"},
};
// Reached as {2, 25, 1}, slot 1 of the SBR row, which has 9 slots.
constexpr ElementNode kSet2Row25Slot1{"payer responsibility sequence number code (SBR01)", "", kSet2Row25Slot1Codes};

// SBR: individual relationship code (SBR02)
constexpr CodeEntry kSet2Row25Slot2Codes[] = {
    {"18", "Self"},
};
// Only "18" is listed, so textOf with any other SBR02 value gives "".
constexpr ElementNode kSet2Row25Slot2{"individual relationship code (SBR02)", "", kSet2Row25Slot2Codes};

// SBR: claim filing indicator code (SBR09)
constexpr CodeEntry kSet2Row25Slot9Codes[] = {
    {"09", "Self Pay"}, {"10", "Central Certification"}, {"11", "Other Non-Federal Programs"},
    {"12", "Preferred Provider Organization"}, {"13", "Point of Service"},
    {"14", "Exclusive Provider Organization"}, {"15", "Indemnity Insurance"},
    {"16", "Health Maintenance Organization Medicare Risk"}, {"AM", "Automobile Medical"},
    {"BL", "Blue Cross Blue Shield"}, {"CH", "Champus"}, {"CI", "Commercial Insurance Company"},
    {"DS", "Disability"}, {"HM", "Health Maintenance Organization"}, {"LI", "Liability"},
    {"LM", "Liability Medical"}, {"MB", "Medicare Part B"}, {"MC", "Medicaid"},
    {"OF", "Other Federal Program"}, {"TV", "Title V"}, {"VA", "Veterans Administration Plan"},
    {"WC", "Workers Compensation Health Claim"}, {"ZZ", "Mutually Defined"},
};
// The 23 codes keep their stored order; textOf returns the first equal code, so a code added twice
// would keep its first text.
constexpr ElementNode kSet2Row25Slot9{"claim filing indicator code (SBR09)", "", kSet2Row25Slot9Codes};

// PAT: individual relationship code (PAT01)
constexpr CodeEntry kSet2Row47Slot1Codes[] = {
    {"01", "Spouse"}, {"04", "Grandfather or Grandmother"}, {"05", "Grandson or Granddaughter"},
    {"07", "Nephew or Niece"}, {"09", "Adopted Child"}, {"10", "Foster Child"}, {"15", "Ward"},
    {"17", "Stepson or Stepdaughter"}, {"19", "Child"}, {"20", "Employee"}, {"21", "Unknown"},
    {"22", "Handicapped Dependent"}, {"23", "Spouse Dependent"},
    {"24", "Depndent of a Minor Dependent"}, {"29", "Significant Other"}, {"32", "Mother"},
    {"33", "Father"}, {"34", "Other Adult"}, {"36", "Emancipated Minor"}, {"39", "Organ Donor"},
    {"40", "Cadaver Donor"}, {"41", "Injured Plantiff"},
    {"43", "Child where insured has no Financial Responsibility"}, {"53", "Life Partner"},
    {"G8", "Other Relationship"},
};
// Slot 1 of row 47; the PAT row is declared with 9 element slots.
constexpr ElementNode kSet2Row47Slot1{"individual relationship code (PAT01)", "", kSet2Row47Slot1Codes};

// CLM: facility code value (CLM05-1)
constexpr CodeEntry kSet2Row55Slot5Component1Codes[] = {
    {"11", "Office"}, {"12", "Home"}, {"21", "Inpatient"}, {"22", "Outpatient"},
};
// A component node, reachable only as component 1 of composite slot 5 of row 55 ({2, 55, 5, 1}).
// With component 0 that slot answers as a composite, with Kind 0.
constexpr ElementNode kSet2Row55Slot5Component1{"facility code value (CLM05-1)", "", kSet2Row55Slot5Component1Codes};

// REF: reference identification qualifier for provider secondary IDs
constexpr CodeEntry kSet2Row111Slot2Codes[] = {
    {"0B", "State Licence Number"}, {"1A", "Blue Cross Provider Number"},
    {"1B", "Blue Shield Provider Number"}, {"1C", "Medicare Provider Number"},
    {"1D", "Medicaid Provider Number"}, {"1G", "Provider UPIN Number"},
    {"1H", "CHAMPUS Identification Number"}, {"1J", "Facility ID Number"},
    {"B3", "Prefered Provider Organization Number"}, {"BQ", "HMO Code Number"},
    {"EI", "Employers Identification Number"}, {"FH", "Clinic Number"},
    {"G2", "Provider Commercial Number"}, {"G5", "Provider Site Number"}, {"LU", "Location Number"},
    {"SY", "Social Security Number"}, {"U3", "Unique Suppier Identification Number"},
    {"X5", "State Industial Accident Provider Number"},
};
// Slot 2 of row 111, which stays within set 2's 120 row slots.
constexpr ElementNode kSet2Row111Slot2{"reference identification qualifier for provider secondary IDs", "", kSet2Row111Slot2Codes};

// BPR: transaction handling code (BPR01)
constexpr CodeEntry kSet3Row2Slot1Codes[] = {
    {"C", "Payment Accompanies Remittance Advice"}, {"D", "Make Payment Only"},
    {"H", "Notification Only"}, {"I", "Remittance Information Only"},
    {"P", "Prenotification of Future Transfers"}, {"U", "Split Payment and Remittance"},
    {"X", "Handling Party\x92s Option to Split Payment and Remittance"},
};
// Slot 1 of BPR row 2. That row fills slots 1, 2, 4 and 5, so slot 3 answers Kind 0 and nothing
// else.
constexpr ElementNode kSet3Row2Slot1{"transaction handling code (BPR01)", "", kSet3Row2Slot1Codes};

// BPR: claim status codes (a shorter form of the CLP02 list)
constexpr CodeEntry kSet3Row2Slot2Codes[] = {
    {"1", "Processed as Primary"}, {"2", "Processed as Secondary"}, {"3", "Processed as Tertiary"},
    {"4", "Denied"}, {"5", "Pended"}, {"10", "Received, but not in process"}, {"13", "Suspended"},
    {"15", "Suspended - investigation with field"}, {"16", "Suspended - return with material"},
};
// It holds the first nine codes of the CLP02 list below with the same texts, so textOf with "17"
// gives "" here but a text through slot 2 of row 20.
constexpr ElementNode kSet3Row2Slot2{"claim status codes (a shorter form of the CLP02 list)", "", kSet3Row2Slot2Codes};

// BPR: credit/debit flag code (BPR03)
constexpr CodeEntry kSet3Row2Slot4Codes[] = {
    {"C", "Credit"}, {"D", "Debit"},
};
// Two codes; BPR row 2 declares 100 element slots, so numbers up to 100 that are not filled answer
// as empty slots.
constexpr ElementNode kSet3Row2Slot4{"credit/debit flag code (BPR03)", "", kSet3Row2Slot4Codes};

// BPR: payment method code (BPR04)
constexpr CodeEntry kSet3Row2Slot5Codes[] = {
    {"ACH", "Automated Clearing House"}, {"BOP", "Financial Institution Option"}, {"CHK", "Check"},
    {"FWT", "Federal Reserve Funds/Wire Transfer"}, {"NON", "Non-Payment Data"},
    {"CCP", "Cash Concentration/Disbursement"}, {"CTX", "Corporate Trade Exchange"},
};
// Seven payment codes in stored order, looked up by exact code.
constexpr ElementNode kSet3Row2Slot5{"payment method code (BPR04)", "", kSet3Row2Slot5Codes};

// N1 payee: identification code qualifier (N103)
constexpr CodeEntry kSet3Row13Slot3Codes[] = {
    {"FI", "Federal Taxpayer\x92s Identification Number"},
    {"XX", "Health Care Financing Administration National"},
};
// Slot 3 of N1 row 13, whose three slots are numbered 1 to 3.
constexpr ElementNode kSet3Row13Slot3{"identification code qualifier (N103)", "", kSet3Row13Slot3Codes};

// REF payee: reference identification qualifier (REF01)
constexpr CodeEntry kSet3Row16Slot1Codes[] = {
    {"0B", "State License Number"}, {"1A", "Blue Cross Provider Number"},
    {"1B", "Blue Shield Provider Number"}, {"1C", "Medicare Provider Number"},
    {"1D", "Medicaid Provider Number"}, {"1E", "Dentist License Number"},
    {"1F", "Anesthesia License Number"}, {"1G", "Provider UPIN Number"},
    {"1H", "CHAMPUS Identification Number"},
    {"D3", "National Association of Boards of Pharmacy Number"},
    {"G2", "Provider Commercial Number"}, {"N5", "Provider Plan Network Identification Number"},
    {"PQ", "Payee Identification"}, {"TJ", "Federal Taxpayer\x92s Identification Number"},
};
// Slot 1 of REF row 16; the same codes appear in set 2 row 111 with their own texts, and each list
// is cached separately.
constexpr ElementNode kSet3Row16Slot1{"reference identification qualifier (REF01)", "", kSet3Row16Slot1Codes};

// CLP: claim status code (CLP02)
constexpr CodeEntry kSet3Row20Slot2Codes[] = {
    {"1", "Processed as Primary"}, {"2", "Processed as Secondary"}, {"3", "Processed as Tertiary"},
    {"4", "Denied"}, {"5", "Pended"}, {"10", "Received, but not in process"}, {"13", "Suspended"},
    {"15", "Suspended - investigation with field"}, {"16", "Suspended - return with material"},
    {"17", "Suspended - review pending"},
    {"19", "Processed as Primary, Forwarded to Additional Payer(s)"},
    {"20", "Processed as Secondary, Forwarded to Additional Payers(s)"},
    {"21", "Processed as Tertiary, Forwarded to Additional Payer(s)"},
    {"22", "Reversal of Previous Payment"},
    {"23", "Not Our Claim, Forwarded to Additional Payer(s)"},
    {"25", "Predetermination Pricing Only - No Payment"}, {"27", "Reviewed"},
};
// The full CLP02 list of 17 codes, reached as {3, 20, 2}.
constexpr ElementNode kSet3Row20Slot2{"claim status code (CLP02)", "", kSet3Row20Slot2Codes};

// CLP: claim filing indicator code (CLP06)
constexpr CodeEntry kSet3Row20Slot6Codes[] = {
    {"12", "Preferred Provider Organization (PPO)"}, {"13", "Point of Service (POS)"},
    {"14", "Exclusive Provider Organization (EPO)"}, {"15", "Indemnity Insurance"},
    {"16", "Health Maintenance Organization (HMO) Medicare"}, {"AM", "Automobile Medical"},
    {"CH", "Champus"}, {"DS", "Disability"}, {"HM", "Health Maintenance Organization"},
    {"LM", "Liability Medical"}, {"MA", "Medicare Part A"}, {"MB", "Medicare Part B"},
    {"MC", "Medicaid"}, {"OF", "Other Federal Program"}, {"TV", "Title V"},
    {"VA", "Veteran Administration Plan"}, {"WC", "Workers\x92 Compensation Health Claim"},
};
// Slot 6 of CLP row 20; slots 3 to 5 are unfilled and answer as empty slots.
constexpr ElementNode kSet3Row20Slot6{"claim filing indicator code (CLP06)", "", kSet3Row20Slot6Codes};

// CAS: claim adjustment group code (CAS01)
constexpr CodeEntry kSet3Row21Slot1Codes[] = {
    {"CO", "Contractual Obligations"}, {"CR", "Correction and Reversals"},
    {"OA", "Other adjustments"}, {"PI", "Payor Initiated Reductions"},
    {"PR", "Patient Responsibility"},
};
// The five group codes of CAS01 at slot 1 of row 21.
constexpr ElementNode kSet3Row21Slot1{"claim adjustment group code (CAS01)", "", kSet3Row21Slot1Codes};

// NM1 subscriber: identification code qualifier (NM108)
constexpr CodeEntry kSet3Row22Slot8Codes[] = {
    {"34", "Social Security Number"}, {"HN", "Health Insurance Claim (HIC) Number"},
    {"II", "United States National Individual Identifier"}, {"MI", "Member Identification Number"},
    {"MR", "Medicaid Recipient Identification Number"},
};
// Slot 8 of NM1 row 22, which declares 10 slots.
constexpr ElementNode kSet3Row22Slot8{"identification code qualifier (NM108)", "", kSet3Row22Slot8Codes};

// NM1 service provider: identification code qualifier (NM108)
constexpr CodeEntry kSet3Row24Slot8Codes[] = {
    {"BD", "Blue Cross Provider Number"}, {"BS", "Blue Shield Provider Number"},
    {"FI", "Federal Taxpayer\x92s Identification Number"}, {"MC", "Medicaid Provider Number"},
    {"PC", "Provider Commercial Number"}, {"SL", "State License Number"},
    {"UP", "Unique Physician Identification Number (UPIN)"},
    {"XX", "Health Care Financing Administration National"},
};
// Slot 8 of NM1 row 24, separate from row 22's list even though both explain NM108.
constexpr ElementNode kSet3Row24Slot8{"identification code qualifier (NM108)", "", kSet3Row24Slot8Codes};

// EB: eligibility or benefit information code (EB01)
constexpr CodeEntry kSet5Row24Slot1Codes[] = {
    {"1", "Active Coverage"}, {"2", "Active Full Risk Capitation"},
    {"3", "Active Service Capitated"}, {"4", "Active Service Capitated to Primary Care Physician"},
    {"5", "Active Pending Investigation"}, {"6", "Inactive"},
    {"7", "Inactive Pending Eligibility Update"}, {"8", "Inactive Pending Investigation"},
    {"A", "Co-Insurance"}, {"B", "Co-Payment"}, {"C", "Deductable"}, {"CB", "Coverage Basis"},
    {"D", "Benefit Description"}, {"E", "Exclusions"}, {"F", "Limitations"},
    {"G", "Out of pocket Stop Loss"}, {"H", "Unlimited"}, {"I", "Non-Covered"},
    {"J", "Cost Containment"}, {"K", "Reserve"}, {"L", "Primary Care Provider"},
    {"M", "Pre-existing Condition"}, {"MC", "Managed Care"},
    {"N", "Service Restricted to Following Provider"}, {"O", "Not Deemed a Medical Necessity"},
    {"P", "Benefit Disclaimer"}, {"Q", "Second Surgical Opinion Required"},
    {"R", "Other or Additional Payer"}, {"S", "Prior Years History"},
    {"T", "Cards Reported Lost or Stolen"}, {"U", "Contract Following"}, {"V", "Cannot Process"},
    {"W", "Other Source of Data"}, {"X", "Health Care Facility"}, {"Y", "Spend Down"},
};
// Slot 1 of EB row 24 in set 5, 36 codes with the program's own texts.
constexpr ElementNode kSet5Row24Slot1{"eligibility or benefit information code (EB01)", "", kSet5Row24Slot1Codes};

// EB: coverage level code (EB02)
constexpr CodeEntry kSet5Row24Slot2Codes[] = {
    {"CHD", "Children Only"}, {"DEP", "Dependents Only"}, {"ECH", "Employee and Children"},
    {"EMP", "Employee Only"}, {"ESP", "Employee and Spouse"}, {"FAM", "Family"},
    {"IND", "Individual"}, {"SPC", "Spouse and Children"}, {"SPO", "Spouse Only"},
};
// Slot 2 of row 24; codes are matched exactly, so "fam" finds nothing.
constexpr ElementNode kSet5Row24Slot2{"coverage level code (EB02)", "", kSet5Row24Slot2Codes};

// EB: service type code (EB03)
constexpr CodeEntry kSet5Row24Slot3Codes[] = {
    {"1", "Medical Care"}, {"2", "Surgical"}, {"3", ""}, {"4", ""}, {"5", ""}, {"7", ""}, {"8", ""},
    {"9", ""}, {"10", ""}, {"11", ""}, {"12", ""}, {"13", ""}, {"14", ""}, {"15", ""}, {"16", ""},
    {"17", ""}, {"18", ""}, {"19", ""}, {"20", ""}, {"21", ""}, {"22", ""}, {"23", ""}, {"24", ""},
    {"25", ""}, {"26", ""}, {"27", ""}, {"28", ""}, {"30", "Health Benefit Plan Coverage"},
    {"32", ""}, {"33", ""}, {"34", ""}, {"35", "Dental Care"}, {"36", ""}, {"37", ""}, {"38", ""},
    {"39", ""}, {"40", ""}, {"41", ""}, {"42", ""}, {"43", ""}, {"44", ""}, {"45", ""}, {"46", ""},
    {"47", "Hospital"}, {"48", ""}, {"49", ""}, {"50", ""}, {"51", ""}, {"52", ""}, {"53", ""},
    {"54", ""}, {"55", ""}, {"56", ""}, {"57", ""}, {"58", ""}, {"59", ""}, {"60", ""}, {"61", ""},
    {"62", ""}, {"63", ""}, {"64", ""}, {"65", ""}, {"66", ""}, {"67", ""}, {"68", ""}, {"69", ""},
    {"70", ""}, {"71", ""}, {"72", ""}, {"73", ""}, {"74", ""}, {"75", ""}, {"76", ""}, {"77", ""},
    {"78", ""}, {"79", ""}, {"80", ""}, {"81", ""}, {"82", ""}, {"83", ""}, {"84", ""}, {"85", ""},
    {"86", ""}, {"87", ""}, {"88", "Pharmacy"}, {"89", ""}, {"90", ""}, {"91", ""}, {"92", ""},
    {"93", ""}, {"94", ""}, {"95", ""}, {"96", ""}, {"97", ""},
    {"98", "Professional Physician Visit Office"}, {"99", ""}, {"A0", ""}, {"A1", ""}, {"A2", ""},
    {"A3", ""}, {"A4", ""}, {"A5", ""}, {"A6", ""}, {"A7", "Psychiatric Inpatient"}, {"A8", ""},
    {"A9", ""}, {"AA", ""}, {"AB", ""}, {"AC", ""}, {"AD", ""}, {"AE", ""}, {"AF", ""}, {"AG", ""},
    {"AH", ""}, {"AI", ""}, {"AJ", ""}, {"AK", ""}, {"AL", "Vision Optometry"}, {"AM", ""},
    {"AN", ""}, {"AO", ""}, {"AQ", ""}, {"AR", ""}, {"BA", ""}, {"BB", ""}, {"BC", ""}, {"BD", ""},
    {"BE", ""}, {"BF", ""}, {"BG", ""}, {"BH", ""}, {"BI", ""}, {"BJ", ""}, {"BK", ""}, {"BL", ""},
    {"BM", ""}, {"BN", ""}, {"BP", ""}, {"BQ", ""}, {"BR", ""}, {"BS", "Invasive Procedures"},
};
// The fifth argument names eb03.csv. resolveTexts fills each code whose text here is empty, such
// as "3", from that file, and keeps "Medical Care" for "1" even when the file has another text.
// Without the file, "3" keeps an empty text.
constexpr ElementNode kSet5Row24Slot3{"service type code (EB03)", "", kSet5Row24Slot3Codes, false, kServiceTypeFile};

// EB: insurance type code (EB04)
constexpr CodeEntry kSet5Row24Slot4Codes[] = {
    {"12", "Medicare Secondary Working Aged Beneficiary or Spouse with Employer Group Health Plan"},
    {"13", ""}, {"14", ""}, {"15", ""}, {"16", ""}, {"41", "Medicare Secondary Black Lung"},
    {"42", ""}, {"43", ""}, {"47", "Medicare Secondary Other Liability Insurance is Primary"},
    {"AP", ""}, {"C1", "Commercial"}, {"CO", ""}, {"CP", ""}, {"D", ""}, {"DB", ""}, {"EP", ""},
    {"FF", ""}, {"GP", ""}, {"HM", "Health Maintenance Organization"}, {"HN", ""}, {"HS", ""},
    {"IN", ""}, {"IP", ""}, {"LC", ""}, {"LD", ""}, {"LI", ""}, {"LT", ""},
    {"MA", "Medicare Part A"}, {"MB", "Medicare Part B"}, {"MC", "Medicaid"}, {"MH", ""},
    {"MI", ""}, {"MP", ""}, {"OT", ""}, {"PE", ""}, {"PL", ""}, {"PP", ""}, {"PR", ""},
    {"PS", "Point of Service"}, {"QM", ""}, {"RP", ""}, {"SP", ""}, {"TF", ""}, {"WC", ""},
    {"WU", "Wrap Up Policy"},
};
// This list takes its missing texts from eb04.csv, as the EB03 list does; its own texts, such as
// "Commercial" for "C1", stay.
constexpr ElementNode kSet5Row24Slot4{"insurance type code (EB04)", "", kSet5Row24Slot4Codes, false, kInsuranceTypeFile};

// EB: time period qualifier (EB06)
constexpr CodeEntry kSet5Row24Slot7Codes[] = {
    {"6", "Hour"}, {"7", "Day"}, {"13", "24 Hours"}, {"21", "Years"}, {"22", "Service Year"},
    {"23", "Calendar Year"}, {"24", "Year to Date"}, {"25", "Contract"}, {"26", "Episode"},
    {"27", "Visit"}, {"28", "Outlier"}, {"29", "Remaining"}, {"30", "Exceeded"},
    {"31", "Not Exceeded"}, {"32", "Lifetime"}, {"33", "Lifetime Remaining"}, {"34", "Month"},
    {"35", "Week"}, {"36", "Admission"},
};
// EB06 sits in slot 7, not 6; slots 5, 6, 8 and 9 of row 24 hold nothing and answer Kind 0.
constexpr ElementNode kSet5Row24Slot7{"time period qualifier (EB06)", "", kSet5Row24Slot7Codes};

// EB: quantity qualifier (EB09)
constexpr CodeEntry kSet5Row24Slot10Codes[] = {
    {"99", "Quantity Used"}, {"CA", "Covered Actual"}, {"CE", "Covered Estimated"},
    {"DB", "Deductable Blood Units"}, {"DY", "Days"}, {"HS", "Hours"},
    {"LA", "Life Time Reserve Actual"}, {"LE", "Life Time Reserve Estimated"}, {"MN", "Month"},
    {"P6", "Number of Services or Procedures"}, {"QA", "Quantity Approved"},
    {"S7", "Age High Value"}, {"S8", "Age Low Value"}, {"VS", "Visits"}, {"YY", "Years"},
};
// Slot 10 of row 24 ({5, 24, 10}).
constexpr ElementNode kSet5Row24Slot10{"quantity qualifier (EB09)", "", kSet5Row24Slot10Codes};

// EB: reference identification qualifier (REF01 of the 271)
constexpr CodeEntry kSet5Row24Slot11Codes[] = {
    {"18", "Plan Number"}, {"1L", "Group or Policy Number"}, {"1W", "Member Identification Number"},
    {"49", "Family Unit Number"}, {"6P", "Group Number"}, {"A6", "Employee Identification Number"},
    {"CT", "Contract Number"}, {"EA", "Medical Record Identification Number"},
    {"EJ", "Patient Account Number"}, {"F6", "Health Insurance Claim (HIC) Number"},
    {"GH", "Identification Card Serial Number"}, {"HJ", "Identity Card Number"},
    {"IG", "Insurance Policy Number"}, {"N6", "Plan Network Identification Number"},
    {"NQ", "Medicaid Recipient Identification Number"}, {"SY", "Social Security Number"},
};
// Slot 11 of row 24, although it explains REF01 and not an EB element.
constexpr ElementNode kSet5Row24Slot11{"reference identification qualifier (REF01 of the 271)", "", kSet5Row24Slot11Codes};

// EB: reject reason code (AAA03)
constexpr CodeEntry kSet5Row24Slot12Codes[] = {
    {"04", "Authorized Quantity Exceeded"}, {"15", "Required application data is missing"},
    {"41", "Authorization/Access Restrictions"}, {"42", "Unable to Respond at Current Time"},
    {"43", "Service Provider Number invalid"}, {"50", "Provider Ineligible For Inquiries"},
    {"51", "Provider Not on File"}, {"56", "Inappropriate Issue Date"},
    {"57", "Invalid Missing Date of Service"}, {"58", "Missing Subscriber DOB"},
    {"62", "Date of Service out of allowable range"}, {"63", "Date of Service in Future"},
    {"64", "Invalid or Missing Subscriber ID"}, {"66", "Invalid Missing Patient Gender Code"},
    {"67", "Patient Not Found"}, {"72", "Invalid Missing Subscriber Insured ID"},
    {"75", "Subscriber/Insured not Found"}, {"79", "Invalid Participant Identification"},
    {"T4", "Missing data for Information Source"},
};
// Slot 12, the last of the 12 element slots declared for row 24; slot 13 would be Empty without a
// search.
constexpr ElementNode kSet5Row24Slot12{"reject reason code (AAA03)", "", kSet5Row24Slot12Codes};

// STC: entity identifier code (STC01-3)
constexpr CodeEntry kSet7Row14Slot1Component3Codes[] = {
    {"13", "Contracted Service Provider"}, {"17", "Consultant's Office"}, {"1E", ""}, {"1G", ""},
    {"1H", ""}, {"1I", ""}, {"1O", ""}, {"1P", "Provider"}, {"1Q", ""}, {"1R", ""}, {"1S", ""},
    {"1T", ""}, {"1U", ""}, {"1V", ""}, {"1W", ""}, {"1X", ""}, {"1Y", ""}, {"1Z", ""}, {"28", ""},
    {"2A", ""}, {"2B", ""}, {"2E", ""}, {"2I", ""}, {"2K", ""}, {"2P", ""}, {"2Q", ""}, {"2S", ""},
    {"2Z", ""}, {"30", ""}, {"36", ""}, {"3A", ""}, {"3C", ""}, {"3D", ""}, {"3E", ""}, {"3F", ""},
    {"3G", ""}, {"3H", ""}, {"3I", ""}, {"3J", ""}, {"3K", ""}, {"3L", ""}, {"3M", ""}, {"3N", ""},
    {"3O", ""}, {"3P", ""}, {"3Q", ""}, {"3R", ""}, {"3S", ""}, {"3T", ""}, {"3U", ""}, {"3V", ""},
    {"3W", ""}, {"3X", ""}, {"3Y", ""}, {"3Z", ""}, {"40", "Receiver"}, {"43", ""}, {"44", ""},
    {"4A", ""}, {"4B", ""}, {"4C", ""}, {"4D", ""}, {"4E", ""}, {"4F", ""}, {"4G", ""}, {"4H", ""},
    {"4I", ""}, {"4J", ""}, {"4L", ""}, {"4M", ""}, {"4N", ""}, {"4O", ""}, {"4P", ""}, {"4Q", ""},
    {"4R", ""}, {"4S", ""}, {"4U", ""}, {"4V", ""}, {"4W", ""}, {"4X", ""}, {"4Y", ""}, {"4Z", ""},
    {"5A", ""}, {"5B", ""}, {"5C", ""}, {"5D", ""}, {"5E", ""}, {"5F", ""}, {"5G", ""}, {"5H", ""},
    {"5I", ""}, {"5J", ""}, {"5K", ""}, {"5L", ""}, {"5M", ""}, {"5N", ""}, {"5O", ""}, {"5P", ""},
    {"5Q", ""}, {"5R", ""}, {"5S", ""}, {"5T", ""}, {"5U", ""}, {"5V", ""}, {"5W", ""}, {"5X", ""},
    {"5Y", ""}, {"5Z", ""}, {"61", ""}, {"6A", ""}, {"6B", ""}, {"6C", ""}, {"6D", ""}, {"6E", ""},
    {"6F", ""}, {"6G", ""}, {"6H", ""}, {"6I", ""}, {"6J", ""}, {"6K", ""}, {"6L", ""}, {"6M", ""},
    {"6N", ""}, {"6O", ""}, {"6P", ""}, {"6Q", ""}, {"6R", ""}, {"6S", ""}, {"6U", ""}, {"6V", ""},
    {"6W", ""}, {"6X", ""}, {"6Y", ""}, {"71", ""}, {"72", ""}, {"73", ""}, {"74", ""},
    {"77", "Service Location"}, {"7C", ""}, {"80", ""}, {"82", ""}, {"84", ""},
    {"85", "Billing Provider"}, {"87", ""}, {"95", ""}, {"CK", ""}, {"CZ", ""}, {"D2", ""},
    {"DD", ""}, {"DJ", ""}, {"DK", ""}, {"DN", ""}, {"DO", ""}, {"DQ", ""}, {"E1", ""}, {"E2", ""},
    {"E7", ""}, {"E9", ""}, {"FA", ""}, {"FD", ""}, {"FE", ""}, {"G0", ""}, {"G3", ""}, {"GB", ""},
    {"GD", ""}, {"GI", ""}, {"GJ", ""}, {"GK", ""}, {"GM", ""}, {"GY", ""}, {"HF", ""}, {"HH", ""},
    {"I3", ""}, {"IJ", ""}, {"IL", "Insured or Subscriber"}, {"IN", ""}, {"LI", ""}, {"LR", ""},
    {"MR", ""}, {"OB", ""}, {"OD", ""}, {"OX", ""}, {"P0", ""}, {"P2", ""}, {"P3", ""}, {"P4", ""},
    {"P6", ""}, {"P7", ""}, {"PT", ""}, {"PV", ""}, {"PW", ""}, {"QA", ""}, {"QB", ""},
    {"QC", "Patient"}, {"QD", ""}, {"QE", ""}, {"QH", ""}, {"QK", ""}, {"QL", ""}, {"QN", ""},
    {"QO", ""}, {"QS", ""}, {"QV", ""}, {"QY", ""}, {"RC", ""}, {"RW", ""}, {"S4", ""}, {"SJ", ""},
    {"SU", ""}, {"T4", ""}, {"TQ", ""}, {"TT", ""}, {"TU", ""}, {"UH", ""}, {"X3", ""}, {"X4", ""},
    {"X5", ""}, {"ZZ", "Mutually Defined"},
};
// Its missing texts come from entity.csv. It is reachable only as component 3 of composite slot 1
// of row 14 in set 7 ({7, 14, 1, 3}).
constexpr ElementNode kSet7Row14Slot1Component3{"entity identifier code (STC01-3)", "", kSet7Row14Slot1Component3Codes, false, kEntityIdentifierFile};
// Elements without texts.
constexpr CodeEntry kCodes837[] = {{"837", ""}};
// A list with one code and no text; without a published file, textOf with "271" gives "".
constexpr CodeEntry kCodes271[] = {{"271", ""}};
// The fourth argument is true only for the two ST nodes; selectNode and resolveTexts never read
// it.
constexpr ElementNode kTransactionSet837{"transaction set identifier code (ST01)", "", kCodes837, true};
constexpr ElementNode kTransactionSet271{"transaction set identifier code (ST01)", "", kCodes271, true};
// A node with no codes: Kind 1, CodeCount 0, Codes an empty array, and textOf always "".
constexpr ElementNode kClaimSubmitterId{"claim submitter identifier (CLP01)", "", {}};

// ---------------------------------------------------------------- composites

constexpr const ElementNode* kThreeEmptyComponents[] = {nullptr, nullptr, nullptr};
// A component number c reads index c - 1, so CLM05-1 sits at index 0. Components 2 and 3 are null
// and answer Empty.
constexpr const ElementNode* kFacilityCodeComponents[] = {&kSet2Row55Slot5Component1, nullptr, nullptr};
// STC01-3 sits at index 2; components 1 and 2 of STC01 are null and answer Empty.
constexpr const ElementNode* kStatusComponents[] = {nullptr, nullptr, &kSet7Row14Slot1Component3};

// An element slot has no components and its composite flag is false, so selectNode answers any
// component number on it with Empty.
constexpr ElementSlot element(int number, const ElementNode& node) { return {number, &node, {}, false}; }
// A composite slot has no element node. selectNode answers Composite for component 0 and picks
// from components for numbers 1 to their count.
constexpr ElementSlot composite(int number, std::span<const ElementNode* const> components) {
  return {number, nullptr, components, true};
}

// ---------------------------------------------------------------- rows

constexpr ElementSlot kSt837OneSlot[] = {element(1, kTransactionSet837)};
// Slot 2 is a composite whose three components are all null, so each of its component queries
// gives Empty.
constexpr ElementSlot kSt837Slots[] = {element(1, kTransactionSet837), composite(2, kThreeEmptyComponents)};
// The 271 header row of set 5 has the same shape, with its own ST01 node.
constexpr ElementSlot kSt271Slots[] = {element(1, kTransactionSet271), composite(2, kThreeEmptyComponents)};

// Only slot 8 is filled; slots 1 to 7 and 9 of this row answer as empty slots.
constexpr ElementSlot kSet2Row13Slots[] = {element(8, kSet2Row13Slot8)};
// Slots 1, 2 and 9 of the 9 declared; findNumbered searches by number, so the array order does not
// matter for the lookup.
constexpr ElementSlot kSet2Row25Slots[] = {element(1, kSet2Row25Slot1), element(2, kSet2Row25Slot2),
                                           element(9, kSet2Row25Slot9)};
// One filled slot for the PAT row.
constexpr ElementSlot kSet2Row47Slots[] = {element(1, kSet2Row47Slot1)};
// The only filled slot of the CLM row is composite slot 5.
constexpr ElementSlot kSet2Row55Slots[] = {composite(5, kFacilityCodeComponents)};
// Slot 2 of the REF row 111.
constexpr ElementSlot kSet2Row111Slots[] = {element(2, kSet2Row111Slot2)};

// BPR slots 1, 2, 4 and 5, each an element slot.
constexpr ElementSlot kSet3Row2Slots[] = {element(1, kSet3Row2Slot1), element(2, kSet3Row2Slot2),
                                          element(4, kSet3Row2Slot4), element(5, kSet3Row2Slot5)};
// N1 slot 3 only.
constexpr ElementSlot kSet3Row13Slots[] = {element(3, kSet3Row13Slot3)};
// REF slot 1 only.
constexpr ElementSlot kSet3Row16Slots[] = {element(1, kSet3Row16Slot1)};
// Slot 1 holds the CLP01 node without codes, so it answers Kind 1 but gives no texts.
constexpr ElementSlot kSet3Row20Slots[] = {element(1, kClaimSubmitterId), element(2, kSet3Row20Slot2),
                                           element(6, kSet3Row20Slot6)};
// CAS slot 1 only.
constexpr ElementSlot kSet3Row21Slots[] = {element(1, kSet3Row21Slot1)};
// NM1 subscriber slot 8 only.
constexpr ElementSlot kSet3Row22Slots[] = {element(8, kSet3Row22Slot8)};
// NM1 service provider slot 8 only.
constexpr ElementSlot kSet3Row24Slots[] = {element(8, kSet3Row24Slot8)};

// Every slot number here must stay at or below 12, the element slot count of row 24, or selectNode
// never reaches it.
constexpr ElementSlot kSet5Row24Slots[] = {
    element(1, kSet5Row24Slot1),   element(2, kSet5Row24Slot2),   element(3, kSet5Row24Slot3),
    element(4, kSet5Row24Slot4),   element(7, kSet5Row24Slot7),   element(10, kSet5Row24Slot10),
    element(11, kSet5Row24Slot11), element(12, kSet5Row24Slot12),
};

// One composite slot, numbered 1, whose third component is the entity list.
constexpr ElementSlot kSet7Row14Slots[] = {composite(1, kStatusComponents)};

// Segment names for reference; usage and maximum use are not recorded.
constexpr std::string_view kHeaderName = "Transaction Set Header";
// These names are shared by rows of several sets.
constexpr std::string_view kBeginName = "Beginning of Hierarchical Transaction";
// Used by set 2's REF rows 3 and 111.
constexpr std::string_view kRefName = "Reference Identification";
// Used by set 2's NM1 row 4.
constexpr std::string_view kNameName = "Individual or Organizational Name";

// {number, id, name, area, position, loop, usage, max use, element slots, filled slots}
constexpr SegmentRow kSet2Rows[] = {
    {1, "ST", kHeaderName, "Header", "005", "-", "", "", 2, kSt837OneSlot},
    {2, "BHT", kBeginName, "Header", "010", "-", "", "", 6, {}},
    {3, "REF", kRefName, "Header", "015", "-", "", "", 4, {}},
    {4, "NM1", kNameName, "Header", "020", "1000A", "", "", 11, {}},
    {5, "N2", "Additional Name Information", "Header", "020", "1000A", "", "", 11, {}},
    {13, "NM1", "Individual or Organizational Name (billing provider)", "Detail", "005", "2000", "", "", 9,
     kSet2Row13Slots},
    {25, "SBR", "Subscriber Information", "Detail", "005", "2000", "", "", 9, kSet2Row25Slots},
    {47, "PAT", "Patient Information", "Detail", "007", "2000", "", "", 9, kSet2Row47Slots},
    {55, "CLM", "Claim Information", "Detail", "130", "2300", "", "", 20, kSet2Row55Slots},
    {111, "REF", kRefName, "Detail", "130", "2300", "", "", 20, kSet2Row111Slots},
};

// Row numbers 2 to 24 stay within set 3's 25 row slots; row 26 would be Empty without a search.
constexpr SegmentRow kSet3Rows[] = {
    {2, "BPR", "Financial Information", "Header", "020", "0000", "", "", 100, kSet3Row2Slots},
    {13, "N1", "Party Identification (payee)", "Detail", "010", "2100", "", "", 3, kSet3Row13Slots},
    {16, "REF", "Reference Identification (payee)", "Detail", "010", "2100", "", "", 3, kSet3Row16Slots},
    {20, "CLP", "Claim Payment Information", "Detail", "010", "2100", "", "", 13, kSet3Row20Slots},
    {21, "CAS", "Claim Adjustment", "Detail", "010", "2100", "", "", 19, kSet3Row21Slots},
    {22, "NM1", "Individual or Organizational Name (subscriber)", "Detail", "010", "2100", "", "", 10,
     kSet3Row22Slots},
    {24, "NM1", "Individual or Organizational Name (service provider)", "Detail", "010", "2100", "", "", 10,
     kSet3Row24Slots},
};

// Set 4's header row uses the slots with the composite slot 2, unlike set 2's header row.
constexpr SegmentRow kSet4Rows[] = {
    {1, "ST", kHeaderName, "Header", "005", "-", "", "", 2, kSt837Slots},
    {2, "BHT", kBeginName, "Header", "010", "-", "", "", 6, {}},
};

// Rows 1, 2 and 24; row numbers between them are empty within set 5's 63 row slots.
constexpr SegmentRow kSet5Rows[] = {
    {1, "ST", kHeaderName, "Header", "005", "-", "", "", 2, kSt271Slots},
    {2, "BHT", kBeginName, "Header", "010", "-", "", "", 6, {}},
    {24, "EB", "Eligibility or Benefit Information", "Detail", "000", "-", "", "", 12, kSet5Row24Slots},
};

// The ST row of set 7 shares kSt837Slots with set 4, including the 837 ST01 node.
constexpr SegmentRow kSet7Rows[] = {
    {1, "ST", kHeaderName, "Header", "005", "-", "", "", 2, kSt837Slots},
    {14, "STC", "Status Information", "Detail", "100", "2200D", "", "", 12, kSet7Row14Slots},
};

// Each set holds its number, name, row slot count and rows. The row slot count is Kind's answer
// for the set and bounds its row numbers. Sets 1 and 6 have no rows, so they answer Kind 1 and 20
// and every row in them is Empty.
constexpr CodeSet kSets[] = {
    {1, "empty", 1, {}},
    {2, "837 claim", 120, kSet2Rows},
    {3, "835 remittance", 25, kSet3Rows},
    {4, "837 header", 20, kSet4Rows},
    {5, "271 eligibility", 63, kSet5Rows},
    {6, "empty", 20, {}},
    {7, "277 claim status", 200, kSet7Rows},
};

}  // namespace

// The span keeps the listed order; findNumbered matches sets by number, not by position.
std::span<const CodeSet> codeSets() { return kSets; }

}  // namespace qv::codevalues
