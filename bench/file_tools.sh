#!/usr/bin/env bash
# The X12 file tools on a generated 100 MB 837P, through their menu actions
# (bench_file_tools, pickers answered by a script), each under
# /usr/bin/time -v for the peak memory, with the floor `wc -l` over the same
# file measured in the same run. Run by hand; never a test.
#
#   bench/file_tools.sh [SIZE_MB] [BUILD_DIR] [DBF_TABLE]
# DBF_TABLE: the main job's table of the same file (bench/main_job.sh,
# case "DBF, ADD", leaves it as CLAIMS.dbf in its folder); skipped without.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
SIZE="${1:-100}"
BUILD="$(cd "${2:-$ROOT/build}" && pwd)"
TABLE="${3:-}"
BENCH="$BUILD/bench/bench_file_tools"
WORK="${BENCH_DIR:-/tmp/qv-file-tools}"
export QT_QPA_PLATFORM=offscreen
mkdir -p "$WORK"
FILE="$WORK/bench-$SIZE.837p"
[ -f "$FILE" ] || python3 "$ROOT/bench/gen_837p.py" "$FILE" "$SIZE"
# A copy with every 1,000th claim's amount changed, and one with a segment
# inserted near the start.
[ -f "$WORK/changed.837p" ] || python3 - "$FILE" "$WORK/changed.837p" <<'PY'
import sys
n = 0
with open(sys.argv[1], newline="") as src, open(sys.argv[2], "w", newline="") as out:
    for line in src:
        if line.startswith("CLM*"):
            n += 1
            if n % 1000 == 0:
                p = line.split("*"); p[2] = "1" + p[2]; line = "*".join(p)
        out.write(line)
PY
[ -f "$WORK/inserted.837p" ] || { head -n 10 "$FILE"; echo "REF*EA*INSERTED~"; tail -n +11 "$FILE"; } > "$WORK/inserted.837p"
MB=$(stat -c %s "$FILE" | awk '{printf "%.1f", $1/1e6}')
echo "file: $FILE ($MB MB)"

floor() {  # seconds of wc -l over the files
  sync; local t0 t1; t0=$(date +%s.%N); cat "$@" | wc -l >/dev/null; t1=$(date +%s.%N)
  echo "$t1 - $t0" | bc -l
}

run() {  # label args...
  local label=$1; shift
  local f; f=$(floor "${@:2}")
  sync
  /usr/bin/time -v "$BENCH" "$@" >"$WORK/out.txt" 2>"$WORK/time.txt" || true
  local secs rss
  secs=$(grep -oE '^[a-z]+: [0-9.]+ s' "$WORK/out.txt" | awk '{print $2}')
  rss=$(grep 'Maximum resident' "$WORK/time.txt" | awk '{print $6}')
  echo "== $label"
  sed 's/^/   /' "$WORK/out.txt"
  printf '   wc -l floor %.3f s; ratio %.1fx the floor; peak RSS %d MB\n' "$f" "$(echo "$secs / $f" | bc -l)" $((rss / 1024))
}

run "de-identifier" deid "$FILE"
run "information" info "$FILE"
run "compare, every 1,000th claim changed" compare "$FILE" "$WORK/changed.837p"
run "compare, a segment inserted near the start" compare "$FILE" "$WORK/inserted.837p"
if [ -n "$TABLE" ]; then run "DBF viewer, last record" dbf "$TABLE"; fi
