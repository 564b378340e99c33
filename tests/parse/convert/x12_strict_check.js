// Reads an X12 file with node-x12's strict parser (segment counts, control
// numbers, ISA layout) and prints the set ids and segment counts it found.
// An 835 set is checked further (x12_remit_check.js): its balance and the
// required elements found empty are printed, and a missing required
// segment refuses the file.
// Exit status 1 with the parser's message when the file is refused.
'use strict';
const fs = require('fs');
const { X12Parser } = require('node-x12');
const checkRemittanceSet = require('./x12_remit_check.js');

const text = fs.readFileSync(process.argv[2], 'latin1');
let refused = false;
try {
  const interchange = new X12Parser(true).parse(text);
  for (const group of interchange.functionalGroups) {
    for (const set of group.transactions) {
      console.log(set.header.valueOf(1) + ' ' + set.segments.length);
      if (set.header.valueOf(1) === '835') {
        const { problems, empty, balance } = checkRemittanceSet(set);
        console.log(balance);
        for (const e of empty) console.log(e);
        for (const p of problems) console.error(p);
        if (problems.length) refused = true;
      }
    }
  }
} catch (e) {
  console.error(e.message || String(e));
  process.exit(1);
}
if (refused) process.exit(1);
