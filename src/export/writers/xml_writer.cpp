// The XML writers: the standard layout (one <CLAIM> element per record
// inside <EXPORTDATA>, each field an element) and the compact layout of the
// 837 (the same without any line end).
#include <algorithm>

#include "export/plan/export_values.h"
#include "export/writers/export_writer.h"
#include "export/writers/parallel_units.h"
#include "export/writers/remit_row.h"
#include "export/writers/value_text.h"
#include "platform/files/files.h"

namespace qv::exporting {
namespace {

std::string trimmed(const std::string& s) { return std::string(trimBlanks(s)); }

// MF: the XML output exists and ends with its envelope: the envelope's end
// is cut so that new records go inside it. False when there is no
// envelope to continue (the file is then written afresh).
bool reopenEnvelope(const std::filesystem::path& path) {
  std::string text;
  std::error_code ec;
  if (!isRegularFile(path) || !readWholeFile(path, text, ec, false)) return false;
  const std::string closing = "</EXPORTDATA>";
  std::size_t end = text.size();
  while (end > 0 && (text[end - 1] == '\r' || text[end - 1] == '\n' || text[end - 1] == ' ' || text[end - 1] == '\x1a'))
    --end;
  if (end < closing.size() || text.compare(end - closing.size(), closing.size(), closing) != 0) return false;
  std::filesystem::resize_file(path, end - closing.size(), ec);
  return !ec;
}

// The element of one field of a 277 or 271 with its value, as the set
// type writes it (an 837's and an 835's are written in place).
std::string fieldElement(ExportSetType type, const std::string& name, FieldValue v) {
  switch (type) {
    case ExportSetType::Statuses277:
    case ExportSetType::Eligibility271: {
      std::string content;
      if (!trimBlanks(v.text).empty()) {
        if (v.origin == ValueOrigin::Claim) content = xmlCleaned(std::move(v.text)) + kCrLf;
        else if (v.origin == ValueOrigin::Header) content = xmlCleaned(trimmed(v.text)) + kCrLf;
        else content = xmlCleaned(trimmed(v.text));  // a 271 benefit: no line end
      }
      return xmlElement(name, content) + kCrLf;
    }
    case ExportSetType::Remittances835:
    case ExportSetType::Claims837:
    case ExportSetType::Other: break;  // appendFieldElement writes these in place
  }
  return {};
}

// PERF: the element of an 837 field written straight onto the text, its
// value cleaned in place (as fieldElement cleans it); nothing is written
// for a value XML=DROPEMPTYFIELDS leaves out.
template <class AppendValue>
void appendClaimElement(std::string& text, const std::string& name, const AppendValue& appendValue, bool dropEmpty) {
  const std::size_t start = text.size();
  text += '<';
  text += name;
  text += '>';
  const std::size_t at = text.size();
  appendValue(text);
  bool blank = true;
  for (std::size_t i = at; i < text.size(); ++i) {
    char& c = text[i];
    if (xmlCleansByte(c) || c == ',') c = ' ';  // xmlCleaned, then csvCleaned
    blank = blank && c == ' ';
  }
  if (dropEmpty && blank) {
    text.resize(start);
    return;
  }
  text += "</";
  text += name;
  text += '>';
  text += kCrLf;
}

// The element of one field onto the text; an 835's (every element holds its
// value and a line end) without a text of its own, as a full map writes
// thousands of elements a claim.
void appendFieldElement(std::string& text, ExportSetType type, const std::string& name, FieldValue v,
                        bool dropEmpty) {
  if (type == ExportSetType::Claims837) {
    appendClaimElement(text, name, [&](std::string& onto) { onto += v.text; }, dropEmpty);
    return;
  }
  if (type != ExportSetType::Remittances835) {
    text += fieldElement(type, name, std::move(v));
    return;
  }
  text += '<';
  text += name;
  text += '>';
  if (!v.text.empty()) text += xmlCleaned(std::move(v.text));
  text += kCrLf;
  text += "</";
  text += name;
  text += '>';
  text += kCrLf;
}

// The <CLAIM> element of an 835 claim none of whose fields a getter
// answers: each field's item is its element's value.
RemitRowLayout unansweredClaim(const ExportRun& run, ExportValues& values) {
  RemitRowLayout layout;
  layout.text = std::string("<CLAIM>") + kCrLf;
  const ExportMap& fields = run.request.fields;
  for (std::size_t i = 0; i < fields.size() && !fields[i].empty(); ++i) {
    layout.text += '<' + fields[i] + '>';
    layout.add([&](std::string& text) {
      FieldValue v = values.unansweredValue(i, ValueUse::WithRunValue);
      if (!v.text.empty()) text += xmlCleaned(std::move(v.text));
    });
    layout.text += kCrLf + std::string("</") + fields[i] + '>' + kCrLf;
  }
  layout.text += std::string("</CLAIM>") + kCrLf;
  return layout;
}

// The <CLAIM> elements of units [first, last], one per record (an 835
// claim's from `remitClaim` when laid out).
std::size_t renderClaims(const ExportRun& run, ExportValues& values, std::size_t first, std::size_t last,
                         std::string& text, const RemitRowLayout* remitClaim = nullptr) {
  const ExportSetType type = values.type();
  const ExportMap& fields = run.request.fields;
  const bool dropEmpty = run.settings.switches.on(ExportSwitch::XmlDropEmptyFields);
  std::size_t written = 0;
  for (std::size_t unit = first; unit <= last && remitClaim; ++unit, ++written)
    appendRemitRow(*remitClaim, values, unit, text, [&](std::size_t i, std::string& claim) {
      FieldValue v = values.value(unit, 1, i);
      if (!v.text.empty()) claim += xmlCleaned(std::move(v.text));
    });
  for (std::size_t unit = first; unit <= last && !remitClaim; ++unit) {
    const std::size_t records = values.recordCount(unit);
    for (std::size_t r = 1; r <= records; ++r) {
      text += "<CLAIM>";
      text += kCrLf;
      for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].empty()) {
          if (type == ExportSetType::Claims837) continue;  // an absent entry writes no element
          break;                                            // 277, 271, 835: it ends the list
        }
        if (type == ExportSetType::Claims837)
          appendClaimElement(
              text, fields[i],
              [&](std::string& onto) { values.appendValue(unit, r, i, ValueUse::WithRunValue, onto); }, dropEmpty);
        else
          appendFieldElement(text, type, fields[i], values.value(unit, r, i), dropEmpty);
      }
      text += "</CLAIM>";
      text += kCrLf;
      ++written;
    }
  }
  return written;
}

class XmlWriter : public ExportWriter {
 public:
  bool write(ExportRun& run) override {
    ExportValues values(run.request);
    const ExportSetType type = values.type();
    ExportFile out;
    const bool append = type == ExportSetType::Eligibility271 && run.options.mergeFile && reopenEnvelope(run.output);
    if (!out.open(run.output, append ? ExportFile::Mode::Append : ExportFile::Mode::Create)) return false;
    if (!append) out.write(xmlDeclaration(run.settings.xmlEncoding));
    std::size_t units = values.unitCount();
    if (type == ExportSetType::Claims837 || type == ExportSetType::Remittances835) {
      RemitRowLayout remitClaim;
      if (type == ExportSetType::Remittances835) remitClaim = unansweredClaim(run, values);
      units = renderUnitsInParallel(
          run, values, units,
          [&](ExportValues& worker, std::size_t from, std::size_t to, std::string& text) {
            return renderClaims(run, worker, from, to, text, remitClaim.laidOut() ? &remitClaim : nullptr);
          },
          [&](const std::string& text) { out.write(text); });
    } else {
      std::string record;
      for (std::size_t unit = 1; unit <= units; ++unit) {
        record.clear();
        run.recordsWritten += renderClaims(run, values, unit, unit, record);
        out.write(record);
        moveMeter(unit, units);
      }
    }
    out.write("</EXPORTDATA>");
    if (!out.close()) return false;
    run.runText += fileTypeLines(run, units);
    return true;
  }
};

class CompactXmlWriter : public ExportWriter {
 public:
  bool write(ExportRun& run) override {
    ExportValues values(run.request);
    const ExportMap& fields = run.request.fields;
    ExportFile out;
    if (!out.open(run.output, ExportFile::Mode::Create)) return false;
    std::string declaration = xmlDeclaration(run.settings.xmlEncoding);
    std::erase_if(declaration, [](char c) { return c == '\r' || c == '\n'; });
    out.write(declaration);
    const std::size_t units = values.unitCount();
    std::string unitText;
    for (std::size_t unit = 1; unit <= units; ++unit) {
      unitText.clear();
      const std::size_t records = values.recordCount(unit);
      for (std::size_t r = 1; r <= records; ++r) {
        unitText += "<CLAIM>";
        for (std::size_t i = 0; i < fields.size(); ++i) {
          if (fields[i].empty()) continue;
          unitText += xmlElement(fields[i], xmlCleaned(values.value(unit, r, i, ValueUse::WithoutRunValue).text));
        }
        unitText += "</CLAIM>";
        ++run.recordsWritten;
      }
      out.write(unitText);
      moveMeter(unit, units);
    }
    out.write("</EXPORTDATA>");
    if (!out.close()) return false;
    run.runText += fileTypeLines(run, units);
    return true;
  }
};

}  // namespace

std::unique_ptr<ExportWriter> xmlWriter() { return std::make_unique<XmlWriter>(); }
std::unique_ptr<ExportWriter> compactXmlWriter() { return std::make_unique<CompactXmlWriter>(); }

}  // namespace qv::exporting
