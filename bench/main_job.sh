#!/usr/bin/env bash
# The main job end to end: `quorvane SOURCE SCHEMA` on a generated 837P in a
# folder that holds 1,000 other files, once per kind of output table. Prints
# the time range of RUNS runs, MB/s, peak memory (max RSS) and the ratio to
# the split floor `tr '~' '\n' < FILE | wc -l` over the same file, measured
# beside each run. Run by hand; never a test.
#
#   bench/main_job.sh [SIZE_MB] [BUILD_DIR]      (defaults: 100, build)
#   SIZES="10 100 300 1000" bench/main_job.sh linear   (time against size, DBF ADD)
#   ONLY="LOOKUP" bench/main_job.sh                   (only the cases whose label holds it)
#   FILES=200 FILE_MB=0.05 bench/main_job.sh folder    (a folder of small files, ids unique across them)
#   RUNS=5 bench/main_job.sh 100 build-rel             (five runs per case: time and ratio ranges)
#
# PostgreSQL is measured when PGHOST/PGUSER reach a server (as ./test.sh starts
# one); it is skipped otherwise.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
MODE="${1:-100}"
BUILD="$(cd "${2:-$ROOT/build}" && pwd)"
QV="$BUILD/quorvane"
BT="$BUILD/quorvane-build-tables"
WORK="${BENCH_DIR:-/tmp/qv-main-job}"
export QT_QPA_PLATFORM=offscreen
mkdir -p "$WORK"

generate() {  # size_mb -> file path
  local f="$WORK/bench-$1.837p"
  [ -f "$f" ] || python3 "$ROOT/bench/gen_837p.py" "$f" "$1" >&2
  echo "$f"
}

generate_folder() {  # files size_mb -> folder path (claim ids unique across the files)
  local d="$WORK/folder-$1x$2" per i
  per=$(python3 -c "print(int($2 * 1000000 / 300) + 10)")  # more claims than a file holds
  if [ ! -f "$d/done" ]; then
    rm -rf "$d"; mkdir -p "$d"
    for i in $(seq 1 "$1"); do
      python3 "$ROOT/bench/gen_837p.py" "$d/$(printf 'f%05d' "$i").837p" "$2" $(( (i - 1) * per + 1 )) 2>/dev/null
    done
    : > "$d/done"
  fi
  echo "$d"
}

write_map() {
  cat > "$1/837p.cfg" <<'MAP'
* Bench map: claim fields and four service lines
X12TRANSACTIONTYPE=837P
KEYHEADERFIELD=HL,,,20
KEYFIELD=HL,,,22
KEYLINEFIELD=LX
FIELD=CLAIMID,20,CLM,,,1,,,,,,Claim Id
FIELD=CLAIMAMT,10,CLM,,,2,,,,,,Claim Amount
FIELD=SUBID,16,NM1,IL,2,9,,,,,,Subscriber Id
FIELD=SUBLNAME,35,NM1,IL,2,3,,,,,,Subscriber Last Name
FIELD=SUBFNAME,25,NM1,IL,2,4,,,,,,Subscriber First Name
FIELD=SUBADDR,35,N3,,,1,,SUBID,,,,Subscriber Address
FIELD=SERVDATE,8,DTP,431,2,3,,CLAIMID,,,,Onset Date
FIELD=TRACE,30,REF,D9,2,2,,CLAIMID,,,,Claim Trace
FIELD=PROC1,10,SV1,,,1,2,CLAIMID,,,1,Procedure Line 1
FIELD=CHG1,10,SV1,,,2,,CLAIMID,,,1,Charge Line 1
FIELD=PROC2,10,SV1,,,1,2,CLAIMID,,,2,Procedure Line 2
FIELD=CHG2,10,SV1,,,2,,CLAIMID,,,2,Charge Line 2
FIELD=PROC3,10,SV1,,,1,2,CLAIMID,,,3,Procedure Line 3
FIELD=CHG3,10,SV1,,,2,,CLAIMID,,,3,Charge Line 3
FIELD=PROC4,10,SV1,,,1,2,CLAIMID,,,4,Procedure Line 4
FIELD=CHG4,10,SV1,,,2,,CLAIMID,,,4,Charge Line 4
MAP
}

write_schema() {  # folder driver options [dsn]
  local fields="CLAIMID CLAIMAMT SUBID SUBLNAME SUBFNAME SUBADDR SERVDATE TRACE PROC1 CHG1 PROC2 CHG2 PROC3 CHG3 PROC4 CHG4"
  {
    printf '[transactions]\r\n837P=837p.cfg\r\n[database]\r\nTABLE=CLAIMS\r\nTRANSACTIONTYPE=837P\r\n'
    printf 'DRIVER=%s\r\nDSN=%s\r\nSERVER=%s\r\nUSER=%s\r\nPASSWORD=%s\r\nKEYFIELD=CLAIMID\r\nOPTIONS=%s\r\n' \
      "$2" "${4:-}" "${5:-}" "${6:-}" "${7:-}" "$3"
    for f in $fields; do printf 'FIELD=%s\r\n' "$f"; done
  } > "$1/bench.dbs"
}

# Runs one configuration; prints one line of results.
run_case() {  # label file driver options [dsn server user password]
  local label="$1" file="$2"; shift 2
  # ONLY="SQLite" runs the cases whose label holds that text.
  case "$label" in *"${ONLY:-}"*) ;; *) return ;; esac
  local dir="$WORK/run"
  # The folder and its 1,000 other files are made once; each case starts
  # from it without the previous case's outputs, after a sync, so that no
  # case pays for writing back what an earlier one (or the setup) left.
  if [ ! -f "$dir/other-1000.txt" ]; then
    rm -rf "$dir"; mkdir -p "$dir"
    for i in $(seq 1 1000); do : > "$dir/other-$i.txt"; done
  fi
  rm -rf "$dir/in" "$dir"/CLAIMS.* "$dir"/*.db "$dir"/*.log "$dir"/*.cfg "$dir"/*.dbs
  mkdir -p "$dir/in"
  write_map "$dir"
  write_schema "$dir" "$@"
  local sources=("$file")
  if [ -d "$file" ]; then sources=("$file"/*.837p); fi
  ln -s "${sources[@]}" "$dir/in/"
  (cd "$dir" && "$BT" bench.dbs >/dev/null 2>&1) || { echo "$label: Build Tables failed"; return; }
  local bytes; bytes=$(cat "${sources[@]}" | wc -c)
  local runs="${RUNS:-1}" n secs kb floor ratio
  local tmin="" tmax="" rmin="" rmax="" fmin="" peak=0 status=0
  for n in $(seq 1 "$runs"); do
    rm -f "$dir"/CLAIMS.* "$dir"/*.db "$dir"/*.log
    (cd "$dir" && "$BT" bench.dbs >/dev/null 2>&1) || { echo "$label: Build Tables failed"; return; }
    sync
    # The floor: split the file into segments and count them.
    local t0 t1
    t0=$(date +%s.%N)
    if [ "${#sources[@]}" -eq 1 ]; then tr '~' '\n' < "${sources[0]}" | wc -l >/dev/null
    else cat "${sources[@]}" | tr '~' '\n' | wc -l >/dev/null; fi
    t1=$(date +%s.%N)
    floor=$(echo "$t1 - $t0" | bc -l)
    status=0
    (cd "$dir" && /usr/bin/time -o "$dir/time.txt" -f '%e %M' "$QV" in bench.dbs >/dev/null 2>"$dir/stderr.txt") || status=$?
    secs=$(tail -1 "$dir/time.txt" | cut -d' ' -f1); kb=$(tail -1 "$dir/time.txt" | cut -d' ' -f2)
    ratio=$(echo "$secs/$floor" | bc -l)
    if [ -z "$tmin" ] || (( $(echo "$secs < $tmin" | bc -l) )); then tmin=$secs; fi
    if [ -z "$tmax" ] || (( $(echo "$secs > $tmax" | bc -l) )); then tmax=$secs; fi
    if [ -z "$rmin" ] || (( $(echo "$ratio < $rmin" | bc -l) )); then rmin=$ratio; fi
    if [ -z "$rmax" ] || (( $(echo "$ratio > $rmax" | bc -l) )); then rmax=$ratio; fi
    if [ -z "$fmin" ] || (( $(echo "$floor < $fmin" | bc -l) )); then fmin=$floor; fi
    if [ "$kb" -gt "$peak" ]; then peak=$kb; fi
  done
  local rows="?"
  case "$1" in
    DBF*) rows=$(od -An -t u4 -j 4 -N 4 "$dir/CLAIMS.dbf" 2>/dev/null | tr -d ' ' || echo "?") ;;
    SQLite3) rows=$(sqlite3 "$dir/$3" 'SELECT COUNT(*) FROM CLAIMS' 2>/dev/null || echo "?") ;;
    PostgreSQL*) rows=$(PGPASSWORD="${PGPASSWORD:-}" psql -h "${PGHOST%%:*}" -p "${PGHOST##*:}" -U "${PGUSER:-postgres}" \
                          "${PGDATABASE:-postgres}" -Atc 'SELECT COUNT(*) FROM "CLAIMS"' 2>/dev/null || echo "?") ;;
  esac
  local stderr_lines; stderr_lines=$(wc -l < "$dir/stderr.txt")
  printf '%-24s %6.1f MB  %5.2f-%5.2f s  %6.1f MB/s  peak %5.0f MB  floor %5.3f s  x%.1f-%.1f  rows %s  exit %s  stderr %s\n' \
    "$label" "$(echo "$bytes/1000000" | bc -l)" "$tmin" "$tmax" "$(echo "$bytes/1000000/$tmin" | bc -l)" \
    "$(echo "$peak/1024" | bc -l)" "$fmin" "$rmin" "$rmax" "$rows" "$status" "$stderr_lines"
}

# X12 -> CSV goes through the conversion runner (the command line takes no
# conversion): bench_runner_outputs runs it as the dialog's Begin does.
run_csv_case() {  # file
  case "X12 -> CSV" in *"${ONLY:-}"*) ;; *) return ;; esac
  local prog="$BUILD/bench/bench_runner_outputs" dir="$WORK/run"
  [ -x "$prog" ] || { echo "X12 -> CSV: $prog not built"; return; }
  write_map "$dir"
  local n floor t0 t1 line secs ratio tmin="" tmax="" rmin="" rmax=""
  for n in $(seq 1 "${RUNS:-1}"); do
    sync
    t0=$(date +%s.%N); tr '~' '\n' < "$1" | wc -l >/dev/null; t1=$(date +%s.%N)
    floor=$(echo "$t1 - $t0" | bc -l)
    line=$(cd "$dir" && "$prog" "$dir" "$1" csv | head -1)
    secs=$(echo "$line" | sed -E 's/.* MB +([0-9.]+) s .*/\1/')
    ratio=$(echo "$secs/$floor" | bc -l)
    if [ -z "$tmin" ] || (( $(echo "$secs < $tmin" | bc -l) )); then tmin=$secs; fi
    if [ -z "$tmax" ] || (( $(echo "$secs > $tmax" | bc -l) )); then tmax=$secs; fi
    if [ -z "$rmin" ] || (( $(echo "$ratio < $rmin" | bc -l) )); then rmin=$ratio; fi
    if [ -z "$rmax" ] || (( $(echo "$ratio > $rmax" | bc -l) )); then rmax=$ratio; fi
  done
  printf '%-24s %s  |  %5.2f-%5.2f s  x%.1f-%.1f\n' "X12 -> CSV" "$line" "$tmin" "$tmax" "$rmin" "$rmax"
}

if [ "$MODE" = "linear" ]; then
  for s in ${SIZES:-10 100 300 1000}; do
    run_case "DBF ADD ${s} MB" "$(generate "$s")" DBFNTX ADD,INDEX0
  done
  exit 0
fi

if [ "$MODE" = "folder" ]; then
  FOLDER="$(generate_folder "${FILES:-200}" "${FILE_MB:-0.05}")"
  run_case "folder DBF, ADD"          "$FOLDER" DBFNTX ADD,INDEX0
  run_case "folder DBF + NTX, LOOKUP" "$FOLDER" DBFNTX LOOKUP,INDEXNTX
  run_case "folder DBF + CDX, LOOKUP" "$FOLDER" DBFCDX LOOKUP,INDEXCDX
  run_case "folder SQLite, ADD"       "$FOLDER" SQLite3 ADD,INDEX0 bench.db
  run_case "folder SQLite, LOOKUP"    "$FOLDER" SQLite3 LOOKUP,INDEX0 bench.db
  exit 0
fi

FILE="$(generate "$MODE")"
run_case "DBF, ADD"              "$FILE" DBFNTX ADD,INDEX0
run_case "DBF + NTX, LOOKUP"     "$FILE" DBFNTX LOOKUP,INDEXNTX
run_case "DBF + CDX, LOOKUP"     "$FILE" DBFCDX LOOKUP,INDEXCDX
[ -n "${SKIP_SQL:-}" ] || run_case "SQLite, ADD"           "$FILE" SQLite3 ADD,INDEX0 bench.db
[ -n "${SKIP_SQL:-}" ] || run_case "SQLite, LOOKUP INDEX0" "$FILE" SQLite3 LOOKUP,INDEX0 bench.db
run_csv_case "$FILE"
if [ -n "${PGHOST:-}" ]; then
  run_case "PostgreSQL, ADD" "$FILE" "${PGDRIVER:-PostgreSQL ANSI}" ADD,INDEX0,CONN0 "${PGDATABASE:-postgres}" "$PGHOST" "${PGUSER:-postgres}" "${PGPASSWORD:-}"
fi
