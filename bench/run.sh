#!/usr/bin/env bash
# Builds the assembler and the benchmark tools in Release and measures, all in one run:
# - generated sources of 10k, 100k and 1M lines, each against the floor program (goals a, b
#   and c: time against the floor, linear time, peak memory);
# - a source of 10 million blank lines, for peak memory alone (goal e);
# - the real-sized workload, a clean 16 KiB program, against the bound (bench/bound_static.c:
#   the least an all-or-nothing run must ask of the system, one read() and one write() a
#   file to temporary files put in place under the folder's lock as the assembler puts its
#   own, from a static C program; goal f, on the medians) and against 64tass, acme and xa assembling the same
#   program in 6502 syntax (goal g), its variant with expressions on a quarter of its
#   lines against it (goal l), the same program split into a main file and 11 included
#   library files, run with --depfile, against it (goal m), and the assembler of the tree
#   before expressions on it (goal n), all taking turns; beside them
#   the earlier C++ bound (bench/bound.cc, built as the assembler is) writing in place and
#   with --rename, for what temporary files and renames cost;
# - the disassembler on four 4096-byte images against the floor on the source it writes
#   (goal d);
# - the language server's latency from a change of the real-sized program to its
#   diagnostics (goal h), and to its answer of each request after a change (goal i);
# - the language server's peak memory over LSP_CHANGES changes of the real-sized program,
#   each followed by every request (goal j);
# - one .BYTE line of 40,000 and of 80,000 items, each item a message: the command line, the
#   server's diagnostics and its semantic tokens in linear time (goal k); beside them the
#   command line on such a line whose items name a label defined further down;
# - labels crafted to collide in the label index against plain ones (bench/crafted_names.sh).
# It prints Markdown tables and one line per goal, and exits non-zero when a goal fails or a
# run is not clean. Every time and peak memory of a command-line run is measured by
# bench/measure, the server's by bench/lsp_latency and bench/lsp_requests.
#
# Usage: bench/run.sh
#   RUNS=n         runs per measurement of the 10k to 1M sources and of goal d, best time
#                  wins (9)
#   REAL_RUNS=n    rounds for the real-sized program, whose runs take a few ms (30)
#   LSP_CHANGES=n  changes for the server's memory, goal j (10000; a few hundred for a
#                  quick run)
#   LINE_RUNS=n    runs per measurement of the line of many messages, best time wins; a
#                  measurement whose run takes over a second is not repeated (3)
# The peers come from Debian's packages 64tass, acme and xa65; when one is missing the
# script installs it with apt-get (through sudo unless run as root). Goal g fails when they
# cannot be had.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD="$ROOT/build/bench"
RUNS=${RUNS:-9}
REAL_RUNS=${REAL_RUNS:-30}
LSP_CHANGES=${LSP_CHANGES:-10000}
LINE_RUNS=${LINE_RUNS:-3}
LINE_ITEMS=(40000 80000)
SIZES=(10000 100000 1000000)
BLANK_LINES=10000000
MIB=1048576

mkdir -p "$BUILD"
cmake -S "$ROOT/bench" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >"$BUILD/build.log" 2>&1 ||
  { cat "$BUILD/build.log" >&2; exit 2; }
cmake --build "$BUILD" -j"$(nproc)" >>"$BUILD/build.log" 2>&1 || { cat "$BUILD/build.log" >&2; exit 2; }

EPROMASM="$BUILD/epromasm/epromasm"
# The assembler as it was before expressions came (its last commit without them), built
# from that commit's files as the bench builds the assembler (Release, linked statically),
# for the plain program side by side (goal n). A tree without that history (an archive)
# cannot build it, and says so.
BEFORE_EXPRESSIONS=fb7f434
BEFORE=""
before_problem=""
if git -C "$ROOT" cat-file -e "$BEFORE_EXPRESSIONS^{commit}" 2>/dev/null; then
  rm -rf "$BUILD/before-src"
  mkdir -p "$BUILD/before-src"
  if git -C "$ROOT" archive "$BEFORE_EXPRESSIONS" | tar -x -C "$BUILD/before-src" &&
    cmake -S "$BUILD/before-src" -B "$BUILD/before" -DCMAKE_BUILD_TYPE=Release \
      -DEPROMASM_TESTS=OFF -DCMAKE_EXE_LINKER_FLAGS=-static >"$BUILD/before.log" 2>&1 &&
    cmake --build "$BUILD/before" --target epromasm -j"$(nproc)" >>"$BUILD/before.log" 2>&1; then
    BEFORE="$BUILD/before/epromasm"
  else
    before_problem="the tree of $BEFORE_EXPRESSIONS did not build (see $BUILD/before.log)"
  fi
else
  before_problem="commit $BEFORE_EXPRESSIONS is not in this tree's history"
fi
FLOOR="$BUILD/floor"
BOUND="$BUILD/bound"
BOUND_STATIC="$BUILD/bound_static"
MEASURE="$BUILD/measure"
GEN="$BUILD/gen_source"
GEN_PROGRAM="$BUILD/gen_program"
GEN_IMAGES="$BUILD/gen_images"

# The peers: tool and the Debian package it comes in.
PEERS=(64tass acme xa)
declare -A PEER_PACKAGE=([64tass]=64tass [acme]=acme [xa]=xa65)
peers_missing() {
  local tool
  for tool in "${PEERS[@]}"; do
    command -v "$tool" >/dev/null 2>&1 || echo "${PEER_PACKAGE[$tool]}"
  done
}
peer_problem=""
mapfile -t missing < <(peers_missing)
if ((${#missing[@]} > 0)); then
  sudo=()
  if [[ $(id -u) != 0 ]]; then sudo=(sudo); fi
  echo "Installing ${missing[*]} for the peer comparison" >&2
  {
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
      "${missing[@]}" ||
      { "${sudo[@]}" apt-get update &&
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y \
          --no-install-recommends "${missing[@]}"; }
  } </dev/null >"$BUILD/peers.log" 2>&1 || true
  mapfile -t missing < <(peers_missing)
  if ((${#missing[@]} > 0)); then
    peer_problem="could not install ${missing[*]} (see $BUILD/peers.log)"
    echo "$peer_problem" >&2
  fi
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/epromasm-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

failed=0
declare -A time_asm time_floor rss_asm bytes statuses clean budget_extra

# A field of a counts line from the generators: count NAME "LINE".
count() {
  local field
  for field in $2; do
    if [[ $field == "$1="* ]]; then
      echo "${field#*=}"
      return 0
    fi
  done
  echo "count: no $1 in: $2" >&2
  exit 2
}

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

# listing_problem LISTING: why the listing is not that of a clean, complete run, or nothing.
listing_problem() {
  local problem=""
  [[ "$(tail -n 1 "$1" 2>/dev/null)" == " *** End Of Assembly Listing ***" ]] ||
    problem="listing incomplete"
  if grep -q -E '\*\*\*(Syntax Error|Argument Error|Warning)|Assemble Error|CSourceLine::' "$1" \
    2>/dev/null; then
    problem+="${problem:+; }errors or warnings in the listing"
  fi
  echo "$problem"
}

# The real-sized program: epromasm, the static bound, the C++ bound in both modes and the
# peers in turns, each in a folder of its own, REAL_RUNS rounds; goal (f) compares the
# medians, goal (g) the best times. Its runs take a few ms,
# so it goes first, after a sync, before the large sources leave the disk busy; its report
# is printed after theirs.
sync
real_dir="$WORK/real"
mkdir -p "$real_dir/epromasm" "$real_dir/static" "$real_dir/bound" "$real_dir/rename" \
  "$real_dir/peers" "$real_dir/expressions" "$real_dir/split" "$real_dir/before"
real="$real_dir/epromasm/real16k.asm"
real_counts=$("$GEN_PROGRAM" --counts epromasm "$real")
real_lines=$(count lines "$real_counts")
real_labels=$(count labels "$real_counts")
real_forward=$(count forward "$real_counts")
real_backward=$(count backward "$real_counts")
real_code=$(count code_bytes "$real_counts")
real_bytes=$(count source_bytes "$real_counts")
cp "$real" "$real_dir/static/real16k.asm"
cp "$real" "$real_dir/bound/real16k.asm"
cp "$real" "$real_dir/rename/real16k.asm"
cp "$real" "$real_dir/before/real16k.asm"

# One run first to check the program and take the listing's size for the bound.
real_problem=""
"$EPROMASM" "$real" >"$WORK/console.txt" 2>&1 || real_problem="exit status $?"
if [[ -s "$WORK/console.txt" ]]; then real_problem+="${real_problem:+; }console output"; fi
listing=$(listing_problem "$real.out")
real_problem+="${real_problem:+${listing:+; }}$listing"
# The listing must show the generator's counts: its labels, and one forward or backward
# reference line per use.
listed_labels=$(sed -n 's/^\*\*\*  There are \([0-9]*\) parsed labels \*\*\*\*$/\1/p' "$real.out")
listed_forward=$(grep -c 'Forward LDJ Reference At' "$real.out" || true)
listed_backward=$(grep -c 'Backward LDJ Reference At' "$real.out" || true)
if [[ "$listed_labels $listed_forward $listed_backward" != \
  "$real_labels $real_forward $real_backward" ]]; then
  real_problem+="${real_problem:+; }the listing shows ${listed_labels:-no} labels,"
  real_problem+=" $listed_forward forward and $listed_backward backward uses"
fi
[[ $(wc -l <"$real") == "$real_lines" ]] || real_problem+="${real_problem:+; }line count"
real_listing=$(stat -c %s "$real.out" 2>/dev/null || echo 0)
real_image=4096
for ext in t7 p7 u7 r7; do
  [[ $(stat -c %s "$real.$ext" 2>/dev/null) == "$real_image" ]] || real_problem+="${real_problem:+; }.$ext size"
done

# The variant with expressions (gen_program --expressions): the same lines, in as many
# bytes, a quarter of them written with LABEL+1, '<' and '>' and .EQU arithmetic; clean too.
real_expressions="$real_dir/expressions/real16k.asm"
"$GEN_PROGRAM" --expressions epromasm "$real_expressions"
expressions_problem=""
"$EPROMASM" "$real_expressions" >"$WORK/console.txt" 2>&1 || expressions_problem="exit status $?"
if [[ -s "$WORK/console.txt" ]]; then
  expressions_problem+="${expressions_problem:+; }console output"
fi
listing=$(listing_problem "$real_expressions.out")
expressions_problem+="${expressions_problem:+${listing:+; }}$listing"

# The split program (gen_program --split): the same program in a main file and 11 library
# files under lib/ that its .INCLUDE lines bring in, run with --depfile. With the included
# files in place of the .INCLUDE lines it is the single file byte for byte; it must place
# the same images, byte for byte, and list the same rows but its .INCLUDE ones, and its
# dependency file must name the outputs, the main file and the library files in the order
# included.
real_split="$real_dir/split/real16k.asm"
split_depfile="$real_dir/split/real16k.asm.d"
split_counts=$("$GEN_PROGRAM" --counts --split epromasm "$real_split")
split_problem=""
[[ $split_counts == "$real_counts files=12" ]] ||
  split_problem="the split program has other counts: $split_counts"
mapfile -t split_names < <(sed -n 's/^\t\.INCLUDE "\(.*\)"$/\1/p' "$real_split")
((${#split_names[@]} == 11)) || split_problem+="${split_problem:+; }${#split_names[@]} .INCLUDE lines"
# Expanded by hand, one level, as the files name nothing further.
awk -v dir="$real_dir/split" '
  /^\t\.INCLUDE "/ {
    name = substr($0, 12, length($0) - 12)
    while ((getline line < (dir "/" name)) > 0) print line
    close(dir "/" name)
    next
  }
  { print }' "$real_split" >"$WORK/split_expanded.asm"
cmp -s "$WORK/split_expanded.asm" "$real" ||
  split_problem+="${split_problem:+; }with its files in place it is not the single file"
rm -f "$WORK/split_expanded.asm"
# make_name NAME: NAME as a dependency file writes it.
make_name() {
  local name=${1//\$/\$\$}
  name=${name//#/\\#}
  printf '%s' "${name// /\\ }"
}
{
  targets=""
  for ext in out t7 p7 u7 r7; do targets+="${targets:+ }$(make_name "$real_split.$ext")"; done
  printf '%s: %s' "$targets" "$(make_name "$real_split")"
  for name in "${split_names[@]}"; do printf ' %s' "$(make_name "$real_dir/split/$name")"; done
  printf '\n'
  for name in "${split_names[@]}"; do printf '\n%s:\n' "$(make_name "$real_dir/split/$name")"; done
} >"$WORK/split_expected.d"
# depfile_problem: what is wrong with the split program's dependency file, or nothing.
depfile_problem() {
  if [[ ! -f $split_depfile ]]; then
    echo "no dependency file"
  elif ! cmp -s "$split_depfile" "$WORK/split_expected.d"; then
    echo "the dependency file differs: $(diff "$WORK/split_expected.d" "$split_depfile" |
      head -n 4 | tr '\n' ' ')"
  fi
}
"$EPROMASM" --depfile="$split_depfile" "$real_split" >"$WORK/console.txt" 2>&1 ||
  split_problem+="${split_problem:+; }exit status $?"
if [[ -s "$WORK/console.txt" ]]; then
  split_problem+="${split_problem:+; }console output: $(head -c 200 "$WORK/console.txt" | tr '\n' ' ')"
fi
listing=$(listing_problem "$real_split.out")
split_problem+="${split_problem:+${listing:+; }}$listing"
for ext in t7 p7 u7 r7; do
  cmp -s "$real.$ext" "$real_split.$ext" || split_problem+="${split_problem:+; }.$ext differs"
done
# The listing without its .INCLUDE rows must be the single file's. Its forward notes count
# stored lines across the files, the .INCLUDE lines among them, so each note's line number
# is the single file's plus the .INCLUDE rows listed before the code row at its address.
# A run that wrote no listing has been told above.
[[ ! -f "$real_split.out" ]] || awk '
  NR == FNR {
    if ($0 ~ /^[0-9a-f]+:       \t\.INCLUDE "/) {
      includes++
    } else if ($0 ~ /^[0-9a-f]+: [0-9a-f][0-9a-f] / && !(("00" substr($0, 1, 4)) in before)) {
      before["00" substr($0, 1, 4)] = includes
    }
    next
  }
  /^[0-9a-f]+:       \t\.INCLUDE "/ { next }
  /^Reassembling forward reference at line number: [0-9]+ and address: [0-9a-f]+$/ {
    if ($10 in before) $7 -= before[$10]
  }
  { print }' "$real_split.out" "$real_split.out" >"$WORK/split_listing.txt"
[[ ! -f "$real_split.out" ]] || cmp -s "$WORK/split_listing.txt" "$real.out" ||
  split_problem+="${split_problem:+; }the listing differs from the single file's"
rm -f "$WORK/split_listing.txt"
depfile=$(depfile_problem)
split_problem+="${split_problem:+${depfile:+; }}$depfile"

# shellcheck disable=SC2034  # the CMD_ arrays are read through a name reference
CMD_epromasm=("$EPROMASM" "$real")
# shellcheck disable=SC2034
CMD_epromasm_expressions=("$EPROMASM" "$real_expressions")
# shellcheck disable=SC2034
CMD_epromasm_split=("$EPROMASM" "--depfile=$split_depfile" "$real_split")
# shellcheck disable=SC2034
CMD_epromasm_before=("$BEFORE" "$real_dir/before/real16k.asm")
# shellcheck disable=SC2034
CMD_bound_static=("$BOUND_STATIC" "$real_dir/static/real16k.asm" "$real_listing" "$real_image")
# shellcheck disable=SC2034
CMD_bound=("$BOUND" "$real_dir/bound/real16k.asm" "$real_listing" "$real_image")
# shellcheck disable=SC2034
CMD_bound_rename=("$BOUND" --rename "$real_dir/rename/real16k.asm" "$real_listing" "$real_image")
p="$real_dir/peers/real16k"
# shellcheck disable=SC2034
CMD_64tass=(64tass -q -a -C -b -o "$p.64tass.bin" -L "$p.64tass.lst" "$p.64tass.s")
# shellcheck disable=SC2034
CMD_acme=(acme -f plain -o "$p.acme.bin" -r "$p.acme.report" "$p.acme.a")
# shellcheck disable=SC2034
CMD_xa=(xa -o "$p.xa.bin" -l "$p.xa.labels" -r "$p.xa.s")
real_programs=(epromasm epromasm_expressions epromasm_split bound_static bound bound_rename)
# The earlier tree must write the same files as this one: the plain program has no
# expression.
if [[ -n $BEFORE ]]; then
  "$BEFORE" "$real_dir/before/real16k.asm" >"$WORK/console.txt" 2>&1 ||
    before_problem="exit status $?"
  for ext in out t7 p7 u7 r7; do
    cmp -s "$real.$ext" "$real_dir/before/real16k.asm.$ext" ||
      before_problem+="${before_problem:+; }.$ext differs from this tree's"
  done
  real_programs+=(epromasm_before)
fi
# How epromasm is linked, which the program preset decides and the bench follows.
linkage=$(file -b "$EPROMASM" | grep -o -E '(statically|dynamically) linked' || echo "linked as file cannot tell")
declare -A peer_source=([64tass]="$p.64tass.s" [acme]="$p.acme.a" [xa]="$p.xa.s")
declare -A peer_counts
if [[ -z $peer_problem ]]; then
  for tool in "${PEERS[@]}"; do
    peer_counts[$tool]=$("$GEN_PROGRAM" --counts "$tool" "${peer_source[$tool]}")
    for field in lines labels forward backward; do
      if [[ $(count $field "${peer_counts[$tool]}") != $(count $field "$real_counts") ]]; then
        peer_problem+="${peer_problem:+; }the $tool source has other $field"
      fi
    done
    [[ $(wc -l <"${peer_source[$tool]}") == "$real_lines" ]] ||
      peer_problem+="${peer_problem:+; }the $tool source has another line count"
    real_programs+=("$tool")
  done
fi

declare -A r_best r_peak r_codes r_console r_times
for name in "${real_programs[@]}"; do
  r_best[$name]="" r_peak[$name]=0 r_codes[$name]="" r_console[$name]=no r_times[$name]=""
done
# measure_once NAME: one run of CMD_NAME, kept in the r_ tables.
measure_once() {
  local -n cmd="CMD_$1"
  local line secs kib code
  line=$("$MEASURE" -o "$WORK/console.$1.txt" "${cmd[@]}")
  read -r secs kib code <<<"$line"
  r_codes[$1]+="${r_codes[$1]:+ }$code"
  r_times[$1]+="${r_times[$1]:+,}$secs"
  if [[ -z ${r_best[$1]} ]] || awk -v a="$secs" -v b="${r_best[$1]}" 'BEGIN { exit !(a < b) }'; then
    r_best[$1]=$secs
  fi
  if ((kib > r_peak[$1])); then r_peak[$1]=$kib; fi
  if [[ -s "$WORK/console.$1.txt" ]]; then r_console[$1]=yes; fi
}
# A round that is not counted first: every program then replaces outputs that exist, as
# the assembler's validation run left them, from a binary in the page cache.
for name in "${real_programs[@]}"; do
  declare -n warm="CMD_$name"
  "${warm[@]}" >/dev/null 2>&1 || true
  unset -n warm
done
for ((run = 0; run < REAL_RUNS; run++)); do
  for name in "${real_programs[@]}"; do
    measure_once "$name"
  done
done

# Each program's problems: exit status, console output, and what it wrote.
declare -A r_problem
for name in "${real_programs[@]}"; do
  problem=""
  for code in ${r_codes[$name]}; do
    [[ $code == 0 ]] || problem="exit status $code"
  done
  if [[ ${r_console[$name]} == yes ]]; then
    problem+="${problem:+; }console output: $(head -c 200 "$WORK/console.$name.txt" | tr '\n' ' ')"
  fi
  r_problem[$name]=$problem
done
r_problem[epromasm]+="${r_problem[epromasm]:+${real_problem:+; }}$real_problem"
r_problem[epromasm_expressions]+="${r_problem[epromasm_expressions]:+${expressions_problem:+; }}"
r_problem[epromasm_expressions]+="$expressions_problem"
# The timed runs rewrote the dependency file: as it was.
if [[ -z $split_problem ]]; then
  depfile=$(depfile_problem)
  split_problem=${depfile:+after the timed runs: $depfile}
fi
r_problem[epromasm_split]+="${r_problem[epromasm_split]:+${split_problem:+; }}$split_problem"
if [[ -n $BEFORE ]]; then
  r_problem[epromasm_before]+="${r_problem[epromasm_before]:+${before_problem:+; }}$before_problem"
fi
if compgen -G "$real_dir/split/.real16k*" >/dev/null; then
  r_problem[epromasm_split]+="${r_problem[epromasm_split]:+; }temporary files left"
fi
declare -A bound_folder=([bound_static]=static [bound]=bound [bound_rename]=rename)
for name in bound_static bound bound_rename; do
  folder=${bound_folder[$name]}
  [[ $(stat -c %s "$real_dir/$folder/real16k.asm.out" 2>/dev/null) == "$real_listing" ]] ||
    r_problem[$name]+="${r_problem[$name]:+; }listing size"
  for ext in t7 p7 u7 r7; do
    [[ $(stat -c %s "$real_dir/$folder/real16k.asm.$ext" 2>/dev/null) == "$real_image" ]] ||
      r_problem[$name]+="${r_problem[$name]:+; }.$ext size"
  done
  if compgen -G "$real_dir/$folder/.real16k*" >/dev/null; then
    r_problem[$name]+="${r_problem[$name]:+; }temporary files left"
  fi
done
if [[ -z $peer_problem ]]; then
  # Two assemblers of the same 6502 program must give the same bytes, and xa's stream holds
  # every code byte; each wrote its listing, report or label list.
  cmp -s "$p.64tass.bin" "$p.acme.bin" ||
    r_problem[acme]+="${r_problem[acme]:+; }binary differs from 64tass's"
  [[ $(stat -c %s "$p.xa.bin" 2>/dev/null) == "$(count code_bytes "${peer_counts[xa]}")" ]] ||
    r_problem[xa]+="${r_problem[xa]:+; }binary size"
  for file in "$p.64tass.lst" "$p.acme.report" "$p.xa.labels"; do
    [[ -s $file ]] || peer_problem+="${peer_problem:+; }no $(basename "$file")"
  done
fi
for name in "${real_programs[@]}"; do
  if [[ -n ${r_problem[$name]} ]]; then
    echo "real-sized program, $name: ${r_problem[$name]}" >&2
  fi
done

{
  for name in "${real_programs[@]}"; do
    # Exit statuses: "0 x30" when every run gave the same.
    read -r -a all <<<"${r_codes[$name]}"
    summary=$(printf '%s\n' "${all[@]}" | sort -u | tr '\n' ',' | sed 's/,$//')
    [[ $summary == *,* ]] || summary="$summary x${#all[@]}"
    verdict=$([[ -z ${r_problem[$name]} ]] && echo yes || echo NO)
    echo "$name ${r_best[$name]} ${r_peak[$name]} ${summary// /_} $verdict ${r_times[$name]}"
  done
} | awk -v rounds="$REAL_RUNS" -v lines="$real_lines" -v labels="$real_labels" \
  -v fwd="$real_forward" -v bwd="$real_backward" -v code="$real_code" -v size="$real_bytes" \
  -v peer_problem="$peer_problem" -v linkage="$linkage" -v before_problem="$before_problem" \
  -v before_commit="$BEFORE_EXPRESSIONS" '
  {
    name[NR] = $1; t[NR] = $2; rss[NR] = $3; st[NR] = $4; cl[NR] = $5; row[$1] = NR
    gsub("_", " ", st[NR])
    # The median of the runs: goal (f) is on it, the best run being the luckiest.
    count = split($6, times, ",")
    for (i = 2; i <= count; i++) {
      v = times[i]
      for (j = i - 1; j >= 1 && times[j] > v; j--) times[j + 1] = times[j]
      times[j + 1] = v
    }
    med[NR] = count % 2 ? times[(count + 1) / 2] : (times[count / 2] + times[count / 2 + 1]) / 2
  }
  END {
    label["epromasm"] = "epromasm"
    label["epromasm_expressions"] = "epromasm, with expressions"
    label["epromasm_split"] = "epromasm, in 12 files, --depfile"
    label["epromasm_before"] = "epromasm before expressions (" before_commit ")"
    label["bound_static"] = "bound (static C)"
    label["bound"] = "C++ bound, in place"
    label["bound_rename"] = "C++ bound --rename"
    label["64tass"] = "64tass"
    label["acme"] = "acme"
    label["xa"] = "xa"
    ms = med[row["bound_static"]]
    me = med[row["epromasm"]]
    te = t[row["epromasm"]]
    printf "\nThe real-sized program: %d lines, %d labels, %d label uses (%d forward, %d backward), %d of 16384 bytes placed, %.0f KB of source; %d rounds, the programs taking turns; epromasm %s. x bound: median over the bound'"'"'s median; x epromasm: best over epromasm'"'"'s best.\n\n",
           lines, labels, fwd + bwd, fwd, bwd, code, size / 1000, rounds, linkage
    printf "| program | median ms | x bound | best ms | x epromasm | peak RSS MiB | exit status | clean |\n"
    printf "|:---|---:|---:|---:|---:|---:|:---|:---|\n"
    for (i = 1; i <= NR; i++) {
      printf "| %s | %.2f | %.2f | %.2f | %.2f | %.1f | %s | %s |\n", label[name[i]], med[i] * 1000,
             med[i] / ms, t[i] * 1000, t[i] / te, rss[i] / 1024, st[i], cl[i]
    }
    clean_asm = cl[row["epromasm"]] == "yes" && cl[row["bound_static"]] == "yes"
    f = me <= 1.5 * ms && clean_asm
    printf "\n- (f) the real-sized program in at most 1.5 x the bound, on the medians: epromasm %.2f ms, the bound %.2f ms: %.2f x, %s%s\n",
           me * 1000, ms * 1000, me / ms, f ? "met" : "FAILED", clean_asm ? "" : " (not a clean run)"
    g = peer_problem == "" && clean_asm
    peers = ""
    n = split("64tass acme xa", peer, " ")
    for (k = 1; k <= n; k++) {
      if (!(peer[k] in row)) { g = 0; continue }
      i = row[peer[k]]
      ok = te < t[i] && cl[i] == "yes"
      if (!ok) g = 0
      peers = peers sprintf("%s%s %.2f ms (%.2f x epromasm)%s", peers == "" ? "" : ", ", peer[k],
                            t[i] * 1000, t[i] / te, cl[i] == "yes" ? "" : " not clean")
    }
    printf "- (g) epromasm faster than 64tass, acme and xa on it: epromasm %.2f ms; %s: %s%s\n",
           te * 1000, peer_problem != "" ? peer_problem (peers == "" ? "" : "; " peers) : peers,
           g ? "met" : "FAILED", clean_asm ? "" : " (not a clean run)"
    tx = t[row["epromasm_expressions"]]
    clean_x = cl[row["epromasm_expressions"]] == "yes"
    l = tx <= 1.1 * te && clean_x && clean_asm
    printf "- (l) its variant with expressions on a quarter of its lines in at most 1.1 x the plain one: %.2f ms, the plain one %.2f ms: %.2f x, %s%s\n",
           tx * 1000, te * 1000, tx / te, l ? "met" : "FAILED", clean_x && clean_asm ? "" : " (not a clean run)"
    ts = t[row["epromasm_split"]]
    clean_s = cl[row["epromasm_split"]] == "yes"
    m = ts <= 1.1 * te && clean_s && clean_asm
    printf "- (m) it split into a main file and 11 included library files, with --depfile, in at most 1.1 x the single file: %.2f ms, the single file %.2f ms: %.2f x, %s%s\n",
           ts * 1000, te * 1000, ts / te, m ? "met" : "FAILED", clean_s && clean_asm ? "" : " (not a clean run)"
    if ("epromasm_before" in row) {
      tp = t[row["epromasm_before"]]
      clean_p = cl[row["epromasm_before"]] == "yes"
      n_goal = te <= 1.05 * tp && clean_p && clean_asm
      printf "- (n) the real-sized program, which has no expression, in at most 1.05 x the tree before expressions: %.2f ms, that tree %.2f ms: %.2f x, %s%s\n",
             te * 1000, tp * 1000, te / tp, n_goal ? "met" : "FAILED", clean_p && clean_asm ? "" : " (not a clean run)"
    } else {
      n_goal = 0
      printf "- (n) the real-sized program against the tree before expressions: not measured, %s: FAILED\n", before_problem
    }
    tb = t[row["bound"]]
    tr = t[row["bound_rename"]]
    mr = med[row["bound_rename"]]
    mb = med[row["bound"]]
    printf "- temporary files and renames (not a goal): the C++ bound with --rename %.2f ms, without %.2f ms: %+.2f ms (%+.0f %%); medians %.2f and %.2f ms: %+.2f ms (%+.0f %%)\n",
           tr * 1000, tb * 1000, (tr - tb) * 1000, (tr - tb) / tb * 100,
           mr * 1000, mb * 1000, (mr - mb) * 1000, (mr - mb) / mb * 100
    printf "- the C++ bound with --rename against the static C bound (not a goal: its renames replace the earlier files, which the static bound removes first as the assembler does, and it has the C++ runtime'"'"'s start-up, mkstemp and fchmod): medians %.2f and %.2f ms: %+.2f ms (%+.0f %%)\n",
           mr * 1000, ms * 1000, (mr - ms) * 1000, (mr - ms) / ms * 100
    exit !(f && g && l && m && n_goal)
  }' >"$WORK/real_report.txt" || failed=1

for n in "${SIZES[@]}"; do
  src="$WORK/bench_$n.asm"
  counts=$("$GEN" --counts "$n" "$src" 2>"$WORK/gen.txt") || { cat "$WORK/gen.txt" >&2; exit 2; }
  bytes[$n]=$(stat -c %s "$src")
  # Labels and recorded label uses get 48 bytes each in the memory budget.
  budget_extra[$n]=$((48 * ($(count labels "$counts") + $(count forward "$counts") +
    $(count backward "$counts"))))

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
  listing=$(listing_problem "$src.out")
  problem+="${problem:+${listing:+; }}$listing"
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
    echo "$n ${bytes[$n]} ${time_asm[$n]} ${time_floor[$n]} ${rss_asm[$n]} ${statuses[$n]// /,} ${clean[$n]} ${budget_extra[$n]}"
  done
} | awk -v runs="$RUNS" -v mib="$MIB" '
  {
    lines[NR] = $1; size[NR] = $2; tasm[NR] = $3; tfloor[NR] = $4; rss[NR] = $5; st[NR] = $6
    cl[NR] = $7; extra[NR] = $8
  }
  END {
    printf "| lines | source MB | epromasm s | floor s | ratio | lines/s | peak RSS MiB | memory budget MiB | exit status | clean |\n"
    printf "|---:|---:|---:|---:|---:|---:|---:|---:|:---|:---|\n"
    memok = 1
    for (i = 1; i <= NR; i++) {
      budget = (2 * size[i] + 32 * lines[i] + extra[i] + 16 * mib) / mib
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
    printf "- (c) peak memory at most 2 x source + 32 bytes a line + 48 bytes a label and a label use + 16 MiB: %s\n",
           memok ? "met" : "FAILED"
    exit !(a && b && memok)
  }' || failed=1

# A source of nothing but line ends, once: peak memory against the same budget (it has no
# label).
blank="$WORK/blank.asm"
"$GEN" --blank "$BLANK_LINES" "$blank" 2>"$WORK/gen.txt" || { cat "$WORK/gen.txt" >&2; exit 2; }
blank_bytes=$(stat -c %s "$blank")
read -r blank_secs blank_kib blank_code <<<"$("$MEASURE" -o "$WORK/console.txt" "$EPROMASM" "$blank")"
problem=""
[[ $blank_code == 0 ]] || problem="exit status $blank_code"
if [[ -s "$WORK/console.txt" ]]; then problem+="${problem:+; }console output"; fi
listing=$(listing_problem "$blank.out")
problem+="${problem:+${listing:+; }}$listing"
rm -f "$blank" "$blank".*
awk -v lines="$BLANK_LINES" -v size="$blank_bytes" -v secs="$blank_secs" -v kib="$blank_kib" \
  -v mib="$MIB" -v problem="$problem" 'BEGIN {
  budget = (2 * size + 32 * lines + 16 * mib) / mib
  peak = kib / 1024
  ok = peak <= budget && problem == ""
  printf "- (e) %d blank lines (%.1f MB), one run: peak memory %.1f MiB, at most 2 x source + 32 bytes a line + 16 MiB = %.1f MiB: %s (%.2f s%s)\n",
         lines, size / 1e6, peak, budget, ok ? "met" : "FAILED", secs,
         problem == "" ? ", a clean run" : "; not clean: " problem
  exit !ok
}' || failed=1

# Labels crafted to collide in the label index, against plain ones.
RUNS=$RUNS bash "$ROOT/bench/crafted_names.sh" "$BUILD" "$WORK" || failed=1

cat "$WORK/real_report.txt"

# The disassembler: four 4096-byte images with every cell written, read back into a source
# as a whole process and timed against the floor reading and writing that source, as the
# assembler is; the source must assemble again, cleanly, to the same four images.
chip="$WORK/chip"
sync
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

# The language server: from a didChange of the real-sized program to its publishDiagnostics,
# through the program's own --lsp over pipes (goal h: a median of at most 20 ms).
"$GEN_PROGRAM" epromasm "$WORK/lsp.asm" >/dev/null
echo
"$BUILD/lsp_latency" "$EPROMASM" "$WORK/lsp.asm" | sed '$s/^/- (h) /' || failed=1

# Each request an editor sends, after a change of the real-sized program, to its answer
# (goal i: every median at most 20 ms); then LSP_CHANGES changes, each followed by every
# request (goal j: the server's peak memory grows by less than 1 MiB after the first 100).
echo
"$BUILD/lsp_requests" latency "$EPROMASM" "$WORK/lsp.asm" | sed '$s/^/- (i) /' || failed=1
echo
"$BUILD/lsp_requests" soak "$EPROMASM" "$WORK/lsp.asm" "$LSP_CHANGES" | sed '$s/^/- (j) /' ||
  failed=1

# One line of many messages: .ORG $2000, then a .BYTE line of N items, every byte past the
# EPROM's end and so each item a message of its own. Timed for the command line (-q: the
# listing, no console), for the server from didOpen to its diagnostics, and for the server's
# semantic tokens of a .BYTE line of N names (a: .EQU 1, .BYTE a,a,...). Goal k: twice the
# items in at most 2.2 x the time, for each. Beside them, not a goal: the command line on a
# .BYTE line of N items that name a label defined further down (<F+1,... and F: .EQU 1), each
# item worked out again in the forward pass.
declare -A line_cli line_open line_tokens line_forward line_problem
for n in "${LINE_ITEMS[@]}"; do
  awk -v n="$n" 'BEGIN {
    printf "\t.ORG $2000\n\t.BYTE 1"
    for (i = 1; i < n; i++) printf ",1"
    printf "\n"
  }' >"$WORK/bytes_$n.asm"
  awk -v n="$n" 'BEGIN {
    printf "a:\t.EQU 1\n\t.ORG $2000\n\t.BYTE a"
    for (i = 1; i < n; i++) printf ",a"
    printf "\n"
  }' >"$WORK/names_$n.asm"
  awk -v n="$n" 'BEGIN {
    printf "\t.ORG $2000\n\t.BYTE <F+1"
    for (i = 1; i < n; i++) printf ",<F+1"
    printf "\nF:\t.EQU 1\n"
  }' >"$WORK/forward_$n.asm"
  problem=""
  for source in bytes forward; do
    best=""
    for ((run = 0; run < LINE_RUNS; run++)); do
      read -r secs kib code <<<"$("$MEASURE" -o "$WORK/console.txt" "$EPROMASM" -q "$WORK/${source}_$n.asm")"
      [[ $code == 1 ]] || problem+="${problem:+; }$source: exit status $code, not 1"
      if [[ -s "$WORK/console.txt" ]]; then problem+="${problem:+; }$source: console output"; fi
      if [[ -z $best ]] || awk -v a="$secs" -v b="$best" 'BEGIN { exit !(a < b) }'; then
        best=$secs
      fi
      if awk -v a="$secs" 'BEGIN { exit !(a > 1) }'; then break; fi
    done
    if [[ $source == bytes ]]; then line_cli[$n]=$best; else line_forward[$n]=$best; fi
    placed=$(grep -c 'Address Exceeds' "$WORK/${source}_$n.asm.out" || true)
    [[ $placed == "$n" ]] || problem+="${problem:+; }$source: $placed placement messages in the listing"
  done
  read -r secs count <<<"$("$BUILD/lsp_requests" open "$EPROMASM" "$WORK/bytes_$n.asm" "$LINE_RUNS")"
  line_open[$n]=$secs
  [[ $count == "$n" ]] || problem+="${problem:+; }$count diagnostics from the server"
  read -r secs count <<<"$("$BUILD/lsp_requests" tokens "$EPROMASM" "$WORK/names_$n.asm" "$LINE_RUNS")"
  line_tokens[$n]=$secs
  # a, .EQU and 1; .ORG and $2000; .BYTE and its names.
  [[ $count == $((n + 6)) ]] || problem+="${problem:+; }$count semantic tokens, not $((n + 6))"
  line_problem[$n]=$problem
  rm -f "$WORK/bytes_$n.asm"* "$WORK/names_$n.asm"* "$WORK/forward_$n.asm"*
done
{
  for n in "${LINE_ITEMS[@]}"; do
    echo "$n ${line_cli[$n]} ${line_open[$n]} ${line_tokens[$n]} ${line_forward[$n]} ${line_problem[$n]:+${line_problem[$n]// /_}}"
  done
} | awk -v runs="$LINE_RUNS" '
  {
    n[NR] = $1; cli[NR] = $2; open[NR] = $3; tok[NR] = $4; fwd[NR] = $5; problem[NR] = $6
    gsub("_", " ", problem[NR])
  }
  END {
    printf "\nOne .BYTE line of N items after .ORG $2000, every item a message; best of up to %d runs, one when a run takes over a second.\n\n", runs
    printf "| items | epromasm -q s | server, didOpen to diagnostics s | server, semanticTokens/full of N names s | epromasm -q, N items of a forward name s | clean |\n"
    printf "|---:|---:|---:|---:|---:|:---|\n"
    clean = 1
    for (i = 1; i <= NR; i++) {
      printf "| %d | %.3f | %.3f | %.3f | %.3f | %s |\n", n[i], cli[i], open[i], tok[i], fwd[i],
             problem[i] == "" ? "yes" : "NO: " problem[i]
      if (problem[i] != "") clean = 0
    }
    rc = cli[NR] / cli[1]; ro = open[NR] / open[1]; rt = tok[NR] / tok[1]
    k = rc <= 2.2 && ro <= 2.2 && rt <= 2.2 && clean
    printf "\n- (k) %d items of one line in at most 2.2 x the time of %d: epromasm %.2f x, the server'"'"'s diagnostics %.2f x, its semantic tokens %.2f x%s: %s\n",
           n[NR], n[1], rc, ro, rt, clean ? "" : " (not a clean run)", k ? "met" : "FAILED"
    printf "- items that name a label defined further down (not a goal): epromasm %.2f x the time of %d\n",
           fwd[NR] / fwd[1], n[1]
    exit !k
  }' || failed=1

exit "$failed"
