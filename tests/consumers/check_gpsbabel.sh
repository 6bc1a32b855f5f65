#!/usr/bin/env bash
# GPSBabel reads every exported file back: a GPX with all its points, a TCX with
# one point per trackpoint that carries a position (it drops the others), each
# with the file's position and heart rate.
#   check_gpsbabel.sh TCX_DIR GPX_DIR
set -uo pipefail
tcx_dir="$1" gpx_dir="$2"
command -v gpsbabel >/dev/null || { echo "FAIL: gpsbabel is not installed (scripts/setup.sh installs it)"; exit 1; }

failed=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The columns named in the header line of GPSBabel's unicsv output, one row a line.
columns() {
  awk -F, -v want="$2" '
    NR == 1 { n = split(want, w, ","); for (i = 1; i <= NF; i++) col[$i] = i; next }
    { line = ""
      for (k = 1; k <= n; k++) {
        v = (w[k] in col) ? $(col[w[k]]) : ""
        if (w[k] == "Heartrate" && v == "") v = 0   # unicsv leaves a rate of 0 empty
        if (w[k] != "Heartrate") v = sprintf("%.6f", v)
        line = line (k > 1 ? "," : "") v
      }
      print line }' "$1"
}

shopt -s nullglob
gpx=("$gpx_dir"/*.gpx) tcx=("$tcx_dir"/*.tcx)
if [ ${#gpx[@]} -eq 0 ] || [ ${#tcx[@]} -eq 0 ]; then
  echo "FAIL: no files to read in $gpx_dir or $tcx_dir"
  exit 1
fi

for f in "${gpx[@]}"; do
  if ! gpsbabel -t -i gpx -f "$f" -o unicsv -F "$tmp/read.csv" 2>"$tmp/err"; then
    echo "FAIL $f: gpsbabel could not read it"; cat "$tmp/err"; failed=$((failed + 1)); continue
  fi
  awk -F'"' '/<trkpt / { printf "%.6f,%.6f\n", $2, $4 }' "$f" >"$tmp/expected"
  columns "$tmp/read.csv" "Latitude,Longitude" >"$tmp/got"
  if ! cmp -s "$tmp/expected" "$tmp/got"; then
    echo "FAIL $f: $(wc -l <"$tmp/expected") points in the file, GPSBabel read $(wc -l <"$tmp/got") or others"
    diff "$tmp/expected" "$tmp/got" | head -5
    failed=$((failed + 1))
  fi
done

for f in "${tcx[@]}"; do
  if ! gpsbabel -t -i gtrnctr -f "$f" -o unicsv -F "$tmp/read.csv" 2>"$tmp/err"; then
    echo "FAIL $f: gpsbabel could not read it"; cat "$tmp/err"; failed=$((failed + 1)); continue
  fi
  # Position and heart rate of each trackpoint that has a position.
  awk '
    /<Trackpoint>/ { pos = 0 }
    /<LatitudeDegrees>/ { v = $0; gsub(/<[^>]*>|[ \t]/, "", v); lat = v; pos = 1 }
    /<LongitudeDegrees>/ { v = $0; gsub(/<[^>]*>|[ \t]/, "", v); lon = v }
    /<HeartRateBpm>/ { inhr = 1 }
    inhr && /<Value>/ { v = $0; gsub(/<[^>]*>|[ \t]/, "", v); hr = v; inhr = 0 }
    /<\/Trackpoint>/ && pos { printf "%.6f,%.6f,%d\n", lat, lon, hr }' "$f" >"$tmp/expected"
  columns "$tmp/read.csv" "Latitude,Longitude,Heartrate" >"$tmp/got"
  if ! cmp -s "$tmp/expected" "$tmp/got"; then
    echo "FAIL $f: $(wc -l <"$tmp/expected") positioned trackpoints, GPSBabel read $(wc -l <"$tmp/got") or others"
    diff "$tmp/expected" "$tmp/got" | head -5
    failed=$((failed + 1))
  fi
done

echo "gpsbabel: ${#gpx[@]} GPX and ${#tcx[@]} TCX files read back, $failed failed"
[ "$failed" -eq 0 ]
