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
std::uintmax_t CTL70200AP(const std::filesystem::path& file);

// One block read by CTL70200AQ.
struct FileBlock {
  std::string bytes;               // what was read (mode 2: the header only)
  std::optional<std::size_t> cut;  // mode 1: offset in bytes of the last HL*20/HL*22 segment's id
};

// Mode 1: reads up to size bytes at position and finds the last whole HL
// segment whose level code (HL03) begins with "20" or "22"; a block cut
// there ends before the claim that it would otherwise split.
// Mode 2: the envelope header at position (normally the ISA offset): the
// bytes through the terminator of the first ST segment within size bytes;
// empty when that ST is not whole within them.
// Other modes read nothing. Open, seek and read failures add
// "Cfile <ERROR> FC-Open #nn", "Cfile <ERROR> FC-Fseek Loop #nn" or
// "Cfile <ERROR> FC-Fread #nn" to alerts.
FileBlock CTL70200AQ(const std::filesystem::path& file, std::uint64_t position, std::size_t size, int mode,
                     const Delimiters& delimiters, std::vector<std::string>* alerts = nullptr);

// The byte at 102 (which 1), 101 (which 2) or 100 (which 3) plus offset,
// counted from 0; '\0' for another which, a missing file or a position
// beyond its end.
char CTL70200AR(const std::filesystem::path& file, int which, std::uint64_t offset,
                std::vector<std::string>* alerts = nullptr);

}  // namespace qv
