#!/usr/bin/env bash
# Measures the speed and memory targets on the large database against the
# sqlite3 shell on the same file, in the same run, and prints a table of
# medians and ratios (docs/performance.md explains each line).
#
#   scripts/bench.sh            everything (about 10 minutes once built)
#   RUNS=3 EXPORT_RUNS=1 scripts/bench.sh
#
# BUILD (default build-bench) is the Release build with the benchmarks; it is
# configured and built when missing, as is GUI_BUILD (default build-bench-gui)
# for the window's measurements unless GUI=0. The databases are generated
# into BUILD on first use. OUT (default BUILD/bench-out) receives the export.
# START_RUNS (default 200) is the number of runs of the tool's start (6).
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD="${BUILD:-build-bench}"
GUI_BUILD="${GUI_BUILD:-build-bench-gui}"
GUI="${GUI:-1}"
RUNS="${RUNS:-5}"
EXPORT_RUNS="${EXPORT_RUNS:-3}"
JOBS="${JOBS:-2}"
OUT="${OUT:-$BUILD/bench-out}"

for tool in sqlite3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench.sh: $tool is missing (apt-get install sqlite3 time)" >&2; exit 1; }
done

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DCORVELA_GUI=OFF -DCORVELA_TESTS=OFF -DCORVELA_BENCH=ON >/dev/null
cmake --build "$BUILD" -j"$JOBS" --target corvela corvela_bench make_sample_db >/dev/null
if [ "$GUI" = 1 ]; then
  cmake -S . -B "$GUI_BUILD" -DCMAKE_BUILD_TYPE=Release -DCORVELA_GUI=ON -DCORVELA_TESTS=OFF \
    -DCORVELA_BENCH=ON >/dev/null
  cmake --build "$GUI_BUILD" -j"$JOBS" --target CorvelaReader corvela_bench_window >/dev/null
fi

DB="$BUILD/large.sqlite"
DB_EMPTY="$BUILD/large-noevents.sqlite"
[ -f "$DB" ] || "$BUILD/tools/make_sample_db" --out "$DB" --preset large
[ -f "$DB_EMPTY" ] || "$BUILD/tools/make_sample_db" --out "$DB_EMPTY" --preset large --empty-events
export QT_QPA_PLATFORM=offscreen

median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# Wall seconds of a command, its output discarded.
seconds() {
  local TIMEFORMAT=%R
  { time "$@" >/dev/null 2>&1; } 2>&1
}
# Wall seconds of one run of a benchmark (its real time is reported in ms).
bench_seconds() {
  local exe="$1" filter="$2"
  CORVELA_BENCH_DB="$3" "$exe" --benchmark_filter="$filter" --benchmark_format=csv 2>/dev/null |
    awk -F, -v f="$filter" '{ gsub(/"/, "", $1) } !done && $1 ~ f && $5 ~ /ms/ { printf "%.4f\n", $3 / 1000; done = 1 }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t) ? "pass" : "MISS" }'; }

rows=()
row() { rows+=("$(printf '%-44s %9s %9s %7s %7s  %s' "$@")"); }

echo "Machine: $(nproc) x $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), $(awk '/MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo), sqlite3 $(sqlite3 --version | cut -d' ' -f1)"
echo "Database: $DB ($(du -h "$DB" | cut -f1)); $RUNS runs (export: $EXPORT_RUNS), medians"

# 1. A selection after the first load, through the training index; the baseline
# runs the two statements a training's own reads would run.
sel_sql="$(CORVELA_BENCH_DB="$DB" "$BUILD/bench/corvela_bench" --print-sql select)"
base=() ours=()
for _ in $(seq "$RUNS"); do
  base+=("$(seconds sqlite3 "$DB" "$sel_sql")")
  ours+=("$(bench_seconds "$BUILD/bench/corvela_bench" 'SelectAfterFirstLoad' "$DB")")
done
b="$(median "${base[@]}")" o="$(median "${ours[@]}")" r="$(ratio "$o" "$b")"
row "1 a later selection (2 loads, 2 pictures)" "$b" "$o" "$r" "0.05 s" "$(verdict "$o" 0.05)"

# 2. The first load, the training index built by it; the baseline runs the
# statements that show the first training, one pass over both tables.
load_sql="$(CORVELA_BENCH_DB="$DB" "$BUILD/bench/corvela_bench" --print-sql load)"
base=() ours=() figures=() window=()
for _ in $(seq "$RUNS"); do
  base+=("$(seconds sqlite3 "$DB" "$load_sql")")
  ours+=("$(bench_seconds "$BUILD/bench/corvela_bench" '^DbFixture/FirstLoad/' "$DB")")
  figures+=("$(bench_seconds "$BUILD/bench/corvela_bench" '^DbFixture/FirstLoadWithFigures/' "$DB")")
  if [ "$GUI" = 1 ]; then
    window+=("$(bench_seconds "$GUI_BUILD/bench/corvela_bench_window" 'WindowFirstLoad' "$DB")")
  fi
done
b="$(median "${base[@]}")" o="$(median "${ours[@]}")" r="$(ratio "$o" "$b")"
row "2 first load (core, 2000 tab texts)" "$b" "$o" "$r" "1.3" "$(verdict "$r" 1.3)"
o="$(median "${figures[@]}")" r="$(ratio "$o" "$b")"
row "2 the same with every training's figures" "$b" "$o" "$r" "1.0" "$(verdict "$r" 1.0)"
if [ "$GUI" = 1 ]; then
  o="$(median "${window[@]}")" r="$(ratio "$o" "$b")"
  row "2 first load (the window, 2000 tabs)" "$b" "$o" "$r" "1.3" "$(verdict "$r" 1.3)"
fi

# 5. Every training's figures; the baseline writes the three tables as CSV.
base=() ours=()
for _ in $(seq "$EXPORT_RUNS"); do
  base+=("$(seconds sqlite3 "$DB" ".mode csv" "SELECT * FROM trainingevent;" "SELECT * FROM fbData;" \
    "SELECT * FROM gpstrack;")")
  ours+=("$(seconds "$BUILD/src/corvela" show "$DB" --all)")
done
b="$(median "${base[@]}")" o="$(median "${ours[@]}")" r="$(ratio "$o" "$b")"
row "5 show --all (2000 trainings' figures)" "$b" "$o" "$r" "1.5" "$(verdict "$r" 1.5)"

# 3. Exporting every training as TCX; the baseline writes the three tables as CSV.
base=() ours=() peaks=()
for _ in $(seq "$EXPORT_RUNS"); do
  base+=("$(seconds sqlite3 "$DB" ".mode csv" "SELECT * FROM trainingevent;" "SELECT * FROM fbData;" \
    "SELECT * FROM gpstrack;")")
  rm -rf "$OUT" && mkdir -p "$OUT"
  read -r wall peak < <(/usr/bin/time -f '%e %M' "$BUILD/src/corvela" export "$DB" --format tcx --all \
    --dir "$OUT" 2>&1 >/dev/null | tail -1)
  ours+=("$wall") peaks+=("$peak")
done
files="$(find "$OUT" -name '*.tcx' | wc -l)" size="$(du -sh "$OUT" | cut -f1)"
rm -rf "$OUT"
b="$(median "${base[@]}")" o="$(median "${ours[@]}")" r="$(ratio "$o" "$b")"
row "3 export --all --format tcx ($files files, $size)" "$b" "$o" "$r" "3" "$(verdict "$r" 3)"
export_peak_mb="$(awk -v k="$(median "${peaks[@]}")" 'BEGIN { printf "%.0f", k / 1024 }')"

# 4. Every sample and point at once: peak resident memory against the bound.
fb="$(sqlite3 "$DB_EMPTY" 'SELECT count(*) FROM fbData WHERE timestamp > 0')"
gps="$(sqlite3 "$DB_EMPTY" 'SELECT count(*) FROM gpstrack WHERE timestamp > 0')"
bound_mb="$(awk -v f="$fb" -v g="$gps" 'BEGIN { printf "%.0f", (1.5 * 8 * (2 * f + 7 * g)) / 1048576 + 150 }')"
bound12_mb="$(awk -v f="$fb" -v g="$gps" 'BEGIN { printf "%.0f", (1.2 * 8 * (2 * f + 7 * g)) / 1048576 + 150 }')"
peak_mb() {
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk '/Maximum resident/ { printf "%.0f", $NF / 1024 }'
}
m="$(peak_mb "$BUILD/src/corvela" show "$DB_EMPTY")"
row "4 corvela show, empty trainingevent (MB)" "-" "$m" "-" "$bound_mb" "$(verdict "$m" "$bound_mb")"
if [ "$GUI" = 1 ]; then
  shot="$(mktemp --suffix=.png)"
  m="$(peak_mb "$GUI_BUILD/src/CorvelaReader" --screenshot "$shot" "$DB_EMPTY")"
  row "4 the window, empty trainingevent (MB)" "-" "$m" "-" "$bound12_mb" "$(verdict "$m" "$bound12_mb")"
  # The window on the large database holds its trainings and the first one's rows.
  first_fb="$(sqlite3 "$DB" "$(echo "$load_sql" | sed -n 3p | sed 's/^SELECT .* FROM fbData/SELECT count(*) FROM fbData/')")"
  first_gps="$(sqlite3 "$DB" "$(echo "$load_sql" | sed -n 5p | sed 's/^SELECT .* FROM gpstrack/SELECT count(*) FROM gpstrack/')")"
  trainings="$(sqlite3 "$DB" 'SELECT count(*) FROM trainingevent')"
  events_fields="$(sqlite3 "$DB" "SELECT count(*) FROM pragma_table_info('trainingevent')")"
  large_bound_mb="$(awk -v t="$trainings" -v e="$events_fields" -v f="$first_fb" -v g="$first_gps" \
    'BEGIN { printf "%.0f", (1.2 * 8 * (t * (e + 1) + 2 * f + 7 * g)) / 1048576 + 150 }')"
  m="$(peak_mb "$GUI_BUILD/src/CorvelaReader" --screenshot "$shot" "$DB")"
  rm -f "$shot"
  row "4 the window, large database (MB)" "-" "$m" "-" "$large_bound_mb" "$(verdict "$m" "$large_bound_mb")"
fi

# 6. The tool's start: corvela list on the sample database against the shell
# reading trainingevent, both as whole processes; hyperfine when installed.
DB_SAMPLE="$BUILD/sample.sqlite"
[ -f "$DB_SAMPLE" ] || "$BUILD/tools/make_sample_db" --out "$DB_SAMPLE" >/dev/null
START_RUNS="${START_RUNS:-200}"
# The median wall seconds of START_RUNS runs of a command and, with hyperfine,
# its mean processor time (user + system) in ms ("-" without).
process_seconds() {
  if command -v hyperfine >/dev/null; then
    local json
    json="$(mktemp)"
    hyperfine -N -w 10 -r "$START_RUNS" --export-json "$json" "$(printf '%q ' "$@")" >/dev/null 2>&1
    tr -d ' \n' <"$json" | grep -o '"median":[0-9.e-]*,"user":[0-9.e-]*,"system":[0-9.e-]*' | head -1 |
      awk -F'[:,]' '{ printf "%.6f %.1f\n", $2, ($4 + $6) * 1000 }'
    rm -f "$json"
  else
    local times=() from to
    for _ in $(seq "$START_RUNS"); do
      from="$(date +%s%N)"
      "$@" >/dev/null 2>&1
      to="$(date +%s%N)"
      times+=("$(awk -v a="$from" -v b="$to" 'BEGIN { printf "%.6f", (b - a) / 1e9 }')")
    done
    echo "$(median "${times[@]}") -"
  fi
}
read -r b b_cpu < <(process_seconds sqlite3 "$DB_SAMPLE" "SELECT * FROM trainingevent")
read -r o o_cpu < <(process_seconds "$BUILD/src/corvela" list "$DB_SAMPLE")
r="$(ratio "$o" "$b")"
row "6 corvela list, sample database (processes)" "$(printf '%.4f' "$b")" "$(printf '%.4f' "$o")" "$r" "2" \
  "$(verdict "$r" 2)"

# 7. One training of 250 (about a million samples): corvela show --training
# 120 against the shell running the statements it reads (profile, trainings,
# the training's samples and points), both as whole processes.
DB_250="$BUILD/trainings250.sqlite"
[ -f "$DB_250" ] || "$BUILD/tools/make_sample_db" --out "$DB_250" --preset large --trainings 250 >/dev/null
one_sql="$(CORVELA_BENCH_DB="$DB_250" "$BUILD/bench/corvela_bench" --print-sql one:120)"
ONE_RUNS="${ONE_RUNS:-21}"
read -r b _ < <(START_RUNS="$ONE_RUNS" process_seconds sqlite3 "$DB_250" "$one_sql")
read -r o _ < <(START_RUNS="$ONE_RUNS" process_seconds "$BUILD/src/corvela" show "$DB_250" --training 120)
r="$(ratio "$o" "$b")"
row "7 show --training 120 of 250 (processes)" "$(printf '%.4f' "$b")" "$(printf '%.4f' "$o")" "$r" "1.25" \
  "$(verdict "$r" 1.25)"
read -r o _ < <(START_RUNS="$ONE_RUNS" process_seconds "$BUILD/src/corvela" export "$DB_250" --training 120 \
  --format tcx --out -)
r="$(ratio "$o" "$b")"
row "7 export --training 120 --format tcx" "$(printf '%.4f' "$b")" "$(printf '%.4f' "$o")" "$r" "-" ""

# 8. Under another program that commits every 0.3 s (bench/writer.py), in WAL
# mode and with a rollback journal: show --all and export --all on a copy of
# the large database finish within twice their time without it, or end with
# the message that the database changed; never run on (cut at 10 times).
WDB="$BUILD/large-writer.sqlite"
writer_rows=()
for mode in wal rollback; do
  cp "$DB" "$WDB" && rm -f "$WDB-wal" "$WDB-journal" "$WDB-shm"
  [ "$mode" = wal ] && sqlite3 "$WDB" "PRAGMA journal_mode=WAL" >/dev/null
  for cmd in show export; do
    if [ "$cmd" = show ]; then
      run=("$BUILD/src/corvela" show "$WDB" --all --format csv)
    else
      run=("$BUILD/src/corvela" export "$WDB" --format tcx --all --dir "$OUT")
    fi
    rm -rf "$OUT" && mkdir -p "$OUT"
    alone="$(seconds "${run[@]}")"
    rm -rf "$OUT" && mkdir -p "$OUT"
    python3 bench/writer.py "$WDB" "$mode" 0.3 >"$BUILD/writer-commits" &
    wpid=$!
    sleep 1
    limit="$(awk -v a="$alone" 'BEGIN { printf "%d", a * 10 + 5 }')"
    from="$(date +%s%N)"
    status=0
    timeout "$limit" "${run[@]}" >/dev/null 2>"$BUILD/writer-err" || status=$?
    to="$(date +%s%N)"
    kill -TERM "$wpid" && wait "$wpid" || true
    busy="$(awk -v a="$from" -v b="$to" 'BEGIN { printf "%.2f", (b - a) / 1e9 }')"
    files="$(find "$OUT" -type f | wc -l)"
    if [ "$status" = 0 ]; then
      outcome="finished"
    elif grep -q "Die Datenbank hat sich beim Lesen geändert" "$BUILD/writer-err"; then
      outcome="changed"
    else
      outcome="status $status"
    fi
    r="$(ratio "$busy" "$alone")"
    ok="$(verdict "$r" 2)"
    case "$outcome" in finished | changed) ;; *) ok=MISS ;; esac
    label="8 $cmd --all, writer ($mode)"
    [ "$cmd" = export ] && outcome="$outcome, $files files"
    writer_rows+=("$(printf '%-34s %9s %9s %7s %7s  %s (%s commits, %s)' "$label" "$alone" "$busy" "$r" "2" "$ok" \
      "$(cat "$BUILD/writer-commits")" "$outcome")")
  done
done
rm -rf "$OUT" "$WDB" "$WDB-wal" "$WDB-journal" "$WDB-shm" "$BUILD/writer-commits" "$BUILD/writer-err"

echo
printf '%-44s %9s %9s %7s %7s  %s\n' "measurement" "sqlite3 s" "ours s" "ratio" "target" ""
printf '%s\n' "${rows[@]}"
echo "  (3: peak resident memory of the export $export_peak_mb MB)"
echo "  (4: $fb samples x 2 fields + $gps points x 7 fields loaded; bound 1.5 x 8 bytes each + 150 MB for the tool,"
echo "   1.2 x for the window; on the large database the window holds the trainings and the first one's rows)"
echo "  (6: processor time, user + system: sqlite3 $b_cpu ms, ours $o_cpu ms; $START_RUNS runs, medians of wall time)"
echo "  (7: $ONE_RUNS runs each, medians of wall time)"
echo
printf '%-34s %9s %9s %7s %7s\n' "under a writer" "alone s" "writer s" "ratio" "target"
printf '%s\n' "${writer_rows[@]}"

if [ "$GUI" = 1 ]; then
  echo
  echo "Adding n tabs to a shown tab bar (ms; BigO is the fitted growth):"
  "$GUI_BUILD/bench/corvela_bench_window" --benchmark_filter='AddTabs' 2>/dev/null |
    awk '/^AddTabs/ { print "  " $1, $2, $3 }'
  echo
  echo "The training list of 2,000 trainings: filled, and sorted by each column (ms; target 50):"
  "$GUI_BUILD/bench/corvela_bench_window" --benchmark_filter='^List' 2>/dev/null |
    awk '/^List/ { label = ""; for (i = 7; i <= NF; ++i) label = label " " $i; print "  " $1, $2, $3 label }'
fi
echo
echo "Memory of one export of 3 million samples (bench/export_memory.sh):"
bench/export_memory.sh "$BUILD" | sed 's/^/  /'
echo
echo "Tab texts of n trainings (core, ns):"
"$BUILD/bench/corvela_bench" --benchmark_filter='TabTexts' 2>/dev/null | awk '/^TabTexts/ { print "  " $1, $2, $3 }'

# Training load, the daily series and the records. The tool's trend and records
# against one sqlite3 -csv pass over the three tables that hold what they
# weigh (target 0.5); the window's views from the tallies of the first load,
# and again after a change of the heart-rate settings (target 50 ms each).
echo
echo "Training load, trend and records ($RUNS runs, medians):"
pass_sql="SELECT * FROM trainingevent; SELECT * FROM fbData; SELECT * FROM gpstrack;"
base=() trend=() records=()
for _ in $(seq "$RUNS"); do
  base+=("$(seconds sqlite3 -csv "$DB" "$pass_sql")")
  trend+=("$(seconds "$BUILD/src/corvela" trend "$DB" --format csv)")
  records+=("$(seconds "$BUILD/src/corvela" records "$DB" --by year --format csv)")
done
b="$(median "${base[@]}")"
for name in trend records; do
  if [ "$name" = trend ]; then o="$(median "${trend[@]}")"; else o="$(median "${records[@]}")"; fi
  r="$(ratio "$o" "$b")"
  printf '  %-40s sqlite3 %6s s  ours %6s s  ratio %5s  target 0.5  %s\n' "corvela $name" "$b" "$o" "$r" \
    "$(verdict "$r" 0.5)"
done
for filter in YearsViewsAfterFirstLoad YearsViewsAfterSettingsChange; do
  CORVELA_BENCH_DB="$DB" "$BUILD/bench/corvela_bench" --benchmark_filter="$filter" 2>/dev/null |
    awk -v f="$filter" '$1 ~ f { printf "  %-40s %s %s (target 50 ms) %s %s %s\n", $1, $2, $3, $7, $8, $9 }'
done
# The records' climbs, one pass over the track table once per load: in the
# tool's own read, and beside the window with a selection meanwhile.
CORVELA_BENCH_DB="$DB" "$BUILD/bench/corvela_bench" \
  --benchmark_filter='ClimbsAfterFirstLoad|ClimbsBesideFirstLoad|SelectWhileClimbingBeside' 2>/dev/null |
  awk '$1 ~ /Climb/ { n = $1; sub(/^DbFixture\//, "", n); sub(/\/.*/, "", n)
                      printf "  %-40s %s %s%s\n", n, $2, $3, n ~ /^Select/ ? " (target 50 ms)" : " (once per load)" }'
echo
# One training of 20 hours (72,000 samples, a GPS point a second): a range's
# figures (the whole training, the worst range), the value at a moment for the
# read-out, the series made at a selection and the laps per kilometre.
DB_DAY="$BUILD/day.sqlite"
[ -f "$DB_DAY" ] || "$BUILD/tools/make_sample_db" --out "$DB_DAY" --preset day >/dev/null
echo "One training of 20 hours (ms, medians of $RUNS runs):"
day_ms() {
  CORVELA_BENCH_DAY_DB="$DB_DAY" "$BUILD/bench/corvela_bench" --benchmark_filter="^$1/" --benchmark_format=csv \
    2>/dev/null | awk -F, -v f="$1/" '{ gsub(/"/, "", $1) } index($1, f) == 1 { printf "%.4f\n", $3 }'
}
for what in "DayRangeFigures:a range's figures (whole training):5" "DayValueAt:the value at a moment:1" \
  "DaySeriesBuild:the series of a selection:-" "DayLaps:laps per kilometre:-"; do
  IFS=: read -r name label target <<<"$what"
  times=()
  for _ in $(seq "$RUNS"); do times+=("$(day_ms "$name")"); done
  m="$(median "${times[@]}")"
  if [ "$target" = - ]; then
    printf '  %-40s %10s ms\n' "$label" "$m"
  else
    printf '  %-40s %10s ms  target %s ms  %s\n' "$label" "$m" "$target" "$(verdict "$m" "$target")"
  fi
done
echo
echo "The training journal of 2,000 entries: loaded (target 10 ms) and searched three times (target 20 ms):"
"$BUILD/bench/corvela_bench" --benchmark_filter='^Journal' 2>/dev/null | awk '/^Journal/ { print "  " $1, $2, $3 }'
if [ "$GUI" = 1 ]; then
  # The map's web view is a module loaded when the map is first shown: the
  # window's start loads none of Qt WebEngine's libraries.
  echo
  echo "The window's start and the map (Qt WebEngine):"
  engine_libs="$(ldd "$GUI_BUILD/src/CorvelaReader" | grep -c -i webengine || true)"
  echo "  libraries of Qt WebEngine the window links: $engine_libs (target 0)"
  [ -f "$GUI_BUILD/sample.sqlite" ] || "$BUILD/tools/make_sample_db" --out "$GUI_BUILD/sample.sqlite" --preset sample
  starts=()
  for _ in $(seq "$RUNS"); do
    t0=$(date +%s%N)
    QT_QPA_PLATFORM=offscreen "$GUI_BUILD/src/CorvelaReader" --screenshot "$GUI_BUILD/start.png" \
      "$GUI_BUILD/sample.sqlite" >/dev/null 2>&1
    starts+=("$(( ($(date +%s%N) - t0) / 1000000 ))")
  done
  echo "  start, load of the sample and first paint (--screenshot): median $(printf '%s\n' "${starts[@]}" | sort -n |
    awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }') ms of $RUNS runs"
fi
if [ "$GUI" = 1 ]; then
  echo
  echo "The chart of a 20-hour training (72,000 samples), each up to its paint (ms; target 16):"
  "$GUI_BUILD/bench/corvela_bench_window" --benchmark_filter='^Chart' 2>/dev/null |
    awk '/^Chart/ { print "  " $1, $2, $3 }'
fi
