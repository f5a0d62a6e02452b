#!/usr/bin/env bash
# Neovim's built-in LSP client against the real server, `epromasm --lsp`,
# started by the shipped Neovim plugin (editors/nvim/plugin/epromasm.lua):
# a program with an error and a warning, and its diagnostics, hovers, jumps
# to definitions, references and renames as Neovim shows and applies them,
# asked for with the keys the plugin maps; the mappings it leaves alone (the
# user's own, all with g:epromasm_no_mappings), and completion through the
# omnifunc it sets.
#
# Usage: nvim_lsp_test.sh EPROMASM_BINARY. Exits 77 (skipped) without nvim,
# except under CI=true, where a missing nvim fails.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
binary=$1

if ! command -v nvim >/dev/null 2>&1; then
  if [[ "${CI:-}" == true ]]; then
    echo "FAIL: nvim is not installed, and CI must run this test" >&2
    exit 1
  fi
  echo "SKIP: nvim is not installed"
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/epromasm-nvim.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/files"
settings="let g:binary = '$binary' | let g:editors = '$root/editors'"
settings+=" | let g:work = '$work/files' | let g:report = '$work/report'"
status=0
timeout 120 nvim --headless -u NONE -i NONE -n --cmd "$settings" \
  -c "luafile $here/nvim_lsp_test.lua" </dev/null >"$work/output" 2>&1 || status=1
if [[ ! -s "$work/report" ]]; then
  status=1
  echo "FAIL: nvim wrote no report"
fi
cat "$work/report" 2>/dev/null || true
if [[ $status != 0 ]]; then
  echo "--- nvim's output:"
  cat "$work/output"
fi
exit "$status"
