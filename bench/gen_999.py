#!/usr/bin/env python3
"""Writes a 999 that answers an 837 file: one AK2 per set, and for every
EVERY-th claim of the set an IK3 on its CLM (by its position in the set)
with an IK4 and a CTX naming the claim. Sets with errors are rejected.

usage: gen_999.py IN_837 OUT_999 [EVERY]   (EVERY default 10)
"""
import sys


def main():
    src, out = sys.argv[1], sys.argv[2]
    every = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    data = open(src, encoding="latin-1").read()
    isa = data.find("ISA")
    el, term = data[isa + 3], data[isa + 105]
    sets = []  # (control number, [(position, claim id)])
    position = 0
    claims = 0
    for raw in data[isa:].split(term):
        seg = raw.strip()
        if not seg:
            continue
        f = seg.split(el)
        if f[0] == "ST":
            sets.append((f[2], []))
            position = 0
        if sets:
            position += 1
        if f[0] == "CLM":
            claims += 1
            if claims % every == 0:
                sets[-1][1].append((position, f[1]))
    segs = ["ST*999*0001*005010X231A1", "AK1*HC*901*005010X222A1"]
    for control, errors in sets:
        segs.append(f"AK2*837*{control}*005010X222A1")
        for pos, cid in errors:
            segs += [f"IK3*CLM*{pos}*2300*8", f"CTX*CLM01:{cid}", "IK4*2*782*7*XX"]
        segs.append("IK5*R*5" if errors else "IK5*A")
    rejected = sum(1 for _, e in sets if e)
    segs.append(f"AK9*{'P' if rejected else 'A'}*{len(sets)}*{len(sets)}*{len(sets) - rejected}")
    segs.append(f"SE*{len(segs) + 1}*0001")
    with open(out, "w", newline="") as o:
        o.write("ISA*00*          *00*          *ZZ*BENCHPAYER     *ZZ*BENCHCLINIC    *240402*1016*^*00501*000000902*0*T*:~\n")
        o.write("GS*FA*BENCHPAYER*BENCHCLINIC*20240402*1016*902*X*005010X231A1~\n")
        for s in segs:
            o.write(s + "~\n")
        o.write("GE*1*902~\nIEA*1*000000902~\n")


if __name__ == "__main__":
    main()
