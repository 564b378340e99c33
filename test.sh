#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh
BUILD_DIR="${BUILD_DIR:-build}"
# Independent readers some tests check outputs with (they skip without them).
./scripts/install-test-tools.sh "$BUILD_DIR/test-tools"
export QT_QPA_PLATFORM=offscreen
# A throwaway PostgreSQL server for the SQL driver's tests (QV_PG_*),
# stopped and removed however the run ends.
PG_DIR="$(./scripts/pg-test-server.sh start)"
# A throwaway CUPS server whose default printer writes PDF files, for the
# printing tests on a real queue (CUPS_SERVER, QV_PRINT_*). When it cannot
# start (not root, packages missing) those tests skip.
CUPS_DIR=""
trap './scripts/pg-test-server.sh stop "$PG_DIR"; if [ -n "$CUPS_DIR" ]; then ./scripts/cups-test-server.sh stop "$CUPS_DIR"; fi' EXIT
. "$PG_DIR/env"
if CUPS_DIR="$(./scripts/cups-test-server.sh start)"; then
  . "$CUPS_DIR/env"
else
  CUPS_DIR=""
  echo "No CUPS test server: the printing tests on a real queue are skipped." >&2
fi
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" --timeout 600
