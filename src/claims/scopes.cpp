/*
 * Turns a lookup Scope into what a segment query needs: the rows to search and the ClaimPart that
 * narrows them. Subscriber and ClaimLoop share the subscriber rows and differ only in their part.
 */
#include "claims/resolvers.h"

namespace qv::claims {

RowRange rangeOf(Scope scope, const ClaimRef& c) {
  switch (scope) {
    case Scope::FirstBlock:
      return headerRows(c.table, 2);
    case Scope::Subscriber:
    case Scope::ClaimLoop:
      return subscriberRows(c.table, c.starts, c.claim);
    case Scope::BillingGroup:
      return billingGroupRows(c.table, c.starts, c.claim);
    case Scope::PatientLoop:
      return patientLoopRows(c.table, c.starts, c.claim, c.occurrence);
  }
  // Reached only for a value outside the enum; it gives an empty range.
  return {};
}

ClaimPart partOf(Scope scope) {
  switch (scope) {
    case Scope::Subscriber:
      return ClaimPart::SharedAndClm;
    case Scope::ClaimLoop:
      return ClaimPart::ClmOnly;
    case Scope::FirstBlock:
    case Scope::BillingGroup:
    case Scope::PatientLoop:
      return ClaimPart::Whole;
  }
  return ClaimPart::Whole;
}

}  // namespace qv::claims
