#!/usr/bin/env bash
# The TextMate grammar, tokenized by vscode-textmate on vscode-oniguruma (the
# engine VS Code uses), against the fixture's table of expected scopes.
#
# Usage: grammar_test.sh WORK_DIR. Exits 77 (skipped) without node or npm,
# except under CI.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
editors=$(dirname "$here")
source "$here/node_env.sh"

require_node
work=$1
install_locked "$here" "$work"
NODE_PATH="$work/node_modules" node "$here/grammar_test.js" \
  "$editors/textmate/epromasm.tmLanguage.json" "$here/fixture.asm" "$(dirname "$editors")/README.md"
