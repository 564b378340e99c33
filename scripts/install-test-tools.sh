#!/usr/bin/env bash
# Installs the independent readers that some tests check our outputs with,
# from the npm registry, into build/test-tools (or $1). Tests that need one
# skip when it (or node and npm) is missing. Idempotent and quiet.
set -euo pipefail
cd "$(dirname "$0")/.."
DEST="${1:-${BUILD_DIR:-build}/test-tools}"
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  echo "node or npm not found: the tests that use node-x12 will skip" >&2
  exit 0
fi
if [ -f "$DEST/node_modules/node-x12/package.json" ]; then
  exit 0
fi
mkdir -p "$DEST"
# node-x12: a strict X12 reader, used to check the 835 files we write.
# A failed install leaves those tests skipping rather than stopping the run.
if ! npm install --prefix "$DEST" --no-audit --no-fund --silent node-x12@1.7.1 >/dev/null; then
  echo "could not install node-x12: the tests that use it will skip" >&2
fi
