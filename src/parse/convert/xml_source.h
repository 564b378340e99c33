// Reading an XML source back into records: the layout of our XML output,
// checked to be well formed as it is read.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "maps/parser_field_table.h"
#include "parse/convert/source_records.h"

namespace qv {

// Reads XML as our XML output writes it: CLAIM elements holding one element
// per field, stored in the row of that name (case ignored); entities and
// CDATA sections are decoded; a BATCH block gives the envelope values. A
// line field repeated under its line-1 name (PROC1, CHG1, PROC1, CHG1) fills
// line 2 and on when the table has those lines. The document must be well
// formed: a tag without its ">", a close that does not match its open, an
// unknown entity or a control byte is an error naming the line (and the
// element), and then no record is given.
SourceRecords readXmlRecords(std::string_view text, const ParserFieldTable& table);

// The most service lines one LINELEVEL block of an XML source holds: per
// block, how often its first element name starts again (each line repeats
// the line fields in the same order); 0 when the source has no such block.
// With the ML option the field table gets that many line blocks.
int largestLineLevelCount(std::string_view xml);

// The text with the XML character entities decoded (&amp; &lt; &gt; &quot;
// &apos; and numeric ones below 256).
std::string decodeXmlEntities(std::string_view text);

// Reads the XML document element by element, checking that it is well
// formed, and hands out the CLAIM records and the envelope values.
class XmlRecordReader {
 public:
  XmlRecordReader(std::string_view text, const ParserFieldTable& table);
  // With the table's rows by name made already (fieldRowIndexOf): readers
  // of one source share them.
  XmlRecordReader(std::string_view text, const ParserFieldTable& table, std::shared_ptr<const FieldRowIndex> rows);

  // The next CLAIM; false at the end or after an error.
  bool next(SourceRecord& record);
  const std::string& error() const { return error_; }
  const EnvelopeValues& envelope() const { return envelope_; }

 private:
  std::size_t lineAt(std::size_t offset) const;
  void fail(std::size_t offset, const std::string& what);
  std::string elementName() const;
  void addText(std::string_view raw);
  bool addEntity(std::string_view raw, std::size_t offset, std::size_t& i);
  bool tag(std::size_t open, SourceRecord& record);
  bool special(std::size_t open);
  bool element(std::size_t open, SourceRecord& record);
  void startClaim();
  void value(const std::string& name);
  void finishDocument();

  std::string_view text_;
  const ParserFieldTable& table_;
  std::shared_ptr<const FieldRowIndex> rowOf_;
  std::size_t at_ = 0;
  std::vector<std::string> stack_;
  std::vector<bool> hasChild_;  // per open element: an element opened inside it
  std::string content_;
  bool inClaim_ = false;
  SourceRecord record_;
  std::unordered_map<std::string, int> occurrences_;
  EnvelopeValues envelope_;
  std::array<bool, 16> envelopeSet_{};
  std::string error_;
};

}  // namespace qv
