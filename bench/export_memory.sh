#!/usr/bin/env bash
# Peak resident memory of the export of one training of 3 million samples with
# GPS (make_sample_db --preset long), in every format, against what the same
# export needs when its target is refused after the load (a missing folder):
# the difference is the writer's, and it must not grow with the file.
#
#   bench/export_memory.sh [BUILD]      BUILD defaults to build-bench
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD="${1:-${BUILD:-build-bench}}"
DB="$BUILD/long.sqlite"
OUT="$(mktemp -d)"
trap 'rm -rf "$OUT"' EXIT

command -v /usr/bin/time >/dev/null || { echo "export_memory.sh: /usr/bin/time is missing (apt-get install time)" >&2; exit 1; }
[ -x "$BUILD/src/corvela" ] && [ -x "$BUILD/tools/make_sample_db" ] ||
  { echo "export_memory.sh: build corvela and make_sample_db in $BUILD first" >&2; exit 1; }
# Without trainings the tool loads every sample and point: one training of them all.
[ -f "$DB" ] || "$BUILD/tools/make_sample_db" --out "$DB" --preset long --empty-events >/dev/null

peak_mb() {
  /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1 | awk '{ printf "%.0f", $1 / 1024 }'
}
loaded="$(peak_mb "$BUILD/src/corvela" export "$DB" --format tcx --out "$OUT/missing/t.tcx" || true)"
printf '%-34s %8s %10s %8s\n' "run" "peak MB" "file MB" "writer MB"
printf '%-34s %8s %10s %8s\n' "loaded, target refused" "$loaded" "-" "-"
for fmt in tcx gpx html fit; do
  peak="$(peak_mb "$BUILD/src/corvela" export "$DB" --format "$fmt" --out "$OUT/t.$fmt")"
  size="$(wc -c <"$OUT/t.$fmt" | awk '{ printf "%.0f", $1 / 1048576 }')"
  printf '%-34s %8s %10s %8s\n' "export --format $fmt" "$peak" "$size" "$((peak - loaded))"
  rm -f "$OUT/t.$fmt"
done
