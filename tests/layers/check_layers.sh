#!/bin/sh
# Fails on an include that points from a lower layer of src/ to a higher one.
# Usage: check_layers.sh SRC_DIR
set -eu
src=${1:?usage: check_layers.sh SRC_DIR}
cd "$src"

# The layers from the bottom up, one line each; folders on one line stand side
# by side and may include each other.
layers='
base cleanup
zones
data
figures view
export charts
app cli
'

find . \( -name '*.h' -o -name '*.cpp' \) | sed 's|^\./||' | sort | xargs awk -v layers="$layers" '
function rank(path,    stem) {
    stem = path
    sub(/\.[a-z]+$/, "", stem)
    if (stem in rankOf) return rankOf[stem]
    split(path, part, "/")
    return (part[1] in rankOf) ? rankOf[part[1]] : 0
}
BEGIN {
    n = split(layers, line, "\n")
    for (i = 1; i <= n; ++i) {
        if (split(line[i], name, " ") == 0) continue
        ++r
        for (j in name) rankOf[name[j]] = r
    }
}
FNR == 1 {
    from = rank(FILENAME)
    if (!from) { print FILENAME ": its folder is in no layer" > "/dev/stderr"; bad = 1 }
}
/^[ \t]*#[ \t]*include[ \t]*"[a-z]+\// {
    target = $0
    sub(/^[^"]*"/, "", target)
    sub(/".*/, "", target)
    to = rank(target)
    if (!to) { print FILENAME ": includes " target ", whose folder is in no layer" > "/dev/stderr"; bad = 1 }
    else if (from && to > from) { print FILENAME ": includes " target ", of a higher layer" > "/dev/stderr"; bad = 1 }
}
END {
    if (bad) exit 1
    print "layers: every include points down"
}'
