#!/usr/bin/env bash
# Runs the Makefile of the README (taken from the README itself, so that the
# two cannot drift apart) on a program in several files: the first make
# assembles it, a make with nothing changed does nothing, and a change to
# an included file, to a file found through -I or to an .INCBIN file makes
# it assemble again; a file removed with its .INCLUDE line does not stop
# make.
#
# Usage: make_example_test.sh EPROMASM README. Exits 77 (skipped) when make
# is not installed.
set -euo pipefail

program=$1
readme=$2

if ! command -v make >/dev/null 2>&1; then
  echo "make is not installed: the README's Makefile is not run"
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/epromasm-make.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The README's one block of make.
awk '/^```make$/ { inside = 1; next } /^```$/ { inside = 0 } inside' "$readme" >"$work/Makefile"
grep -q -- '--depfile' "$work/Makefile" || fail "no Makefile with --depfile in $readme"
grep -q '^-include ' "$work/Makefile" || fail "the README's Makefile reads no dependency file"

cd "$work"
mkdir -p src/lib inc
printf '\t.INCLUDE "lib/io.asm"\n\t.INCLUDE "ports.asm"\n\t.INCBIN "font.bin"\n\tout PORT\n' \
  >src/main.asm
printf '\tnop\n' >src/lib/io.asm
printf 'PORT:\t.EQU 3\n' >inc/ports.asm
printf '\x3c' >src/font.bin

runs=0
# make, and whether it ran the assembler (it echoes the command).
assemble() {
  make EPROMASM="$program" >"$work/make.log" 2>&1 || { cat "$work/make.log" >&2; fail "make: $1"; }
  if grep -q -- '--depfile' "$work/make.log"; then
    runs=$((runs + 1))
    return 0
  fi
  return 1
}
up_to_date() {
  make -q EPROMASM="$program" >/dev/null 2>&1
}
# The first bytes of .t7 (even addresses) and .p7 (odd), in hexadecimal.
bytes() {
  echo "$(od -An -tx1 -N2 src/main.asm.t7 | tr -d ' ')/$(od -An -tx1 -N2 src/main.asm.p7 | tr -d ' ')"
}
# A change a second later: make compares times, which may be coarse.
change() {
  sleep 1
  printf "$2" >"$1"
}

# nop (5f) at 0, the font byte (3c) at 1, out PORT (93) at 2.
assemble "first run" || fail "the first make did not assemble"
[[ $(bytes) == 5f93/3cff ]] || fail "first images: $(bytes)"
[[ -f src/main.asm.d ]] || fail "no dependency file"
up_to_date || fail "make -q wants to assemble again with nothing changed"
if assemble "nothing changed"; then
  fail "make assembled again with nothing changed"
fi

change src/lib/io.asm '\tclr\n'
up_to_date && fail "make -q sees no change after an included file changed"
assemble "included file changed" || fail "an included file changed, and make did not assemble"
[[ $(bytes) == 0093/3cff ]] || fail "images after the included file changed: $(bytes)"
up_to_date || fail "make -q wants to assemble again after the rebuild"

change inc/ports.asm 'PORT:\t.EQU 4\n'
assemble "file of -I changed" || fail "a file found through -I changed, and make did not assemble"
[[ $(bytes) == 0094/3cff ]] || fail "images after the port changed: $(bytes)"

change src/font.bin '\x7e'
assemble ".INCBIN file changed" || fail "an .INCBIN file changed, and make did not assemble"
[[ $(bytes) == 0094/7eff ]] || fail "images after the font changed: $(bytes)"

# The library goes, with its .INCLUDE line: the empty rule for it keeps
# make from stopping at the missing file.
rm src/lib/io.asm
change src/main.asm '\t.INCLUDE "ports.asm"\n\t.INCBIN "font.bin"\n\tout PORT\n'
assemble "included file removed" || fail "the source changed, and make did not assemble"
[[ $(bytes) == 7eff/94ff ]] || fail "images after the library went: $(bytes)"
grep -q 'io.asm' src/main.asm.d && fail "the dependency file still names the removed library"
up_to_date || fail "make -q wants to assemble again after the library went"

echo "the README's Makefile assembled $runs times, each time a file of the program changed"
