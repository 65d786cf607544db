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

awk -v label="${label%/}/" -v order="$order" -f "$here/include-paths.awk" -f <(cat <<'AWK'
BEGIN {
    while ((getline line < order) > 0) {
        sub(/#.*/, "", line)
        gsub(/[ \t\r]/, "", line)
        if (line != "" && !(line in rank))
            rank[line] = ++n
    }
    if (n == 0) { print "check-layers: " order " lists no folder" > "/dev/stderr"; failed = 2; exit 2 }
    includeLoad()
}
# The listed folder a path belongs to: the innermost listed folder that
# holds it, "" when none does.
function layerOf(path,   dir) {
    dir = path
    while (sub(/\/[^\/]*$/, "", dir))
        if (dir in rank)
            return dir
    return ""
}
FNR == 1 {
    rel = label FILENAME
    top = (index(FILENAME, "/") ? substr(FILENAME, 1, index(FILENAME, "/") - 1) : "")
    own = layerOf(FILENAME)
    if (top != "" && own == "") {
        print rel ":1: folder \"" top "\" is not in the layer order (" order ")"
        failed = 1
    }
}
/^[ \t]*#[ \t]*include/ {
    # A file directly in the root (main.cpp) stands above every folder.
    if (own == "") next
    target = includeTarget($0, FILENAME)
    if (target == "") next
    if (!index(target, "/")) {
        print rel ":" FNR ": " own "/ includes " target ", which stands above every folder: " includeShown($0)
        failed = 1
        next
    }
    path = target
    target = layerOf(path)
    if (target == own) next
    if (target == "") {
        print rel ":" FNR ": includes folder \"" substr(path, 1, index(path, "/") - 1) "\", which the layer order does not place"
        failed = 1
        next
    }
    if (rank[target] > rank[own]) {
        print rel ":" FNR ": " own "/ includes " target "/, a folder above it: " includeShown($0)
        failed = 1
    }
}
END { exit failed }
AWK
) "${files[@]}" && echo "check-layers: every include points down the layer order" || {
    rc=$?
    echo "check-layers: includes against the layer order ($order)" >&2
    exit "$rc"
}
