#!/usr/bin/env bash
# Installs the Debian packages Quorvane needs to build, run and test.
# Idempotent and quiet when everything is already present.
#   --fuzz  also what scripts/fuzz.sh needs (clang and its libFuzzer and
#           sanitizer runtimes); the normal build does not use them.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-image-formats-plugins
  fonts-liberation fontconfig
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  unixodbc unixodbc-dev odbcinst libsqliteodbc sqlite3 libsqlite3-dev
  postgresql odbc-postgresql
  libcurl4-openssl-dev libsodium-dev
  python3 python3-dbfread libdbd-xbase-perl
  poppler-utils xdg-utils xvfb xauth openbox
  printer-driver-cups-pdf cups-client
  nodejs
)
if [ "${1:-}" = "--fuzz" ]; then
  PACKAGES=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

install_node_modules() {
  # node-x12, the independent strict X12 reader that checks the X12 files
  # we write; kept beside the sources in .node (not committed).
  local dir
  dir="$(cd "$(dirname "$0")/.." && pwd)/.node"
  if [ -f "$dir/node_modules/node-x12/package.json" ] || ! command -v npm >/dev/null 2>&1; then
    return 0
  fi
  mkdir -p "$dir"
  (cd "$dir" && npm install --no-audit --no-fund --silent node-x12@1.7.1 >/dev/null) ||
    echo "node-x12 could not be installed; its checks will be skipped" >&2
}

if [ ${#missing[@]} -eq 0 ]; then
  if [ "${1:-}" != "--fuzz" ]; then install_node_modules; fi
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
if [ "${1:-}" != "--fuzz" ]; then install_node_modules; fi
