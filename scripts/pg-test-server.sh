#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests of the SQL driver.
#
#   scripts/pg-test-server.sh start   -> prints the server's folder; its file
#                                        "env" exports QV_PG_* for the tests
#   scripts/pg-test-server.sh stop DIR   stops that server and removes DIR
#
# The cluster lives in a fresh folder under ${TMPDIR:-/tmp}; it listens on a
# socket in that folder and on a free port of 127.0.0.1 only. As root the
# server runs as the postgres user.
set -euo pipefail

PG_BIN="${PG_BIN:-}"
if [ -z "$PG_BIN" ]; then
  PG_BIN="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
fi

as_server_user() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

port_is_free() {
  ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

start() {
  if [ -z "$PG_BIN" ] || [ ! -x "$PG_BIN/initdb" ]; then
    echo "pg-test-server: PostgreSQL server binaries not found" >&2
    exit 1
  fi
  local dir
  dir="$(mktemp -d "${TMPDIR:-/tmp}/qv-pg.XXXXXX")"
  chmod 0755 "$dir"
  mkdir -p "$dir/data" "$dir/sock"
  if [ "$(id -u)" -eq 0 ]; then chown postgres: "$dir" "$dir/data" "$dir/sock"; fi

  local password
  password="qv$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')"
  printf '%s\n' "$password" >"$dir/pwfile"
  if [ "$(id -u)" -eq 0 ]; then chown postgres: "$dir/pwfile"; fi
  chmod 0600 "$dir/pwfile"

  # Local socket: trust (for setting up); TCP: password only. The database
  # keeps bytes as they come (SQL_ASCII), as the tables of our runs do.
  if ! as_server_user "$PG_BIN/initdb" -D "$dir/data" -U postgres -E SQL_ASCII --locale=C \
      --auth-local=trust --auth-host=scram-sha-256 >"$dir/initdb.log" 2>&1; then
    cat "$dir/initdb.log" >&2
    rm -rf "$dir"
    exit 1
  fi

  local port started=""
  for _ in $(seq 1 20); do
    port=$(( 20000 + RANDOM % 40000 ))
    port_is_free "$port" || continue
    if as_server_user "$PG_BIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-c listen_addresses=127.0.0.1 -p $port -k $dir/sock -c fsync=off" start >/dev/null 2>&1; then
      started=1
      break
    fi
  done
  if [ -z "$started" ]; then
    echo "pg-test-server: the server did not start" >&2
    cat "$dir/server.log" >&2 || true
    rm -rf "$dir"
    exit 1
  fi

  local psql=("$PG_BIN/psql" -X -q -v ON_ERROR_STOP=1 -h "$dir/sock" -p "$port" -U postgres -d postgres)
  as_server_user "${psql[@]}" -c "CREATE ROLE qvtest LOGIN PASSWORD '$password'" \
    -c "CREATE DATABASE qvtest OWNER qvtest ENCODING 'SQL_ASCII' TEMPLATE template0" >/dev/null

  # The registered driver, else its library by path.
  local driver="PostgreSQL ANSI"
  if ! odbcinst -q -d -n "$driver" >/dev/null 2>&1; then
    driver="$(ls /usr/lib/*/odbc/psqlodbca.so 2>/dev/null | head -n 1)"
  fi
  cat >"$dir/env" <<ENV
export QV_PG_HOST=127.0.0.1
export QV_PG_PORT=$port
export QV_PG_SOCKET_DIR=$dir/sock
export QV_PG_DATABASE=qvtest
export QV_PG_USER=qvtest
export QV_PG_PASSWORD=$password
export QV_PG_DRIVER='$driver'
export QV_PG_CONNSTR="Driver={$driver};Server=127.0.0.1;Port=$port;Database=qvtest;UID=qvtest;PWD=$password;Debug=0;ConnSettings={SET client_encoding TO 'SQL_ASCII'};"
ENV
  echo "$dir"
}

stop() {
  local dir="${1:-}"
  if [ -z "$dir" ] || [ ! -d "$dir/data" ]; then
    echo "usage: $0 stop DIR (the folder that start printed)" >&2
    exit 1
  fi
  as_server_user "$PG_BIN/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}

case "${1:-}" in
  start) start ;;
  stop) stop "${2:-}" ;;
  *) echo "usage: $0 start | stop DIR" >&2; exit 2 ;;
esac
