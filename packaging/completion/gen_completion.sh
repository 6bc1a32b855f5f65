#!/bin/sh
# Writes corvela's bash and zsh completion from the table of commands and
# options that the tool prints for it, the one its parser reads, so that a new
# command, option or value list completes without an edit here.
#   gen_completion.sh CORVELA BASH_OUT ZSH_OUT
#
# "corvela --complete-table" prints a line per command and per option, fields
# separated by tabs (see CompletionTable in src/cli/Cli.h):
#   command NAME ARGUMENTS HELP
#   option COMMAND NAMES VALUE COMPLETION HELP
# COMPLETION is the words an option's value completes to, @file, @dir, or
# empty. A command whose arguments name DB takes a database.
set -eu
corvela="$1" bash_out="$2" zsh_out="$3"
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

"$corvela" --complete-table >"$tmp/table"
# The commands' names; then per command its name, whether it takes a database, its help.
awk -F'\t' '$1 == "command" { print $2 }' "$tmp/table" >"$tmp/commands"
if [ ! -s "$tmp/commands" ]; then
  echo "gen_completion: no commands in the output of \"$corvela --complete-table\"" >&2
  exit 1
fi
awk -F'\t' '$1 == "command" { printf "%s\t%d\t%s\n", $2, (" " $3 " " ~ / DB /), $4 }' "$tmp/table" >"$tmp/about"
# One line per option: command, names (space-separated), value, help text, completion.
awk -F'\t' '$1 == "option" { printf "%s\t%s\t%s\t%s\t%s\n", $2, $3, $4, $6, $5 }' "$tmp/table" >"$tmp/options"

# The bash file: the tables, then the fixed part.
{
  echo "# bash completion for corvela"
  echo "# Generated from \"corvela --complete-table\" by packaging/completion/gen_completion.sh."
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
      n = split($2, a, " ")
      for (i = 1; i <= n; i++) printf "    %s:%s) REPLY='\''%s'\'' ;;\n", $1, a[i], $5 }' "$tmp/options"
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
  echo "# Generated from \"corvela --complete-table\" by packaging/completion/gen_completion.sh."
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
        if ($5 == "@file") action = ":file:_files"
        else if ($5 == "@dir") action = ":folder:_files -/"
        else if ($5 != "") { m = a[n]; sub(/^-+/, "", m); action = ":" m ":(" $5 ")" }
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
