#!/usr/bin/env python3
"""Writes a synthetic 835 of about SIZE megabytes for the remittance screens:
payments (transaction sets) of SET_CLAIMS claims each (default 0: one set
for the whole file), every claim with 1 to 4
service lines carrying CO, PR, OA and CR adjustments that add up (billed -
adjustments = paid), two provider groups (LX with TS3) per set, and PLBS
provider adjustment segments at the end of every set (some naming a claim
of the set, WO:<claim id>). BPR02 equals the set's CLP04 sum less its PLB
amounts, so every set balances.

usage: gen_835.py OUT_FILE SIZE_MB [PLBS [SET_CLAIMS]]   (PLBS default 300)
"""
import random
import sys


def money(cents):
    sign = "-" if cents < 0 else ""
    cents = abs(cents)
    return f"{sign}{cents // 100}.{cents % 100:02d}"


def main():
    out, size_mb = sys.argv[1], float(sys.argv[2])
    plbs = int(sys.argv[3]) if len(sys.argv) > 3 else 300
    set_claims = int(sys.argv[4]) if len(sys.argv) > 4 else 0
    target = int(size_mb * 1_000_000)
    rnd = random.Random(835)
    procs = ["99213", "99214", "81002", "85025", "36415", "93000", "71046", "80053"]
    written = 0
    claim = 0
    set_no = 0
    with open(out, "w", newline="") as f:
        isa = ("ISA*00*          *00*          *ZZ*BENCHPAYER     *ZZ*BENCHCLINIC    "
               "*240402*1015*^*00501*000000835*0*P*:~\n")
        gs = "GS*HP*BENCHPAYER*BENCHCLINIC*20240402*1015*835*X*005010X221A1~\n"
        f.write(isa + gs)
        written += len(isa) + len(gs)
        while written < target:
            set_no += 1
            body = []
            paid_total = 0
            claim_ids = []
            set_written = 0
            for group in (1, 2):
                body.append(f"LX*{group}~\n")
                body.append(f"TS3*199999999{group}*11*20241231*1000*{money(1000 * 15000)}~\n")
                while True:
                    if set_claims and len(claim_ids) >= set_claims * group // 2:
                        break
                    if not set_claims and written + set_written >= target * group // 2:
                        break
                    claim += 1
                    cid = f"PCN{claim:09d}"
                    claim_ids.append(cid)
                    lines = []
                    billed_claim = paid_claim = resp_claim = 0
                    for _ in range(rnd.randint(1, 4)):
                        billed = rnd.randint(50, 900) * 100
                        co = rnd.randint(0, billed // 400) * 100
                        co2 = 500 if rnd.random() < 0.2 else 0
                        ded = rnd.choice([0, 1000, 2000])
                        copay = rnd.choice([0, 1500, 2500])
                        oa = 700 if rnd.random() < 0.1 else 0
                        cr = 300 if rnd.random() < 0.05 else 0
                        paid = billed - co - co2 - ded - copay - oa - cr
                        if paid < 0:
                            co, co2, ded, copay, oa, cr, paid = billed, 0, 0, 0, 0, 0, 0
                        seg = [f"SVC*HC:{rnd.choice(procs)}*{money(billed)}*{money(paid)}**1~\n",
                               f"DTM*472*202403{rnd.randint(1, 28):02d}~\n"]
                        co_seg = f"CAS*CO*45*{money(co)}"
                        if co2:
                            co_seg += f"**253*{money(co2)}"
                        seg.append(co_seg + "~\n")
                        if ded or copay:
                            seg.append(f"CAS*PR*1*{money(ded)}**2*0**3*{money(copay)}~\n")
                        if oa:
                            seg.append(f"CAS*OA*23*{money(oa)}~\n")
                        if cr:
                            seg.append(f"CAS*CR*18*{money(cr)}~\n")
                        seg.append(f"AMT*B6*{money(billed - co - co2)}~\n")
                        lines.extend(seg)
                        billed_claim += billed
                        paid_claim += paid
                        resp_claim += ded + copay
                    paid_total += paid_claim
                    part = [f"CLP*{cid}*1*{money(billed_claim)}*{money(paid_claim)}*{money(resp_claim)}"
                            f"*12*PAY{claim:09d}*11*1~\n",
                            f"NM1*QC*1*PATIENT{claim % 997}*PAT*Q***MI*M{claim:09d}~\n",
                            "DTM*050*20240320~\n"] + lines
                    set_written += sum(map(len, part))
                    body.extend(part)
            plb_total = 0
            for p in range(plbs):
                if p % 3 == 0:
                    pair = f"WO:{rnd.choice(claim_ids)}*{money(1000)}"
                    plb_total += 1000
                else:
                    pair = f"L6:INT{p}*{money(-250)}"
                    plb_total -= 250
                body.append(f"PLB*1999999991*20241231*{pair}~\n")
            header = [f"ST*835*{set_no:04d}*005010X221A1~\n",
                      f"BPR*I*{money(paid_total - plb_total)}*C*ACH*CCP*01*999999999*DA*123456*1512345678"
                      f"**01*999988880*DA*98765*20240402~\n",
                      f"TRN*1*TRACE{set_no:06d}*1512345678~\n",
                      "REF*EV*BENCHCLINIC~\n", "DTM*405*20240401~\n",
                      "N1*PR*BENCH PAYER~\n", "N3*1 PAYER WAY~\n", "N4*CHICAGO*IL*60601~\n",
                      "N1*PE*BENCH CLINIC*XX*1999999991~\n", "N3*100 MAIN STREET~\n",
                      "N4*SPRINGFIELD*IL*62701~\n"]
            segs = header + body
            segs.append(f"SE*{len(segs) + 1}*{set_no:04d}~\n")
            text = "".join(segs)
            f.write(text)
            written += len(text)
        f.write(f"GE*{set_no}*835~\nIEA*1*000000835~\n")


if __name__ == "__main__":
    main()
