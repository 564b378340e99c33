/*
 * Checks the export field catalogues built by fullCatalogue, reducedCatalogue, rowsOfSelection,
 * rowOfName and definitionChain against fixed counts, orders, widths and descriptions for each set
 * type and claim type. A catalogue call takes a set type, a claim type, a short-list flag and a
 * folder, and writes v7map.log into that folder. Each case therefore uses a TempDir and compares
 * the log bytes as well as the rows. Name lookups go through indexOf, which returns the catalogue
 * size when nothing matches, so a missing name shows up as a failed bound check instead of a bad
 * index.
 */
#include "export/fields/field_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "listings/listing_fixture.h"
#include "test_support.h"

namespace qv::exporting {
namespace {

using qvtest::TempDir;

// Finds the first row whose name equals the argument exactly, or returns rows.size() when none
// does. Tests use that end value both as an "absent" answer (VALUECODE11) and as the bound to
// check before indexing.
std::size_t indexOf(const FieldCatalogue& rows, const std::string& name) {
  const auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.name == name; });
  return static_cast<std::size_t>(it - rows.begin());
}

// One expected outcome of fullCatalogue: the inputs to pass, the row count that must come back,
// and the exact text of v7map.log.
struct CatalogueCase {
  const char* setType;
  const char* claimType;
  bool shortList;
  std::size_t rows;
  const char* log;  // v7map.log without its end byte
};

TEST(FieldCatalogue, EachTypeHasItsRowsAndLog) {
  // In every case the TXOA line equals the row count, while XOA is fixed per set type. The 835
  // short list keeps XOA = 10170 and only TXOA drops from 3937 to 427. The Institutional and 277
  // Maptype lines carry a blank before CRLF, and the exact comparison holds them to it.
  const CatalogueCase cases[] = {
      {"837", "DENTAL", false, 236, "Maptype = Dental\r\nXOA = 1000000\r\nTXOA = 236\r\n"},
      {"837", "PROFESSIONAL CLAIM", false, 231, "Maptype = Professional\r\nXOA = 1000000\r\nTXOA = 231\r\n"},
      {"837", "INSTITUTIONAL", false, 338, "Maptype = Institutional \r\nXOA = 1000000\r\nTXOA = 338\r\n"},
      {"835", "", false, 3937, "Maptype = 835\r\nXOA = 10170\r\nTXOA = 3937\r\n"},
      {"835", "", true, 427, "Maptype = 835\r\nXOA = 10170\r\nTXOA = 427\r\n"},
      {"277", "", false, 33, "Maptype = 277 \r\nXOA = 33\r\nTXOA = 33\r\n"},
      {"271", "", false, 3, "Maptype = 271\r\nXOA = 26\r\nTXOA = 3\r\n"},
  };
  for (const CatalogueCase& c : cases) {
    SCOPED_TRACE(std::string(c.setType) + " " + c.claimType);
    // A fresh folder per case, so the log read back is the one this call wrote and not one left by
    // an earlier case.
    TempDir dir;
    const FieldCatalogue rows = fullCatalogue({c.setType, c.claimType, c.shortList, dir.path()});
    EXPECT_EQ(rows.size(), c.rows);
    // The whole file is compared, so the log must hold exactly these lines plus one trailing byte
    // and nothing more.
    EXPECT_EQ(qvtest::readFile(dir / "v7map.log"), std::string(c.log) + "\x1a");
    for (const ExportFieldDefinition& row : rows) {
      EXPECT_FALSE(row.name.empty());
      EXPECT_FALSE(row.description.empty()) << row.name;
      EXPECT_GT(row.width, 0) << row.name;
    }
    // No name twice in one catalogue (a repeated name would hide a row from
    // every lookup that takes the first match).
    std::vector<std::string> names = namesOf(rows);
    // Sorting puts equal names side by side, so adjacent_find reaching the end proves no name
    // occurs twice.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
  }
}

// A claim type other than Dental, Professional or Institutional gives a single ERROR row of width
// 35, and no log file is written at all.
TEST(FieldCatalogue, ClaimTypeOutsideTheThreeGivesTheErrorRowAndNoLog) {
  TempDir dir;
  const FieldCatalogue rows = fullCatalogue({"837", "VISION", false, dir.path()});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (ExportFieldDefinition{"ERROR", "Error", 35}));
  EXPECT_FALSE(std::filesystem::exists(dir / "v7map.log"));
}

// Pins details that differ between catalogues. POSCODE has width 4 and is followed by DX1 in
// Professional, but has width 3 and is followed by RENLNAME in Dental.
TEST(FieldCatalogue, RowsKeepTheirOrderWidthsAndNumberForms) {
  TempDir dir;
  const FieldCatalogue professional = fullCatalogue({"837", "PROFESSIONAL", false, dir.path()});
  const std::size_t pos = indexOf(professional, "POSCODE");
  ASSERT_LT(pos + 1, professional.size());
  EXPECT_EQ(professional[pos].width, 4);
  EXPECT_EQ(professional[pos + 1].name, "DX1");
  EXPECT_EQ(professional[indexOf(professional, "PPROC10")].description, "Procedure Code Line 10");
  EXPECT_EQ(professional[indexOf(professional, "PRICEREF3")].description, "Price Reference");
  EXPECT_EQ(professional.front().name, "SUBFNAME");
  EXPECT_EQ(professional.back().name, "SUBMITTERZIP");

  const FieldCatalogue dental = fullCatalogue({"837", "DENTAL", false, dir.path()});
  EXPECT_EQ(dental[indexOf(dental, "POSCODE")].width, 3);
  EXPECT_EQ(dental[indexOf(dental, "POSCODE") + 1].name, "RENLNAME");

  const FieldCatalogue institutional = fullCatalogue({"837", "INSTITUTIONAL", false, dir.path()});
  for (const char* name : {"OTHERDX01", "OTHERDX12", "VALUEQTY10", "CONDITIONDATE12", "IDOS10", "K3DATA"})
    EXPECT_LT(indexOf(institutional, name), institutional.size()) << name;
  // indexOf returns the size here, so VALUECODE11 must be absent even though VALUEQTY10 is
  // present.
  EXPECT_EQ(indexOf(institutional, "VALUECODE11"), institutional.size());
  EXPECT_EQ(institutional[indexOf(institutional, "OCCURRENCECODE01") + 1].name, "OCCURRENCEDATE01");
  EXPECT_EQ(institutional[indexOf(institutional, "SECONDARYPAYERZIP")].width, 14);
  EXPECT_EQ(institutional[indexOf(institutional, "PRIMARYSUBMI")].width, 3);
  EXPECT_EQ(institutional[indexOf(institutional, "PRIMARYSUBFNAME")].description,
            "PRIMARY Insurance Subscriber Last Name");

  const FieldCatalogue remits = fullCatalogue({"835", "", false, dir.path()});
  EXPECT_EQ(remits[indexOf(remits, "SERVICECODE01")].description, "Service Code 01");
  EXPECT_EQ(remits[indexOf(remits, "PROCNETBILLED07")].description, "Procedure Net Billed  07");
  EXPECT_LT(indexOf(remits, "PROCFMMPMCQTYE99"), remits.size());
  // Scans the full 835 catalogue once. The expected lists show exactly three Totalled rows, and
  // only two of them are Money: CLAIMTOTALCHARGE is Totalled but not Money.
  std::vector<std::string> totalled, money;
  for (const auto& row : remits) {
    if (row.kind == FieldKind::Totalled) totalled.push_back(row.name);
    if (row.type == FieldType::Money) money.push_back(row.name);
  }
  EXPECT_EQ(totalled, (std::vector<std::string>{"CLAIMTOTALCHARGE", "CLAIMTOTALPAID", "PATRESPONSIBLE"}));
  EXPECT_EQ(money, (std::vector<std::string>{"CLAIMTOTALPAID", "PATRESPONSIBLE"}));
  // 72 claim rows come before the first service line.
  EXPECT_EQ(indexOf(remits, "SERVICECODE01"), 72u);
  const FieldCatalogue shortList = fullCatalogue({"835", "", true, dir.path()});
  // In the 835 short list, the fifth row from the end is the ninth service line's PROCFMMPMCQTYE
  // row, while the full list reaches the 99th.
  EXPECT_EQ(shortList[shortList.size() - 5].name, "PROCFMMPMCQTYE09");
}

// reducedCatalogue gives one row per set type and logs counts of 1. The 837 log has no Maptype
// line, unlike the other three.
TEST(FieldCatalogue, ReducedCatalogueHasOneRowAndLogsCountsOfOne) {
  struct Case {
    const char* setType;
    const char* name;
    const char* log;
  } cases[] = {
      {"837", "SUBFNAME", "XOA = 1\r\nTXOA = 1\r\n\x1a"},
      {"835", "CLAIMPATCTL", "Maptype = 835\r\nXOA = 1\r\nTXOA = 1\r\n\x1a"},
      {"277", "SUBFNAME", "Maptype = 277 \r\nXOA = 1\r\nTXOA = 1\r\n\x1a"},
      {"271", "SUBFNAME", "Maptype = 271\r\nXOA = 1\r\nTXOA = 1\r\n\x1a"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const FieldCatalogue rows = reducedCatalogue({c.setType, "PROFESSIONAL", false, dir.path()});
    ASSERT_EQ(rows.size(), 1u) << c.setType;
    EXPECT_EQ(rows[0].name, c.name);
    EXPECT_EQ(qvtest::readFile(dir / "v7map.log"), c.log) << c.setType;
  }
}

TEST(FieldCatalogue, SelectionRowsAndSingleRowLookups) {
  TempDir dir;
  const FieldCatalogue professional = fullCatalogue({"837", "PROFESSIONAL", false, dir.path()});
  // rowsOfSelection returns one slot per requested name: found rows fill slots from the front and
  // the remaining slots are empty rows.
  const FieldCatalogue picked = rowsOfSelection({"DX1", "UNKNOWN"}, professional);
  ASSERT_EQ(picked.size(), 2u);
  EXPECT_EQ(picked[0].name, "DX1");
  EXPECT_TRUE(picked[1].empty());
  // An unknown name first: the known one still takes the first slot; an
  // empty name is skipped.
  const FieldCatalogue gathered = rowsOfSelection({"NOPE", "", "CLAIMAMT"}, professional);
  EXPECT_EQ(gathered[0].name, "CLAIMAMT");
  EXPECT_TRUE(gathered[1].empty() && gathered[2].empty());
  // A name matches the first row it begins ("PAYER" is PAYERNAME).
  EXPECT_EQ(rowsOfSelection({"PAYER"}, professional)[0].name, "PAYERNAME");

  // An unknown name gets a made-up row that uses the name as its description, with width 12.
  EXPECT_EQ(rowOfName("XYZ", professional), (ExportFieldDefinition{"XYZ", "XYZ", 12}));
  EXPECT_EQ(rowOfName("DX1", professional).width, 7);
}

TEST(FieldCatalogue, DefinitionChainRowsAndFieldErrors) {
  EXPECT_EQ(definitionTestCount(), 228u);
  const FieldCatalogue rows = definitionChain(
      {"SUBMITTERNAME", "MODB3", "XYZ", "ABC", "PROCEDURE12", "TOOTHSERFACE2", "POSCODE", "CLMADJCODE4", "OTHERDX07"});
  ASSERT_EQ(rows.size(), 9u);
  EXPECT_EQ(rows[0], (ExportFieldDefinition{"SUBMITTERNAME", "Submitter Name", 35}));
  EXPECT_EQ(rows[1], (ExportFieldDefinition{"MODB3", "Modifier B Line 3", 3}));
  // Unknown names are numbered by their order among the failures, with width 14: XYZ is error 1
  // and ABC is error 2.
  EXPECT_EQ(rows[2], (ExportFieldDefinition{"XYZ", "Field Error          1", 14}));
  EXPECT_EQ(rows[3], (ExportFieldDefinition{"ABC", "Field Error          2", 14}));
  // A stem that begins another catches its names first; the row keeps the
  // whole name.
  EXPECT_EQ(rows[4], (ExportFieldDefinition{"PROCEDURE12", "Procedure Code Line EDURE12", 7}));
  EXPECT_EQ(rows[5].name, "TOOTHSERFACE2");
  EXPECT_EQ(rows[5].description, "Tooth Number SERFACE2");
  EXPECT_EQ(rows[6].width, 3);  // the first POSCODE test answers
  EXPECT_EQ(rows[7], (ExportFieldDefinition{"CLMADJCODE4", "CLMADJCODE4", 6}));
  EXPECT_EQ(rows[8], (ExportFieldDefinition{"OTHERDX07", "Other Diagnosis 07", 10}));
}

// An empty table with an empty start index yields an empty claim type, not a failure.
TEST(FieldCatalogue, ClaimTypeOfTheFirstClaim) {
  const SegmentTable table =
      qvtest::loadX12Text(qvtest::readFile(qvtest::fixture("listings/837p_two_clms.x12")));
  const ClaimStartIndex starts = findClaimStarts(table, ClaimNumbering::File);
  EXPECT_EQ(claimKindOf(claimTypeOfFirstClaim(table, starts)), ClaimKind::Professional);
  EXPECT_EQ(claimTypeOfFirstClaim(SegmentTable{}, ClaimStartIndex{}), "");
}

}  // namespace
}  // namespace qv::exporting
