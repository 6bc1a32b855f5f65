#!/bin/sh
# Writes corvela's bash and zsh completion from the tool's own help, so that a
# new command, option or value list completes without an edit here.
#   gen_completion.sh CORVELA BASH_OUT ZSH_OUT
#
# What an option's value completes to follows from its name in the help:
# "a|b|c" the words a, b and c; FILE... a file; DIR a folder; anything else
# (N, M, L1,L2,...) nothing. A command whose usage names DB takes a database.
set -eu
corvela="$1" bash_out="$2" zsh_out="$3"
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# One line per command: name, whether it takes a database, its one-line help.
"$corvela" help >"$tmp/usage"
awk '/^  corvela [a-z]/ && $2 != "help" { print $2 }' "$tmp/usage" >"$tmp/commands"
if [ ! -s "$tmp/commands" ]; then
  echo "gen_completion: no commands in the output of \"$corvela help\"" >&2
  exit 1
fi

# One line per option: command, names (space-separated), value, help text.
: >"$tmp/options"
: >"$tmp/about"
while read -r cmd; do
  "$corvela" help "$cmd" >"$tmp/help"
  awk -v cmd="$cmd" -v about="$tmp/about" '
    function flush() { if (names != "") printf "%s\t%s\t%s\t%s\n", cmd, names, value, text; names = "" }
    NR == 1 { db = ($4 == "DB") }
    # The command'"'"'s one-line help follows the usage, after a blank line.
    blank == 1 { printf "%s\t%d\t%s\n", cmd, db, $0 >> about; blank = 2 }
    !blank && /^$/ { blank = 1 }
    /^Options:/ { inopt = 1; next }
    inopt && /^  -/ {
      flush()
      line = substr($0, 3)
      if (match(line, /  +/)) { head = substr(line, 1, RSTART - 1); text = substr(line, RSTART + RLENGTH) }
      else { head = line; text = "" }
      # "-h, --help", "--all", "--format tcx|gpx": names end where no comma follows.
      n = split(head, t, " ")
      names = ""; value = ""
      for (i = 1; i <= n; i++) {
        if (value == "" && (i == 1 || names ~ /,$/)) names = names (i > 1 ? " " : "") t[i]
        else value = value (value != "" ? " " : "") t[i]
      }
      gsub(/,/, "", names)
      next
    }
    inopt && /^   / { more = $0; sub(/^ +/, "", more); text = text " " more }
    END { flush() }' "$tmp/help" >>"$tmp/options"
done <"$tmp/commands"

# The bash file: the tables, then the fixed part.
{
  echo "# bash completion for corvela"
  echo "# Generated from \"corvela help\" by packaging/completion/gen_completion.sh."
  echo
  printf "_corvela_commands='%s'\n" "$(tr '\n' ' ' <"$tmp/commands" | sed 's/ $//')"
  printf "_corvela_db_commands='%s'\n" "$(awk -F'\t' '$2 == 1 { printf "%s%s", sep, $1; sep = " " }' "$tmp/about")"
  echo
  echo "# A command's options; a value-taking one ends in =."
  echo "_corvela_options() {"
  echo "    case \$1 in"
  while read -r cmd; do
    printf "    %s) REPLY='%s' ;;\n" "$cmd" "$(awk -F'\t' -v c="$cmd" '$1 == c {
        n = split($2, a, " ")
        for (i = 1; i <= n; i++) { printf "%s%s%s", sep, a[i], ($3 != "" ? "=" : ""); sep = " " } }' "$tmp/options")"
  done <"$tmp/commands"
  echo "    *) REPLY= ;;"
  echo "    esac"
  echo "}"
  echo
  echo "# What an option's value completes to: words, @file, @dir, or nothing."
  echo "_corvela_values() {"
  echo "    case \$1:\$2 in"
  awk -F'\t' '$3 != "" {
      kind = ""
      if ($3 ~ /\|/) { kind = $3; gsub(/\|/, " ", kind) }
      else if ($3 ~ /^FILE/) kind = "@file"
      else if ($3 == "DIR") kind = "@dir"
      n = split($2, a, " ")
      for (i = 1; i <= n; i++) printf "    %s:%s) REPLY='\''%s'\'' ;;\n", $1, a[i], kind }' "$tmp/options"
  echo "    *) REPLY= ;;"
  echo "    esac"
  echo "}"
  echo
  cat "$here/corvela.bash.in"
} >"$bash_out.part"

# The zsh file: one _arguments call per command, then the fixed part.
{
  echo "#compdef corvela"
  echo "# zsh completion for corvela"
  echo "# Generated from \"corvela help\" by packaging/completion/gen_completion.sh."
  echo
  echo "_corvela_commands=("
  awk -F'\t' '{ d = $3; sub(/\.$/, "", d); gsub(/:/, "\\:", $1); gsub(/'\''/, "'\''\\'\'''\''", d)
                printf "    '\''%s:%s'\''\n", $1, d }' "$tmp/about"
  echo "    'help:Describes a command and its options'"
  echo ")"
  echo
  echo "_corvela_command() {"
  echo "    case \$1 in"
  while read -r cmd; do
    echo "    $cmd)"
    echo "        _arguments -S : \\"
    awk -F'\t' -v c="$cmd" '$1 == c && $2 == 1 { print "            '\''1:database:_files'\'' \\" }' "$tmp/about"
    awk -F'\t' -v c="$cmd" '$1 == c {
        text = $4; sub(/\.$/, "", text)
        gsub(/\\/, "\\\\", text); gsub(/\[/, "\\[", text); gsub(/\]/, "\\]", text)
        gsub(/'\''/, "'\''\\'\'''\''", text)
        n = split($2, a, " ")
        action = ""
        if ($3 ~ /\|/) { w = $3; gsub(/\|/, " ", w); m = a[n]; sub(/^-+/, "", m); action = ":" m ":(" w ")" }
        else if ($3 ~ /^FILE/) action = ":file:_files"
        else if ($3 == "DIR") action = ":folder:_files -/"
        else if ($3 != "") action = ":" $3 ": "
        excl = (n > 1) ? "(" $2 ")" : ""
        for (i = 1; i <= n; i++) printf "            '\''%s%s[%s]%s'\'' \\\n", excl, a[i], text, action }' "$tmp/options"
    echo "            && return"
    echo "        ;;"
  done <"$tmp/commands"
  echo "    esac"
  echo "    return 1"
  echo "}"
  echo
  cat "$here/corvela.zsh.in"
} >"$zsh_out.part"

mv "$bash_out.part" "$bash_out"
mv "$zsh_out.part" "$zsh_out"
