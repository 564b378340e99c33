#!/usr/bin/env python3
"""Writes a synthetic HL7 v2 file of about SIZE megabytes: ADT^A01 messages
one after another (MSH, EVN, PID, NK1, PV1, IN1, DG1), segments ended by
CR as HL7 has them, every control id and patient number unique.

usage: gen_hl7_adt.py OUT_FILE SIZE_MB
"""
import sys


def main():
    out, size_mb = sys.argv[1], float(sys.argv[2])
    target = int(size_mb * 1_000_000)
    written = 0
    n = 0
    with open(out, "wb") as f:
        while written < target:
            chunk = []
            for _ in range(1000):
                n += 1
                chunk.append(
                    f"MSH|^~\\&|REGADT|GOODHOSP|RSPACK|GOODHOSP|20240115{n % 10000:04d}||ADT^A01|MSG{n:08d}|P|2.5.1\r"
                    f"EVN|A01|20240115{n % 10000:04d}\r"
                    f"PID|1||{n:09d}^^^GOODHOSP^MR||DOE{n}^JANE^Q||19700101|F|||{n} MAIN ST^^SPRINGFIELD^IL^62701"
                    f"||(217)555-1234|||S||ACCT{n:09d}|123-45-6789\r"
                    f"NK1|1|DOE{n}^JOHN|SPO\r"
                    f"PV1|1|I|2000^2012^01||||004777^LEBAUER^SIDNEY^J.|||SUR||||ADM|A0\r"
                    f"IN1|1|BC01|3|BLUE CROSS|PO BOX 100^^CHICAGO^IL^60601\r"
                    f"DG1|1|I10|J449^COPD^I10|||A\r")
            data = "".join(chunk).encode("ascii")
            f.write(data)
            written += len(data)


if __name__ == "__main__":
    main()
