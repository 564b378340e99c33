// The X12 de-identifier: writes a copy of an X12 file, "DI_" + its name in
// its folder, in which the elements that name or identify a person are
// masked: digits become "0", upper-case letters "X", lower-case letters "x";
// every other byte (separators, blanks, line breaks) stays, so the copy has
// the layout, ids and element lengths of the source.
//
// The copy is written to a temporary name beside the source and renamed to
// "DI_..." only when complete; the first failed read or write removes it and
// says why. Bytes before the first ISA (a byte-order mark) and the line
// breaks between segments are copied as they are. The file is read and
// written in blocks, byte by byte through the masking, so the memory used
// does not grow with the file or with its longest segment; a file with no
// ISA in its first kDeidentifyIsaSearchBytes is refused before anything is read on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace qv {

// Which elements are masked, by segment id (compared by its beginning) and
// piece number (1 is the segment id, piece k is element k - 1). Names,
// addresses, telephone numbers and identifiers are masked whole; dates that
// belong to a person (birth, service, admission, claim and payment dates)
// keep their year and become the first of January of it, so the copy still
// reads as dates of the same years.
struct DeIdentificationRules {
  struct Masked {
    std::uint32_t elements = 0;     // bit k: element k masked whole
    bool all = false;               // every element masked whole
    std::uint32_t dates = 0;        // bit k: element k is a date
    bool datesAfterFormat = false;  // an element after "D8", "RD8", "DT" or "D6" is a date (DTP, DMG, PAT)
    bool compositeDates = false;    // a component after a date format in a composite is a date (HI)
    std::uint32_t references = 0;   // bit k: the components of element k after its first are masked (PLB)
    bool any() const {
      return all || elements != 0 || dates != 0 || datesAfterFormat || compositeDates || references != 0;
    }
    bool element(int k) const { return k >= 1 && (all || (k < 32 && (elements >> k & 1u) != 0)); }
    bool date(int k) const { return k >= 1 && k < 32 && (dates >> k & 1u) != 0; }
    bool reference(int k) const { return k >= 1 && k < 32 && (references >> k & 1u) != 0; }
  };
  static Masked forSegment(std::string_view segmentId);
  // True when the piece of a segment with that id is masked whole.
  static bool isMasked(std::string_view segmentId, int piece) { return forSegment(segmentId).element(piece - 1); }
};

// A date with its year kept: in every run of eight digits or more the first
// four stay, the next four become "0101" and any further digits "0"
// ("20050314" -> "20050101", "20050314-20050325" -> "20050101-20050101",
// "200503141230" -> "200501010000"); a shorter run, which holds no year,
// becomes all "0"; letters become "X" or "x".
std::string maskDate(std::string_view text);

// Digits to "0", "A"-"Z" to "X", "a"-"z" to "x"; the rest unchanged.
std::string maskText(std::string_view text);
void maskInPlace(char* text, std::size_t length);

// The segment (with its terminator as last byte) masked by the rules,
// without its terminator. Bytes in front of the id (line breaks) are kept.
std::string maskSegment(std::string_view segmentWithTerminator, char elementSeparator, char terminator);

// The number of pieces: 1 + the separators before the segment's last byte.
int countPieces(std::string_view segment, char separator);

// How far into a file its ISA is looked for.
inline constexpr std::size_t kDeidentifyIsaSearchBytes = std::size_t(1) << 16;

// The name of the copy of source: "DI_" + its file name, in its folder.
std::filesystem::path deidentifiedCopyName(const std::filesystem::path& source);

// The outcome of writing a copy.
struct DeidentifyResult {
  bool written = false;         // the copy is complete under its name
  std::filesystem::path copy;   // the copy's name (written or not)
  std::string lastSegment;      // the last segment written (masked, with terminator)
  std::string error;            // why nothing was written ("" when written or declined)
};

// Writes the copy of the file. An existing copy is replaced only after the
// user answers Yes to "Replace <copy>?". Errors are shown in an Alert and
// returned.
DeidentifyResult deidentifyFile(const std::filesystem::path& source);

// Asks for the X12 file (starting in initialFolder), writes its copy off the
// GUI thread with the meter moving, and names the copy in a timed notice.
void openDeidentifier(const std::filesystem::path& initialFolder);

}  // namespace qv
