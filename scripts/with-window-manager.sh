#!/usr/bin/env bash
# Runs a command on a private X display with a real window manager (Xvfb and
# openbox), for the screen tests where placement, focus and stacking matter.
# Exits 77 (the tests count as skipped) when either cannot start.
#   scripts/with-window-manager.sh build/tests/test_viewer --gtest_filter=...
set -u
command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb is not installed: skipped" >&2; exit 77; }
command -v openbox >/dev/null 2>&1 || { echo "openbox is not installed: skipped" >&2; exit 77; }
display=""
for n in $(seq 140 199); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free display: skipped" >&2; exit 77; }
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
wm=""
cleanup() { [ -n "$wm" ] && kill "$wm" 2>/dev/null; kill "$xvfb" 2>/dev/null; wait 2>/dev/null; }
trap cleanup EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
[ -e "/tmp/.X11-unix/X${display#:}" ] || { echo "Xvfb did not start: skipped" >&2; exit 77; }
DISPLAY="$display" openbox >/dev/null 2>&1 &
wm=$!
sleep 1
kill -0 "$wm" 2>/dev/null || { echo "openbox did not start: skipped" >&2; exit 77; }
DISPLAY="$display" QT_QPA_PLATFORM=xcb "$@"
