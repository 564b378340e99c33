// View 2 of a dental claim: the boxes of the ADA form, one label a line
// with no empty lines between them; only the subscriber's and the patient's
// names carry values.
#include "listings/claims/claim_text_views.h"

namespace qv::listings::claimtext {

// Writes the ADA form as a fixed run of labels in three groups, with one name line after Box 12
// and one after Box 20. Each label goes out as its own line, and no empty lines are written. The
// two name lines are the only places the claim is read. Each calls claimValue for the last name,
// first name and middle initial and joins them as six blanks, last, a comma and blank, first, a
// blank, the initial and a trailing blank. No field values are filled into any box label.
void writeDentalForm(LineWriter& out, const ClaimFields& f) {
  static constexpr const char* kBoxesBeforeSubscriber[] = {
      "Box 1 : Type of Transaction ",
      "Box 2 : Preauthorization Number",
      "Box 3 : Primary Insurance Coverage",
      "Box 4 : Other Coverage",
      "Box 5 : Other coverage Subscriber Name",
      "Box 6 : Other coverage Subscriber Date of Birth",
      "Box 7 : Other coverage Subscriber Gender",
      "Box 8 : Other coverage Subscriber Subscriber ID",
      "Box 9 : Other coverage Subscriber Plan/Group Number",
      "Box 10 : Other coverage Subscriber Patient Relation to Subscriber",
      "Box 11 : Other Insurance Address",
      "Box 12 : Subscriber Information",
  };
  static constexpr const char* kBoxesBeforePatient[] = {
      "Box 13 : Subscriber Date of Birth",
      "Box 14 : Subscriber Gender",
      "Box 15 : Subscriber ID",
      "Box 16 : Plan/Group number",
      "Box 17 : Employer Name",
      "Box 18 : Patient Relation to Subscriber",
      "Box 19 : Student Status",
      "Box 20 : Patient Information",
  };
  static constexpr const char* kBoxesAfterPatient[] = {
      "Box 21 : Patient Date of Birth",
      "Box 22 : Patient Gender",
      "Box 23 : Patient ID",
      "Box 24-31 : Procedure Lines",
      "Box 32 : Missing Teeth",
      "Box 35 : Remarks",
      "Box 36 : Patient Authorization Signature",
      "Box 37 : Subscriber Authorization Signature",
      "Box 38 : Place of Treatment",
      "Box 39 : Number of Enclosures",
      "Box 40 : Treatment of Orthodontics",
      "Box 41 : Date Appliance Placed",
      "Box 42 : Months of Treatment Remaining",
      "Box 43 : Replacement of Prothesis",
      "Box 44 : Date Prior Replacement",
      "Box 45 : Treatment Resulting From ",
      "Box 46 : Date of Accident",
      "Box 47 : Auto Accident State",
      "Box 48 : Billing Dentist",
      "Box 49 : NPI",
      "Box 50 : License Number",
      "Box 51 : SSN or TIN",
      "Box 52 : Phone Number",
      "Box 52A : Additional Provider ID",
      "Box 53 : Treating Dentist and Location",
      "Box 54 : NPI",
      "Box 55 : License Number",
      "Box 56 : Address Information",
      "Box 56A : Provider Specialty Code",
      "Box 57 : Phone Number",
      "Box 58 : Additional Provider ID",
  };
  for (const char* label : kBoxesBeforeSubscriber) out.line(label);
  // The subscriber's name, read at claim level. When all three fields are empty the line is still
  // written, as six blanks, a comma and three blanks.
  out.line("      " + f.claimValue("SUBLNAME") + ", " + f.claimValue("SUBFNAME") + " " + f.claimValue("SUBMI") + " ");
  for (const char* label : kBoxesBeforePatient) out.line(label);
  // The patient's name reads the PAT fields directly through claimValue rather than through
  // valueOf at Level::FormPatient, so here a claim without its own patient gets no subscriber
  // fallback.
  out.line("      " + f.claimValue("PATLNAME") + ", " + f.claimValue("PATFNAME") + " " + f.claimValue("PATMI") + " ");
  for (const char* label : kBoxesAfterPatient) out.line(label);
}

}  // namespace qv::listings::claimtext
