#!/usr/bin/env bash
# Installs what is needed, builds, and runs the batch parse of the bundled
# sample: samples/ holds a small synthetic 837P and 835, a map for each and
# a schema with one DBF table and one SQLite table per set. The run happens
# in a copy ($BUILD_DIR/sample-run), so the repository stays clean.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh
BUILD_DIR="${BUILD_DIR:-build}"
BIN="$(cd "$BUILD_DIR" && pwd)"
RUN_DIR="$BIN/sample-run"

rm -rf "$RUN_DIR"
mkdir -p "$RUN_DIR/in"
cp samples/837p.cfg samples/835.cfg samples/sample.dbs "$RUN_DIR/"
cp samples/professional.837p samples/remittance.835 "$RUN_DIR/in/"
cd "$RUN_DIR"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
  export QT_LOGGING_RULES="qt.qpa.*=false"
fi
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$RUN_DIR/.runtime"
  mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
fi

echo "== Building the tables of sample.dbs"
"$BIN/quorvane-build-tables" sample.dbs

echo "== quorvane in sample.dbs"
status=0
"$BIN/quorvane" in sample.dbs || status=$?
if [ "$status" -ne 0 ]; then
  echo "The batch run failed (exit status $status); see $RUN_DIR/parse.log" >&2
  exit "$status"
fi

# The record count of a DBF table is the 32-bit number at bytes 4-7 of its
# header.
dbf_rows() { od -An -t u4 -j 4 -N 4 "$1" | tr -d ' '; }

echo "== Tables in $RUN_DIR"
for t in CLAIMS REMITS; do
  printf '  %-32s %s rows\n' "$t.dbf (DBF)" "$(dbf_rows "$t.dbf")"
done
for t in CLAIMSQL REMITSQL; do
  printf '  %-32s %s rows\n' "sample.db : $t (SQLite)" "$(sqlite3 sample.db "SELECT COUNT(*) FROM $t")"
done
echo "  Parse log: $RUN_DIR/parse.log"
echo "  Build log: $RUN_DIR/build.log"
