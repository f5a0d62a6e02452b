#!/usr/bin/env bash
# The Vim files (file type, highlighting, file type plugin, compiler) in each
# of Neovim and Vim that is installed.
#
# Usage: vim_test.sh WORK_DIR. Exits 77 (skipped) when neither is installed;
# under CI, Neovim must be there.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
editors=$(dirname "$here")
work=$1

editors_found=()
command -v nvim >/dev/null 2>&1 && editors_found+=(nvim)
command -v vim >/dev/null 2>&1 && editors_found+=(vim)
if [[ "${CI:-}" == true && " ${editors_found[*]-} " != *" nvim "* ]]; then
  echo "FAIL: nvim is not installed, and CI must run this test" >&2
  exit 1
fi
if ((${#editors_found[@]} == 0)); then
  echo "SKIP: neither nvim nor vim is installed"
  exit 77
fi

status=0
for editor in "${editors_found[@]}"; do
  dir="$work/$editor"
  rm -rf "$dir"
  mkdir -p "$dir/files"
  settings="let g:editors = '$editors' | let g:work = '$dir/files' | let g:log = '$dir/report'"
  if [[ $editor == nvim ]]; then
    run=(nvim --headless -u NONE -i NONE -n --cmd "$settings" -S "$here/vim_test.vim")
  else
    run=(vim -N -u NONE -i NONE -n -es --cmd "$settings" -S "$here/vim_test.vim")
  fi
  if ! "${run[@]}" </dev/null >"$dir/output" 2>&1 || [[ ! -s "$dir/report" ]]; then
    status=1
    echo "FAIL: $editor"
    cat "$dir/output"
  fi
  cat "$dir/report" 2>/dev/null || echo "$editor wrote no report"
done
exit "$status"
