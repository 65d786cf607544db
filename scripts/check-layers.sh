#!/usr/bin/env bash
# Fails, naming file and line, when a file under src/ includes a folder that
# stands above its own in scripts/layer-order.txt (or a folder the list does
# not place). Usage: check-layers.sh [source root] [order file]; by default
# the checkout's src/ and the list beside this script.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=${1:-$here/../src}
label=${1:-src}
order=$(realpath "${2:-$here/layer-order.txt}")
[ -d "$root" ] || { echo "check-layers: no folder $root" >&2; exit 2; }
[ -f "$order" ] || { echo "check-layers: no order file $order" >&2; exit 2; }
cd "$root"
mapfile -d '' files < <(find . -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' \) -printf '%P\0' | sort -z)
[ "${#files[@]}" -gt 0 ] || { echo "check-layers: no sources under $root" >&2; exit 2; }

awk -v label="${label%/}/" -v order="$order" '
BEGIN {
    while ((getline line < order) > 0) {
        sub(/#.*/, "", line)
        gsub(/[ \t\r]/, "", line)
        if (line != "" && !(line in rank))
            rank[line] = ++n
    }
    if (n == 0) { print "check-layers: " order " lists no folder" > "/dev/stderr"; failed = 2; exit 2 }
}
FNR == 1 {
    rel = label FILENAME
    own = (index(FILENAME, "/") ? substr(FILENAME, 1, index(FILENAME, "/") - 1) : "")
    if (own != "" && !(own in rank)) {
        print rel ":1: folder \"" own "\" is not in the layer order (" order ")"
        failed = 1
    }
}
/^[ \t]*#[ \t]*include[ \t]*"[^"\/]+\// {
    # A file directly in the root (main.cpp) stands above every folder.
    if (own == "" || !(own in rank)) next
    target = $0
    sub(/^[ \t]*#[ \t]*include[ \t]*"/, "", target)
    sub(/\/.*/, "", target)
    if (target == own) next
    if (!(target in rank)) {
        # Only folders of this tree count; other quoted paths are not ours.
        if (system("test -d \"" target "\"") == 0) {
            print rel ":" FNR ": includes folder \"" target "\", which the layer order does not place"
            failed = 1
        }
        next
    }
    if (rank[target] > rank[own]) {
        line = $0
        sub(/^[ \t]+/, "", line)
        print rel ":" FNR ": " own "/ includes " target "/, a folder above it: " line
        failed = 1
    }
}
END { exit failed }
' "${files[@]}" && echo "check-layers: every include points down the layer order" || {
    rc=$?
    echo "check-layers: includes against the layer order ($order)" >&2
    exit "$rc"
}
