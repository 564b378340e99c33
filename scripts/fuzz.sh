#!/usr/bin/env bash
# Builds the fuzz targets (clang, AddressSanitizer + UndefinedBehaviorSanitizer
# + LeakSanitizer, libFuzzer) into build-fuzz/ and runs each for SECONDS
# (default 30). Exits non-zero when any target finds a crash, a leak,
# undefined behaviour, a timeout or runs out of memory; the input that did
# it is kept under fuzz/crashes/ (not committed) for a regression test.
#
#   scripts/fuzz.sh [SECONDS]
#
# Environment:
#   FUZZ_TARGETS    the targets to run (names without "fuzz_"); all by default
#   FUZZ_SKIP       targets to leave out
#   FUZZ_PARALLEL   how many targets run at once (default 1)
#   FUZZ_JOBS       build jobs (default: the number of cores)
#   FUZZ_BUILD_DIR  the build folder (default build-fuzz)
#   QV_SHARED_DIR   the shared folder holding samples/x12 (default ../shared)
#
# Seeds: the test fixtures and, when present, the shared X12 samples, copied
# into each target's corpus under the build folder at every run; the corpus
# grows there from run to run.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"
BUDGET="${1:-30}"
# Absolute: the targets change their current folder before reading the corpus.
BUILD_DIR="$(realpath -m "${FUZZ_BUILD_DIR:-build-fuzz}")"
JOBS="${FUZZ_JOBS:-$(nproc)}"
PARALLEL="${FUZZ_PARALLEL:-1}"
SHARED="${QV_SHARED_DIR:-$ROOT/../shared}"
SAMPLES="$SHARED/samples/x12"
CRASHES="$ROOT/fuzz/crashes"
FIX="$ROOT/tests/fixtures"

./scripts/install-deps.sh --fuzz

# ---- Build -------------------------------------------------------------------
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  launcher=()
  if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
  CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DQV_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only" "${launcher[@]}" >/dev/null
fi
build_start=$(date +%s)
cmake --build "$BUILD_DIR" -j "$JOBS" --target qv_fuzz
echo "fuzz build: $(( $(date +%s) - build_start )) s"

TARGETS="${FUZZ_TARGETS:-$(cd "$BUILD_DIR/fuzz" && ls fuzz_* | sed 's/^fuzz_//' | tr '\n' ' ')}"
# FUZZ_SKIP: targets left out of this run (names without "fuzz_").
for skip in ${FUZZ_SKIP:-}; do TARGETS=" $TARGETS "; TARGETS="${TARGETS// $skip / }"; done

# ---- Seeds -------------------------------------------------------------------
# The shared X12 samples of the kinds listed (INDEX.tsv column 4), or all.
samples_of() {
  [ -f "$SAMPLES/INDEX.tsv" ] || return 0
  awk -F'\t' -v kinds="$*" 'NR > 1 && $1 != "" {
      if (kinds == "") { print $1; next }
      n = split(kinds, k, " "); for (i = 1; i <= n; i++) if (index($4, k[i]) == 1) { print $1; next } }' \
    "$SAMPLES/INDEX.tsv" | while read -r f; do [ -f "$SAMPLES/$f" ] && printf '%s\n' "$SAMPLES/$f"; done
}
x12_fixtures() {
  find "$FIX" -type f \( -name '*.x12' -o -name '*.835' -o -name '*.837' -o -name '*.837i' \) -not -path '*/golden/*'
}
fixtures_named() { find "$FIX" -type f \( "$@" \); }

seeds_of() {
  case "$1" in
    x12_load | parse_engine) x12_fixtures; samples_of ;;
    x12_cuts | parse_convert | parse_tables) x12_fixtures; samples_of ;;
    claims_837 | claims_report) x12_fixtures | grep -i '837\|claim'; samples_of 837 ;;
    remits_835 | remit_details | remit_report) x12_fixtures | grep -i '835\|remit'; samples_of 835 ;;
    responses | statuses | acks) x12_fixtures | grep -i '999\|27[01]'; samples_of 270 271 276 277 997 999 TA1 ;;
    parser_map) fixtures_named -name '*.cfg' ;;
    schema) fixtures_named -name '*.dbs' -o -name '*.dbs.golden' ;;
    ini) fixtures_named -iname '*.ini' -o -path '*/fixtures/base/*' ;;
    dbf_table) fixtures_named -name '*.dbf' ;;
    dbf_index) fixtures_named -name '*.ntx' -o -name '*.cdx' ;;
    codelist) fixtures_named -name '*.csv' ;;
    csv_to_x12) fixtures_named -name '*.csv' -path '*/reverse/*' ;;
    xml_to_x12) fixtures_named -name '*.xml' ;;
    conversion_run) fixtures_named -name '*.csv' -path '*/reverse/*'; fixtures_named -name '*.xml' ;;
    hl7) fixtures_named -iname '*.hl7' ;;
    deidentify | compare | file_info) x12_fixtures | head -40; samples_of 837 835 ;;
    export_map) fixtures_named \( -iname 'v7*.csv' -o -iname 'v7*.xml' \) -path '*/export/*' ;;
    claim_forms) x12_fixtures | grep -i '837\|claim\|form'; samples_of 837 ;;
    writers) fixtures_named -path '*/writers/*' -name '*.837*'; x12_fixtures | grep -i '837'; samples_of 837 ;;
    remit_writers | remit_files) fixtures_named -path '*/writers/*' -name '*.835*'; x12_fixtures | grep -i '835\|remit'; samples_of 835 ;;
    export_options) ;;
  esac
  # The examples manifest was the fourth part of a projects input: the
  # same files seed it, read whole as a manifest.
  if [ "$1" = examples ]; then find "$ROOT/fuzz/seeds/projects" -type f; fi
  if [ -d "$ROOT/fuzz/seeds/$1" ]; then find "$ROOT/fuzz/seeds/$1" -type f; fi
}

dictionary_of() {
  case "$1" in
    x12_cuts | parse_convert | parse_tables) echo "-dict=$ROOT/fuzz/x12.dict" ;;
    x12_load | parse_engine | claims_837 | claims_report | remits_835 | responses | csv_to_x12 | xml_to_x12 | parser_map | schema | ini | \
      deidentify | compare | file_info | claim_forms | writers | remit_writers | \
      remit_details | remit_report | statuses | acks | remit_files | conversion_run)
      echo "-dict=$ROOT/fuzz/x12.dict" ;;
  esac
}

# The longest input a target is given. The X12 targets take small files:
# a few claims reach every loop and segment rule, and a short input runs
# a thousand times a second or more where a 16 KB one ran tens of times.
max_len_of() {
  case "$1" in
    x12_cuts | parse_convert | parse_tables) echo 4096 ;;
    x12_load | parse_engine | claims_837 | claims_report | remits_835 | responses | deidentify | compare | file_info | \
      claim_forms | writers | remit_writers | csv_to_x12 | xml_to_x12 | \
      remit_details | remit_report | statuses | acks | remit_files | conversion_run)
      echo 4096 ;;
    # A parser map of 4 KB holds every kind of line; a 16 KB one is a
    # thousand FIELD= rows read six times over, some thirty times slower.
    parser_map) echo 4096 ;;
    *) echo 16384 ;;
  esac
}

# ---- Runs --------------------------------------------------------------------
# The engine and the runners write their files in a private folder under
# TMPDIR; a memory file system keeps the DBF writer's syncs cheap.
# libFuzzer may end a target without running its exit handlers, so the
# targets' folders go into one scratch folder removed when the script ends.
scratch_parent="${TMPDIR:-/tmp}"
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then scratch_parent=/dev/shm; fi
TMPDIR="$(mktemp -d "$scratch_parent/qvfuzz-run.XXXXXX")"
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT
# A smaller quarantine than AddressSanitizer's 256 MB: freed memory is
# reused sooner, so a run does not page in fresh memory for every input
# (about twice the executions a second); a use after a recent free is still
# caught. New blocks are not filled with a pattern (a tenth of the time of
# the map targets, which allocate many small strings; the sanitizer finds
# the same faults without it), and a block's allocation is remembered with
# 8 frames instead of 30. Freed memory stays with the allocator instead of
# going back to the system every few seconds, to be faulted in again at
# once (a tenth of a map target's time); no check depends on it.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1:quarantine_size_mb=16:max_malloc_fill_size=0:malloc_context_size=8:allocator_release_to_os_interval_ms=-1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
mkdir -p "$CRASHES" "$BUILD_DIR/fuzz-logs"

run_target() {
  local name="$1" corpus="$BUILD_DIR/corpus/$1" log="$BUILD_DIR/fuzz-logs/$1.log"
  mkdir -p "$corpus"
  seeds_of "$name" | sort -u | while read -r f; do
    cp -n "$f" "$corpus/seed-$(printf '%s' "$f" | md5sum | cut -c1-12)" 2>/dev/null || true
  done
  local status=0
  # -reload=0: one process fuzzes each corpus, so nothing else adds to it;
  # by default libFuzzer lists and stats the whole folder every second.
  # -entropic_scale_per_exec_time=1: libFuzzer picks the inputs to mutate
  # by how rare their features are and also by how fast they run (one ten
  # times slower than the average gets a tenth of the picks). An input's
  # cost follows what it asks for: a parse, from 1 to some 200 records; a
  # map template, what its counts repeat. With the default choice the parse
  # and map targets ran 500-850 times a second; with this one, over 1,100,
  # with the same coverage.
  # shellcheck disable=SC2046
  "$BUILD_DIR/fuzz/fuzz_$name" -max_total_time="$BUDGET" -timeout=25 -rss_limit_mb=2560 -max_len="$(max_len_of "$name")" -reload=0 \
    -entropic_scale_per_exec_time=1 \
    -print_final_stats=1 -artifact_prefix="$CRASHES/$name-" $(dictionary_of "$name") "$corpus" \
    >"$log" 2>&1 || status=$?
  local line
  line=$(grep -E '^#[0-9]+.*(DONE|pulse|NEW|REDUCE)' "$log" | tail -1 || true)
  local runs cov speed
  runs=$(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}' || true)
  speed=$(grep -E '^stat::average_exec_per_sec' "$log" | awk '{print $2}' || true)
  cov=$(printf '%s' "$line" | grep -oE 'cov: [0-9]+ ft: [0-9]+' || true)
  if [ "$status" -eq 0 ]; then
    printf '%-14s ok        %10s runs %7s/s  %s\n' "$name" "${runs:-?}" "${speed:-?}" "$cov"
  else
    printf '%-14s FINDING   (exit %s) see %s\n' "$name" "$status" "$log"
    grep -E 'ERROR: |SUMMARY: |Test unit written' "$log" | head -5 | sed 's/^/    /'
    return 1
  fi
}

failed=0
running=0
results="$BUILD_DIR/fuzz-logs/results"
: >"$results"
for name in $TARGETS; do
  if [ ! -x "$BUILD_DIR/fuzz/fuzz_$name" ]; then
    echo "$name: no such fuzz target" >&2
    failed=1
    continue
  fi
  ( run_target "$name" || echo "$name" >>"$results" ) &
  running=$((running + 1))
  if [ "$running" -ge "$PARALLEL" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait
if [ -s "$results" ]; then failed=1; fi
if [ "$failed" -ne 0 ]; then
  echo "fuzz: findings in: $(tr '\n' ' ' <"$results")(inputs under fuzz/crashes/)" >&2
  exit 1
fi
echo "fuzz: no findings ($BUDGET s per target)"
