#!/usr/bin/env bash
# Every training of the sample database as FIT, read by the FIT SDK's decoder
# (records, heart rates and positions against the TCX of the same training) and
# by GPSBabel (as many positioned points as in that TCX). A reader that is not
# installed fails the test: scripts/setup.sh installs both.
#   check_fit.sh CORVELA OUT_DIR   (OUT_DIR holds pulsedb.sqlite and tcx/)
set -uo pipefail
corvela="$1" out="$2"
here="$(cd "$(dirname "$0")" && pwd)"
command -v node >/dev/null && [ -f "$here/node_modules/@garmin/fitsdk/package.json" ] || {
  echo "FAIL: node or @garmin/fitsdk is not installed (scripts/setup.sh installs them)"; exit 1; }
command -v gpsbabel >/dev/null || { echo "FAIL: gpsbabel is not installed (scripts/setup.sh installs it)"; exit 1; }

rm -rf "$out/fit"
mkdir -p "$out/fit"
"$corvela" export "$out/pulsedb.sqlite" --format fit --all --dir "$out/fit" >/dev/null || {
  echo "FAIL: corvela export --format fit"; exit 1; }

failed=0
(cd "$here" && node check_fit_sdk.mjs "$out/fit" "$out/tcx") || failed=$((failed + 1))

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
n=0 bad=0
for f in "$out"/fit/*.fit; do
  n=$((n + 1))
  tcx="$out/tcx/$(basename "${f%.fit}").tcx"
  if ! gpsbabel -t -i garmin_fit -f "$f" -o unicsv -F "$tmp/read.csv" 2>"$tmp/err"; then
    echo "FAIL $f: gpsbabel could not read it"; cat "$tmp/err"; bad=$((bad + 1)); continue
  fi
  got=$(($(wc -l <"$tmp/read.csv") - 1))
  [ "$got" -lt 0 ] && got=0
  want=$(grep -c "<Position>" "$tcx")
  if [ "$got" -ne "$want" ]; then
    echo "FAIL $f: GPSBabel read $got positioned points, the TCX has $want"; bad=$((bad + 1))
  fi
done
echo "gpsbabel: $n FIT files read, $bad failed"
[ "$bad" -eq 0 ] || failed=$((failed + 1))

[ "$failed" -eq 0 ]
