#!/usr/bin/env bash
# Fails, naming the files, when files of one folder include each other,
# directly or round about (a source and its header count as one: Db.h and
# Db.cpp are "Db"), and when data/ includes anything of ui/. Only the folders
# named are checked: the data layer and the report guard by default.
# Usage: check-knots.sh [source root] [folder...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=${1:-$here/../src}
label=${1:-src}
shift || true
dirs=("$@")
[ "${#dirs[@]}" -gt 0 ] || dirs=(data reportguard)
[ -d "$root" ] || { echo "check-knots: no folder $root" >&2; exit 2; }
cd "$root"
for d in "${dirs[@]}"; do
    [ -d "$d" ] || { echo "check-knots: no folder $root/$d" >&2; exit 2; }
done
mapfile -d '' files < <(find "${dirs[@]}" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' \) -print0 | sort -z)
[ "${#files[@]}" -gt 0 ] || { echo "check-knots: no sources in ${dirs[*]}" >&2; exit 2; }

awk -v label="${label%/}/" -f "$here/include-paths.awk" -f <(cat <<'AWK'
BEGIN { includeLoad() }
function unit(path) { sub(/\.(h|hpp|cpp)$/, "", path); return path }
function folder(path) { return substr(path, 1, index(path, "/") - 1) }
FNR == 1 { from = unit(FILENAME); own = folder(FILENAME); if (!(from in id)) { id[from] = ++n; name[n] = from } }
/^[ \t]*#[ \t]*include/ {
    target = includeTarget($0, FILENAME)
    if (target == "") next
    line = includeShown($0)
    if (own == "data" && folder(target) == "ui") {
        print label FILENAME ":" FNR ": data/ includes ui/, the windows below it: " line
        failed = 1
        next
    }
    if (folder(target) != own) next
    to = unit(target)
    if (to == from) next
    edges[++m] = from SUBSEP to
    where[m] = label FILENAME ":" FNR ": " line
}
END {
    for (e = 1; e <= m; e++) {
        split(edges[e], ft, SUBSEP)
        if (!(ft[2] in id)) { id[ft[2]] = ++n; name[n] = ft[2] }
        reach[id[ft[1]], id[ft[2]]] = 1
    }
    # Which units reach which, round about (Warshall).
    for (k = 1; k <= n; k++)
        for (i = 1; i <= n; i++)
            if ((i, k) in reach)
                for (j = 1; j <= n; j++)
                    if ((k, j) in reach)
                        reach[i, j] = 1
    for (i = 1; i <= n; i++) {
        if (i in done || !((i, i) in reach)) continue
        members = ""
        for (j = 1; j <= n; j++)
            if (j == i || ((i, j) in reach && (j, i) in reach)) { done[j] = 1; knot[j] = i; members = members (members == "" ? "" : ", ") name[j] }
        print "knot of " members " (they include each other round about):"
        for (e = 1; e <= m; e++) {
            split(edges[e], ft, SUBSEP)
            if (knot[id[ft[1]]] == i && knot[id[ft[2]]] == i)
                print "  " where[e]
        }
        failed = 1
    }
    exit failed
}
AWK
) "${files[@]}" && echo "check-knots: ${dirs[*]}: includes run one way, none from data/ into ui/" || {
    rc=$?
    echo "check-knots: includes that run both ways in ${dirs[*]}, or from data/ into ui/" >&2
    exit "$rc"
}
