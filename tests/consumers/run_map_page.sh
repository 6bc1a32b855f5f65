#!/usr/bin/env bash
# Runs the browser test.
set -euo pipefail
command -v node >/dev/null || { echo "FAIL: node is not installed (scripts/setup.sh installs it)"; exit 1; }
exec node "$(dirname "$0")/map_page.cjs" "$@"
