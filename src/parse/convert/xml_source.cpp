/*
 * Turns XML text into SourceRecords in one forward scan. next finds each '<' and feeds the text
 * before it to addText. It then hands the markup to tag, which tries special (comments, CDATA,
 * processing instructions, declarations) before element. The reader keeps a stack of open element
 * names with a parallel hasChild_ flag, and content_ holds the decoded text since the last tag;
 * only leaf elements turn their content into a field value or an envelope value. The first failure
 * stays in error_ and stops the scan, and readXmlRecords then drops every record;
 * largestLineLevelCount is a separate text scan that sizes line blocks.
 */
#include "parse/convert/xml_source.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "parse/convert/convert_text.h"
#include "parse/records/record_output.h"

namespace qv {

using namespace convert_text;

// Copies bytes through and replaces each known entity with its one byte. An '&' with no ';' within
// 8 bytes, or with a name it does not know, is copied as a plain '&', and the rest of the name
// follows as ordinary text. Numeric entities must parse fully and fall in 0..255: "&#x41;" gives
// digits "41" read in base 16, value 65, the byte 'A', while "&#300;" and "&#;" stay as written.
std::string decodeXmlEntities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    const std::size_t semi = text.find(';', i);
    if (semi == std::string_view::npos || semi - i > 8) {
      out += '&';
      continue;
    }
    const std::string_view name = text.substr(i + 1, semi - i - 1);
    int code = -1;
    if (name == "amp") code = '&';
    else if (name == "lt") code = '<';
    else if (name == "gt") code = '>';
    else if (name == "quot") code = '"';
    else if (name == "apos") code = '\'';
    else if (name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      const std::string digits(name.substr(hex ? 2 : 1));
      char* end = nullptr;
      // end stays null when digits is empty, so the check below also rejects "&#x;".
      const long value = digits.empty() ? -1 : std::strtol(digits.c_str(), &end, hex ? 16 : 10);
      if (end && *end == '\0' && value >= 0 && value < 256) code = static_cast<int>(value);
    }
    if (code < 0) {
      out += '&';
      continue;
    }
    out += static_cast<char>(code);
    // Moving i to the ';' lets the loop's ++i resume right after the entity.
    i = semi;
  }
  return out;
}

namespace {

// ASCII letters, digits, '_', '-', '.', ':' and any byte from 0x80 up count as name bytes, so
// multi-byte UTF-8 names pass; the first byte gets no stricter test.
bool xmlNameByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.' || c == ':' || u >= 0x80;
}

}  // namespace

// Builds its own row index from the table; the second constructor lets several readers of one
// source share one index.
XmlRecordReader::XmlRecordReader(std::string_view text, const ParserFieldTable& table)
    : XmlRecordReader(text, table, std::make_shared<const FieldRowIndex>(fieldRowIndexOf(table))) {}

XmlRecordReader::XmlRecordReader(std::string_view text, const ParserFieldTable& table,
                                 std::shared_ptr<const FieldRowIndex> rows)
    : text_(text), table_(table), rowOf_(std::move(rows)) {
  // A leading UTF-8 byte order mark is skipped, so the first '<' search starts after it.
  if (text_.substr(0, 3) == "\xEF\xBB\xBF") at_ = 3;
}

// Each pass handles the text up to one '<' and the markup there, and returns only when a CLAIM
// closes. With no '<' left, trailing text counts only while an element is still open, and
// finishDocument then reports any element left open. From then on every call returns false,
// because at_ sits at the end or error_ is set.
bool XmlRecordReader::next(SourceRecord& record) {
  while (error_.empty()) {
    const std::size_t open = text_.find('<', at_);
    if (open == std::string_view::npos) {
      if (!blank(text_.substr(at_)) && !stack_.empty()) addText(text_.substr(at_));
      at_ = text_.size();
      finishDocument();
      return false;
    }
    addText(text_.substr(at_, open - at_));
    // An error found in the text must stop the scan here, before the markup is read.
    if (!error_.empty()) return false;
    if (tag(open, record)) return true;
  }
  return false;
}

std::size_t XmlRecordReader::lineAt(std::size_t offset) const {
  return 1 + static_cast<std::size_t>(std::count(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

void XmlRecordReader::fail(std::size_t offset, const std::string& what) {
  // Only the first error is kept; later failures, which may follow from it, do not replace it.
  if (error_.empty()) error_ = "<ERROR> XML not well formed, line " + std::to_string(lineAt(offset)) + " : " + what;
}

std::string XmlRecordReader::elementName() const { return stack_.empty() ? std::string("(document)") : stack_.back(); }

// Text between tags: decoded into the open element's content.
void XmlRecordReader::addText(std::string_view raw) {
  if (raw.empty()) return;
  // raw is always a view into text_, so its distance from text_'s start is the absolute offset
  // used for the error's line.
  const std::size_t offset = static_cast<std::size_t>(raw.data() - text_.data());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (isForbiddenXmlByte(raw[i])) {
      char code[8];
      std::snprintf(code, sizeof code, "%02X", static_cast<unsigned char>(raw[i]));
      fail(offset + i, "control byte 0x" + std::string(code) + " in element " + elementName());
      return;
    }
    if (raw[i] == '&') {
      if (!addEntity(raw, offset, i)) return;
      continue;
    }
    // CR and LF are dropped from values; blanks and tabs are kept as they stand.
    if (raw[i] != '\r' && raw[i] != '\n') content_ += raw[i];
  }
}

// The entity at raw[i] decoded into the content, i moved to its ";"; false
// (with the error) for an entity that is not known or stands for a control
// byte.
bool XmlRecordReader::addEntity(std::string_view raw, std::size_t offset, std::size_t& i) {
  // decodeXmlEntities leaves an entity it does not know as it stands.
  const std::size_t semi = raw.find(';', i);
  // decodeXmlEntities leaves an unknown entity as several bytes, so a result of exactly one byte
  // means the entity was known. An entity whose ';' is missing or more than 10 bytes away decodes
  // to the empty string and fails the same test.
  const std::string decoded =
      semi == std::string_view::npos || semi - i > 10 ? std::string() : decodeXmlEntities(raw.substr(i, semi - i + 1));
  if (decoded.size() != 1) {
    fail(offset + i, "\"&\" that starts no known entity in element " + elementName());
    return false;
  }
  // A known entity may still stand for a forbidden byte, as a numeric one can; it is rejected like
  // the raw byte.
  if (isForbiddenXmlByte(decoded[0])) {
    fail(offset + i, "control character " + std::string(raw.substr(i, semi - i + 1)) + " in element " +
                         elementName());
    return false;
  }
  content_ += decoded;
  i = semi;
  return true;
}

// The markup at open; true when it closed a CLAIM (record filled).
bool XmlRecordReader::tag(std::size_t open, SourceRecord& record) {
  if (special(open)) return false;
  return element(open, record);
}

// A comment, CDATA section, processing instruction or declaration at open:
// skipped (CDATA added to the content); false for any other markup.
bool XmlRecordReader::special(std::size_t open) {
  const std::string_view rest = text_.substr(open);
  // skipTo moves at_ past the end marker. When the marker is missing it records the error and
  // moves at_ to the end. It reports true either way, so tag does not read the markup as an
  // element.
  auto skipTo = [&](std::string_view end, const char* what) {
    const std::size_t close = text_.find(end, open);
    if (close == std::string_view::npos) {
      fail(open, std::string(what) + " not closed");
      at_ = text_.size();
      return true;
    }
    at_ = close + end.size();
    return true;
  };
  // The comment and CDATA tests come before the plain "<!" test, which would also match them.
  if (rest.substr(0, 4) == "<!--") return skipTo("-->", "comment");
  if (rest.substr(0, 9) == "<![CDATA[") {
    const std::size_t close = text_.find("]]>", open + 9);
    // Unlike skipTo, this leaves at_ in place; the error already stops next.
    if (close == std::string_view::npos) return fail(open, "CDATA section not closed"), true;
    const std::string_view data = text_.substr(open + 9, close - open - 9);
    for (std::size_t i = 0; i < data.size(); ++i)
      if (isForbiddenXmlByte(data[i])) return fail(open + 9 + i, "control byte in element " + elementName()), true;
    // CDATA bytes go into the content as they stand, with no entity decoding and no dropping of CR
    // or LF.
    content_.append(data);
    at_ = close + 3;
    return true;
  }
  if (rest.substr(0, 2) == "<?") return skipTo("?>", "processing instruction");
  if (rest.substr(0, 2) == "<!") return skipTo(">", "declaration");
  return false;
}

// An opening, closing or empty element tag at open; true when it closed a
// CLAIM (record filled).
bool XmlRecordReader::element(std::size_t open, SourceRecord& record) {
  // The tag ends at the first '>'; a '<' found before it means the tag was never closed.
  const std::size_t close = text_.find('>', open + 1);
  const std::size_t nextOpen = text_.find('<', open + 1);
  if (close == std::string_view::npos || (nextOpen != std::string_view::npos && nextOpen < close))
    return fail(open, "tag without its \">\""), false;
  std::string_view inside = text_.substr(open + 1, close - open - 1);
  at_ = close + 1;
  // A leading '/' makes a closing tag and a trailing '/' an empty one; both are stripped before
  // the name is read.
  const bool closing = !inside.empty() && inside.front() == '/';
  const bool selfClosing = !closing && !inside.empty() && inside.back() == '/';
  if (closing) inside.remove_prefix(1);
  if (selfClosing) inside.remove_suffix(1);
  std::size_t nameEnd = 0;
  while (nameEnd < inside.size() && xmlNameByte(inside[nameEnd])) ++nameEnd;
  // Names are upper-cased, so <Claim> and </CLAIM> match and field look-ups ignore case.
  const std::string name = toUpper(inside.substr(0, nameEnd));
  // After the name only whitespace may follow, and anything after it is skipped unread; "<a=b>"
  // and "<>" are errors.
  if (name.empty() || (nameEnd < inside.size() && inside[nameEnd] != ' ' && inside[nameEnd] != '\t' &&
                       inside[nameEnd] != '\r' && inside[nameEnd] != '\n'))
    return fail(open, "bad tag <" + std::string(inside.substr(0, 40)) + ">"), false;
  // A closing tag may hold only blanks after its name.
  if (closing && nameEnd < inside.size() && !blank(inside.substr(nameEnd)))
    return fail(open, "bad closing tag </" + std::string(inside) + ">"), false;

  if (!closing) {
    // Opening any element marks its parent as having a child, so the parent is later not read as a
    // leaf.
    if (!hasChild_.empty()) hasChild_.back() = true;
    stack_.push_back(name);
    hasChild_.push_back(false);
    // content_ is cleared at every open and close, so a parent's text around its children is never
    // kept.
    content_.clear();
    if (name == "CLAIM") startClaim();
    // An empty element goes straight on to the close below, so <PROC1/> stores an empty value.
    if (!selfClosing) return false;
  }
  if (stack_.empty() || stack_.back() != name)
    return fail(open, "</" + name + "> closes " + (stack_.empty() ? std::string("nothing") : "<" + stack_.back() + ">")),
           false;
  stack_.pop_back();
  const bool leaf = !hasChild_.back();
  hasChild_.pop_back();
  // Closing CLAIM hands the filled record to the caller and starts record_ empty; the CLAIM's own
  // content is never a value.
  if (name == "CLAIM") {
    inClaim_ = false;
    record = std::move(record_);
    record_ = SourceRecord();
    content_.clear();
    return true;
  }
  // Only an element with no child gives a value; its content is everything decoded since its open
  // tag.
  if (leaf) value(name);
  content_.clear();
  return false;
}

// occurrences_ counts field names per claim, so the line-repeat rule in value starts again with
// each CLAIM.
void XmlRecordReader::startClaim() {
  inClaim_ = true;
  record_ = SourceRecord();
  occurrences_.clear();
}

// A leaf element's content: a field of the claim, or an envelope value.
void XmlRecordReader::value(const std::string& name) {
  // These block names are never values, even when empty.
  if (name == "EXPORTDATA" || name == "LINELEVEL" || name == "BATCH") return;
  if (inClaim_) {
    const auto it = rowOf_->find(name);
    // A name with no row in the table is skipped silently.
    if (it == rowOf_->end()) return;
    std::size_t row = it->second;
    // A line field repeated under its line-1 name belongs to the next line.
    const int seen = ++occurrences_[name];
    if (seen > 1 && table_.rows[row].serviceLineNumberValue() == 1 && name.back() == '1') {
      const auto later = rowOf_->find(name.substr(0, name.size() - 1) + std::to_string(seen));
      if (later != rowOf_->end()) row = later->second;
    }
    // Values are appended in document order, so a field given twice appears twice in the record.
    record_.values.emplace_back(row, content_);
    return;
  }
  // Outside a CLAIM, a leaf may fill envelope slots 1..16 under either name envelopeTagName gives.
  // Each slot keeps its first value, and later ones are ignored.
  for (int n = 1; n <= 16; ++n) {
    if (envelopeSet_[static_cast<std::size_t>(n - 1)]) continue;
    if (name != envelopeTagName(n, false) && name != envelopeTagName(n, true)) continue;
    envelopeSet_[static_cast<std::size_t>(n - 1)] = true;
    setEnvelopeTagValue(envelope_, n, content_);
  }
}

void XmlRecordReader::finishDocument() {
  // Reports an unclosed element only when no error came first; a still-open CLAIM is named in
  // preference to the innermost element.
  if (stack_.empty()) return;
  const bool claimOpen = std::find(stack_.begin(), stack_.end(), "CLAIM") != stack_.end();
  if (error_.empty())
    error_ = "<ERROR> XML " + (claimOpen ? std::string("CLAIM") : stack_.back()) + " element not closed";
}

SourceRecords readXmlRecords(std::string_view text, const ParserFieldTable& table) {
  SourceRecords out;
  XmlRecordReader reader(text, table);
  SourceRecord record;
  while (reader.next(record)) out.records.push_back(std::move(record));
  out.error = reader.error();
  out.envelope = reader.envelope();
  // Any error discards every record, even those read before it.
  if (!out.error.empty()) out.records.clear();
  return out;
}

int largestLineLevelCount(std::string_view xml) {
  // Two layouts count alike: the line fields repeated under their line-1
  // names (PROC1, CHG1, PROC1, CHG1: two lines), or numbered by line as
  // our output names them (PROC1, CHG1, PROC2, CHG2: two lines).
  const std::string upper = toUpper(xml);
  int most = 0;
  // Each "<LINELEVEL>" block is scanned on the upper-cased copy; a block without its closing tag
  // runs to the end of the text.
  for (std::size_t at = upper.find("<LINELEVEL>"); at != std::string::npos; at = upper.find("<LINELEVEL>", at)) {
    at += 11;
    const std::size_t end = std::min(upper.find("</LINELEVEL>", at), upper.size());
    std::string first, stem;
    int repeats = 0, numbered = 0;
    for (std::size_t open = upper.find('<', at); open < end; open = upper.find('<', open + 1)) {
      // Closing tags, processing instructions, comments and declarations are not counted.
      if (open + 1 < end && (upper[open + 1] == '/' || upper[open + 1] == '?' || upper[open + 1] == '!')) continue;
      const std::size_t close = upper.find('>', open);
      if (close == std::string::npos || close > end) break;
      std::string name = upper.substr(open + 1, close - open - 1);
      // The element name ends at the first blank or '/', so <PROC1 a="x"> and <PROC1/> both give
      // PROC1.
      if (const std::size_t blank = name.find_first_of(" \t\r\n/"); blank != std::string::npos) name.resize(blank);
      if (first.empty()) {
        first = name;
        const std::size_t digits = name.find_last_not_of("0123456789") + 1;
        // The stem is set only when the first name ends in exactly the digit 1. PROC1 gives stem
        // PROC, while PROC11 or PROC gives none, so only repeats count for that block.
        if (digits < name.size() && name.substr(digits) == "1") stem = name.substr(0, digits);
      }
      if (name == first) ++repeats;
      // A name counts as numbered when it is the stem plus one to three digits: with stem PROC,
      // PROC12 makes numbered 12, but PROC1234 has four digits and is not counted.
      if (!stem.empty() && name.size() > stem.size() && name.compare(0, stem.size(), stem) == 0 &&
          name.find_first_not_of("0123456789", stem.size()) == std::string::npos && name.size() - stem.size() <= 3)
        numbered = std::max(numbered, std::atoi(name.c_str() + stem.size()));
    }
    most = std::max({most, repeats, numbered});
    // The next block search starts at this block's end.
    at = end;
  }
  return most;
}

}  // namespace qv
