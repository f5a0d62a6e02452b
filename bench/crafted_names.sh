#!/usr/bin/env bash
# The hash-flooding workload of bench/run.sh: sources that define 40,000 and 100,000 labels
# of 12 characters, crafted by bench/gen_crafted_names to share the first slots of the label
# index under the hash as built, against as many plain names of the same kind, each the
# best of RUNS runs through bench/measure. It prints a Markdown table and the goal line
# (crafted names in at most 2 x the time of plain ones), and exits non-zero when the goal
# fails or a run is not clean.
#
# Usage: bench/crafted_names.sh BUILD WORK   (BUILD: the benchmark's build folder, WORK: a
# scratch folder)
#   RUNS=n   runs per measurement, the best time wins (9)
set -euo pipefail

BUILD=$1
WORK=$2
RUNS=${RUNS:-9}
COUNTS=(40000 100000)
EPROMASM="$BUILD/epromasm/epromasm"
MEASURE="$BUILD/measure"
GEN="$BUILD/gen_crafted_names"

# field NAME "LINE": a field of the generator's counts line.
field() {
  local item
  for item in $2; do
    if [[ $item == "$1="* ]]; then
      echo "${item#*=}"
      return 0
    fi
  done
  echo "field: no $1 in: $2" >&2
  exit 2
}

# best SOURCE: the best time of RUNS runs of the assembler on it; a run that is not clean
# (exit status, console output, an incomplete listing, another label count) is reported.
best() {
  local secs kib code best_secs="" run problem=""
  for ((run = 0; run < RUNS; run++)); do
    read -r secs kib code <<<"$("$MEASURE" -o "$WORK/names.console" "$EPROMASM" "$1")"
    [[ $code == 0 ]] || problem="exit status $code"
    if [[ -s "$WORK/names.console" ]]; then problem="console output"; fi
    if [[ -z $best_secs ]] || awk -v a="$secs" -v b="$best_secs" 'BEGIN { exit !(a < b) }'; then
      best_secs=$secs
    fi
  done
  [[ "$(tail -n 1 "$1.out")" == " *** End Of Assembly Listing ***" ]] ||
    problem+="${problem:+; }listing incomplete"
  grep -q "^\*\*\*  There are $2 parsed labels \*\*\*\*$" "$1.out" ||
    problem+="${problem:+; }the listing does not show $2 labels"
  echo "$best_secs ${problem:-clean}"
}

rows=()
for n in "${COUNTS[@]}"; do
  plain="$WORK/names_plain_$n.asm"
  crafted="$WORK/names_crafted_$n.asm"
  plain_counts=$("$GEN" --counts --plain "$n" "$plain")
  crafted_counts=$("$GEN" --counts "$n" "$crafted")
  read -r plain_secs plain_state <<<"$(best "$plain" "$n")"
  read -r crafted_secs crafted_state <<<"$(best "$crafted" "$n")"
  for state in "$plain_state" "$crafted_state"; do
    [[ $state == clean ]] || echo "$n names: not a clean run ($state)" >&2
  done
  rows+=("$n $(field slots "$crafted_counts") $(field home_slots "$plain_counts") \
$(field home_slots "$crafted_counts") $(field candidates "$crafted_counts") $plain_secs \
$crafted_secs ${plain_state// /_} ${crafted_state// /_}")
  rm -f "$plain" "$plain".* "$crafted" "$crafted".*
done

printf '%s\n' "${rows[@]}" | awk -v runs="$RUNS" '
  {
    n[NR] = $1; slots[NR] = $2; hp[NR] = $3; hc[NR] = $4; tried[NR] = $5; tp[NR] = $6
    tc[NR] = $7; clean[NR] = ($8 == "clean" && $9 == "clean")
  }
  END {
    printf "\n| labels of 12 characters | index slots | home slots, plain | home slots, crafted | names tried | plain ms | crafted ms | crafted / plain | clean |\n"
    printf "|---:|---:|---:|---:|---:|---:|---:|---:|:---|\n"
    ok = 1
    line = ""
    for (i = 1; i <= NR; i++) {
      r = tc[i] / tp[i]
      if (r > 2 || !clean[i]) ok = 0
      printf "| %d | %d | %d | %d | %d | %.1f | %.1f | %.2f | %s |\n", n[i], slots[i], hp[i],
             hc[i], tried[i], tp[i] * 1000, tc[i] * 1000, r, clean[i] ? "yes" : "NO"
      line = line sprintf("%s%d names %.2f x", (i > 1 ? ", " : ""), n[i], r)
    }
    printf "\nBest of %d runs per measurement; home slots: where the names start their search, under the hash as the generator ran it.\n\n", runs
    printf "- (names) labels crafted to share the first slots of the index, in at most 2 x the time of as many plain ones: %s; %s\n",
           line, ok ? "met" : "FAILED"
    exit !ok
  }'
