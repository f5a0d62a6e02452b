#!/usr/bin/env bash
# Builds the fuzz targets and runs each for a short, bounded time. The ones
# that read sources are seeded with every assembly source of the repository
# and get the source dictionary; the image fuzzer grows its own corpus. The
# language server's fuzzer also gets its own seeds (fuzz/seeds/lsp, written by
# fuzz/make_lsp_seeds.sh: a document of 300 labels and every request on it) and
# inputs long enough to hold such a document.
# Fails on any crash, leak, sanitizer report or time-out. Everything it makes stays under build/fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${EPROMASM_FUZZ_SECONDS:-30}"
build=build/fuzz
fuzzers=(assemble_fuzzer line_fuzzer disassemble_fuzzer lsp_fuzzer include_fuzzer detail_fuzzer)
# Room for documents of more than 256 labels, the label table's blocks: without
# it libFuzzer keeps its inputs to 4096 bytes or to the longest seed.
lsp_max_len=16384

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

# The seeds are copied afresh on every run; the corpora grow from run to run.
seeds="$build/seeds"
rm -rf "$seeds"
mkdir -p "$seeds"
count=0
while IFS= read -r -d '' file; do
  count=$((count + 1))
  cp "$file" "$seeds/$count-$(basename "$file")"
done < <(find examples tests -type f -name '*.asm' -print0 | sort -z)
echo "=== fuzz smoke: $count seed files, ${seconds} s per fuzzer"

export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"

pids=()
for fuzzer in "${fuzzers[@]}"; do
  corpus="$build/corpus/$fuzzer"
  artifacts="$build/artifacts/$fuzzer/"
  mkdir -p "$corpus" "$artifacts"
  inputs=(-dict=fuzz/asm.dict "$corpus" "$seeds")
  if [[ $fuzzer == disassemble_fuzzer ]]; then
    inputs=("$corpus")  # its input describes images, not source text
  elif [[ $fuzzer == include_fuzzer ]]; then
    inputs+=(fuzz/seeds/include)  # inputs of several files, cut at "\n--\n"
  elif [[ $fuzzer == lsp_fuzzer ]]; then
    inputs=(-max_len="$lsp_max_len" "${inputs[@]}" fuzz/seeds/lsp)
  fi
  "$build/fuzz/$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts" -print_final_stats=1 \
    "${inputs[@]}" >"$build/$fuzzer.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!fuzzers[@]}"; do
  fuzzer="${fuzzers[$i]}"
  log="$build/$fuzzer.log"
  status=0
  wait "${pids[$i]}" || status=$?
  # A report that did not end the process still counts.
  if ((status != 0)) || grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|SUMMARY: ' "$log"; then
    failed=1
    echo "--- $fuzzer FAILED (exit status $status); the end of $log:"
    tail -n 60 "$log"
    ls -l "$build/artifacts/$fuzzer/" || true
  else
    echo "--- $fuzzer passed"
    grep -E '^#[0-9]+[[:space:]]+DONE|^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$log" || true
  fi
done
exit "$failed"
