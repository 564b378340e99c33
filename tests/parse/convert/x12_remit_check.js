// The checks of one 835 set read by node-x12: the segments the payment
// needs, the elements those segments cannot go without, and the balance of
// the payment (BPR02 = the claims' CLP04 less the PLB amounts, in cents).
// Gives the problems (the set is refused), the required elements found
// empty (a file read back keeps those its source had) and one balance line.
'use strict';

const kRequiredElements = {
  BPR: [1, 2, 3, 4, 16], TRN: [1, 2, 3], N1: [1, 2], LX: [1], CLP: [1, 2, 3, 4, 6],
  CAS: [1, 2, 3], SVC: [1, 2, 3], PLB: [1, 2, 3, 4], TS3: [1, 2, 3, 4, 5], NM1: [1, 2],
};

function cents(text) {
  const m = /^\s*(-?)(\d*)(?:\.(\d*))?/.exec(text || '');
  if (!m) return 0;
  const whole = parseInt(m[2] || '0', 10);
  const part = parseInt(((m[3] || '') + '00').slice(0, 2), 10);
  return (m[1] === '-' ? -1 : 1) * (whole * 100 + part);
}

function money(c) {
  const sign = c < 0 ? '-' : '';
  c = Math.abs(c);
  return sign + Math.floor(c / 100) + '.' + String(c % 100).padStart(2, '0');
}

module.exports = function checkRemittanceSet(set) {
  const problems = [];
  const control = set.header.valueOf(2);
  const segments = set.segments;
  const tags = segments.map((s) => s.tag);
  const first = (tag, qualifier) =>
    segments.findIndex((s) => s.tag === tag && (qualifier === undefined || s.valueOf(1) === qualifier));
  if ((set.header.valueOf(3) || '') !== '') problems.push('ST03 is written; the 835 does not use it');
  for (const tag of ['BPR', 'TRN']) if (!tags.includes(tag)) problems.push(tag + ' is missing');
  if (first('N1', 'PR') < 0) problems.push('the payer loop (N1*PR) is missing');
  if (first('N1', 'PE') < 0) problems.push('the payee loop (N1*PE) is missing');
  const firstClaim = first('CLP');
  if (firstClaim >= 0 && (first('LX') < 0 || first('LX') > firstClaim)) problems.push('claims stand outside an LX loop');
  const empty = new Set();
  for (const s of segments) {
    for (const n of kRequiredElements[s.tag] || []) {
      if ((s.valueOf(n) || '') === '') empty.add('835 empty ' + s.tag + String(n).padStart(2, '0'));
    }
  }
  let bpr = 0, paid = 0, adjusted = 0;
  for (const s of segments) {
    if (s.tag === 'BPR') bpr = cents(s.valueOf(2));
    if (s.tag === 'CLP') paid += cents(s.valueOf(4));
    if (s.tag === 'PLB') for (const n of [4, 6, 8, 10, 12, 14]) adjusted += cents(s.valueOf(n));
  }
  const balanced = bpr === paid - adjusted;
  const balance = '835 balance ' + control + ' ' + (balanced ? 'ok' : 'UNBALANCED') + ' BPR02 ' + money(bpr) +
                  ' claims ' + money(paid) + ' adjustments ' + money(adjusted);
  return { problems: problems.map((p) => '835 set ' + control + ': ' + p), empty: [...empty].sort(), balance };
};
