# Sourced by the tests that run node: finds the tools a test needs, and
# installs a package's locked modules into a folder of its own under the
# build tree, so that tests run in parallel, and the builds of one checkout,
# never share one.

# require_tools TOOL...: exits 77 (skipped) when one of them is missing;
# under CI that is a failure.
require_tools() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      if [[ "${CI:-}" == true ]]; then
        echo "FAIL: $tool is not installed, and CI must run this test" >&2
        exit 1
      fi
      echo "SKIP: $tool is not installed"
      exit 77
    fi
  done
}

require_node() {
  require_tools node npm
}

# install_locked SOURCE_DIR DEST_DIR: npm ci of SOURCE_DIR's package.json and
# package-lock.json in DEST_DIR. A second run with the same two files finds
# the modules in place and installs nothing. Install scripts are not run:
# nothing used here builds anything at install time.
install_locked() {
  local source=$1 dest=$2
  mkdir -p "$dest"
  if [[ -d "$dest/node_modules" ]] && cmp -s "$source/package.json" "$dest/package.json" &&
    cmp -s "$source/package-lock.json" "$dest/node_modules/.installed-lock"; then
    return 0
  fi
  cp "$source/package.json" "$source/package-lock.json" "$dest/"
  (cd "$dest" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error) >&2 || {
    echo "FAIL: npm ci in $dest" >&2
    return 1
  }
  # Inside node_modules: npm ci removes it with the modules, and vsce leaves
  # it out of the package.
  cp "$source/package-lock.json" "$dest/node_modules/.installed-lock"
}
