// Default parser maps made on demand while parsing.
#pragma once

#include <string>

#include "maps/map_templates.h"

namespace qv {

// What the parse engine asks of the default maps when the map it detected
// for a file is missing; the numbers are the ones it has always passed.
enum class DefaultMapMode {
  Find = 1,    // an existing default map for the name
  Create = 2,  // a new default map for the name
};

// A default map stands for a version-specific map name of the claim,
// remittance, status, eligibility, review and enrollment sets (matched by
// guide id, addenda aside) and for the transaction-based names the engine
// detects ("837p.cfg" stands for the 5010 professional map). It is kept in
// the folder of the name asked for, under its version-specific name, and
// holds the catalogue body alone, without a comment header.

// The answers every default map is built with: everything included, ten
// service lines, one of each repeated segment, provider adjustments
// included with the fields of four PLB segments.
MapGenerationAnswers defaultMapAnswers(TransactionIndex transaction, VersionOption version);

// The default map file to use for a map name, or empty text when there is
// none.
std::string findDefaultMap(const std::string& mapName);
// Creates the default map for a map name; returns its file, or empty text
// when the name has no default map or the file could not be written.
std::string createDefaultMap(const std::string& mapName);

// The whole set of default maps for an industry. For "X12N" that is the
// transaction-based map of every transaction but the payment order; for
// "X12M" any map in the current folder will do.
bool defaultMapSetPresent(const std::string& industryType);
// When enabled and the set is not present, asks whether to generate it and
// on Yes writes it in the current folder: the transaction-based X12N maps,
// or for X12M the supply-chain map offered in the Save Map step.
void offerDefaultMapSet(bool enabled, const std::string& industryType);

}  // namespace qv
