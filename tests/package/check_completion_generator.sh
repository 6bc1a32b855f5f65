#!/usr/bin/env bash
# The completion generated from a table with a command and options that corvela
# lacks offers them: a new command or option needs no edit of the completion.
#   check_completion_generator.sh WORK_DIR
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$1"
source "$here/complete_words.sh"

rm -rf "$work"
mkdir -p "$work/cwd/out"
touch "$work/cwd/pulsedb.sqlite"
sh "$here/../../packaging/completion/gen_completion.sh" "$here/fake_corvela.sh" "$work/corvela" "$work/_corvela" ||
  { echo "FAIL: gen_completion.sh"; exit 1; }
failed=0
bash -n "$work/corvela" || { echo "FAIL: bash -n"; failed=1; }
check_completions "$work/corvela" "$work/cwd" <<'CASES' || failed=1
corvela |--version help list summary
corvela help |list summary
corvela summary pulsedb.sqlite --|--dir --format --help --hr-max --out
corvela summary pulsedb.sqlite --format |csv text
corvela summary pulsedb.sqlite --hr-max |
corvela summary pulsedb.sqlite --dir |out
corvela summary |out pulsedb.sqlite
corvela list pulsedb.sqlite |--help -h
CASES

# The zsh file cannot be run here: its lines for the new command are pinned.
while IFS= read -r line; do
  grep -qxF -- "$line" "$work/_corvela" || { echo "FAIL: _corvela lacks: $line"; failed=1; }
done <<'LINES'
    'summary:Sums up every training'\''s [zones]: one line each'
    summary)
            '1:database:_files' \
            '--hr-max[the maximal heart rate, 100 to 250 (default: the profile'\''s)]:N: ' \
            '--format[the trainer'\''s texts or CSV]:format:(text csv)' \
            '--out[the file to write]:file:_files' \
            '--dir[the folder]:folder:_files -/' \
            '(-h --help)--help[show this help]' \
LINES
if command -v zsh >/dev/null; then
  zsh -n "$work/_corvela" || { echo "FAIL: zsh -n"; failed=1; }
fi
[ "$failed" -eq 0 ] && echo "completion generator: ok"
exit "$failed"
