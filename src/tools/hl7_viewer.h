// The HL7 viewer: an HL7 version 2 message file shown as its delimiters and
// its segments one per line; the chosen segment opens a detail of its fields
// with their names. This core reads and cuts the file, names segments and
// fields and builds every line the two dialogs show; the dialogs themselves
// (modal, in tools/screens) are registered at start-up and looked up here.
//
//   openHl7Viewer(folder, file);     // the menu's "HL7 Viewer"
//
//   Hl7Message m = hl7MessageFromBytes("MSH|^~\\&|APP\rPID|1||42\r");
//   Hl7Delimiters d = readHl7Delimiters(m.segment(0));
//   for (const Hl7Field& f : hl7SegmentFields(m.segment(1), d.field)) ...
//
// Reading rules: a segment ends at CR, LF or CR LF; blank lines are dropped;
// a last segment without a line end is kept; other bytes below 32 are
// dropped; a UTF-8 byte-order mark before "MSH" is skipped. Segments are
// Windows-1252 bytes like every other text of the program.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/slot.h"

namespace qv {

// The five delimiters of a message, read from its MSH segment: MSH-1 is the
// field separator, MSH-2 (the encoding characters) holds the component,
// repetition, escape and subcomponent characters in that order. A character
// the segment lacks keeps its default.
struct Hl7Delimiters {
  char field = '|';
  char component = '^';
  char repetition = '~';
  char escape = '\\';
  char subcomponent = '&';
};

Hl7Delimiters readHl7Delimiters(std::string_view msh);

// Delimiter n of an MSH segment as text: 1 field, 2 component, 3 repetition,
// 4 escape, 5 subcomponent; "Err" for any other n.
std::string hl7DelimiterText(std::string_view msh, int n);

// The five delimiter lines at the top of the viewer: the delimiter in
// parentheses and its description ("(|) - Composite Delimiter", ...), in
// the order field, component, subcomponent, repetition, escape.
std::vector<std::string> hl7DelimiterLines(const Hl7Delimiters& delimiters);

// A loaded message: its segments back to back in one buffer, without line
// ends. Shared read-only by the dialogs.
class Hl7Message {
 public:
  std::size_t segmentCount() const { return starts_.size() - 1; }
  // Segment i, counted from 0.
  std::string_view segment(std::size_t i) const {
    return std::string_view(text_).substr(starts_[i], starts_[i + 1] - starts_[i]);
  }
  // Bytes of all segments together.
  std::size_t textSize() const { return text_.size(); }

 private:
  friend class Hl7SegmentCutter;
  std::string text_;
  std::vector<std::size_t> starts_{0};  // segment i is [starts_[i], starts_[i + 1])
};

// Cuts bytes, handed in blocks of any size, into the segments of a message.
class Hl7SegmentCutter {
 public:
  // Reserves room for a file of this many bytes.
  void reserve(std::size_t bytes);
  void add(std::string_view block);
  // Ends the last segment and hands the message over.
  Hl7Message finish();

 private:
  void endSegment();
  Hl7Message message_;
  bool atStart_ = true;  // nothing taken yet: a byte-order mark may come
  std::string pendingStart_;  // first bytes held while a byte-order mark may be forming
};

// The segments of bytes, cut by the rules above.
Hl7Message hl7MessageFromBytes(std::string_view bytes);

// What the look at a file's first bytes found.
enum class Hl7FileCheck {
  Hl7,         // begins with "MSH" (any case, after a byte-order mark)
  NotHl7,      // readable, but not an HL7 message
  Unreadable,  // missing or unreadable: the reason was shown
};

// Looks at the first bytes of file. A missing file is told "no file " +
// name; open and read errors "<ERROR> MSH Check FC-Open #" and
// " <ERROR> MSH Check FC-Read #" with the error number.
Hl7FileCheck checkHl7File(const std::filesystem::path& file);

// Loads the segments of file, moving the progress meter ("Loading",
// "Please Stand By..") after every block read. Open and read failures are
// shown ("Cfile <ERROR> FC-Open #", "Cfile <ERROR> FC-Fread #" with the
// error number and the file) and give nullptr: no part of a file is shown
// as if it were the whole.
std::shared_ptr<const Hl7Message> loadHl7Message(const std::filesystem::path& file);

// Names of segments and fields; "" where there is none. Ids are matched by
// their beginning ("PV1" also names "PV1X"). Texts are Windows-1252 bytes.
std::string_view hl7SegmentName(std::string_view segmentId);
std::string_view hl7FieldName(std::string_view segmentId, int field);

// The segment id: the text before the first field separator.
std::string_view hl7SegmentId(std::string_view segment, char fieldSeparator);

// Piece n of a segment split at separator (1 = the segment id); "" past the
// last piece.
std::string_view hl7Piece(std::string_view segment, int n, char separator);
// The number of separators in a segment.
int hl7SeparatorCount(std::string_view segment, char separator);

// One line of the segment detail: every field, the last one included. Field
// 0 is the segment id. In an MSH segment field 1 is the field separator
// itself and the pieces after the id are fields 2, 3, ...; in every other
// segment piece n + 1 is field n. A line is numbered field + 1.
struct Hl7Field {
  int number = 0;  // the line number shown (field + 1)
  int field = 0;   // the field's number
  std::string value;
  std::string_view name;
};
std::vector<Hl7Field> hl7SegmentFields(std::string_view segment, char fieldSeparator);

// The grid line of segment number (from 1) in the viewer: the number and
// ">" padded with blanks to 6 characters, then the segment.
std::string hl7MessageLine(std::size_t number, std::string_view segment);
// A line of the segment detail: the number and ">" padded to 6, the value
// padded to 24, the field name.
std::string hl7FieldLine(const Hl7Field& field);
// The detail's heading: "- Segment Type : " + the id.
std::string hl7SegmentTypeText(std::string_view segment, char fieldSeparator);

// What the viewer dialog is opened with.
struct Hl7ViewerCall {
  std::filesystem::path file;
  std::shared_ptr<const Hl7Message> message;
  Hl7Delimiters delimiters;
};
// Shows the viewer dialog modally and returns when it is closed.
using Hl7ViewerOpener = Slot<void(const Hl7ViewerCall&)>;
// Runs the load; the screens run it off the GUI thread so the meter moves.
using Hl7LoadRunner = WorkRunner;

// Registers the viewer dialog and the way loads run (an empty opener
// removes it; a null runner runs loads in place).
void setHl7ViewerWindow(Hl7ViewerOpener opener, Hl7LoadRunner runLoad = nullptr);

// Opens the viewer on file, or asks for one ("Select HL7 File", "*.*", in
// initialFolder) when file is empty or missing. A file that does not begin
// with "MSH" is told, and the user may open it in the text editor (the
// program that opens documents) instead. RunMode is 1 while the viewer is
// open and gets its old value back when it closes. Without a registered
// dialog the user is told "Not available in this build.".
void openHl7Viewer(const std::filesystem::path& initialFolder, const std::filesystem::path& file);

}  // namespace qv
