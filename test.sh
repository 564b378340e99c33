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
trap './scripts/pg-test-server.sh stop "$PG_DIR"' EXIT
. "$PG_DIR/env"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" --timeout 600
