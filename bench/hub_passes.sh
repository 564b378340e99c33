#!/usr/bin/env bash
# The viewer hub on files of many parts, end to end through the program's
# screens (bench_hub_passes, offscreen): the 277 listing rows of 8,000
# items (a 277 and a claim acknowledgement), the pass over 100,000
# one-segment interchanges (the selector painted; the batch export over
# every interchange) and over 100,000 single-claim 837 interchanges, and a
# 3 GB file without ISA refused from its start (sparse, and a text pattern
# written to disk and removed after). Each line
# gives the time range of RUNS runs, the peak memory and the ratio to the
# `wc -l` floor over the same file, measured beside each run. Run by hand;
# never a test.
#
#   bench/hub_passes.sh [BUILD_DIR]        (default: build)
#   RUNS=5 SKIP_BIG=1 bench/hub_passes.sh  (five runs each; no 3 GB files)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
PROG="$BUILD/bench/bench_hub_passes"
WORK="${BENCH_DIR:-/tmp/qv-hub-passes}"
export QT_QPA_PLATFORM=offscreen
mkdir -p "$WORK"
cd "$WORK"

measure() {  # label mode file
  local label="$1" mode="$2" file="$3" n t0 t1 floor line secs kb rows tmin="" tmax="" fmin="" peak=0
  for n in $(seq 1 "${RUNS:-3}"); do
    t0=$(date +%s.%N); wc -l "$file" >/dev/null; t1=$(date +%s.%N)
    floor=$(echo "$t1 - $t0" | bc -l)
    line=$("$PROG" "$mode" "$file" 2>/dev/null)
    read -r secs kb rows _ <<<"$line"
    if [ -z "$tmin" ] || (( $(echo "$secs < $tmin" | bc -l) )); then tmin=$secs; fi
    if [ -z "$tmax" ] || (( $(echo "$secs > $tmax" | bc -l) )); then tmax=$secs; fi
    if [ -z "$fmin" ] || (( $(echo "$floor < $fmin" | bc -l) )); then fmin=$floor; fi
    if [ "$kb" -gt "$peak" ]; then peak=$kb; fi
  done
  printf '%-44s %7.1f MB  %6.3f-%6.3f s  peak %6.1f MB  floor %6.3f s  x%.2f  list rows %s\n' "$label" \
    "$(echo "$(stat -c %s "$file")/1000000" | bc -l)" "$tmin" "$tmax" "$(echo "$peak/1024" | bc -l)" "$fmin" \
    "$(echo "$tmin/$fmin" | bc -l)" "$rows"
}

[ -f 277.x12 ] || python3 "$ROOT/bench/gen_277.py" 277.x12 8000 2>/dev/null
[ -f 277ca.x12 ] || python3 "$ROOT/bench/gen_277.py" 277ca.x12 8000 277ca 2>/dev/null
[ -f isa.x12 ] || python3 "$ROOT/bench/gen_277.py" isa.x12 100000 isa 2>/dev/null
measure "277 listing, 8,000 subscriber items" open 277.x12
measure "277CA listing, 8,000 patient levels" open 277ca.x12
measure "100,000 interchanges: selector painted" open isa.x12
measure "100,000 interchanges: export of each" export isa.x12
[ -f isa837.x12 ] || python3 "$ROOT/bench/gen_277.py" isa837.x12 100000 isa837 2>/dev/null
measure "100,000 837 interchanges: export of each" export isa837.x12
if [ -z "${SKIP_BIG:-}" ]; then
  truncate -s 3G noisa-sparse.x12
  measure "3 GB without ISA (sparse)" noisa noisa-sparse.x12
  rm -f noisa-sparse.x12
  yes "THIS IS A REPORT LINE, NOT AN INTERCHANGE AT ALL. 0123456789" | head -c 3G > noisa-text.x12 || true
  measure "3 GB without ISA (text on disk)" noisa noisa-text.x12
  rm -f noisa-text.x12
fi
