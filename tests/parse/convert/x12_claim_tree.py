#!/usr/bin/env python3
"""Reads 837 interchanges on its own, without the program's code, and checks
that one written back from CSV or XML keeps the claims of its source.

  x12_claim_tree.py claims FILE         one line per claim: what it hangs under
  x12_claim_tree.py check SOURCE OUTPUT  the checks below; exit 1 on a finding

Checks of OUTPUT: the HL tree (ids 1.. in each set, parents that exist and sit
one level up, HL04 1 exactly when a child follows), no empty required element
in the segments named in REQUIRED, date qualifiers that fit their values.
Against SOURCE: the same claims in the same order, each under the same billing
provider (NPI, entity type, names), subscriber and patient, with the same SBR01
and SBR02 of its own subscriber loop; and every required segment the source
holds for a claim (submitter PER, receiver NM1*40, billing provider REF*EI,
service facility N3/N4, the other payer's SBR, CAS, AMT*D and NM1 loops, line
SVD and CAS) is there in the output too. Lines past the tenth of a
claim are not compared (a flat row holds ten).
"""
import re
import sys

MAX_LINES = 10

# Segment id -> required element positions (of the segments checked).
REQUIRED = {
    'HL': (1, 3, 4), 'PAT': (1,), 'PER': (1,), 'NM1': (1, 2), 'REF': (1, 2),
    'N3': (1,), 'N4': (1,), 'DTP': (1, 2, 3), 'SBR': (1,), 'CLM': (1, 2, 5),
    'SV1': (1, 2), 'SV2': (1,), 'SV3': (1, 2), 'DMG': (1, 2), 'LX': (1,),
    'HI': (1,), 'AMT': (1, 2), 'CAS': (1, 2, 3), 'SVD': (1, 2, 3), 'OI': (3, 6),
}


def segments(path):
    with open(path, 'rb') as f:
        text = f.read().decode('latin-1')
    at = text.find('ISA')
    if at < 0 or len(text) < at + 106:
        raise SystemExit(path + ': no ISA segment')
    element, component, terminator = text[at + 3], text[at + 104], text[at + 105]
    out = []
    for raw in text[at:].split(terminator):
        raw = raw.strip(' \r\n\t')
        if raw:
            values = raw.split(element)
            out.append([v.replace(component, ':') if i else v for i, v in enumerate(values)])
    return out


def el(seg, n):
    return seg[n].strip() if n < len(seg) else ''


def claims(segs):
    """Per claim: its id and what it hangs under, plus the required segments
    of its loops (as names) for the presence comparison. A claim hangs under
    the HL it follows; the billing provider and subscriber are the last ones
    before it (the same as following the parents in a sound tree, and still
    a fair reading of a source whose parent ids are wrong)."""
    out = []
    header = set()
    last = {}        # HL03 -> the last loop of that level
    current = None   # the HL loop being read
    claim = None
    last_nm1 = None
    lines = 0
    adjudicated = False
    for s in segs:
        tag = s[0]
        if tag == 'ST':
            last, current, claim, header = {}, None, None, set()
        elif tag == 'NM1':
            last_nm1 = el(s, 1)
        if tag == 'PER' and last_nm1 == '41' and current is None:
            header.add('PER')
        if tag == 'NM1' and el(s, 1) == '40':
            header.add('NM1*40')
        if tag == 'HL':
            current = {'id': el(s, 1), 'parent': el(s, 2), 'level': el(s, 3), 'found': set()}
            last[current['level']] = current
            if current['level'] == '20':
                last.pop('22', None)
            claim = None
            continue
        if tag == 'CLM':
            lines = 0
            bp = last.get('20', {})
            sub = last.get('22', {})
            pat = current if current and current['level'] == '23' else {}
            claim = {
                'id': el(s, 1), 'amount': el(s, 2),
                'billing': bp.get('NM1*85', ''), 'subscriber': sub.get('NM1*IL', ''),
                'sbr': sub.get('SBR', ''),
                'patient': pat.get('NM1*QC', '') or sub.get('NM1*IL', ''),
                'relation': pat.get('PAT', ''),
                'found': set(header) | bp.get('found', set()),
                'dates': [],
            }
            out.append(claim)
            continue
        if claim is None and current is not None:
            if tag == 'NM1' and el(s, 1) in ('85', 'IL', 'QC'):
                current['NM1*' + el(s, 1)] = '*'.join([el(s, 2), el(s, 3), el(s, 4), el(s, 8), el(s, 9)])
            elif tag == 'SBR' and 'SBR' not in current:
                current['SBR'] = el(s, 1) + '*' + el(s, 2)
            elif tag == 'PAT' and current['level'] == '23':
                current['PAT'] = el(s, 1)
            elif tag == 'REF' and el(s, 1) == 'EI' and last_nm1 in ('85',):
                current['found'].add('REF*EI')
            continue
        if claim is not None:
            if tag in ('SV1', 'SV2', 'SV3'):
                lines += 1
                adjudicated = False
            if lines > MAX_LINES:
                continue
            if tag in ('N3', 'N4') and last_nm1 == '77':
                claim['found'].add('77:' + tag)
            # The first other payer (2320, 2330A/B) and the line adjudication
            # (2430) that a row carries.
            if tag == 'SBR' and not lines:
                claim['found'].add('2320 SBR')
            if tag == 'CAS' and not lines:
                claim['found'].add('2320 CAS')
            if tag == 'AMT' and el(s, 1) == 'D' and not lines:
                claim['found'].add('2320 AMT*D')
            if tag == 'NM1' and el(s, 1) in ('IL', 'PR') and not lines:
                claim['found'].add('2330 NM1*' + el(s, 1))
            if tag == 'SVD':
                claim['found'].add('2430 SVD')
                adjudicated = True
            if tag == 'CAS' and lines and adjudicated:
                claim['found'].add('2430 CAS')
            if tag == 'DTP' and el(s, 1) == '472':
                claim['dates'].append(el(s, 1) + '*' + el(s, 3))
    return out


def tree_findings(segs):
    found = []
    ids, levels, children = {}, {}, {}
    order = []
    for s in segs:
        tag = s[0]
        if tag == 'ST':
            ids, levels, children, order = {}, {}, {}, []
        if tag == 'SE':
            for hid in order:
                has = children.get(hid, 0) > 0
                code = ids[hid]
                if code != ('1' if has else '0'):
                    found.append('HL %s: HL04 %s but %s child' % (hid, code, 'a' if has else 'no'))
        if tag != 'HL':
            continue
        hid, parent, level, code = el(s, 1), el(s, 2), el(s, 3), el(s, 4)
        if hid != str(len(order) + 1):
            found.append('HL %s: not numbered in order (expected %d)' % (hid, len(order) + 1))
        want = {'20': None, '22': '20', '23': '22'}.get(level, 'other')
        if want is None and parent:
            found.append('HL %s: level 20 with a parent %s' % (hid, parent))
        elif want not in (None, 'other'):
            if parent not in levels:
                found.append('HL %s: parent %s not written before it' % (hid, parent))
            elif levels[parent] != want:
                found.append('HL %s: level %s under a level %s' % (hid, level, levels[parent]))
            children[parent] = children.get(parent, 0) + 1
        ids[hid], levels[hid] = code, level
        order.append(hid)
    return found


# Entities named by their address alone (the 5010 pay-to address and the
# ambulance locations): no NM103.
UNNAMED = ('87', 'PW', '45')


def element_findings(segs):
    """(element name, text) of every required element left empty."""
    found = []
    for s in segs:
        for n in REQUIRED.get(s[0], ()):
            if not el(s, n):
                found.append(('%s%02d' % (s[0], n), '*'.join(s)))
        if s[0] == 'NM1' and not el(s, 3) and not el(s, 9) and el(s, 1) not in UNNAMED:
            found.append(('NM103', '*'.join(s)))
        if s[0] == 'DTP':
            qualifier, value = el(s, 2), el(s, 3)
            if (qualifier == 'RD8') != ('-' in value) and qualifier in ('D8', 'RD8'):
                found.append(('DTP02', 'DTP %s with the value %s' % (qualifier, value)))
    return found


def describe(c):
    # Our CSV and XML outputs write a comma of a value as a blank (a flat
    # row's rule) and elements are written trimmed, so names are compared
    # with commas as blanks and without trailing blanks.
    text = '%s %s | billing %s | subscriber %s | SBR %s | patient %s | PAT %s' % (
        c['id'], c['amount'], c['billing'], c['subscriber'], c['sbr'], c['patient'], c['relation'])
    return re.sub(r' +\*', '*', text.replace(',', ' '))


def main(argv):
    if len(argv) == 3 and argv[1] == 'claims':
        for c in claims(segments(argv[2])):
            print(describe(c))
        return 0
    if len(argv) != 4 or argv[1] != 'check':
        print(__doc__)
        return 2
    source, output = segments(argv[2]), segments(argv[3])
    # An element the source left empty too is the source's, not ours.
    empty_in_source = {name for name, _ in element_findings(source)}
    findings = tree_findings(output) + ['%s empty in %s' % (name, text) for name, text in element_findings(output)
                                        if name not in empty_in_source]
    want, got = claims(source), claims(output)
    if len(want) != len(got):
        findings.append('%d claims written, %d in the source' % (len(got), len(want)))
    for w, g in zip(want, got):
        if describe(w) != describe(g):
            findings.append('claim written:  ' + describe(g) + '\n  in the source: ' + describe(w))
        for name in sorted(w['found'] - g['found']):
            findings.append('claim %s: %s lost' % (w['id'], name))
        for date in w['dates']:
            if date not in g['dates']:
                findings.append('claim %s: DTP %s lost' % (w['id'], date))
    for f in findings[:40]:
        print(f)
    if len(findings) > 40:
        print('... %d findings in all' % len(findings))
    return 1 if findings else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
