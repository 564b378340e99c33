// What every fuzz target shares: a quiet user interface, a private working
// folder, the X12 load the viewers do, and small helpers to cut one fuzz
// input into several parts.
//
// Each target is one libFuzzer program (LLVMFuzzerTestOneInput). A target
// that writes files works in the folder workFolder() gives; the folder is
// emptied by resetWorkFolder() at the start of each input and removed when
// the program ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "x12/segment_table.h"

namespace qvfuzz {

// Installs a batch Ui that prints nothing (alerts would flood the fuzzer's
// output) and marks the process as a batch run. Safe to call more than once.
void quietUi();

// A private folder under the system's temporary folder, made the current
// folder on first use (the engine and the runners work in it) and removed
// at exit.
const std::filesystem::path& workFolder();
// A second private folder beside it that a target fills once (maps,
// schemas, empty tables) and copies into the work folder for every input.
const std::filesystem::path& templateFolder();
// Removes everything in the work folder, then copies every regular file of
// the template folder into it (withTemplate) and makes it current again.
void resetWorkFolder(bool withTemplate = false);
// Dates every regular file of the work folder an hour back, as files a user
// runs with are: a reader that keeps what it made of a file only once the
// file's write time has settled then keeps it from the first input on.
void settleWorkFiles();

// The folder of the project's test fixtures.
std::filesystem::path fixtureFolder(const std::string& sub);

// Writes bytes to a file (replacing it).
void writeBytes(const std::filesystem::path& file, std::string_view bytes);
// The bytes of a file; "" when it cannot be read.
std::string readBytes(const std::filesystem::path& file);

// The input as bytes.
inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Cuts the text at every occurrence of the marker line "\n#--\n" into at
// most `parts` pieces (the last piece keeps any further markers). Missing
// pieces are empty. Lets one input carry, say, a map and a source file.
std::vector<std::string_view> splitParts(std::string_view text, std::size_t parts);

// Loads X12 bytes into a segment table as the viewers do: the first ISA
// gives the delimiters, every terminator counts a row. Returns false (and
// an empty table) when the bytes hold no usable interchange, as the
// viewers refuse such a file.
bool loadX12(std::string_view bytes, qv::SegmentTable& table);

// The string literals of upper-case field names ("CLAIMID", "PAYERNAME")
// in a source file of the project, for dictionaries whose names are not
// listed by an accessor. Read once per file; empty when the file is absent.
const std::vector<std::string>& fieldNamesInSource(const std::string& relativePath);

// `count` of the names, in order and wrapping, from the place `pick` gives
// (pick * count): one input asks for a few names, the runs together for
// every one.
std::vector<std::string> nameWindow(const std::vector<std::string>& names, std::size_t pick, std::size_t count);

}  // namespace qvfuzz

namespace qvfuzz {

// "" when the bytes are one or more whole interchanges, else what is wrong:
// each starts with a well-formed ISA of 106 bytes (its delimiters distinct,
// ISA11 too from ISA12 00501 on), every segment lies inside an ISA...IEA,
// GS...GE and ST...SE as its kind asks, SE01 counts the set's segments with
// ST and SE, SE02 = ST02, GE01 counts the sets, GE02 = GS06, IEA01 counts
// the groups and IEA02 = ISA13. Line breaks after a terminator are allowed.
//
// Read asLoaded, the bytes are read as the program loads a file: a segment's
// id is found as every reader of a loaded table finds it (blanks, tabs, CR
// and LF around it dropped; a form feed kept), every interchange is read in
// the first one's delimiters, and a segment with no element separator (an
// id of "" to the program) or an interchange whose delimiters differ from
// the first's is refused. Pass the loaded table's own buffer (commas turned
// into blanks) from its first ISA on.
std::string interchangeProblem(std::string_view bytes, bool asLoaded = false);

// Prints the problem and the start of the bytes and aborts, when there is one.
void requireInterchange(std::string_view bytes, const char* what);

}  // namespace qvfuzz
