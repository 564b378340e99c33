#!/usr/bin/env python3
"""Independent checks of the X12 file tools over copies of the real samples.

  check_real_samples.py prepare SAMPLES DEST   copies every sample into DEST
      (flat names) and writes beside each a twin with other delimiters and
      line breaks (".twin"), listing the pairs in DEST/files.tsv
  check_real_samples.py check DEST             checks what the tools wrote:
      every de-identified copy "DI_<name>" against its source, and the
      counters in DEST/info.tsv against a count of its own

Written apart from the program: it finds the interchange, splits segments
and masks values by its own reading of the rules.
"""
import os
import re
import shutil
import sys

GAP = b"\r\n \t"
UPPER = bytes(range(ord("A"), ord("Z") + 1))
LOWER = bytes(range(ord("a"), ord("z") + 1))
DIGITS = b"0123456789"


def find_isa(data):
    at = data.upper().find(b"ISA")
    if at < 0 or len(data) - at < 106:
        return None
    isa = data[at:at + 106]
    sep = isa[3:4]
    if isa[103:104] != sep or isa[3:104].count(sep) != 16:
        return None
    sub, term = isa[104:105], isa[105:106]
    if len({sep, sub, term}) < 3:
        return None
    return at


def segments(data):
    """(leading bytes, id, elements, terminated) per segment; delimiters per ISA."""
    at = find_isa(data)
    out = []
    pos = 0
    ele = sub = term = None
    first = True
    while pos < len(data):
        start = pos
        p = pos
        if first:
            p = at
        else:
            while p < len(data) and data[p] in GAP:
                p += 1
        if data[p:p + 3].upper() == b"ISA" and len(data) - p >= 106 and find_isa(data[p:p + 106]) == 0:
            ele, sub, term = data[p + 103:p + 104], data[p + 104:p + 105], data[p + 105:p + 106]
            end = p + 105
        else:
            end = data.find(term, p)
        first = False
        if end < 0:
            out.append((data[start:p], data[p:].split(ele), False, (ele, sub, term)))
            break
        out.append((data[start:p], data[p:end].split(ele), True, (ele, sub, term)))
        pos = end + 1
    return out


def mask(value):
    return bytes(48 if c in DIGITS else 88 if c in UPPER else 120 if c in LOWER else c for c in value)


# Elements masked whole, by segment id (compared by its beginning).
RULES = [(b"NM1", {3, 4, 5, 7, 9}), (b"N1", {2, 4}), (b"N2", None), (b"N3", None), (b"N4", None),
         (b"REF", {2, 3}), (b"PER", {2, 4, 6, 8}), (b"SBR", {3, 4}), (b"CLM", {1}), (b"CLP", {1, 6, 7}),
         (b"TRN", {2}), (b"BPR", {9, 15}), (b"NTE", {2}), (b"MSG", {1}), (b"K3", {1}), (b"IK4", {3}),
         (b"AK4", {4}), (b"RDM", {2, 3}), (b"RMR", {2}), (b"PWK", {6}), (b"HCR", {2}), (b"STC", {9}),
         (b"TS3", {1}), (b"PLB", {1})]
# Dates at a fixed place.
DATES = [(b"DTM", {2}), (b"STC", {2, 6, 8}), (b"TS3", {3}), (b"PLB", {2})]
# Segments whose element after a date format qualifier is a date.
AFTER_FORMAT = [b"DTP", b"DMG", b"PAT", b"MPI", b"DTM"]
FORMATS = (b"D8", b"RD8", b"DT", b"D6")


def masked(seg_id, element):
    for key, elements in RULES:
        if seg_id.startswith(key):
            return elements is None or element in elements
    return False


def date(value):
    """A date with its year kept: a run of eight digits or more keeps its
    first four, the next four read 0101, any further ones 0; a shorter run
    becomes zeros."""
    out = b""
    for part in re.split(rb"([0-9]+)", value):
        if part[:1].isdigit():
            out += part[:4] + b"0101" + b"0" * (len(part) - 8) if len(part) >= 8 else b"0" * len(part)
        else:
            out += mask(part)
    return out


def expected(seg_id, pieces, k, sub):
    value = pieces[k]
    if masked(seg_id, k):
        return mask(value)
    if any(seg_id.startswith(key) and k in ks for key, ks in DATES):
        return date(value)
    if any(seg_id.startswith(key) for key in AFTER_FORMAT) and pieces[k - 1] in FORMATS:
        return date(value)
    if seg_id.startswith(b"PLB") and k >= 3 and k % 2 == 1 and sub in value:
        code, _, rest = value.partition(sub)
        return code + sub + mask(rest)
    if seg_id.startswith(b"HI") and sub in value:
        parts = value.split(sub)
        return sub.join(date(p) if i > 0 and parts[i - 1] in FORMATS else p for i, p in enumerate(parts))
    return value


# What must never be left readable in a copy: (segment id, element, qualifier test)
PERSON = lambda e: len(e) > 2 and e[2].strip(GAP) == b"1"
MUST_MASK = [(b"NM1", 3, PERSON), (b"NM1", 4, PERSON), (b"NM1", 5, PERSON), (b"NM1", 9, PERSON),
             (b"N3", 1, None), (b"N3", 2, None), (b"N4", 1, None), (b"N4", 3, None), (b"REF", 2, None),
             (b"CLM", 1, None), (b"CLP", 1, None), (b"CLP", 7, None), (b"SBR", 3, None), (b"TRN", 2, None),
             (b"PER", 4, None), (b"PER", 6, None), (b"PER", 8, None)]
# Dates tied to the person: nothing but the year may be left. (segment id,
# element, whether the element before it must name a date format: a DTP
# may hold a time of day, TM, instead.)
MUST_DATE = [(b"DMG", 2, True), (b"DTP", 3, True), (b"DTM", 2, False), (b"PAT", 6, True)]


def leaks(sa, sb):
    """The values of a person in the source segment still readable in the copy's."""
    out = []
    ida = sa[1][0].strip(GAP)
    for seg_id, k, when in MUST_MASK:
        if ida == seg_id and k < len(sb[1]) and (when is None or when(sa[1])):
            if sa[1][k] and mask(sa[1][k]) != sa[1][k] and sb[1][k] == sa[1][k]:
                out.append(f"{ida.decode()}{k:02d} left readable: {sb[1][k]!r}")
    for seg_id, k, formatted in MUST_DATE:
        if ida == seg_id and k < len(sb[1]) and (not formatted or sa[1][k - 1] in FORMATS):
            va, vb = sa[1][k], sb[1][k]
            runs_a, runs_b = re.findall(rb"[0-9]+", va), re.findall(rb"[0-9]+", vb)
            # Each run of digits of the copy is zeros, or the source's year
            # followed by the first of January (and zeros).
            kept = len(runs_a) == len(runs_b) and all(
                set(rb) <= {48} or (len(rb) >= 8 and rb[:4] == ra[:4] and rb[4:8] == b"0101" and set(rb[8:]) <= {48})
                for ra, rb in zip(runs_a, runs_b))
            if not kept:
                out.append(f"{ida.decode()}{k:02d} date {va!r} -> {vb!r} keeps more than its year")
    return out


def check_copy(source, copy):
    problems = []
    a, b = segments(open(source, "rb").read()), segments(open(copy, "rb").read())
    a = [s for s in a if s[2] or s[1][0].strip(GAP) or len(s[1]) > 1]
    b = [s for s in b if s[2] or s[1][0].strip(GAP) or len(s[1]) > 1]
    if len(a) != len(b):
        return [f"{len(a)} segments, copy {len(b)}"]
    for n, (sa, sb) in enumerate(zip(a, b)):
        ida, idb = sa[1][0].strip(GAP), sb[1][0].strip(GAP)
        if ida != idb or len(sa[1]) != len(sb[1]):
            problems.append(f"segment {n + 1}: {ida} with {len(sa[1])} pieces, copy {idb} with {len(sb[1])}")
            continue
        sub = sa[3][1]
        for k in range(1, len(sa[1])):
            va, vb = sa[1][k], sb[1][k]
            want = expected(ida, sa[1], k, sub) if n > 0 else va
            if vb != want:
                problems.append(f"segment {n + 1} {ida.decode(errors='replace')}{k:02d}: {va!r} -> {vb!r}")
        if n > 0:
            problems += [f"segment {n + 1} {p}" for p in leaks(sa, sb)]
    # No name or identifier of a person from the source stands anywhere in
    # the copy (as an element or a component), outside the envelope.
    names = set()
    for sa in a[1:]:
        ida = sa[1][0].strip(GAP)
        for seg_id, k, when in MUST_MASK:
            if ida == seg_id and k < len(sa[1]) and (when is None or when(sa[1])):
                v = sa[1][k].strip(b" ")
                if len(v) >= 4 and mask(v) != v:
                    names.add(v)
    # Control and batch numbers (which a sample may give a trace number's
    # value), segments that are none (an id of more than three characters),
    # and the placeholders of the samples that are de-identified already
    # ("999999999X": no more than two characters repeated) are not looked at.
    names = {v for v in names if len(v) >= 6 and len(set(v)) > 2}
    found = set()
    for sb in b[1:]:
        idb = sb[1][0].strip(GAP)
        if idb in (b"ISA", b"GS", b"ST", b"SE", b"GE", b"IEA", b"BHT") or len(idb) > 3:
            continue
        for v in sb[1][1:]:
            for part in [v] + v.split(sb[3][1]):
                if part.strip(b" ") in names:
                    found.add(part.strip(b" "))
    problems += [f"{v!r} of the source left in the copy" for v in sorted(found)]
    return problems


def cents(value):
    value = value.strip(b" ")
    sign = 1
    if value[:1] in (b"-", b"+"):
        sign = -1 if value[:1] == b"-" else 1
        value = value[1:]
    whole, _, frac = value.partition(b".")
    digits = b""
    for c in whole:
        if c not in DIGITS:
            break
        digits += bytes([c])
    frac_digits = b""
    if len(digits) == len(whole):
        for c in frac:
            if c not in DIGITS:
                break
            frac_digits += bytes([c])
    frac_digits = (frac_digits + b"000")[:3]
    return sign * (int(digits or b"0") * 100 + (int(frac_digits) + 5) // 10)


def count(path):
    data = open(path, "rb").read()
    if find_isa(data) is None:
        return None
    c = {"claims": 0, "claims_cents": 0, "remits": 0, "remit_cents": 0, "lines": 0, "line_cents": 0}
    for _, pieces, terminated, _ in segments(data):
        if not terminated:
            continue
        seg_id = pieces[0].strip(GAP)
        get = lambda k: pieces[k] if k < len(pieces) else b""
        if seg_id.startswith(b"CLM"):
            c["claims"] += 1
            c["claims_cents"] += cents(get(2))
        elif seg_id.startswith(b"CLP"):
            c["remits"] += 1
            c["remit_cents"] += cents(get(3))
        elif seg_id.startswith(b"SVC") or seg_id.startswith(b"SV1") or seg_id.startswith(b"SV3"):
            c["lines"] += 1
            c["line_cents"] += cents(get(2))
        elif seg_id.startswith(b"SV2"):
            c["lines"] += 1
            c["line_cents"] += cents(get(3))
    return c


def twin(data):
    """The same interchange with other delimiters, CR LF after every
    terminator and no byte-order mark."""
    segs = segments(data)
    used = set(data)
    pick = [c for c in b"|!}{@\x1c\x1d\x1e\x1f" if c not in used]
    if len(pick) < 3:
        return None
    ele, sub, term = bytes([pick[0]]), bytes([pick[1]]), bytes([pick[2]])
    out = b""
    for _, pieces, terminated, (e, s, t) in segs:
        if not terminated:
            continue
        text = e.join(pieces)
        text = text.lstrip(GAP)
        text = text.replace(e, ele).replace(s, sub)
        out += text + term + b"\r\n"
    return out


def prepare(samples, dest):
    listed = []
    for folder, _, names in os.walk(samples):
        for name in sorted(names):
            if name in ("INDEX.tsv", "README.md"):
                continue
            source = os.path.join(folder, name)
            flat = os.path.relpath(source, samples).replace("/", "__")
            shutil.copyfile(source, os.path.join(dest, flat))
            t = twin(open(source, "rb").read()) if find_isa(open(source, "rb").read()) is not None else None
            if t is not None:
                open(os.path.join(dest, flat + ".twin"), "wb").write(t)
            listed.append(flat + ("\t" + flat + ".twin" if t is not None else "\t"))
    open(os.path.join(dest, "files.tsv"), "w").write("\n".join(listed) + "\n")


def check(dest):
    failures = []
    names = [line.split("\t")[0] for line in open(os.path.join(dest, "files.tsv")).read().splitlines() if line]
    copies = 0
    for name in names:
        source, copy = os.path.join(dest, name), os.path.join(dest, "DI_" + name)
        usable = find_isa(open(source, "rb").read()) is not None
        if usable != os.path.exists(copy):
            failures.append(f"{name}: usable ISA {usable}, copy written {os.path.exists(copy)}")
            continue
        if usable:
            copies += 1
            for p in check_copy(source, copy):
                failures.append(f"{name}: {p}")
    info = {}
    for line in open(os.path.join(dest, "info.tsv")).read().splitlines():
        f = line.split("\t")
        info[f[0]] = dict(zip(["claims", "claims_cents", "remits", "remit_cents", "lines", "line_cents"],
                              map(int, f[1:7])))
    counted = 0
    for name in names:
        c = count(os.path.join(dest, name))
        if c is None or (c["claims"] == 0 and c["remits"] == 0):
            continue
        counted += 1
        if info.get(name) != c:
            failures.append(f"{name}: tool {info.get(name)} independent {c}")
    for f in failures:
        print(f)
    print(f"{len(names)} samples, {copies} copies checked, {counted} 837/835 files counted, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    if sys.argv[1] == "prepare":
        prepare(sys.argv[2], sys.argv[3])
    else:
        sys.exit(check(sys.argv[2]))
