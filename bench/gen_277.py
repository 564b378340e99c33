#!/usr/bin/env python3
"""Writes claim-status files for the listing benchmarks.

usage: gen_277.py OUT ITEMS [KIND]
  KIND 277    (default) one 277 set (005010X212): a payer, a receiver and a
              provider level, then ITEMS subscriber levels (HL*22), each with
              a claim status, two service lines and their statuses.
  KIND 277ca  one claim acknowledgement set (005010X214): ITEMS patient
              levels (HL*PT) under one provider, no subscriber levels.
  KIND isa    ITEMS interchanges of one segment each (a TA1), one after the
              other: the viewer's pass over interchanges.
  KIND isa837 ITEMS interchanges of one 837P claim each (a clearinghouse's
              batch of single-claim interchanges).
"""
import sys


def isa(control):
    return ("ISA*00*          *00*          *ZZ*PAYER01        *ZZ*PROVIDER01     "
            f"*240115*1200*^*00501*{control:09d}*0*P*:")


def main():
    out, items = sys.argv[1], int(sys.argv[2])
    kind = sys.argv[3] if len(sys.argv) > 3 else "277"
    segs = []
    if kind == "isa":
        for n in range(1, items + 1):
            segs += [isa(n), f"TA1*{n:09d}*240115*1200*A*000", f"IEA*0*{n:09d}"]
    elif kind == "isa837":
        for n in range(1, items + 1):
            segs += [isa(n), f"GS*HC*PROVIDER01*PAYER01*20240115*1200*{n}*X*005010X222A1",
                     "ST*837*0001*005010X222A1", "BHT*0019*00*B1*20240115*1200*CH",
                     "HL*1**20*1", "NM1*85*2*GENERAL CLINIC*****XX*1234567893", "HL*2*1*22*0",
                     "SBR*P*18*******CI", f"NM1*IL*1*DOE{n}*JOHN****MI*SUB{n}",
                     f"CLM*PCN{n}*100***11:B:1*Y*A*Y*Y", "LX*1", "SV1*HC:99213*100*UN*1***1",
                     "SE*11*0001", f"GE*1*{n}", f"IEA*1*{n:09d}"]
    else:
        guide = "005010X214" if kind == "277ca" else "005010X212"
        segs += [isa(1), f"GS*HN*PAYER01*PROVIDER01*20240115*1200*1*X*{guide}", f"ST*277*0001*{guide}",
                 "BHT*0010*08*STATUS01*20240115*1200*TH",
                 "HL*1**20*1", "NM1*PR*2*ACME HEALTH*****PI*PAYER01",
                 "HL*2*1*21*1", "NM1*41*2*BILLING SERVICE*****46*REC01",
                 "HL*3*2*19*1", "NM1*85*2*GENERAL CLINIC*****XX*1234567893"]
        hl = 3
        for n in range(1, items + 1):
            hl += 1
            if kind == "277ca":
                segs += [f"HL*{hl}*3*PT", f"NM1*QC*1*DOE{n}*JOHN*Q***MI*SUB{n}", f"TRN*2*TRACE{n}",
                         f"STC*A2:20:PR*20240115*WQ*{100 + n % 900}", f"REF*1K*PAYERCLAIM{n}",
                         "DTP*472*RD8*20240101-20240102"]
            else:
                segs += [f"HL*{hl}*3*22*0", f"NM1*IL*1*DOE{n}*JOHN*Q***MI*SUB{n}", f"TRN*2*TRACE{n}",
                         f"STC*F1:65*20240115**{100 + n % 900}*{80 + n % 900}*20240120**20240120*CHK{n}",
                         f"REF*1K*PAYERCLAIM{n}", "DTP*472*RD8*20240101-20240102"]
                for line in (1, 2):
                    segs += [f"SVC*HC:9921{line}*50*40", "STC*F1:65*20240115", f"REF*FJ*{line}",
                             "DTP*472*D8*20240101"]
        count = len(segs) - 2 + 1  # ST to SE
        segs += [f"SE*{count}*0001", "GE*1*1", "IEA*1*000000001"]
    with open(out, "w", encoding="ascii") as f:
        f.write("~\n".join(segs) + "~\n")
    print(f"{out}: {items} {kind} items, {len(segs)} segments", file=sys.stderr)


if __name__ == "__main__":
    main()
