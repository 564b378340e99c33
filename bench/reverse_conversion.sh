#!/usr/bin/env bash
# CSV -> X12 and XML -> X12 of about SIZE_MB each (the 837P generator's file
# converted to CSV and to XML with the default 837P map first), each beside
# the wc -l floor over the same source, with the peak memory of the run
# (/usr/bin/time -v).
#   bench/reverse_conversion.sh SIZE_MB [BUILD_DIR]
set -euo pipefail
SIZE=${1:-50}
BUILD=${2:-build}
HERE=$(cd "$(dirname "$0")/.." && pwd)
BENCH="$HERE/$BUILD/bench/bench_reverse_conversion"
DIR=$(mktemp -d /tmp/qv-reverse-XXXXXX)
trap 'rm -rf "$DIR"' EXIT
# The default map's CSV of a claim is about 1.9 times its X12, its XML
# about 26 times.
for kind in csv xml; do
  factor=$([ "$kind" = csv ] && echo 19 || echo 260)
  python3 "$HERE/bench/gen_837p.py" "$DIR/claims.x12" "$(python3 -c "print(max(1, $SIZE * 10 / $factor))")" >/dev/null
  "$BENCH" "$kind" "$DIR" "$DIR/claims.x12"
  rm -f "$DIR/claims.x12"
  f="$DIR/data.$kind"
  start=$(date +%s.%N); wc -l "$f" >/dev/null; end=$(date +%s.%N)
  out=$(/usr/bin/time -v "$BENCH" run "$DIR" "$f" 2>"$DIR/time.txt")
  peak=$(awk -F: '/Maximum resident/ {gsub(/ /,"",$2); print int($2/1024)}' "$DIR/time.txt")
  python3 - "$out" "$start" "$end" "$peak" <<'PY'
import sys
out, start, end, peak = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), sys.argv[4]
floor = end - start
secs = float(out.split()[5])
print(f"{out}  process peak {peak} MB  wc -l {floor:.3f} s  ratio {secs / floor:.1f}x")
PY
  rm -f "$f" "$DIR/back.x12"
done
