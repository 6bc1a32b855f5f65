#!/usr/bin/env bash
# Installs what is missing, builds, and shows a companion database: in the
# window where a display exists, otherwise with the command-line tool (list,
# then every training exported in every format to ./export/).
# Without an argument a sample database is made first.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/setup.sh
scripts/build.sh -DCORVELA_GUI=ON -DCORVELA_TESTS=OFF

db="${1:-}"
if [ -z "$db" ]; then
  db="$root/sample/pulsedb.sqlite"
  if [ ! -f "$db" ]; then
    mkdir -p "$root/sample"
    build/tools/make_sample_db --seed 1 --out "$db"
  fi
fi

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/src/CorvelaReader "$db"
fi
build/src/corvela list "$db"
mkdir -p export
for fmt in tcx gpx html fit; do
  build/src/corvela export "$db" --format "$fmt" --all --dir export
done
