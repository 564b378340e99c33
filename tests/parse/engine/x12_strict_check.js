// Reads an X12 file with node-x12's strict parser (segment counts, control
// numbers, ISA layout) and prints the set ids and segment counts it found.
// Exit status 1 with the parser's message when the file is refused.
'use strict';
const fs = require('fs');
const { X12Parser } = require('node-x12');

const text = fs.readFileSync(process.argv[2], 'latin1');
try {
  const interchange = new X12Parser(true).parse(text);
  for (const group of interchange.functionalGroups) {
    for (const set of group.transactions) {
      console.log(set.header.valueOf(1) + ' ' + set.segments.length);
    }
  }
} catch (e) {
  console.error(e.message || String(e));
  process.exit(1);
}
