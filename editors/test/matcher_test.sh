#!/usr/bin/env bash
# The GitHub Actions problem matcher of editors/github.
#
# Usage: matcher_test.sh WORK_DIR (unused: nothing is installed). Exits 77
# (skipped) without node, except under CI.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/node_env.sh"

require_node
node "$here/matcher_test.js" "$(dirname "$here")/github/epromasm-problem-matcher.json"
