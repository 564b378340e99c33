#!/usr/bin/env python3
"""Writes a synthetic 837P of about SIZE megabytes: sets of 5,000 claims,
each claim of 1 to 4 service lines, every id unique. FIRST_CLAIM (default 1)
numbers the claims from there, so the files of a folder do not share ids.

usage: gen_837p.py OUT_FILE SIZE_MB [FIRST_CLAIM]
"""
import random
import sys


def main():
    out, size_mb = sys.argv[1], float(sys.argv[2])
    target = int(size_mb * 1_000_000)
    rnd = random.Random(837)
    procs = ["99213", "99214", "81002", "85025", "36415", "93000", "71046", "80053"]
    written = 0
    claim = int(sys.argv[3]) - 1 if len(sys.argv) > 3 else 0
    set_no = 0
    with open(out, "w", newline="") as f:
        isa = ("ISA*00*          *00*          *ZZ*BENCHCLINIC    *ZZ*BENCHPAYER     "
               "*240402*1015*^*00501*000000901*0*T*:~\n")
        f.write(isa)
        f.write("GS*HC*BENCHCLINIC*BENCHPAYER*20240402*1015*901*X*005010X222A1~\n")
        written += len(isa) + 64
        while written < target:
            set_no += 1
            parts = [f"ST*837*{set_no:04d}*005010X222A1~\n",
                     f"BHT*0019*00*BENCH{set_no:06d}*20240402*1015*CH~\n",
                     "NM1*41*2*BENCH CLINIC*****46*BC0001~\n",
                     "PER*IC*BILLING OFFICE*TE*5555550100~\n",
                     "NM1*40*2*BENCH PAYER*****46*BP0001~\n",
                     "HL*1**20*1~\n",
                     "NM1*85*2*BENCH CLINIC*****XX*1999999992~\n",
                     "N3*100 MAIN STREET~\n", "N4*SPRINGFIELD*IL*62701~\n",
                     "REF*EI*123456789~\n"]
            hl = 1
            pending = sum(map(len, parts))
            for _ in range(5000):
                claim += 1
                hl += 1
                lines = rnd.randint(1, 4)
                charges = [rnd.randint(20, 400) for _ in range(lines)]
                parts += [f"HL*{hl}*1*22*0~\n", "SBR*P*18*******CI~\n",
                          f"NM1*IL*1*PATIENT{claim}*ALEX****MI*SUB{claim:09d}~\n",
                          f"N3*{claim % 9000 + 1} OAK AVENUE~\n", "N4*SPRINGFIELD*IL*62704~\n",
                          "DMG*D8*19700101*F~\n",
                          "NM1*PR*2*BENCH PAYER*****PI*BP0001~\n",
                          f"CLM*BCLM{claim:010d}*{sum(charges)}***11:B:1*Y*A*Y*Y~\n",
                          "DTP*431*D8*20240301~\n", f"REF*D9*TRACE{claim:010d}~\n",
                          "HI*ABK:R51*ABF:J029~\n",
                          "NM1*82*1*DOCTOR*SAM****XX*1888888881~\n"]
                for n, charge in enumerate(charges, 1):
                    parts += [f"LX*{n}~\n",
                              f"SV1*HC:{rnd.choice(procs)}*{charge}*UN*1***1~\n",
                              "DTP*472*D8*20240301~\n"]
                pending += sum(map(len, parts[-(12 + 3 * lines):]))
                if written + pending >= target:
                    break
            count = len(parts) + 1
            parts.append(f"SE*{count}*{set_no:04d}~\n")
            chunk = "".join(parts)
            f.write(chunk)
            written += len(chunk)
        f.write(f"GE*{set_no}*901~\nIEA*1*000000901~\n")
    print(f"{out}: {claim} claims in {set_no} sets", file=sys.stderr)


if __name__ == "__main__":
    main()
