// Block-wise reading of large X12 files: the size of a file, one block of
// it cut at a claim boundary, the envelope header at its start, and single
// bytes of its ISA. The viewers load files whole; these are kept for a
// loader that reads a file in blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "x12/delimiters.h"

namespace qv {

// Size of the file from its directory entry; 0 when it does not exist.
std::uintmax_t fileSizeOf(const std::filesystem::path& file);

// What readFileBlock reads.
enum class BlockKind {
  // Up to size bytes at position, with the last whole HL segment whose
  // level code (HL03) begins with "20" or "22": a block cut there ends
  // before the claim that it would otherwise split.
  ClaimBlock = 1,
  // The envelope header at position (normally the ISA offset): the bytes
  // through the terminator of the first ST segment within size bytes; empty
  // when that ST is not whole within them.
  EnvelopeHeader = 2,
};

// One block read by readFileBlock.
struct FileBlock {
  std::string bytes;               // what was read (an envelope header: the header only)
  std::optional<std::size_t> cut;  // a claim block: offset in bytes of the last HL*20/HL*22 segment's id
};

// Reads one block of the kind; another kind reads nothing. Open, seek and
// read failures add "Cfile <ERROR> FC-Open #nn", "Cfile <ERROR> FC-Fseek
// Loop #nn" or "Cfile <ERROR> FC-Fread #nn" to alerts.
FileBlock readFileBlock(const std::filesystem::path& file, std::uint64_t position, std::size_t size, BlockKind kind,
                        const Delimiters& delimiters, std::vector<std::string>* alerts = nullptr);

// The bytes near the end of an ISA that starts at offset.
enum class IsaTailByte {
  UsageIndicator = 1,          // byte 102: ISA15
  SeparatorBeforeUsage = 2,    // byte 101
  AcknowledgmentRequested = 3, // byte 100: ISA14
};

// The byte plus offset, counted from 0; '\0' for another byte, a missing
// file or a position beyond its end.
char readIsaTailByte(const std::filesystem::path& file, IsaTailByte which, std::uint64_t offset,
                     std::vector<std::string>* alerts = nullptr);

}  // namespace qv
