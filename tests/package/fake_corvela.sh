#!/bin/sh
# A tool whose table for the completion is laid out as corvela's, with a
# command and options that corvela lacks: the completion generated from it
# must offer them.
case "$*" in
--complete-table)
  for line in \
    "command\tlist\tDB\tLists the trainings." \
    "option\tlist\t-h --help\t\t\tshow this help" \
    "command\tsummary\tDB\tSums up every training's [zones]: one line each." \
    "option\tsummary\t--hr-max\tN\t\tthe maximal heart rate, 100 to 250 (default: the profile's)" \
    "option\tsummary\t--format\ttext|csv\ttext csv\tthe trainer's texts or CSV" \
    "option\tsummary\t--out\tFILE.csv\t@file\tthe file to write" \
    "option\tsummary\t--dir\tDIR\t@dir\tthe folder" \
    "option\tsummary\t-h --help\t\t\tshow this help"; do
    printf '%b\n' "$line"
  done
  ;;
*) exit 2 ;;
esac
