#!/usr/bin/env bash
# Runs the browser test, skipping (77) only when node itself is missing.
set -euo pipefail
command -v node >/dev/null || { echo "SKIP: node is not installed"; exit 77; }
exec node "$(dirname "$0")/map_page.cjs" "$@"
