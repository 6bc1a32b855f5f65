#!/usr/bin/env bash
# Makes the sample database and exports every training as TCX, GPX and the
# map page, as a user would: corvela export DB --format F --all --dir DIR.
#   export_sample.sh MAKE_SAMPLE_DB CORVELA OUT_DIR
set -euo pipefail
make_db="$1" corvela="$2" out="$3"

rm -rf "$out"
mkdir -p "$out"/tcx "$out"/gpx "$out"/html "$out"/html-osm "$out"/html-mapquest
"$make_db" --out "$out/pulsedb.sqlite" --seed 1
trainings=$("$corvela" list "$out/pulsedb.sqlite" | wc -l)
for fmt in tcx gpx html; do
  "$corvela" export "$out/pulsedb.sqlite" --format "$fmt" --all --dir "$out/$fmt" >"$out/$fmt.list"
  written=$(wc -l <"$out/$fmt.list")
  files=$(find "$out/$fmt" -name "*.$fmt" | wc -l)
  if [ "$written" -ne "$trainings" ] || [ "$files" -ne "$trainings" ]; then
    echo "$fmt: $trainings trainings, $written lines on stdout, $files files" >&2
    exit 1
  fi
  echo "$fmt: $files files"
done
# The tiles asked for by name, for the browser test.
"$corvela" export "$out/pulsedb.sqlite" --format html --training 1 --tiles osm --dir "$out/html-osm"
"$corvela" export "$out/pulsedb.sqlite" --format html --training 1 --tiles mapquest --dir "$out/html-mapquest"
