#!/usr/bin/env bash
# The two cases that the TCX schema cannot express stay as the TCX format of
# this program demands, and xmllint rejects them for exactly that reason and no
# other: a heart rate of 0 and lap calories above 65535. What the schemas can
# express they accept: a training without samples (no Track, no heart rates,
# the training's start as Id), heart rates stored as NULL or text, and points
# off the globe or on 180 degrees east, in TCX and GPX alike.
#   check_limits.sh SCHEMA_DIR CORVELA LIMITS_SQL OUT_DIR
set -uo pipefail
schemas="$1" corvela="$2" sql="$3" out="$4"
command -v xmllint >/dev/null || { echo "FAIL: xmllint is not installed (scripts/setup.sh installs it)"; exit 1; }
for f in TrainingCenterDatabasev2.xsd tcx-with-extensions.xsd gpx.xsd gpx-with-extensions.xsd; do
  [ -s "$schemas/$f" ] || { echo "FAIL: schema $schemas/$f is missing"; exit 1; }
done
command -v sqlite3 >/dev/null || { echo "FAIL: sqlite3 is not installed (scripts/setup.sh installs it)"; exit 1; }

set -e
rm -rf "$out" && mkdir -p "$out"
sqlite3 "$out/limits.sqlite" <"$sql"
for n in 1 2 3 4; do
  "$corvela" export "$out/limits.sqlite" --format tcx --training "$n" --gps on --out "$out/$n.tcx" >/dev/null
done
"$corvela" export "$out/limits.sqlite" --format gpx --training 4 --out "$out/4.gpx" >/dev/null
set +e

failed=0
fail() { echo "FAIL $*"; failed=$((failed + 1)); }

# check FILE TEXT_CHECK ALLOWED_ERRORS_REGEX REQUIRED_ERROR_REGEX
check() {
  local file="$1" text_check="$2" allowed="$3" required="$4" schema errors status
  if ! awk "$text_check" "$file"; then fail "$file: the written text is not as specified"; fi
  for schema in TrainingCenterDatabasev2.xsd tcx-with-extensions.xsd; do
    errors=$(xmllint --nonet --noout --schema "$schemas/$schema" "$file" 2>&1 >/dev/null | grep 'validity error')
    xmllint --nonet --noout --schema "$schemas/$schema" "$file" >/dev/null 2>&1
    status=$?
    [ "$status" -eq 3 ] || fail "$file against $schema: exit $status, expected 3"
    grep -Eq "$required" <<<"$errors" || fail "$file against $schema: no error matching $required"
    if grep -Ev "$allowed" <<<"$errors" | grep -q .; then
      fail "$file against $schema: other errors:"
      grep -Ev "$allowed" <<<"$errors"
    fi
  done
}

hr0="\\[facet 'minInclusive'\\] The value '0' is less than the minimum value allowed \\('1'\\)"
cal="'70000' is not a valid value of the atomic type 'xs:unsignedShort'"

# valid FILE TEXT_CHECK SCHEMA...
valid() {
  local file="$1" text_check="$2" schema out
  shift 2
  if ! awk "$text_check" "$file"; then fail "$file: the written text is not as specified"; fi
  for schema in "$@"; do
    out=$(xmllint --nonet --noout --schema "$schemas/$schema" "$file" 2>&1) ||
      { fail "$file against $schema:"; echo "$out" | head -5; }
  done
}

valid "$out/1.tcx" '$0 == "      <Id>2015-05-24T08:00:00.000Z</Id>" { id = 1 } /Track>|HeartRateBpm>/ { bad = 1 }
  END { exit !(id && !bad) }' TrainingCenterDatabasev2.xsd tcx-with-extensions.xsd
valid "$out/4.tcx" '/<LongitudeDegrees>-180.000000</ { east = 1 } /<Position>/ { n++ } /<Value>0</ { bad = 1 }
  END { exit !(east && n == 1 && !bad) }' TrainingCenterDatabasev2.xsd tcx-with-extensions.xsd
valid "$out/4.gpx" '/<trkpt / { n++ } /lon="-180.000000"/ { east = 1 } END { exit !(east && n == 2) }' \
  gpx.xsd gpx-with-extensions.xsd
check "$out/2.tcx" '$0 == "              <Value>0</Value>" { ok = 1 } END { exit !ok }' "$hr0" "$hr0"
check "$out/3.tcx" '$0 == "        <Calories>70000</Calories>" { ok = 1 } END { exit !ok }' "$cal" "$cal"

echo "schema limits: 5 files, $failed failures"
[ "$failed" -eq 0 ]
