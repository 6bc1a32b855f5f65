# shellcheck shell=bash
# complete_words COMPLETION_FILE FOLDER WORD...: what the bash completion in
# COMPLETION_FILE offers for the last WORD, run in FOLDER, sorted, on one line.
complete_words() {
  local file="$1" folder="$2"
  shift 2
  (cd "$folder" && bash -c 'source "$1"; shift
      complete -p corvela >/dev/null || { echo "not registered"; exit; }
      COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
      _corvela; printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd" " -' _ "$file" "$@")
}

# check_completions COMPLETION_FILE FOLDER < CASES: each case is the words so
# far ("corvela ex", a trailing blank for a new word), "|", the offers expected.
# Prints each mismatch; fails when there is one.
check_completions() {
  local file="$1" folder="$2" words expected got bad=0
  while IFS='|' read -r words expected; do
    read -ra w <<<"$words"
    [[ $words == *' ' ]] && w+=("")
    got=$(complete_words "$file" "$folder" "${w[@]}")
    if [ "$got" != "$expected" ]; then
      echo "FAIL: completion of \"$words\": \"$got\", expected \"$expected\""
      bad=1
    fi
  done
  return "$bad"
}
