#!/usr/bin/env bash
# Configures and builds Quorvane into build/ (Ninja, all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
# CI (CI=true) builds with warnings as errors.
WERROR=OFF
if [ "${CI:-}" = "true" ]; then WERROR=ON; fi
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_WERROR="$WERROR" >/dev/null
elif [ "$WERROR" = "ON" ]; then
  cmake -S . -B "$BUILD_DIR" -DQV_WERROR=ON >/dev/null
fi
cmake --build "$BUILD_DIR" -j "$(nproc)"
