#!/bin/sh
# The batch export of one X12 file to CSV, XML, DBF and SQLite (ODBC), each
# timed with its peak memory, beside the floor `tr '~' '\n' < FILE | wc -l`
# timed in the same run. Outputs go to a scratch folder under /tmp.
#   bench/export_formats.sh BUILD_DIR FILE [TYPE ...]
# TYPEs (default CSV XML DBF ODBC) pick the formats: a large 835 is best
# run without XML, whose output is some 400 times the file's size.
set -e
build=$(cd "$1" && pwd); file=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
shift 2
types=${*:-CSV XML DBF ODBC}
work=$(mktemp -d /tmp/qv-export-formats.XXXXXX)
cd "$work"
printf '[qvbench]\nDriver=SQLite3\nDatabase=%s/bench.db\n' "$work" > odbc.ini
export ODBCINI="$work/odbc.ini"
floor() {
  /usr/bin/time -f '%e' sh -c "tr '~' '\n' < '$file' | wc -l >/dev/null" 2>&1 | tail -1
}
echo "file: $file ($(du -m "$file" | cut -f1) MB)"
for type in $types; do
  f=$(floor)
  dest=out; [ "$type" = ODBC ] && dest=qvbench:claims
  /usr/bin/time -v "$build/bench/bench_export_formats" "$file" "$type" "$dest" > run.txt 2> time.txt || true
  secs=$(grep 'Elapsed (wall clock)' time.txt | sed 's/.*: //' | awk -F: '{ if (NF==3) print $1*3600+$2*60+$3; else print $1*60+$2 }')
  peak=$(grep 'Maximum resident' time.txt | sed 's/.*: //')
  echo "$type: $(cat run.txt) wall ${secs}s floor ${f}s ratio $(echo "$secs $f" | awk '{ printf "%.1f", $1/$2 }') peak $((peak / 1024)) MB"
done
ls -la "$work" | grep "out\.\|bench\.db"
rm -rf "$work"
