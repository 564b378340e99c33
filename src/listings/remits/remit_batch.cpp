#include "listings/remits/remit_batch.h"

#include <cctype>
#include <optional>
#include <sstream>

#include "base/file_names.h"
#include "base/state.h"
#include "platform/files/files.h"
#include "platform/kit/ui.h"
#include "remits/claim_filter.h"
#include "remits/remit_fields.h"
#include "writers/remittance_writer.h"
#include "x12/claim_copy.h"

namespace qv::listings {

namespace {

struct BatchOptions {
  bool individualClaims = false;  // IC
  bool overwrite = false;         // OW
};

BatchOptions readBatchOptions(std::string_view options) {
  BatchOptions out;
  std::stringstream tokens{std::string(options)};
  std::string token;
  while (std::getline(tokens, token, ',')) {
    const std::string word = toUpper(trimBlanks(token));
    if (word == "IC") out.individualClaims = true;
    if (word == "OW") out.overwrite = true;
  }
  return out;
}

// The destination folder when slot 3 names one, else the current folder.
std::filesystem::path destinationFolder(const ParseRequest& request) {
  std::error_code ec;
  const std::filesystem::path folder = resolveUserPath(request.slot3);
  return !request.slot3.empty() && std::filesystem::is_directory(folder, ec) ? folder : std::filesystem::path(".");
}

// Interchange files are written as the interchange alone: no end-of-file
// byte, which other X12 readers would take for data.
bool writeInterchange(const std::filesystem::path& file, const std::string& text, std::string& run) {
  std::error_code ec;
  if (replaceFile(file, text + "\r\n", ec)) return true;
  run += "Error: " + file.string() + " " + ec.message() + "\r\n";
  markRunFailed(1);
  return false;
}

}  // namespace

std::string writeBatch835Files(const RemittanceSource& source, const ParseRequest& request) {
  const SegmentTable& table = *source.table;
  const BatchOptions options = readBatchOptions(request.options);
  const int claims = static_cast<int>(remittanceClaimCount(table));
  const std::filesystem::path folder = destinationFolder(request);
  // FILTER= chooses the claims, by the same test as the 835 export and the
  // filtered 835 writer.
  const remits::ClaimFilter filter = writers::readRemittanceWriterFilter(request.options);
  // The sets are found only for a filter, which reads their header values.
  std::optional<remits::RemitSets> sets;
  if (filter.active()) sets.emplace(table);
  auto passes = [&](int k) {
    return !filter.active() || remits::claimPassesFilter(filter, source.claim(k), sets->of(source.claim(k)));
  };
  std::string run = " File Type = 835 \r\n Claim Count = " + std::to_string(claims) + "\r\n";
  if (filter.active()) run += " Filter Field = " + filter.field + "\r\n Filter Equal = " + filter.value + "\r\n";
  if (options.individualClaims) {
    run += " Individual Claims = ON \r\n";
    const MeterId meter = ui().openMeter("Please Stand By..", "Creating 835 files ", "");
    // Every claim keeps a file of its own: a patient control number met
    // again gets a suffix; a file there before the run is kept unless OW.
    DistinctFileNames names;
    for (int k = 1; k <= claims; ++k) {
      ui().setMeterValue(meter, 100.0 * k / claims);
      if (!passes(k)) continue;
      std::string stem = safeFileName(remits::claimFieldValue(source.claim(k), "CLAIMPATCTL"));
      if (stem.empty()) stem = "Claim" + std::to_string(k);
      const std::string text = copyClaimAsInterchange(table, source.numbering, k);
      if (text.empty()) {
        // No envelope to copy the claim in (no ISA, GS or ST read before
        // it): the run names the claim it could not write.
        run += "Error: Claim " + std::to_string(k) + " has no segments to write.\r\n";
        markRunFailed(1);
        continue;
      }
      const std::filesystem::path file = folder / names.take(stem, ".835");
      std::error_code ec;
      if (std::filesystem::exists(file, ec) && !options.overwrite) {
        run += "Error: " + file.string() + " File Exists\r\n";
        markRunFailed(1);
      } else if (writeInterchange(file, text, run))
        run += " Claim " + std::to_string(k) + " File = " + file.string() + "\r\n";
    }
    ui().closeMeter(meter);
  } else {
    const std::filesystem::path file = folder / (safeFileName(request.destination) + ".835");
    std::error_code ec;
    if (!request.source.empty() && std::filesystem::equivalent(file, resolveUserPath(request.source), ec)) {
      run += "Error: Can not copy " + file.string() + " file onto itself\r\n";
    } else if (std::filesystem::exists(file, ec) && !options.overwrite) {
      run += "Error: " + file.string() + " File Exists\r\n";
    } else {
      writeInterchange(file,
                       filter.active() ? copyChosenClaimsAsInterchange(table, source.numbering, passes)
                                       : copyClaimAsInterchange(table, source.numbering, 0),
                       run);
    }
  }
  std::error_code ec;
  if (!replaceFile("temp.log", run + '\x1A', ec)) ui().alert("Could not write temp.log: " + ec.message());
  return run;
}

}  // namespace qv::listings
