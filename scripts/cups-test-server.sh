#!/usr/bin/env bash
# A throwaway CUPS server with one PDF printer for the printing tests.
#
#   scripts/cups-test-server.sh start   -> prints the server's folder; its file
#                                          "env" exports CUPS_SERVER,
#                                          QV_PRINT_OUT and QV_PRINT_SPOOL
#   scripts/cups-test-server.sh stop DIR   stops that server and removes DIR
#
# The server lives in a fresh folder under ${TMPDIR:-/tmp}; it listens on a
# socket in that folder and on a free port of 127.0.0.1 only, and keeps the
# files of its jobs (the PDF each job handed over) in DIR/spool. Its one
# printer, QvPdf, is the default: the CUPS-PDF backend writes every job as a
# PDF file into DIR/out. That backend reads its settings only from
# /etc/cups, so start writes /etc/cups/cups-pdf-<instance>.conf and stop
# removes it. Root only (the backend refuses to run otherwise).
set -euo pipefail

CUPSD="${CUPSD:-/usr/sbin/cupsd}"
PPD="${QV_CUPS_PDF_PPD:-/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd}"

port_is_free() {
  ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

fail() {
  echo "cups-test-server: $*" >&2
  exit 1
}

start() {
  [ "$(id -u)" -eq 0 ] || fail "needs root (the CUPS-PDF backend runs only as root)"
  [ -x "$CUPSD" ] || fail "cupsd not found (install printer-driver-cups-pdf)"
  [ -x /usr/lib/cups/backend/cups-pdf ] || fail "the CUPS-PDF backend is not installed"
  [ -f "$PPD" ] || fail "the CUPS-PDF printer description $PPD is missing"
  command -v lpadmin >/dev/null || fail "lpadmin not found (install cups-client)"

  local dir instance
  dir="$(mktemp -d "${TMPDIR:-/tmp}/qv-cups.XXXXXX")"
  instance="qv$(basename "$dir" | tr -cd 'A-Za-z0-9')"
  mkdir -p "$dir/etc" "$dir/spool/tmp" "$dir/cache" "$dir/state" "$dir/log" "$dir/out" "$dir/spool-pdf"
  chmod 0755 "$dir"
  chmod 0777 "$dir/spool" "$dir/spool/tmp" "$dir/cache" "$dir/state" "$dir/log" "$dir/out" "$dir/spool-pdf"
  echo "$instance" >"$dir/instance"

  local port=""
  for _ in $(seq 1 20); do
    port=$(( 20000 + RANDOM % 40000 ))
    port_is_free "$port" && break
  done

  cat >"$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
Printcap $dir/etc/printcap
ServerBin /usr/lib/cups
DataDir /usr/share/cups
User lp
Group lp
SystemGroup root
CONF
  cat >"$dir/etc/cupsd.conf" <<CONF
Listen $dir/cups.sock
Listen 127.0.0.1:$port
Browsing Off
WebInterface No
PreserveJobFiles Yes
PreserveJobHistory Yes
DefaultAuthType None
LogLevel warn
<Location />
  Order allow,deny
  Allow localhost
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  cat >"/etc/cups/cups-pdf-$instance.conf" <<CONF
Out $dir/out
AnonDirName $dir/out
Spool $dir/spool-pdf
Log $dir/log
CONF

  "$CUPSD" -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 &
  echo $! >"$dir/cupsd.pid"
  for _ in $(seq 1 100); do
    [ -S "$dir/cups.sock" ] && break
    sleep 0.1
  done
  if [ ! -S "$dir/cups.sock" ]; then
    cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
    stop "$dir"
    fail "cupsd did not start"
  fi
  # lpadmin warns that printer drivers are deprecated; the queue works.
  if ! CUPS_SERVER="$dir/cups.sock" lpadmin -p QvPdf -E -v "cups-pdf:/$instance" -P "$PPD" >"$dir/log/lpadmin.out" 2>&1 ||
     ! CUPS_SERVER="$dir/cups.sock" lpadmin -d QvPdf >>"$dir/log/lpadmin.out" 2>&1; then
    cat "$dir/log/lpadmin.out" >&2
    stop "$dir"
    fail "the printer QvPdf could not be added"
  fi
  cat >"$dir/env" <<ENV
export CUPS_SERVER=$dir/cups.sock
export QV_PRINT_OUT=$dir/out
export QV_PRINT_SPOOL=$dir/spool
ENV
  echo "$dir"
}

stop() {
  local dir="${1:-}"
  if [ -z "$dir" ] || [ ! -d "$dir/etc" ]; then
    echo "usage: $0 stop DIR (the folder that start printed)" >&2
    exit 1
  fi
  if [ -f "$dir/cupsd.pid" ]; then
    local pid
    pid="$(cat "$dir/cupsd.pid")"
    if kill "$pid" 2>/dev/null; then
      for _ in $(seq 1 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
      kill -9 "$pid" 2>/dev/null || true
    fi
  fi
  if [ -f "$dir/instance" ]; then
    rm -f "/etc/cups/cups-pdf-$(cat "$dir/instance").conf"
  fi
  rm -rf "$dir"
}

case "${1:-}" in
  start) start ;;
  stop) stop "${2:-}" ;;
  *) echo "usage: $0 start | stop DIR" >&2; exit 2 ;;
esac
