/*
 * Reads an HL7 file for the viewer: checks that it opens with MSH, cuts it into segments and names
 * its fields for display. loadHl7Message reads the file in blocks into an Hl7SegmentCutter. The
 * cutter drops a leading UTF-8 byte-order mark, ends a segment at each CR or LF and drops other
 * control bytes. readHl7Delimiters takes the separators from the first segment, and
 * hl7SegmentFields splits a segment into numbered, named fields. openHl7Viewer runs the check and
 * the load, then hands the result to the opener and load runner that setHl7ViewerWindow stored in
 * one shared slot.
 */
#include "tools/hl7_viewer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

#include "base/not_available.h"
#include "base/progress_meter.h"
#include "base/state.h"
#include "platform/files/files.h"
#include "platform/kit/launcher.h"
#include "platform/kit/ui.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

// The UTF-8 byte-order mark, dropped at the start of a message and skipped by the MSH check.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Bytes read per block; the meter moves once per block.
constexpr std::size_t kLoadBlock = 1 << 20;

// Both members are empty until setHl7ViewerWindow stores them; openHl7Viewer tests opener before
// using the pair.
struct Hl7ViewerSlot {
  Hl7ViewerOpener opener;
  Hl7LoadRunner runLoad;
};

// A function-local static, so there is one slot per program, built on first use.
Hl7ViewerSlot& viewerSlot() {
  static Hl7ViewerSlot slot;
  return slot;
}

// A file error as the viewer words it: the message, the system's error
// number right-aligned in two characters, a blank and the file.
std::string fileErrorText(std::string_view message, int error, const fs::path& file) {
  // "%2d" pads to at least two characters, so error 5 gives " 5" and 13 gives "13", joined
  // straight onto the message.
  char number[16];
  std::snprintf(number, sizeof number, "%2d", error);
  return std::string(message) + number + " " + file.string();
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Never cuts text: "12>" at width 6 becomes "12>   ", and a longer text comes back whole.
std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

// Field names by number, 0 being "Segment Name" for every named segment.
constexpr std::array<std::string_view, 7> kEvnFields = {
    "Segment Name",     "Event Type Code", "Date/Time of Event", "Date/Time Planned Event",
    "Event Reason Code", "Operator ID",    "Event Occurred",
};
// Indexed by field number, so index 1 is MSH-1. Fields 20 and up get no name through nameAt.
constexpr std::array<std::string_view, 20> kMshFields = {
    "Segment Name",
    "Field Separator",
    "Encoding Characters",
    "Sending Application",
    "Sending Facility",
    "Receiving Application",
    "Receiving Facility",
    "Date/Time Of Message",
    "Security",
    "Message Type",
    "Message Control ID",
    "Processing ID",
    "Version ID",
    "Sequence Number",
    "Continuation Pointer",
    "Accept Acknowledgment Type",
    "Application Acknowledgment Type",
    "Country Code",
    "Character Set",
    "Principal Language Of Message",
};
// Entries 0 to 30; any PID field past 30 is unnamed.
constexpr std::array<std::string_view, 31> kPidFields = {
    "Segment Name",
    "Set ID - Patient ID",
    "Patient ID (External ID)",
    "Patient ID (Internal ID)",
    "Alternate Patient ID - PID",
    "Patient Name",
    "Mother\x92s Maiden Name",  // 0x92: the code page's right single quotation mark
    "Date/Time of Birth",
    "Sex",
    "Patient Alias",
    "Race",
    "Patient Address",
    "County Code",
    "Phone Number - Home",
    "Phone Number - Business",
    "Primary Language",
    "Marital Status",
    "Religion",
    "Patient Account Number",
    "SSN Number - Patient",
    "Driver's License Number - Patient",
    "Mother's Identifier",
    "Ethnic Group",
    "Birth Place",
    "Multiple Birth Indicator",
    "Birth Order",
    "Citizenship",
    "Veterans Military Status",
    "Nationality",
    "Patient Death Date and Time",
    "Patient Death Indicator",
};

struct SegmentNameEntry {
  std::string_view id;
  std::string_view name;
};
// Searched in order by hl7SegmentName, which returns the first entry whose id matches.
constexpr SegmentNameEntry kSegmentNames[] = {
    {"MSH", "Message Header"},
    {"EVN", "Event"},
    {"PID", "Patient Information"},
    {"PV1", "Patient Visit"},
    {"PV2", "Patient Visit"},
    {"DG1", "Diagnosis Information"},
    {"FT1", "Change Information"},
    {"GT1", "Guarnator Information"},
    {"IN1", "Insurance Information"},
    {"IN2", "Insurance Information"},
    {"IN3", "Insurance Information"},
    {"MRG", "Merge Information"},
    {"NK1", "Next of Kin Information"},
    {"NTE", "Notes and Comments"},
    {"OBR", "Order Information"},
    {"OBX", "Observation Information"},
    {"ORC", "Order Common Information"},
    {"PD1", "Patient Demographics"},
    {"PR1", "Procedure Information"},
};

// Gives an empty name for a negative field or one past the table, e.g. field 20 of the 20-entry
// MSH table.
template <std::size_t N>
std::string_view nameAt(const std::array<std::string_view, N>& names, int field) {
  return field >= 0 && static_cast<std::size_t>(field) < N ? names[static_cast<std::size_t>(field)]
                                                           : std::string_view{};
}

bool isMshId(std::string_view id) { return matchesKey(id, "MSH"); }

}  // namespace

// For "MSH|^~\&|..." the field separator is '|' and the encoding text "^~\&" fills component '^',
// repetition '~', escape '\' and subcomponent '&'. A shorter encoding text leaves the later
// members at their Hl7Delimiters defaults, and a text under four characters leaves all of them.
Hl7Delimiters readHl7Delimiters(std::string_view msh) {
  Hl7Delimiters d;
  if (msh.size() < 4) return d;
  d.field = msh[3];
  // MSH-2 runs from the fifth character to the next field separator.
  std::string_view encoding = msh.substr(4);
  // With no further field separator, find gives npos and the whole rest of the segment is taken.
  encoding = encoding.substr(0, encoding.find(d.field));
  char* const slots[] = {&d.component, &d.repetition, &d.escape, &d.subcomponent};
  for (std::size_t i = 0; i < std::size(slots) && i < encoding.size(); ++i) *slots[i] = encoding[i];
  return d;
}

// n 1 to 5 follows MSH order (field, component, repetition, escape, subcomponent); any other n
// gives "Err".
std::string hl7DelimiterText(std::string_view msh, int n) {
  const Hl7Delimiters d = readHl7Delimiters(msh);
  switch (n) {
    case 1: return std::string(1, d.field);
    case 2: return std::string(1, d.component);
    case 3: return std::string(1, d.repetition);
    case 4: return std::string(1, d.escape);
    case 5: return std::string(1, d.subcomponent);
    default: return "Err";
  }
}

// The lines come in a different order from the struct: field, component, subcomponent, repetition,
// escape.
std::vector<std::string> hl7DelimiterLines(const Hl7Delimiters& d) {
  auto line = [](char c, const char* description) { return std::string("(") + c + ") " + description; };
  return {line(d.field, "- Composite Delimiter"), line(d.component, "- Sub Composite Delimiter"),
          line(d.subcomponent, "- Sub-sub Composite Delimiter"), line(d.repetition, "- Repeat Field Seperator"),
          line(d.escape, "- Escape Character")};
}

void Hl7SegmentCutter::reserve(std::size_t bytes) { message_.text_.reserve(bytes); }

// Adds a boundary only when text has grown past the last one, so a CR LF pair or a blank line
// never makes an empty segment.
void Hl7SegmentCutter::endSegment() {
  if (message_.text_.size() > message_.starts_.back()) message_.starts_.push_back(message_.text_.size());
}

// A first block "\xEF" is only held; a next block "\xBB\xBFMSH" completes the mark, which is
// dropped. A start of "MSH|" is held as "MSH", found not to be the mark and fed back in ahead of
// "|", so the byte order is kept. atStart_ is cleared before the recursive add so the held bytes
// go to the copy loop and are not held again.
void Hl7SegmentCutter::add(std::string_view block) {
  if (atStart_) {
    // Hold the first bytes until they are known to be, or not to be, a
    // byte-order mark (a block may end inside one).
    const std::size_t take = std::min(block.size(), kByteOrderMark.size() - pendingStart_.size());
    pendingStart_.append(block.substr(0, take));
    block.remove_prefix(take);
    if (pendingStart_.size() < kByteOrderMark.size() && kByteOrderMark.starts_with(pendingStart_)) return;
    atStart_ = false;
    std::string start;
    start.swap(pendingStart_);
    if (start != kByteOrderMark) add(start);
  }
  // The hot loop: runs of text bytes are copied whole; CR and LF end a
  // segment (an empty one is never kept, so CR LF and blank lines cost
  // nothing); other control bytes are dropped.
  const char* p = block.data();
  const char* const end = p + block.size();
  while (p < end) {
    const char* run = p;
    while (p < end && static_cast<unsigned char>(*p) >= 32) ++p;
    message_.text_.append(run, static_cast<std::size_t>(p - run));
    if (p == end) break;
    // Any other byte below 32, tab included, is stepped over and so dropped.
    if (*p == '\r' || *p == '\n') endSegment();
    ++p;
  }
}

// Also flushes start bytes still held, so a file of one or two bytes that begin the mark keeps
// them as text. It then resets the cutter so it can be used again.
Hl7Message Hl7SegmentCutter::finish() {
  if (atStart_) {
    atStart_ = false;
    std::string start;
    start.swap(pendingStart_);
    if (start != kByteOrderMark) add(start);
  }
  endSegment();  // a last segment without a line end is kept
  Hl7Message done = std::move(message_);
  message_ = Hl7Message{};
  atStart_ = true;
  return done;
}

Hl7Message hl7MessageFromBytes(std::string_view bytes) {
  Hl7SegmentCutter cutter;
  cutter.reserve(bytes.size());
  cutter.add(bytes);
  return cutter.finish();
}

// Six bytes are read: room for the three-byte mark and then "MSH". The id is compared after
// toUpper, so lower-case "msh" also passes.
Hl7FileCheck checkHl7File(const fs::path& file) {
  std::error_code ec;
  // An error from exists counts as a missing file.
  if (!fs::exists(file, ec)) {
    ui().alert("no file " + file.string());
    return Hl7FileCheck::Unreadable;
  }
  errno = 0;
  FileHandle in(std::fopen(file.c_str(), "rb"));
  if (!in) {
    ui().alert(fileErrorText("<ERROR> MSH Check FC-Open #", errno, file));
    return Hl7FileCheck::Unreadable;
  }
  char head[6] = {};
  errno = 0;
  const std::size_t got = std::fread(head, 1, sizeof head, in.get());
  // A short read without ferror is just a file under six bytes, checked with what was read.
  if (got < sizeof head && std::ferror(in.get())) {
    ui().alert(fileErrorText(" <ERROR> MSH Check FC-Read #", errno, file));
    return Hl7FileCheck::Unreadable;
  }
  std::string_view start(head, got);
  if (start.starts_with(kByteOrderMark)) start.remove_prefix(kByteOrderMark.size());
  return start.size() >= 3 && toUpper(start.substr(0, 3)) == "MSH" ? Hl7FileCheck::Hl7 : Hl7FileCheck::NotHl7;
}

// Returns null after an alert when the file cannot be opened or a read fails. The progress meter
// is closed before that alert.
std::shared_ptr<const Hl7Message> loadHl7Message(const fs::path& file) {
  errno = 0;
  FileHandle in(std::fopen(file.c_str(), "rb"));
  if (!in) {
    ui().alert(fileErrorText("Cfile <ERROR> FC-Open #", errno, file));
    return nullptr;
  }
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(file, ec);
  Hl7SegmentCutter cutter;
  if (!ec) cutter.reserve(static_cast<std::size_t>(size));

  const ProgressMeter meter = openProgressMeter(0, "Loading", "Please Stand By..");
  // A short message is read in a block of about its own size (one byte
  // more, so the first read already meets the end), not in a whole megabyte.
  const std::size_t blockSize =
      ec ? kLoadBlock
         : static_cast<std::size_t>(std::clamp<std::uintmax_t>(size + 1, std::uintmax_t{4096}, kLoadBlock));
  std::string block(blockSize, '\0');
  std::uintmax_t done = 0;
  bool failed = false;
  int readError = 0;
  for (;;) {
    errno = 0;
    const std::size_t got = std::fread(block.data(), 1, block.size(), in.get());
    // Taken at once, before cutter.add or the meter can change errno.
    readError = errno;
    cutter.add(std::string_view(block.data(), got));
    done += got;
    // The meter moves only when the size is known and not zero.
    if (!ec && size > 0) setProgressMeter(100.0 * static_cast<double>(done) / static_cast<double>(size));
    // A short read means end of file or an error, and ferror tells them apart. The bytes read are
    // added first either way.
    if (got < block.size()) {
      failed = std::ferror(in.get()) != 0;
      break;
    }
  }
  closeProgressMeter(meter);
  if (failed) {
    ui().alert(fileErrorText("Cfile <ERROR> FC-Fread #", readError, file));
    return nullptr;
  }
  return std::make_shared<const Hl7Message>(cutter.finish());
}

std::string_view hl7SegmentName(std::string_view segmentId) {
  for (const SegmentNameEntry& e : kSegmentNames)
    if (matchesKey(segmentId, e.id)) return e.name;
  return {};
}

// Only MSH, EVN and PID have per-field names; other segments in kSegmentNames name only field 0,
// and unknown ids get an empty name.
std::string_view hl7FieldName(std::string_view segmentId, int field) {
  if (isMshId(segmentId)) return nameAt(kMshFields, field);
  if (matchesKey(segmentId, "EVN")) return nameAt(kEvnFields, field);
  if (matchesKey(segmentId, "PID")) return nameAt(kPidFields, field);
  if (field == 0 && !hl7SegmentName(segmentId).empty()) return kMshFields[0];
  return {};
}

// With no separator the whole segment is the id.
std::string_view hl7SegmentId(std::string_view segment, char fieldSeparator) {
  return segment.substr(0, segment.find(fieldSeparator));
}

// Piece 1 is the id: in "PID|1|x" with '|', piece 3 is "x" and piece 4 is empty. For the last
// piece, find gives npos and substr stops at the end.
std::string_view hl7Piece(std::string_view segment, int n, char separator) {
  if (n < 1) return {};
  std::size_t start = 0;
  for (int i = 1; i < n; ++i) {
    const std::size_t at = segment.find(separator, start);
    if (at == std::string_view::npos) return {};
    start = at + 1;
  }
  return segment.substr(start, segment.find(separator, start) - start);
}

int hl7SeparatorCount(std::string_view segment, char separator) {
  int count = 0;
  for (char c : segment) count += c == separator ? 1 : 0;
  return count;
}

// The Hl7Field gets number field+1 and index field. "MSH|^~\&|App" gives indexes 0 "MSH", 1 "|", 2
// "^~\&", 3 "App". "PID|1|" gives 0 "PID", 1 "1" and an empty field 2 for the trailing separator.
std::vector<Hl7Field> hl7SegmentFields(std::string_view segment, char fieldSeparator) {
  const std::string_view id = hl7SegmentId(segment, fieldSeparator);
  const bool msh = isMshId(id);
  std::vector<Hl7Field> fields;
  auto add = [&](int field, std::string_view value) {
    fields.push_back({field + 1, field, std::string(value), hl7FieldName(id, field)});
  };
  add(0, id);
  // MSH-1 is the field separator itself, so the piece after the id is MSH-2.
  if (msh && segment.size() > id.size()) add(1, std::string_view(&fieldSeparator, 1));
  int field = msh ? 2 : 1;
  std::size_t start = id.size();
  while (start < segment.size()) {
    ++start;  // past the separator
    const std::size_t next = segment.find(fieldSeparator, start);
    const std::size_t stop = next == std::string_view::npos ? segment.size() : next;
    add(field++, segment.substr(start, stop - start));
    start = stop;
  }
  return fields;
}

// Numbers of six or more digits push the segment right, since padded never cuts.
std::string hl7MessageLine(std::size_t number, std::string_view segment) {
  std::string line = padded(std::to_string(number) + ">", 6);
  line.append(segment);
  return line;
}

// The value column is 24 wide; a longer value is kept whole and shifts the name right.
std::string hl7FieldLine(const Hl7Field& field) {
  return padded(std::to_string(field.number) + ">", 6) + padded(field.value, 24) + std::string(field.name);
}

std::string hl7SegmentTypeText(std::string_view segment, char fieldSeparator) {
  return "- Segment Type : " + std::string(hl7SegmentId(segment, fieldSeparator));
}

// The opener and the load runner are replaced together.
void setHl7ViewerWindow(Hl7ViewerOpener opener, Hl7LoadRunner runLoad) {
  viewerSlot() = {std::move(opener), std::move(runLoad)};
}

void openHl7Viewer(const fs::path& initialFolder, const fs::path& file) {
  fs::path chosen = file;
  std::error_code ec;
  // The picker is shown when no file is given or the given one does not exist; cancelling it ends
  // the call.
  if (chosen.empty() || !fs::exists(chosen, ec)) {
    const std::string picked = ui().pickOpenFile("Select HL7 File", initialFolder.string(), "*.*");
    if (picked.empty()) return;
    chosen = picked;
  }
  // RunMode is Parsing while the viewer is open and gets its old value back
  // on every way out: left so it would silence a raw segment browser opened
  // later.
  RunModeScope runMode(RunMode::Parsing);
  switch (checkHl7File(chosen)) {
    case Hl7FileCheck::Unreadable:
      return;
    case Hl7FileCheck::NotHl7:
      ui().alert(" MSH segment is unreadable. This may not be a standard HL7 file.");
      // Both questions default to no, and the file is handed to launch only when both are answered
      // yes.
      if (ui().askYesNo(" WARNING : This may not be a standard HL7 file.",
                        "Do you wish to Continue to try and read this file?", false) &&
          ui().askYesNo(" Load Non Standard file into Notepad.", "Do you wish to use Notepad?", false)) {
        std::string error;
        if (!launch(chosen.string(), &error)) ui().alert(error);
      }
      return;
    case Hl7FileCheck::Hl7:
      break;
  }
  const Hl7ViewerSlot& slot = viewerSlot();
  // Checked after the file check, so the user first hears about an unreadable or non-HL7 file.
  if (!slot.opener) {
    reportNotAvailable();
    return;
  }
  std::shared_ptr<const Hl7Message> message;
  const auto load = [&] { message = loadHl7Message(chosen); };
  doWork(slot.runLoad, load);
  // loadHl7Message has already alerted on a failed load.
  if (!message) return;
  const Hl7Delimiters delimiters =
      message->segmentCount() > 0 ? readHl7Delimiters(message->segment(0)) : Hl7Delimiters{};
  slot.opener({chosen, std::move(message), delimiters});
}

}  // namespace qv
