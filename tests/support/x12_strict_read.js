// Reads an X12 file with node-x12 in its strict mode (SE01, GE01 and IEA01
// counts and the trailer control numbers are checked) and prints the
// control numbers of its envelopes, one "NAME=value" per line. Exits non-zero
// with the reader's message when the file is not a valid interchange.
// Usage: node x12_strict_read.js <node-x12 module folder> <file>
const { X12Parser } = require(process.argv[2]);
const fs = require('fs');
const parsed = new X12Parser(true).parse(fs.readFileSync(process.argv[3], 'latin1'));
const out = [];
// A file of several interchanges reads as a list of them.
for (const ic of Array.isArray(parsed) ? parsed : [parsed]) {
out.push('ISA13=' + ic.header.valueOf(13));
out.push('IEA=' + ic.trailer.elements.map((e) => e.value).join(','));
for (const g of ic.functionalGroups) {
  out.push('GS06=' + g.header.valueOf(6));
  out.push('GE=' + g.trailer.elements.map((e) => e.value).join(','));
  for (const t of g.transactions) {
    out.push('ST02=' + t.header.valueOf(2));
    out.push('SE=' + t.trailer.elements.map((e) => e.value).join(','));
    out.push('CLP=' + t.segments.filter((s) => s.tag === 'CLP').map((s) => s.valueOf(1)).join(','));
  }
}
}
console.log(out.join('\n'));
