#!/usr/bin/env bash
# Installs a build into a fresh prefix, then runs what was installed: the
# program on a small source, and the manual page through man and groff with
# every warning on. The options of --help and of the manual must be the same.
#
# Usage: install_test.sh BUILD_DIR VERSION. Exits 77 (skipped) when neither
# man nor groff is there to read the page.
set -euo pipefail

build=$1
version=$2

work=$(mktemp -d "${TMPDIR:-/tmp}/epromasm-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
  { cat "$work/install.log" >&2; fail "cmake --install"; }

program="$prefix/bin/epromasm"
page="$prefix/share/man/man1/epromasm.1"
[[ -x $program ]] || fail "no executable $program"
[[ -f $page ]] || fail "no manual page $page"

# The installed program runs on its own.
[[ "$("$program" --version)" == "epromasm $version" ]] || fail "--version: $("$program" --version)"
mkdir "$work/src" "$work/out"
printf 'start:\tnop\n\tjmp start\n' >"$work/src/prog.asm"
"$program" -q -o "$work/out" "$work/src/prog.asm" || fail "assembling exited with $?"
# nop is 5f at address 0, jmp start 58 at address 1.
[[ "$(od -An -tx1 -N1 "$work/out/prog.asm.t7" | tr -d ' ')" == 5f ]] || fail ".t7 byte 0"
[[ "$(od -An -tx1 -N1 "$work/out/prog.asm.p7" | tr -d ' ')" == 58 ]] || fail ".p7 byte 0"
[[ -f "$work/out/prog.asm.out" ]] || fail "no listing in the output directory"
[[ -z "$(ls -A "$work/src" | grep -v '^prog.asm$' || true)" ]] || fail "files beside the source"

have_man=no have_groff=no
command -v man >/dev/null 2>&1 && have_man=yes
command -v groff >/dev/null 2>&1 && have_groff=yes
if [[ $have_man == no && $have_groff == no ]]; then
  echo "neither man nor groff is installed: the manual page is not checked"
  exit 77
fi

# Every warning of the formatter counts.
if [[ $have_groff == yes ]]; then
  groff -man -Tutf8 -ww -z "$page" 2>"$work/groff.err" || fail "groff exited with $?"
  [[ ! -s "$work/groff.err" ]] || { cat "$work/groff.err" >&2; fail "groff warnings"; }
  groff -man -Tascii -P-cbou "$page" >"$work/page.txt" 2>/dev/null
fi
if [[ $have_man == yes ]]; then
  MANWIDTH=80 man --warnings -l "$page" >"$work/man.txt" 2>"$work/man.err" ||
    fail "man exited with $?"
  [[ ! -s "$work/man.err" ]] || { cat "$work/man.err" >&2; fail "man warnings"; }
  grep -q '^SYNOPSIS' "$work/man.txt" || fail "man printed no SYNOPSIS"
  [[ $have_groff == yes ]] || cp "$work/man.txt" "$work/page.txt"
fi

# The options as --help shows them (the first column of its option lines)
# and as the manual's OPTIONS section tags them: a tag stands at the
# section's indent, the text under it deeper.
"$program" --help | awk -F '  +' '/^  -/ { print $2 }' | sort >"$work/help.options"
awk '/^OPTIONS/ { on = 1; next } /^[A-Z]/ { on = 0 }
     on && /^              [^ ]/ && previous ~ /^       -/ { sub(/^ +/, "", previous); print previous }
     { previous = $0 }' "$work/page.txt" | sort >"$work/man.options"
[[ -s "$work/help.options" ]] || fail "--help lists no option"
diff -u "$work/help.options" "$work/man.options" >&2 || fail "--help and the manual differ"
echo "installed program, $(wc -l <"$work/help.options") options and the manual page checked"
