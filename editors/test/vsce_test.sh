#!/usr/bin/env bash
# Builds the VS Code extension with @vscode/vsce, as a user would (npm ci,
# then vsce package, which copies the grammar in), then checks what the .vsix
# holds and what the extension starts.
#
# Usage: vsce_test.sh WORK_DIR. Exits 77 (skipped) without node or npm, or
# with a node older than 18, except under CI.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
editors=$(dirname "$here")
source "$here/node_env.sh"

require_node
# The packaging tool's modules are pinned (package.json's overrides) to
# versions that run on Node.js 18, Debian 12's own; later ones need 20.
if (($(node -p 'process.versions.node.split(".")[0]') < 18)); then
  if [[ "${CI:-}" == true ]]; then
    echo "FAIL: node $(node --version) is older than 18, and CI must run this test" >&2
    exit 1
  fi
  echo "SKIP: node $(node --version) is older than 18"
  exit 77
fi
work=$1
# The extension reads the grammar from ../textmate: the same layout here.
stage="$work/src"
mkdir -p "$stage/vscode" "$stage/textmate"
cp "$editors/textmate/epromasm.tmLanguage.json" "$stage/textmate/"
find "$editors/vscode" -maxdepth 1 -type f -exec cp {} "$stage/vscode/" \;
rm -rf "$stage/vscode/syntaxes" "$work/epromasm.vsix"
install_locked "$editors/vscode" "$stage/vscode"

(cd "$stage/vscode" && node_modules/.bin/vsce package --skip-license --allow-missing-repository --out "$work/epromasm.vsix") ||
  { echo "FAIL: vsce package" >&2; exit 1; }
NODE_PATH="$stage/vscode/node_modules" node "$here/vsce_check.js" "$work/epromasm.vsix" "$editors"
