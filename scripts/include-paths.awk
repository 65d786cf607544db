# Shared by check-layers.sh and check-knots.sh, run from the source root:
# where an include line points, as the compiler finds it. A quoted include
# is looked for beside the including file first, then from the root; an
# angle-bracket include from the root only. Only the tree's own files and
# folders count: <QString> or <sys/stat.h> point nowhere here.

# Reads the tree's files and top folders once.
function includeLoad(   cmd, f) {
    cmd = "find . -type f -printf '%P\\n'"
    while ((cmd | getline f) > 0) {
        treeFile[f] = 1
        if (index(f, "/"))
            treeDir[substr(f, 1, index(f, "/") - 1)] = 1
    }
    close(cmd)
}

# The path without "." and "..", "" when it climbs above the root.
function normalPath(p,   n, parts, kept, k, i) {
    n = split(p, parts, "/")
    k = 0
    for (i = 1; i <= n; i++) {
        if (parts[i] == "" || parts[i] == ".")
            continue
        if (parts[i] == "..") {
            if (k == 0)
                return ""
            k--
            continue
        }
        kept[++k] = parts[i]
    }
    p = ""
    for (i = 1; i <= k; i++)
        p = p (i > 1 ? "/" : "") kept[i]
    return p
}

# The path below the root that the line includes, or "" for none of the
# tree's: a file of the tree, or a path into one of its folders.
function includeTarget(line, from,   p, quoted, dir, c) {
    if (!match(line, /^[ \t]*#[ \t]*include[ \t]*("[^"]+"|<[^>]+>)/))
        return ""
    p = substr(line, RSTART, RLENGTH)
    sub(/^[ \t]*#[ \t]*include[ \t]*/, "", p)
    quoted = substr(p, 1, 1) == "\""
    p = substr(p, 2, length(p) - 2)
    if (quoted) {
        dir = from
        if (!sub(/\/[^\/]*$/, "", dir))
            dir = ""
        c = normalPath(dir == "" ? p : dir "/" p)
        if (c in treeFile)
            return c
    }
    c = normalPath(p)
    if (c in treeFile)
        return c
    if (index(c, "/") && (substr(c, 1, index(c, "/") - 1) in treeDir))
        return c
    return ""
}

# The include line as written, for messages.
function includeShown(line) {
    sub(/^[ \t]+/, "", line)
    return line
}
