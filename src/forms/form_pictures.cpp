/*
 * Builds the box-and-caption pictures of the CMS-1500, ADA and CMS-1450 forms and draws them on a
 * page sink. A picture is a list of boxes and free labels, placed on the same row and cell grid
 * the form text prints on. Each box is a cell rectangle with a pen width and an optional caption.
 * PictureBuilder collects them, each picture is built once on first use and then kept, and
 * drawFormPicture frames every box, writes its caption and then the labels. Font sizes come from
 * the grid's height unit.
 */
#include "forms/form_pictures.h"

#include <string_view>
#include <utility>


namespace qv::forms {

namespace {

// Caption and rule sizes, in points.
constexpr double kCaptionPoints = 5;
// Title labels use this size; captions and other labels use kCaptionPoints.
constexpr double kTitlePoints = 10;
// The outer frame uses the heavier pen and every inner box the lighter one.
constexpr double kFramePen = 1.2;
constexpr double kBoxPen = 0.5;
// A caption stands this far inside its box's top left corner (rows, cells).
constexpr double kCaptionInsetRow = 0.06;
// The inset applies to both captions and the program-mark names, so they sit clear of the box's
// top and left rules.
constexpr double kCaptionInsetCell = 0.12;
// The picture's bottom rule: the rows below it hold the footer.
constexpr double kFormBottom = 61.0;

// Collects the boxes and labels of one picture. take moves the picture out, so each builder here
// serves a single picture.
class PictureBuilder {
 public:
  // A captionRow of -1 puts the caption at the box top plus kCaptionInsetRow; any value of 0 or
  // more puts it at that row instead.
  void box(double top, double left, double bottom, double right, std::string caption = {}, double captionRow = -1) {
    picture_.boxes.push_back({{top, left, bottom, right}, std::move(caption), kBoxPen, captionRow});
  }
  void frame(double top, double left, double bottom, double right) {
    // A frame carries no caption and uses the heavier pen.
    picture_.boxes.push_back({{top, left, bottom, right}, {}, kFramePen, -1});
  }
  // title picks the larger bold font when the picture is drawn.
  void label(double row, double column, std::string text, bool title = false) {
    picture_.labels.push_back({row, column, std::move(text), title});
  }
  FormPicture take() { return std::move(picture_); }

 private:
  FormPicture picture_;
};

// The CMS-1500 text puts form line L (4 to 64) at picture row L - 4, its
// characters from 0.3 of a row down. A box holding the values of lines
// first..last runs from 0.9 of a row above the first (its caption) to just
// under the last; boxes of lines two apart meet.
double topOfLine(int line) { return line - 4.6; }
double bottomOfLine(int line) { return line - 2.6; }

// A check box around the "X" the form prints at a cell of a line.
void checkBox(PictureBuilder& b, int line, double cell) {
  b.box(line - 3.75, cell, line - 2.65, cell + 1.05);
}

// The CMS-1500 (02/12) and the ADA dental form share the cells of the one
// form text (claim_form_text.h); they differ in their captions and marks.
FormPicture claimFormPicture(bool ada) {
  // One builder fills both variants; only the captions and a few marks depend on ada.
  PictureBuilder b;
  // pick returns the dental text when ada is true, otherwise the CMS-1500 text.
  auto pick = [ada](const char* cms, const char* dental) { return std::string(ada ? dental : cms); };
  // The outer frame is 80 cells wide and covers rows 0 to kFormBottom.
  b.frame(0, 0, kFormBottom, 80);
  // Title and payer (lines 4 to 7 at cell 35).
  b.box(0, 0, topOfLine(10), 34.5);
  // Title labels use the bold 10-point font.
  b.label(1.0, 1, pick("HEALTH INSURANCE CLAIM FORM", "ADA DENTAL CLAIM FORM"), true);
  b.label(2.6, 1, pick("APPROVED BY NATIONAL UNIFORM CLAIM COMMITTEE (NUCC) 02/12",
                       "HEADER INFORMATION   INSURANCE COMPANY/DENTAL BENEFIT PLAN INFORMATION"));
  b.box(0, 34.5, topOfLine(10), 80, pick("CARRIER", "3. COMPANY/PLAN NAME, ADDRESS, CITY, STATE, ZIP CODE"),
        4.55);
  // Line 10: the program marks and the insured's id.
  // The program marks: a check box at each mark's cell, its name above.
  b.box(topOfLine(10), 0, bottomOfLine(10), 49.5);
  const std::pair<double, const char*> programs[] = {
      {0, "1. MEDICARE"}, {7, "MEDICAID"}, {14, "TRICARE"}, {23, "CHAMPVA"}, {30, "OTHER"}};
  for (const auto& [cell, name] : programs) {
    checkBox(b, 10, cell);
    // The name gets the same inset as a caption, so "MEDICAID" starts at cell 7.12.
    b.label(topOfLine(10) + kCaptionInsetRow, cell + kCaptionInsetCell, name);
  }
  b.box(topOfLine(10), 49.5, bottomOfLine(10), 80,
        pick("1a. INSURED'S I.D. NUMBER (For Program in Item 1)", "15. POLICYHOLDER/SUBSCRIBER ID"));
  // Lines 12 to 18: patient and insured.
  b.box(topOfLine(12), 0, bottomOfLine(12), 29.5,
        pick("2. PATIENT'S NAME (Last Name, First Name, Middle Initial)", "20. PATIENT NAME (Last, First, Middle)"));
  b.box(topOfLine(12), 29.5, bottomOfLine(12), 49.5,
        pick("3. PATIENT'S BIRTH DATE          SEX", "21. DATE OF BIRTH (MM DD YY)  22. GENDER"));
  // The sex check boxes and their letters appear only on the CMS-1500. The letters at row 8.4
  // stand 0.7 of a cell left of the boxes at cells 41 and 46.
  if (!ada) {
    checkBox(b, 12, 41);
    checkBox(b, 12, 46);
    b.label(12 - 3.6, 40.3, "M");
    b.label(12 - 3.6, 45.3, "F");
  }
  b.box(topOfLine(12), 49.5, bottomOfLine(12), 80,
        pick("4. INSURED'S NAME (Last Name, First Name, Middle Initial)",
             "12. POLICYHOLDER/SUBSCRIBER NAME (Last, First, Middle)"));
  b.box(topOfLine(14), 0, bottomOfLine(14), 29.5, pick("5. PATIENT'S ADDRESS (No., Street)", "20. PATIENT ADDRESS"));
  b.box(topOfLine(14), 29.5, bottomOfLine(14), 49.5,
        pick("6.", "18."));
  // The relationship marks, their names above the check boxes.
  const std::pair<double, const char*> relations[] = {{32, "Self"}, {35, "Spouse"}, {38, "Child"}, {41, "Other"}};
  // The relationship names sit at each check box's own cell, without the caption inset.
  for (const auto& [cell, name] : relations) {
    checkBox(b, 14, cell);
    b.label(topOfLine(14) + kCaptionInsetRow, cell, name);
  }
  // This label at cell 43.6 follows the four relationship names.
  b.label(topOfLine(14) + kCaptionInsetRow, 43.6, pick("TO INSURED", "TO SUBSCRIBER"));
  b.box(topOfLine(14), 49.5, bottomOfLine(14), 80,
        pick("7. INSURED'S ADDRESS (No., Street)", "12. POLICYHOLDER/SUBSCRIBER ADDRESS"));
  b.box(topOfLine(16), 0, bottomOfLine(16), 24.5, "CITY");
  b.box(topOfLine(16), 24.5, bottomOfLine(16), 29.5, "STATE");
  b.box(topOfLine(16), 29.5, bottomOfLine(16), 49.5, pick("8. RESERVED FOR NUCC USE", "19. RESERVED"));
  b.box(topOfLine(18), 31, bottomOfLine(18), 49.5);
  // The right half repeats city and state for the insured, at cells 49.5 to 80.
  b.box(topOfLine(16), 49.5, bottomOfLine(16), 74.5, "CITY");
  b.box(topOfLine(16), 74.5, bottomOfLine(16), 80, "STATE");
  b.box(topOfLine(18), 0, bottomOfLine(18), 19.5, "ZIP CODE");
  b.box(topOfLine(18), 19.5, bottomOfLine(18), 31, "TELEPHONE (Include Area Code)");
  b.box(topOfLine(18), 49.5, bottomOfLine(18), 67.5, "ZIP CODE");
  b.box(topOfLine(18), 67.5, bottomOfLine(18), 80, "TELEPHONE (Include Area Code)");
  // Lines 20 to 26: other insurance and the condition marks at cell 35.
  b.box(topOfLine(20), 0, bottomOfLine(20), 29.5, pick("9. OTHER INSURED'S NAME", "5. OTHER POLICYHOLDER NAME"));
  b.box(topOfLine(22), 0, bottomOfLine(22), 29.5, pick("a. OTHER INSURED'S POLICY OR GROUP NUMBER", "9. PLAN/GROUP NUMBER"));
  b.box(topOfLine(24), 0, bottomOfLine(24), 29.5, pick("b. RESERVED FOR NUCC USE", "8. POLICYHOLDER ID"));
  b.box(topOfLine(26), 0, bottomOfLine(26), 29.5, pick("d. INSURANCE PLAN NAME OR PROGRAM NAME", "11. OTHER CARRIER"));
  b.box(topOfLine(20), 29.5, bottomOfLine(20), 49.5,
        pick("10. IS PATIENT'S CONDITION RELATED TO:", "45. TREATMENT RESULTING FROM"));
  // The three cause questions are drawn the same way on both forms; pick does not apply to them.
  const char* causes[] = {"AUTO ACCIDENT?", "EMPLOYMENT? (Current or Previous)", "OTHER ACCIDENT?"};
  for (int k = 0; k < 3; ++k) {
    const int line = 22 + 2 * k;
    b.box(topOfLine(line), 29.5, bottomOfLine(line), 49.5, causes[k]);
    checkBox(b, line, 35);
    b.label(line - 3.6, 33.1, "YES");
  }
  b.box(topOfLine(20), 49.5, bottomOfLine(20), 80,
        pick("11. INSURED'S POLICY GROUP OR FECA NUMBER", "16. PLAN/GROUP NUMBER"));
  b.box(topOfLine(22), 49.5, bottomOfLine(22), 80, pick("a. INSURED'S DATE OF BIRTH    SEX", "13. DATE OF BIRTH   14. GENDER"));
  b.box(topOfLine(24), 49.5, bottomOfLine(24), 80, pick("b. OTHER CLAIM ID (Designated by NUCC)", "17. EMPLOYER NAME"));
  b.box(topOfLine(26), 49.5, bottomOfLine(26), 80,
        pick("c. INSURANCE PLAN NAME OR PROGRAM NAME", "4. OTHER DENTAL OR MEDICAL COVERAGE?"));
  // Lines 28 to 38.
  b.box(topOfLine(28), 0, bottomOfLine(28), 29.5, "READ BACK OF FORM BEFORE COMPLETING & SIGNING THIS FORM.");
  b.box(topOfLine(28), 29.5, bottomOfLine(28), 49.5, pick("10d. CLAIM CODES (Designated by NUCC)", "2. PREDETERMINATION"));
  b.box(topOfLine(28), 49.5, bottomOfLine(28), 80,
        pick("d. IS THERE ANOTHER HEALTH BENEFIT PLAN?", "10. PATIENT'S RELATIONSHIP TO OTHER POLICYHOLDER"));
  b.box(topOfLine(30), 0, bottomOfLine(30), 49.5,
        pick("12. PATIENT'S OR AUTHORIZED PERSON'S SIGNATURE", "36. PATIENT/GUARDIAN SIGNATURE"));
  b.box(topOfLine(30), 49.5, bottomOfLine(30), 80,
        pick("13. INSURED'S OR AUTHORIZED PERSON'S SIGNATURE", "37. SUBSCRIBER SIGNATURE"));
  b.box(topOfLine(32), 0, bottomOfLine(32), 29.5, pick("14. DATE OF CURRENT ILLNESS, INJURY, or PREGNANCY", "38. PLACE OF TREATMENT"));
  b.box(topOfLine(32), 29.5, bottomOfLine(32), 49.5, pick("15. OTHER DATE", "39. ENCLOSURES"));
  b.box(topOfLine(32), 49.5, bottomOfLine(32), 80,
        pick("16. DATES PATIENT UNABLE TO WORK IN CURRENT OCCUPATION", "40. IS TREATMENT FOR ORTHODONTICS?"));
  b.box(topOfLine(34), 0, bottomOfLine(34), 49.5, pick("17a. OTHER ID OF THE REFERRING PROVIDER", "41. DATE APPLIANCE PLACED"));
  b.box(topOfLine(34), 49.5, bottomOfLine(34), 80,
        pick("18. HOSPITALIZATION DATES RELATED TO CURRENT SERVICES", "42. MONTHS OF TREATMENT"));
  b.box(topOfLine(36), 0, bottomOfLine(36), 31.5,
        pick("17. NAME OF REFERRING PROVIDER OR OTHER SOURCE", "REFERRING PROVIDER"));
  b.box(topOfLine(36), 31.5, bottomOfLine(36), 49.5, pick("17b. NPI", "REFERRING PROVIDER ID"));
  b.box(topOfLine(36), 49.5, bottomOfLine(36), 80, pick("20. OUTSIDE LAB?       $ CHARGES", "43. REPLACEMENT OF PROSTHESIS?"));
  b.box(topOfLine(38), 0, bottomOfLine(38), 49.5,
        pick("19. ADDITIONAL CLAIM INFORMATION (Designated by NUCC)", "35. REMARKS"));
  b.box(topOfLine(38), 49.5, bottomOfLine(38), 80,
        pick("22. RESUBMISSION CODE      ORIGINAL REF. NO.", "44. DATE OF PRIOR PLACEMENT"));
  // Lines 40 and 42: the diagnoses at cells 3, 15, 29 and 42.
  b.box(topOfLine(40), 0, bottomOfLine(42), 49.5,
        pick("21. DIAGNOSIS OR NATURE OF ILLNESS OR INJURY  Relate A-D to service line below (24E)",
             "34a. DIAGNOSIS CODES (Primary diagnosis in \"A\")"));
  const std::pair<double, const char*> letters[] = {{1.6, "A."}, {13.6, "B."}, {27.6, "C."}, {40.6, "D."}};
  for (const auto& [cell, letter] : letters) b.label(40 - 3.6, cell, letter);
  b.box(topOfLine(40), 49.5, bottomOfLine(42), 80, pick("23. PRIOR AUTHORIZATION NUMBER", "2. PREAUTHORIZATION NUMBER"));
  // Line 44: the heads of the service lines; lines 46 to 56: six lines.
  struct Column {
    double left, right;
    const char* cms;
    const char* dental;
  };
  const Column columns[] = {
      {0, 9.5, "24. A. DATE(S) From", "24. PROCEDURE DATE"},
      {9.5, 18.5, "To (MM DD YY)", ""},
      {18.5, 21.5, "B. POS", "POS"},
      {21.5, 24.5, "C. EMG", "TOS"},
      {24.5, 31.5, "D. CPT/HCPCS", "29. PROC. CODE"},
      {31.5, 34.5, "MOD.", "MOD."},
      {34.5, 37.5, "", ""},
      {37.5, 40.5, "", ""},
      {40.5, 44.5, "", ""},
      {44.5, 48.5, "E. DX PTR", "29a. PTR"},
      {48.5, 58.5, "F. $ CHARGES", "31. FEE"},
      {58.5, 62.5, "G. UNITS", "29b. QTY"},
      {62.5, 65, "H.", ""},
      {65, 68, "I. QUAL", ""},
      {68, 80, "J. RENDERING PROVIDER ID. #", "30. DESCRIPTION"},
  };
  for (const Column& c : columns) {
    b.box(topOfLine(44), c.left, bottomOfLine(44), c.right, ada ? c.dental : c.cms);
    for (int line = 46; line <= 56; line += 2) b.box(topOfLine(line), c.left, bottomOfLine(line), c.right);
  }
  // Line 58: tax id (marks at 16 and 18), account, assignment (38, 45), total.
  b.box(topOfLine(58), 0, bottomOfLine(58), 23.5,
        pick("25. FEDERAL TAX I.D. NUMBER     SSN EIN", "51. SSN OR TIN           SSN EIN"));
  // Cell 16's check box appears only on the dental form; cell 18's appears on both.
  if (ada) checkBox(b, 58, 16);
  checkBox(b, 58, 18);
  b.box(topOfLine(58), 23.5, bottomOfLine(58), 37.5, pick("26. PATIENT'S ACCOUNT NO.", "23. PATIENT ID/ACCOUNT #"));
  b.box(topOfLine(58), 37.5, bottomOfLine(58), 52.5, pick("27. ACCEPT ASSIGNMENT?  YES     NO", "46. DATE OF ACCIDENT"));
  // The assignment marks at cells 38 and 45 appear only on the CMS-1500.
  if (!ada) {
    checkBox(b, 58, 38);
    checkBox(b, 58, 45);
  }
  b.box(topOfLine(58), 52.5, bottomOfLine(58), 64.5, pick("28. TOTAL CHARGE", "33. TOTAL FEE"));
  b.box(topOfLine(58), 64.5, bottomOfLine(58), 72.5, pick("29. AMOUNT PAID", "32. OTHER FEE(S)"));
  b.box(topOfLine(58), 72.5, bottomOfLine(58), 80, pick("30. NUCC Use", "47. ACC. STATE"));
  // Lines 60 to 63: rendering provider, service facility, billing provider.
  constexpr double kLastLineTop = 59.2;  // lines 62 and 63 are one row apart
  b.box(topOfLine(60), 0, kLastLineTop, 22.5,
        pick("31. SIGNATURE OF PHYSICIAN OR SUPPLIER", "53. TREATING DENTIST SIGNATURE"));
  b.box(topOfLine(60), 22.5, kLastLineTop, 49.5,
        pick("32. SERVICE FACILITY LOCATION INFORMATION", "56. ADDRESS WHERE TREATMENT WAS PERFORMED"));
  b.box(topOfLine(60), 49.5, kLastLineTop, 80,
        pick("33. BILLING PROVIDER INFO & PH #", "48. BILLING DENTIST OR DENTAL ENTITY NAME, ADDRESS"));
  // The bottom boxes put their captions at row 60.3 rather than at their top plus the inset
  // (59.28).
  constexpr double kUnderLastLine = 60.3;
  // The bottom boxes end at kFormBottom, level with the frame's bottom rule.
  b.box(kLastLineTop, 0, kFormBottom, 22.5, "SIGNED                    DATE", kUnderLastLine);
  b.box(kLastLineTop, 22.5, kFormBottom, 36, pick("a. NPI", "54. NPI"), kUnderLastLine);
  b.box(kLastLineTop, 36, kFormBottom, 49.5, pick("b.", "55. LICENSE NUMBER"), kUnderLastLine);
  b.box(kLastLineTop, 49.5, kFormBottom, 62.5, pick("a. NPI", "49. NPI"), kUnderLastLine);
  b.box(kLastLineTop, 62.5, kFormBottom, 80, pick("b.", "52A. ADDITIONAL PROVIDER ID"), kUnderLastLine);
  // The footer labels sit at row 61.3, below kFormBottom, outside the frame.
  b.label(61.3, 0.2, pick("NUCC Instruction Manual available at: www.nucc.org", "ADA DENTAL CLAIM FORM"));
  b.label(61.3, 32, "PLEASE PRINT OR TYPE");
  b.label(61.3, 60, pick("FORM 1500 (02-12)", "DENTAL CLAIM"));
  return b.take();
}

// The CMS-1450 prints its values at rows 0 to 50 (0.3 of a row down from
// each) and cells; each row's band runs from 0.25 of a row below its number
// to the next one's.
double band(int row) { return row + 0.25; }

// Boxes run between bands. band(0) = 0.25 to band(4) = 4.25 covers rows 0 to 3, whose values print
// from 0.3 to 3.3.
FormPicture cms1450Picture() {
  PictureBuilder b;
  // The frame starts at band(0), not 0, because no row prints above row 0.
  b.frame(band(0), 0, kFormBottom, 80);
  // Rows 0 to 3: billing and pay-to providers, control numbers, type of
  // bill, tax number and the statement period.
  b.box(band(0), 0, band(4), 25, "1", 3.5);
  // Boxes 1 and 2 put their numbers at row 3.5, under the four rows of provider text they hold.
  b.box(band(0), 25, band(4), 49, "2", 3.5);
  b.box(band(0), 49, band(1), 74.5, "3a");
  b.box(band(1), 49, band(2), 74.5, "3b");
  b.box(band(0), 74.5, band(2), 80, "4 BILL TYPE");
  b.box(band(2), 49, band(4), 58, "5 FED. TAX NO.");
  b.box(band(2), 58, band(4), 72, "6 STATEMENT PERIOD FROM THROUGH");
  b.box(band(2), 72, band(4), 80, "7");
  // Rows 4 and 5: patient name and address.
  b.box(band(4), 0, band(6), 30.5, "8 PATIENT NAME");
  b.box(band(4), 30.5, band(5), 80, "9 PATIENT ADDRESS");
  // The three captionless boxes split row 5 of the address at cells 61.5 and 65.5.
  b.box(band(5), 30.5, band(6), 61.5);
  b.box(band(5), 61.5, band(6), 65.5);
  b.box(band(5), 65.5, band(6), 80);
  // Rows 6 and 7: heads, then birth date, sex and status.
  const std::pair<std::pair<double, double>, const char*> admission[] = {
      {{0, 10}, "10 BIRTHDATE"}, {{10, 13}, "11 SEX"},    {{13, 19}, "12 ADMISSION"}, {{19, 21.5}, "13 HR"},
      {{21.5, 24}, "14 TYPE"},   {{24, 26.5}, "15 SRC"}, {{26.5, 29.5}, "16 DHR"},   {{29.5, 33}, "17 STAT"},
  };
  // Each admission box spans rows 6 and 7, its caption on row 6 over the value on row 7.
  for (const auto& [cells, caption] : admission) b.box(band(6), cells.first, band(8), cells.second, caption);
  // The condition boxes are 3 cells wide. k = 0 gives cells 33 to 36 captioned "18", and k = 10
  // gives 63 to 66 captioned "28", which ends where box 29 begins.
  for (int k = 0; k < 11; ++k)
    b.box(band(6), 33 + 3 * k, band(8), 36 + 3 * k, std::to_string(18 + k));
  b.box(band(6), 66, band(8), 70, "29 ACDT");
  b.box(band(6), 70, band(8), 80, "30");
  // Rows 8 to 14: occurrences, responsible party and value codes.
  b.box(band(8), 0, band(10), 12.5, "31 OCCURRENCE CODE  DATE");
  b.box(band(8), 12.5, band(10), 25, "32");
  b.box(band(8), 25, band(10), 37.5, "33");
  b.box(band(8), 37.5, band(10), 50, "34");
  b.box(band(8), 50, band(10), 65, "35 OCCURRENCE SPAN  FROM  THROUGH");
  b.box(band(8), 65, band(10), 80, "36");
  // The value code boxes split cells 40 to 80 into three of about 13.3 cells, spanning rows 10 to
  // 14.
  b.box(band(10), 0, band(15), 40, "38 RESPONSIBLE PARTY NAME AND ADDRESS");
  b.box(band(10), 40, band(15), 53.3, "39 VALUE CODES  AMOUNT");
  b.box(band(10), 53.3, band(15), 66.6, "40");
  b.box(band(10), 66.6, band(15), 80, "41");
  // Row 15: the heads of the revenue lines; rows 16 to 36: 21 lines.
  struct Column {
    double left, right;
    const char* caption;
  };
  const Column columns[] = {
      {0, 5, "42 REV. CD."},        {5, 34.5, "43 DESCRIPTION"},       {34.5, 42.5, "44 HCPCS / RATE"},
      {42.5, 52.5, "45 SERV. DATE"}, {52.5, 59.5, "46 SERV. UNITS"},     {59.5, 71.5, "47 TOTAL CHARGES"},
      {71.5, 80, "48 NON-COVERED"},
  };
  // Each of the 7 columns gets a head on row 15 and one box for each of rows 16 to 36, so the loop
  // draws 7 × 22 = 154 boxes.
  for (const Column& c : columns) {
    b.box(band(15), c.left, band(16), c.right, c.caption);
    for (int row = 16; row <= 36; ++row) b.box(band(row), c.left, band(row + 1), c.right);
  }
  // The totals row 37 is one band high and reuses the column edges at 5, 42.5, 59.5 and 71.5.
  b.box(band(37), 0, band(38), 5, "0001");
  b.box(band(37), 5, band(38), 42.5, "PAGE ___ OF ___");
  b.box(band(37), 42.5, band(38), 59.5, "CREATION DATE");
  b.box(band(37), 59.5, band(38), 71.5, "TOTALS");
  b.box(band(37), 71.5, band(38), 80);
  // Rows 38 to 48: payers, insureds, authorizations.
  const std::pair<std::pair<double, double>, const char*> payers[] = {
      {{0, 22}, "50 PAYER NAME"},      {{22, 37}, "51 HEALTH PLAN ID"}, {{37, 41}, "52 REL"},
      {{41, 45}, "53 ASG"},            {{45, 57}, "54 PRIOR PAYMENTS"}, {{57, 69}, "55 EST. AMOUNT DUE"},
      {{69, 80}, "56 NPI"},
  };
  // The payer boxes span rows 38 to 40 and the insured boxes rows 41 to 43.
  for (const auto& [cells, caption] : payers) b.box(band(38), cells.first, band(41), cells.second, caption);
  const std::pair<std::pair<double, double>, const char*> insureds[] = {
      {{0, 25}, "58 INSURED'S NAME"}, {{25, 29}, "59 P.REL"},          {{29, 49}, "60 INSURED'S UNIQUE ID"},
      {{49, 65}, "61 GROUP NAME"},    {{65, 80}, "62 INSURANCE GROUP NO."},
  };
  for (const auto& [cells, caption] : insureds) b.box(band(41), cells.first, band(44), cells.second, caption);
  b.box(band(44), 0, band(47), 27, "63 TREATMENT AUTHORIZATION CODES");
  b.box(band(44), 27, band(47), 54, "64 DOCUMENT CONTROL NUMBER");
  b.box(band(44), 54, band(47), 80, "65 EMPLOYER NAME");
  // Rows 49 and 50: nine diagnoses a row at cells 2, 10, ... 66.
  b.box(band(47), 0, band(49), 80, "67 PRINCIPAL AND OTHER DIAGNOSIS CODES");
  // Box 66 is a narrow column of 1.5 cells across both diagnosis rows.
  b.box(band(49), 0, band(51), 1.5, "66");
  for (int row = 49; row <= 50; ++row)
    for (int k = 0; k < 9; ++k) b.box(band(row), 1.5 + 8 * k, band(row + 1), 9.5 + 8 * k);
  b.box(band(49), 73.5, band(51), 80, "68");
  // Rows 51 to 60: procedures, physicians, remarks.
  b.box(band(51), 0, band(53), 12, "69 ADMIT DX");
  b.box(band(51), 12, band(53), 36, "70 PATIENT REASON DX");
  b.box(band(51), 36, band(53), 44, "71 PPS CODE");
  b.box(band(51), 44, band(53), 66, "72 ECI");
  b.box(band(51), 66, band(53), 80, "73");
  b.box(band(53), 0, band(57), 40, "74 PRINCIPAL PROCEDURE  CODE  DATE / OTHER PROCEDURES");
  b.box(band(53), 40, band(57), 44, "75");
  b.box(band(53), 44, band(57), 80, "76 ATTENDING   NPI   QUAL   LAST   FIRST");
  // The last three boxes end at kFormBottom instead of at a band, matching the frame.
  b.box(band(57), 0, kFormBottom, 30, "80 REMARKS");
  b.box(band(57), 30, kFormBottom, 40, "81CC");
  b.box(band(57), 40, kFormBottom, 80, "77 OPERATING / 78 OTHER / 79 OTHER   NPI");
  // The CMS-1450 footer has two labels at row 61.3, like the claim form's.
  b.label(61.3, 0.2, "UB-04 CMS-1450");
  b.label(61.3, 32, "PLEASE PRINT OR TYPE");
  return b.take();
}

}  // namespace

// Function-local statics build each picture on the first call and keep it, so the returned
// reference stays valid for the rest of the program.
const FormPicture& formPicture(FormPictureKind kind) {
  static const FormPicture cms1500 = claimFormPicture(false);
  static const FormPicture ada = claimFormPicture(true);
  static const FormPicture cms1450 = cms1450Picture();
  switch (kind) {
    case FormPictureKind::Cms1500: return cms1500;
    case FormPictureKind::Ada: return ada;
    // Cms1450, and any value outside the enum, fall through to the CMS-1450 picture.
    case FormPictureKind::Cms1450: break;
  }
  return cms1450;
}

print::PrintFont captionFont(const print::PrintGrid& grid) {
  print::PrintFont font;
  font.family = "Arial";
  // Points become grid units with heightUnit taken as the 11-inch sheet height: 5 points is 5/72
  // inch, or 5 × heightUnit / 11 / 72 units.
  font.height = kCaptionPoints * grid.heightUnit / 11 / 72;
  return font;
}

void drawFormPicture(print::PageSink& sink, const FormPicture& picture, const print::PrintGrid& grid) {
  const print::PrintFont caption = captionFont(grid);
  print::PrintFont title = caption;
  // The title uses the same scale at 10 points and is bold.
  title.height = kTitlePoints * grid.heightUnit / 11 / 72;
  title.bold = true;
  for (const FormBox& box : picture.boxes) {
    // Every box is framed, whether or not it has a caption.
    sink.frame(box.cells, box.penPoints);
    if (box.caption.empty()) continue;
    // A captionRow of 0 or more replaces the top-plus-inset row; the column always gets the inset.
    const double row = box.captionRow >= 0 ? box.captionRow : box.cells.top + kCaptionInsetRow;
    sink.text(row, box.cells.left + kCaptionInsetCell, caption, box.caption);
  }
  // The labels are written after every box, at their own row and column with no inset.
  for (const FormPicture::Label& label : picture.labels)
    sink.text(label.row, label.column, label.title ? title : caption, label.text);
}

}  // namespace qv::forms
