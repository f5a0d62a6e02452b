#!/usr/bin/env bash
# The Debian package as a user gets it: builds the program preset and its
# package, installs the package with dpkg into a scratch root, runs what was
# installed (--version, the example program, whose listing and images must
# be those of the build's own program), reads the manual page with man,
# checks that Vim and Neovim find the editor files where the package puts
# them, runs lintian where it is installed (no error but those the package
# overrides), and removes the package again.
#
# Usage: tests/package_test.sh. Exits 77 (skipped) without dpkg or when not
# run as root (the package's files must be owned by root as dpkg installs
# them).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

if ! command -v dpkg >/dev/null 2>&1 || ! command -v dpkg-deb >/dev/null 2>&1; then
  echo "SKIP: the package test needs dpkg, which is not installed"
  exit 77
fi
if [[ "$(id -u)" != 0 ]]; then
  echo "SKIP: the package test installs with dpkg and must run as root"
  exit 77
fi

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

work=$(mktemp -d "${TMPDIR:-/tmp}/epromasm-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

build=build/program
cmake --preset program >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; fail "configure"; }
cmake --build --preset program --target epromasm -j "$(nproc)" >"$work/build.log" 2>&1 ||
  { cat "$work/build.log" >&2; fail "build"; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ -n $version ]] || fail "no project version in $build/CMakeCache.txt"
[[ "$("$build/epromasm" --version)" == "epromasm $version" ]] ||
  fail "the build's --version is not $version"

(cd "$build" && cpack -G DEB -B "$work/pack") >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack"; }
package="$work/pack/epromasm_${version}_amd64.deb"
[[ -f $package ]] || { ls "$work/pack" >&2; fail "no package $(basename "$package")"; }
[[ "$(dpkg-deb -f "$package" Package Version Architecture)" == \
  "Package: epromasm"$'\n'"Version: $version"$'\n'"Architecture: amd64" ]] ||
  fail "control fields: $(dpkg-deb -f "$package" Package Version Architecture)"

# A root with an empty dpkg database: dpkg installs there as it would in /.
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
dpkg --root="$root" --log=/dev/null -i "$package" >"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log" >&2; fail "dpkg -i"; }

usr="$root/usr"
for file in bin/epromasm share/man/man1/epromasm.1.gz \
  share/doc/epromasm/README.md share/doc/epromasm/copyright \
  share/doc/epromasm/changelog.Debian.gz share/lintian/overrides/epromasm \
  share/vim/vimfiles/{ftdetect,ftplugin,syntax,compiler}/epromasm.vim \
  share/nvim/site/{ftdetect,ftplugin,syntax,compiler}/epromasm.vim \
  share/nvim/site/plugin/epromasm.lua; do
  [[ -f "$usr/$file" ]] || fail "the package has no /usr/$file"
done
head -1 "$usr/share/doc/epromasm/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
zcat "$usr/share/doc/epromasm/changelog.Debian.gz" | head -1 |
  grep -q "^epromasm ($version) " || fail "the changelog's newest entry is not $version"

# The installed program, on its own.
program="$usr/bin/epromasm"
[[ "$("$program" --version)" == "epromasm $version" ]] || fail "installed --version: $("$program" --version)"
mkdir "$work/installed" "$work/built"
cp examples/demo.asm "$work/installed/demo.asm"
cp examples/demo.asm "$work/built/demo.asm"
(cd "$work/installed" && "$program" -q demo.asm) || fail "the installed program exited with $?"
(cd "$work/built" && "$repo/$build/epromasm" -q demo.asm) || fail "the built program exited with $?"
for extension in out t7 p7 u7 r7; do
  cmp "$work/built/demo.asm.$extension" "$work/installed/demo.asm.$extension" ||
    fail "demo.asm.$extension differs from the built program's"
done

if command -v man >/dev/null 2>&1; then
  MANWIDTH=80 man --warnings -l "$usr/share/man/man1/epromasm.1.gz" >"$work/man.txt" 2>"$work/man.err" ||
    fail "man exited with $?"
  [[ ! -s "$work/man.err" ]] || { cat "$work/man.err" >&2; fail "man warnings"; }
  grep -q '^SYNOPSIS' "$work/man.txt" || fail "man printed no SYNOPSIS"
  grep -q "epromasm $version" "$work/man.txt" || fail "the manual page does not show $version"
else
  echo "man is not installed: the installed manual page is not read"
fi

# The editors find the files where the package puts them: that folder on
# the runtime path (as /usr/share/... is for the system's editors) makes an
# epromasm source of file type epromasm, highlighted, with the compiler set.
printf '\t.ORG 0\nstart:\tnop\n' >"$work/prog.asm"
check_editor() {
  local name=$1 site=$2
  shift 2
  local report="$work/$name.report"
  "$@" --cmd "set runtimepath^=$site" --cmd 'filetype plugin on' --cmd 'syntax on' \
    -c "call writefile([&filetype, get(b:, 'current_syntax', ''), get(b:, 'current_compiler', '')], '$report')" \
    -c 'qall!' "$work/prog.asm" </dev/null >"$work/$name.out" 2>&1 || true
  [[ "$(tr '\n' ' ' <"$report" 2>/dev/null)" == "epromasm epromasm epromasm " ]] ||
    { cat "$work/$name.out" "$report" >&2 2>/dev/null; fail "$name does not find the package's files in $site"; }
  echo "$name: file type, syntax and compiler from $site"
}
if command -v nvim >/dev/null 2>&1; then
  check_editor nvim "$usr/share/nvim/site" nvim --headless -u NONE -i NONE -n
  # -u NONE loads no plugin; --clean loads those on the runtime path.
  nvim --headless --clean -n --cmd "set runtimepath^=$usr/share/nvim/site" \
    -c "lua vim.fn.writefile({vim.inspect(vim.g.epromasm_command)}, '$work/nvim.plugin')" \
    -c 'qall!' </dev/null >/dev/null 2>&1 || true
  grep -q '"epromasm", "--lsp"' "$work/nvim.plugin" 2>/dev/null ||
    fail "Neovim does not load the language client plugin from the package"
fi
if command -v vim >/dev/null 2>&1; then
  check_editor vim "$usr/share/vim/vimfiles" vim -N -u NONE -i NONE -n -es
fi

if command -v lintian >/dev/null 2>&1; then
  # Root may run lintian on a package it built itself.
  status=0
  lintian --allow-root --fail-on error "$package" >"$work/lintian.txt" 2>&1 || status=$?
  cat "$work/lintian.txt"
  ((status == 0)) || fail "lintian exited with $status: an error the package does not override"
  grep -q "^epromasm: statically-linked-binary" "$usr/share/lintian/overrides/epromasm" ||
    fail "the overrides file does not override statically-linked-binary"
else
  echo "lintian is not installed: the package is not checked by it"
fi

dpkg --root="$root" --log=/dev/null -r epromasm >"$work/dpkg-r.log" 2>&1 ||
  { cat "$work/dpkg-r.log" >&2; fail "dpkg -r"; }
left=$(find "$root/usr" -type f 2>/dev/null || true)
[[ -z $left ]] || fail "removing the package left: $left"
echo "package epromasm_${version}_amd64.deb built, installed, run and removed"
