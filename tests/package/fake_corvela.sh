#!/bin/sh
# A tool whose help is laid out as corvela's, with a command and options that
# corvela lacks: the completion generated from it must offer them.
case "$*" in
help) cat <<'TEXT' ;;
Usage:
  corvela list DB
  corvela summary DB [--hr-max N] [--format text|csv] [--out FILE.csv]
                     [--dir DIR]
  corvela help [COMMAND]
  corvela --version
TEXT
"help list") cat <<'TEXT' ;;
Usage: corvela list DB

Lists the trainings.

Options:
  -h, --help  show this help
TEXT
"help summary") cat <<'TEXT' ;;
Usage: corvela summary DB [--hr-max N] [--format text|csv] [--out FILE.csv]
                          [--dir DIR]

Sums up every training's [zones]: one line each.

Options:
  --hr-max N         the maximal heart rate, 100 to 250 (default: the
                     profile's)
  --format text|csv  the trainer's texts or CSV
  --out FILE.csv     the file to write
  --dir DIR          the folder
  -h, --help         show this help
TEXT
*) exit 2 ;;
esac
