#!/usr/bin/env bash
# The Neovim plugin of editors/nvim, driven against a stand-in language
# server (lsp_stand_in.js): it starts `g:epromasm_command`, opens each
# epromasm buffer in one server, and starts a new one after a stop.
#
# Usage: nvim_lsp_test.sh WORK_DIR. Exits 77 (skipped) without nvim or node,
# except under CI.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
editors=$(dirname "$here")
work=$1

source "$here/node_env.sh"
require_tools nvim node

rm -rf "$work"
mkdir -p "$work/files"
settings="let g:editors = '$editors' | let g:work = '$work/files' | let g:log = '$work/report'"
settings+=" | let g:stand_in = '$here/lsp_stand_in.js'"
status=0
nvim --headless -u NONE -i NONE -n --cmd "$settings" -c "luafile $here/nvim_lsp_test.lua" \
  </dev/null >"$work/output" 2>&1 || status=1
if [[ $status != 0 || ! -s "$work/report" ]]; then
  status=1
  echo "FAIL: nvim"
  cat "$work/output"
fi
cat "$work/report" 2>/dev/null || echo "nvim wrote no report"
exit "$status"
