#!/usr/bin/env bash
# Runs the programs from the disk image, read-only as a user gets it: corvela's
# version, list and chart on the sample database, and the window's screenshot.
#   packaging/macos/check_dmg.sh DMG MAKE_SAMPLE_DB
set -euo pipefail
dmg="$1" make_db="$2"
work="$(mktemp -d)"
hdiutil attach -readonly -nobrowse -mountpoint "$work/volume" "$dmg" >/dev/null
trap 'hdiutil detach "$work/volume" >/dev/null || true; rm -rf "$work"' EXIT
app="$work/volume/CorvelaReader.app"
corvela="$app/Contents/MacOS/corvela"

"$corvela" --version
"$make_db" --out "$work/pulsedb.sqlite" --seed 1 >/dev/null
lines="$("$corvela" list "$work/pulsedb.sqlite" | wc -l | tr -d ' ')"
[ "$lines" -eq 12 ] || { echo "corvela list: $lines lines, not 12" >&2; exit 1; }
"$corvela" chart "$work/pulsedb.sqlite" --training 2 --out "$work/chart.png"
"$app/Contents/MacOS/CorvelaReader" --screenshot "$work/window.png" "$work/pulsedb.sqlite"
for png in chart.png window.png; do
  file -b "$work/$png" | grep -q '^PNG image data' || { echo "$png: $(file -b "$work/$png")" >&2; exit 1; }
done
echo "check_dmg: the programs ran from $(basename "$dmg")"
