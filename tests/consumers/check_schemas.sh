#!/usr/bin/env bash
# Every exported TCX and GPX file validates against the published schemas, alone
# and with the Garmin extension schemas. A TCX that holds one of the two cases
# the TCX schema cannot express (heart rate 0, lap calories above 65535) must
# instead be rejected: those are written as the format demands.
#   check_schemas.sh SCHEMA_DIR TCX_DIR GPX_DIR
set -uo pipefail
schemas="$1" tcx_dir="$2" gpx_dir="$3"
command -v xmllint >/dev/null || { echo "FAIL: xmllint is not installed (scripts/setup.sh installs it)"; exit 1; }
for f in TrainingCenterDatabasev2.xsd tcx-with-extensions.xsd gpx.xsd gpx-with-extensions.xsd; do
  [ -s "$schemas/$f" ] || { echo "FAIL: schema $schemas/$f is missing"; exit 1; }
done

failed=0 checked=0
validate() {  # validate SCHEMA FILE EXPECTED_STATUS
  local out status
  out=$(xmllint --nonet --noout --schema "$schemas/$1" "$2" 2>&1)
  status=$?
  checked=$((checked + 1))
  if [ "$status" -ne "$3" ]; then
    echo "FAIL $2 against $1: exit $status, expected $3"
    echo "$out" | head -5
    failed=$((failed + 1))
  fi
}

# Prints why a TCX file cannot validate, or nothing.
schema_limit() {
  awk '
    /<Value>0<\/Value>/ { hr0 = 1 }
    /<Calories>/ { v = $0; gsub(/[^0-9-]/, "", v); if (v + 0 > 65535) cal = 1 }
    END {
      if (hr0) print "heart rate 0"
      if (cal) print "calories above 65535"
    }' "$1"
}

shopt -s nullglob
tcx=("$tcx_dir"/*.tcx) gpx=("$gpx_dir"/*.gpx)
if [ ${#tcx[@]} -eq 0 ] || [ ${#gpx[@]} -eq 0 ]; then
  echo "FAIL: no files to check in $tcx_dir or $gpx_dir"
  exit 1
fi
for f in "${tcx[@]}"; do
  limit=$(schema_limit "$f")
  expected=0
  if [ -n "$limit" ]; then
    expected=3
    echo "expected invalid ($limit): $f"
  fi
  validate TrainingCenterDatabasev2.xsd "$f" "$expected"
  validate tcx-with-extensions.xsd "$f" "$expected"
done
for f in "${gpx[@]}"; do
  validate gpx.xsd "$f" 0
  validate gpx-with-extensions.xsd "$f" 0
done
echo "xmllint: ${#tcx[@]} TCX and ${#gpx[@]} GPX files, $checked checks, $failed failed"
[ "$failed" -eq 0 ]
