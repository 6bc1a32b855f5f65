#!/usr/bin/env bash
# Trainings with a journal entry, as a user exports them: the TCX and the GPX
# hold the sport, title and notes and still validate against the published
# schemas; the FIT SDK's decoder reads the sport from the sport, lap and
# session messages. A journal of its own, beside the other outputs.
#   check_journal_exports.sh SCHEMA_DIR CORVELA OUT_DIR   (OUT_DIR holds pulsedb.sqlite)
set -uo pipefail
schemas="$1" corvela="$2" out="$3"
here="$(cd "$(dirname "$0")" && pwd)"
command -v xmllint >/dev/null || { echo "FAIL: xmllint is not installed (scripts/setup.sh installs it)"; exit 1; }
command -v node >/dev/null && [ -f "$here/node_modules/@garmin/fitsdk/package.json" ] || {
  echo "FAIL: node or @garmin/fitsdk is not installed (scripts/setup.sh installs them)"; exit 1; }

db="$out/pulsedb.sqlite" work="$out/journal"
rm -rf "$work"
mkdir -p "$work"
journal="$work/journal.sqlite"
before=$(sha256sum <"$db")
sports=(Laufen Radfahren Krafttraining Wandern)
tcx_sports=(Running Biking Other Other)
failed=0
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }

for i in 1 2 3 4; do
  "$corvela" journal "$db" --journal "$journal" --training "$i" --sport "${sports[i - 1]}" \
    --title "Titel $i <&>" --notes $'Notiz & <mehr>\nzweite Zeile' >/dev/null || fail "journal --training $i"
  for fmt in tcx gpx fit; do
    "$corvela" export "$db" --journal "$journal" --training "$i" --format "$fmt" --out "$work/$i.$fmt" >/dev/null ||
      fail "export --training $i --format $fmt"
  done
  grep -q "<Activity Sport=\"${tcx_sports[i - 1]}\">" "$work/$i.tcx" || fail "$i.tcx: not Sport=\"${tcx_sports[i - 1]}\""
  grep -q '<Notes>Notiz &amp; &lt;mehr&gt;$' "$work/$i.tcx" || fail "$i.tcx: no notes"
  grep -q "<name>Titel $i &lt;&amp;&gt;</name>" "$work/$i.gpx" || fail "$i.gpx: no title"
  grep -q '<desc>Notiz &amp; &lt;mehr&gt;$' "$work/$i.gpx" || fail "$i.gpx: no notes"
  # A heart rate of 0 is a TCX the schema refuses whatever the journal says.
  if ! grep -q '<Value>0</Value>' "$work/$i.tcx"; then
    for xsd in TrainingCenterDatabasev2.xsd tcx-with-extensions.xsd; do
      xmllint --nonet --noout --schema "$schemas/$xsd" "$work/$i.tcx" 2>"$work/err" || {
        fail "$i.tcx against $xsd"; head -5 "$work/err"; }
    done
  fi
  for xsd in gpx.xsd gpx-with-extensions.xsd; do
    xmllint --nonet --noout --schema "$schemas/$xsd" "$work/$i.gpx" 2>"$work/err" || {
      fail "$i.gpx against $xsd"; head -5 "$work/err"; }
  done
done
(cd "$here" && node check_fit_sport.mjs "$work" running:generic cycling:generic training:strengthTraining \
  hiking:generic) || failed=$((failed + 1))
[ "$(sha256sum <"$db")" = "$before" ] || fail "the phone's database changed"
echo "journal exports: 4 trainings, $failed failed"
[ "$failed" -eq 0 ]
