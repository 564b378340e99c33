#!/usr/bin/env bash
# Installs what is needed, builds, and starts Quorvane.
# Without a display the program runs on the offscreen platform and closes
# by itself once it has started.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh
BUILD_DIR="${BUILD_DIR:-build}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
  export QUORVANE_QUIT_AFTER_START=1
fi
"$BUILD_DIR/quorvane" "$@"
echo "Quorvane started and closed cleanly ($BUILD_DIR/quorvane)."
