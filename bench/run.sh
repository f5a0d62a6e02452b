#!/usr/bin/env bash
# Builds the assembler and the benchmark tools in Release, assembles generated sources of
# 10k, 100k and 1M lines, times each against the floor program in the same run and prints a
# Markdown table with the three goals; then times the disassembler on four 4096-byte images
# against the floor on the source it writes (goal d).
# Exits non-zero when a goal fails or a run is not clean.
#
# Usage: bench/run.sh            (RUNS=n sets the runs per measurement, best time wins; 9)
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD="$ROOT/build/bench"
RUNS=${RUNS:-9}
SIZES=(10000 100000 1000000)

mkdir -p "$BUILD"
cmake -S "$ROOT/bench" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >"$BUILD/build.log" 2>&1 ||
  { cat "$BUILD/build.log" >&2; exit 2; }
cmake --build "$BUILD" -j"$(nproc)" >>"$BUILD/build.log" 2>&1 || { cat "$BUILD/build.log" >&2; exit 2; }

EPROMASM="$BUILD/epromasm/epromasm"
FLOOR="$BUILD/floor"
MEASURE="$BUILD/measure"
GEN="$BUILD/gen_source"
GEN_IMAGES="$BUILD/gen_images"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/epromasm-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

failed=0
declare -A time_asm time_floor rss_asm bytes statuses clean

# best_of PROGRAM ARGS...: runs the command RUNS times through measure; sets best (seconds),
# peak (largest peak RSS in KiB over the runs) and codes (the exit status of every run).
best_of() {
  best="" peak=0 codes=""
  local run line secs kib code
  for ((run = 0; run < RUNS; run++)); do
    line=$("$MEASURE" -o "$WORK/console.txt" "$@")
    read -r secs kib code <<<"$line"
    codes+="${codes:+ }$code"
    if [[ -z $best ]] || awk -v a="$secs" -v b="$best" 'BEGIN { exit !(a < b) }'; then
      best=$secs
    fi
    if ((kib > peak)); then peak=$kib; fi
  done
  return 0
}

for n in "${SIZES[@]}"; do
  src="$WORK/bench_$n.asm"
  "$GEN" "$n" "$src" 2>"$WORK/gen.txt" || { cat "$WORK/gen.txt" >&2; exit 2; }
  bytes[$n]=$(stat -c %s "$src")

  best_of "$FLOOR" "$src" "$src.floor"
  time_floor[$n]=$best

  best_of "$EPROMASM" "$src"
  time_asm[$n]=$best
  rss_asm[$n]=$peak
  statuses[$n]=$codes

  # The generated program must assemble cleanly: exit status 0, nothing on the console
  # (diagnostics are printed there for errors and warnings alike), and a complete listing.
  problem=""
  clean[$n]=yes
  for code in $codes; do
    [[ $code == 0 ]] || problem="exit status $code"
  done
  if [[ -s "$WORK/console.txt" ]]; then problem+="${problem:+; }console output"; fi
  [[ "$(tail -n 1 "$src.out" 2>/dev/null)" == " *** End Of Assembly Listing ***" ]] ||
    problem+="${problem:+; }listing incomplete"
  if [[ -n $problem ]]; then
    failed=1
    clean[$n]=NO
    echo "$n lines: not a clean run ($problem)" >&2
    head -n 5 "$WORK/console.txt" >&2
    grep -m 5 -E '\*\*\*(Syntax Error|Argument Error|Warning)|Assemble Error|CSourceLine::' \
      "$src.out" >&2 || true
  fi
  rm -f "$src".*
done

# Table and goals; awk does the arithmetic.
{
  for n in "${SIZES[@]}"; do
    echo "$n ${bytes[$n]} ${time_asm[$n]} ${time_floor[$n]} ${rss_asm[$n]} ${statuses[$n]// /,} ${clean[$n]}"
  done
} | awk -v runs="$RUNS" '
  {
    lines[NR] = $1; size[NR] = $2; tasm[NR] = $3; tfloor[NR] = $4; rss[NR] = $5; st[NR] = $6; cl[NR] = $7
  }
  END {
    mib = 1048576
    printf "| lines | source MB | epromasm s | floor s | ratio | lines/s | peak RSS MiB | memory budget MiB | exit status | clean |\n"
    printf "|---:|---:|---:|---:|---:|---:|---:|---:|:---|:---|\n"
    memok = 1
    for (i = 1; i <= NR; i++) {
      budget = (10 * size[i] + 16 * mib) / mib
      peak = rss[i] / 1024
      if (peak > budget) memok = 0
      printf "| %d | %.2f | %.3f | %.3f | %.2f | %.0f | %.1f | %.1f | %s | %s |\n", lines[i],
             size[i] / 1e6, tasm[i], tfloor[i], tasm[i] / tfloor[i], lines[i] / tasm[i], peak,
             budget, st[i], cl[i]
    }
    last = NR
    a = tasm[last] <= 1.5 * tfloor[last]
    b = 1
    blines = ""
    for (i = 2; i <= NR; i++) {
      f = tasm[i] / tasm[i - 1]
      if (tasm[i] > 11 * tasm[i - 1]) b = 0
      blines = blines sprintf("%s%d/%d lines %.2fx", (i > 2 ? ", " : ""), lines[i], lines[i - 1], f)
    }
    printf "\nBest of %d runs per measurement.\n\n", runs
    printf "- (a) %d lines in at most 1.5 x the floor time: %.2f x, %s\n", lines[last],
           tasm[last] / tfloor[last], a ? "met" : "FAILED"
    printf "- (b) time linear, 10 x the lines in at most 11 x the time: %s; %s\n", blines,
           b ? "met" : "FAILED"
    printf "- (c) peak memory at most 10 x source + 16 MiB: %s\n", memok ? "met" : "FAILED"
    exit !(a && b && memok)
  }' || failed=1

# The disassembler: four 4096-byte images with every cell written, read back into a source
# as a whole process and timed against the floor reading and writing that source, as the
# assembler is; the source must assemble again, cleanly, to the same four images.
chip="$WORK/chip"
"$GEN_IMAGES" "$chip"
best_of "$EPROMASM" -d "$chip"
time_dis=$best
dis_codes=$codes
cp "$WORK/console.txt" "$WORK/back.asm"
best_of "$FLOOR" "$WORK/back.asm" "$WORK/back.floor"
time_dis_floor=$best
problem=""
for code in $dis_codes; do
  [[ $code == 0 ]] || problem="exit status $code"
done
"$EPROMASM" "$WORK/back.asm" >"$WORK/back.console" 2>&1 || problem+="${problem:+; }reassembly exit status $?"
for ext in t7 p7 u7 r7; do
  cmp -s "$chip.$ext" "$WORK/back.asm.$ext" || problem+="${problem:+; }.$ext differs"
done
if grep -q -E 'Error' "$WORK/back.asm.out"; then problem+="${problem:+; }errors in the listing"; fi
lines=$(wc -l <"$WORK/back.asm")
awk -v t="$time_dis" -v f="$time_dis_floor" -v lines="$lines" -v problem="$problem" 'BEGIN {
  ok = t <= 1.5 * f && problem == ""
  printf "\n- (d) four 4096-byte images read back into a source of %d lines: %.1f ms, the floor on that source %.1f ms: %.2f x, at most 1.5 x: %s%s\n",
         lines, t * 1000, f * 1000, t / f, ok ? "met" : "FAILED",
         problem == "" ? "; it assembles back to the same images" : "; " problem
  exit !ok
}' || failed=1

exit "$failed"
