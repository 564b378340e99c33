#!/usr/bin/env python3
"""Reads the 835 sets of an X12 file on its own (no code of the program) and
prints what the payments hold, one fact a line, for comparing two files:

  SET <trace> <payer id> <BPR02> claims-paid <sum CLP04> adjustments <sum PLB> <balanced|UNBALANCED>
  CLP <CLP01>*<CLP02>*... (amounts as cents)
  CAS <claim|line n> <group> <reason>:<amount>:<quantity> ...
  PLB <provider>*<period> <reason>:<amount> ...

The CAS segments of one claim or line are listed in the order of their
groups (their order in the file carries no meaning).

With --flat, only what one flat row per claim of the default 835 map holds:
the first 10 service lines of a claim, the first CAS segment of a group at a
level with its first 6 adjustments, the first 4 PLB segments of a set.
"""
import sys
from decimal import Decimal, InvalidOperation


def cents(text):
    try:
        return int((Decimal(text.strip() or '0') * 100).to_integral_value())
    except InvalidOperation:
        return 0


def money(value):
    sign = '-' if value < 0 else ''
    value = abs(value)
    return '%s%d.%02d' % (sign, value // 100, value % 100)


def amount(text):
    return money(cents(text)) if text.strip() else ''


def segments(data):
    start = data.find('ISA')
    if start < 0 or len(data) < start + 106:
        return []
    element, component, terminator = data[start + 3], data[start + 104], data[start + 105]
    out = []
    for raw in data[start:].split(terminator):
        raw = raw.strip(' \t\r\n')
        if raw:
            out.append([e.replace(component, ':') for e in raw.split(element)])
    return out


def el(s, n):
    return s[n] if n < len(s) else ''


# CLP elements that are amounts: 3 charge, 4 paid, 5 patient responsibility.
CLP_AMOUNTS = {3, 4, 5}
PLB_AMOUNTS = {4, 6, 8, 10, 12, 14}


def read(path, flat):
    data = open(path, 'rb').read().decode('latin1')
    lines = []
    set_lines = None
    facts = None
    seen_groups = set()
    level = 'claim'
    service = 0
    plbs = 0
    for s in segments(data):
        tag = s[0]
        if tag == 'ST' and el(s, 1) == '835':
            set_lines = []
            facts = {'trace': '', 'payer': '', 'bpr': 0, 'paid': 0, 'plb': 0}
            plbs = 0
            continue
        if set_lines is None:
            continue
        if tag == 'SE':
            balanced = facts['bpr'] == facts['paid'] - facts['plb']
            lines.append('SET %s %s %s claims-paid %s adjustments %s %s' % (
                facts['trace'], facts['payer'], money(facts['bpr']), money(facts['paid']), money(facts['plb']),
                'balanced' if balanced else 'UNBALANCED'))
            lines.extend(set_lines)
            set_lines = None
            continue
        if tag == 'BPR':
            facts['bpr'] = cents(el(s, 2))
        elif tag == 'TRN' and not facts['trace']:
            facts['trace'] = el(s, 2)
            facts['payer'] = el(s, 3)
        elif tag == 'CLP':
            facts['paid'] += cents(el(s, 4))
            values = [amount(v) if i in CLP_AMOUNTS else v for i, v in enumerate(s) if i > 0]
            while values and not values[-1]:
                values.pop()
            set_lines.append('CLP ' + '*'.join(values))
            seen_groups = set()
            level = 'claim'
            service = 0
        elif tag == 'SVC':
            service += 1
            level = 'line %d' % service
            seen_groups = set()
        elif tag == 'CAS':
            if flat and (service > 10 or el(s, 1) in seen_groups):
                continue
            seen_groups.add(el(s, 1))
            triples = []
            for k in range(2, len(s), 3):
                triples.append('%s:%s:%s' % (el(s, k), amount(el(s, k + 1)), el(s, k + 2)))
            if flat:
                triples = triples[:6]
            set_lines.append('CAS %s %s %s' % (level, el(s, 1), ' '.join(triples)))
        elif tag == 'PLB':
            plbs += 1
            for k in PLB_AMOUNTS:
                facts['plb'] += cents(el(s, k))
            if flat and plbs > 4:
                continue
            pairs = ['%s:%s' % (el(s, k - 1), amount(el(s, k))) for k in sorted(PLB_AMOUNTS) if el(s, k - 1)]
            set_lines.append('PLB %s*%s %s' % (el(s, 1), el(s, 2), ' '.join(pairs)))
    return cas_in_group_order(lines)


def cas_level(line):
    words = line.split(' ')
    return words[1:2] if words[1] == 'claim' else words[1:3]


def cas_in_group_order(lines):
    out = []
    run = []
    for line in lines + ['']:
        level = cas_level(line) if line.startswith('CAS ') else None
        if run and (level is None or level != cas_level(run[0])):
            out.extend(sorted(run))
            run = []
        if level is not None:
            run.append(line)
        elif line:
            out.append(line)
    return out


if __name__ == '__main__':
    args = [a for a in sys.argv[1:] if a != '--flat']
    print('\n'.join(read(args[0], '--flat' in sys.argv[1:])))
