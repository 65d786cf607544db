#!/usr/bin/env bash
# The layer check on small trees: a misplaced include fails naming its file
# and line, an unplaced folder fails, and a tree whose includes all point
# down the order passes.
set -uo pipefail
check=$(cd "$(dirname "$0")/../../scripts" && pwd)/check-layers.sh
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

tree=$tmp/src
mkdir -p "$tree/runtime" "$tree/data" "$tree/kit" "$tree/app"
printf '#pragma once\n#include <QString>\n' > "$tree/runtime/Numbers.h"
printf '#pragma once\n#include "runtime/Numbers.h"\n' > "$tree/data/Db.h"
printf '#include "data/Db.h"\n#include "kit/Forms.h"\n' > "$tree/kit/Forms.cpp"
printf '#pragma once\n' > "$tree/kit/Forms.h"
printf '#include "kit/Forms.h"\n#include "data/Db.h"\n' > "$tree/app/Module1.cpp"
# Above every folder.
printf '#include "app/Module1.h"\n' > "$tree/main.cpp"

out=$(bash "$check" "$tree" 2>&1) || fail "a tree in order was refused: $out"

# The data layer reaching up into the window kit, on line 3.
printf '#pragma once\n#include "runtime/Numbers.h"\n  #  include "kit/Forms.h"\n' > "$tree/data/Db.h"
out=$(bash "$check" "$tree" 2>&1) && fail "a misplaced include passed: $out"
grep -qF "$tree/data/Db.h:3:" <<<"$out" || fail "the failure does not name file and line: $out"
[ "$(grep -c ':[0-9]*: ' <<<"$out")" = 1 ] || fail "more than the one include was reported: $out"

# The same reach written from the file's own folder, from the root in angle
# brackets, and bare to a header at the root, which stands above every folder.
printf '#pragma once\n' > "$tree/Version.h"
for inc in '"../kit/Forms.h"' '<kit/Forms.h>' '"Version.h"'; do
    printf '#pragma once\n#include "Numbers.h"\n#include %s\n' "$inc" > "$tree/runtime/Numbers.h"
    printf '#pragma once\n#include "runtime/Numbers.h"\n#include <QString>\n#include %s\n' "$inc" > "$tree/data/Db.h"
    out=$(bash "$check" "$tree" 2>&1) && fail "the include $inc passed: $out"
    grep -qF "$tree/data/Db.h:4:" <<<"$out" || fail "the include $inc is not named with its line: $out"
    grep -qF "$tree/runtime/Numbers.h:3:" <<<"$out" || fail "the include $inc of runtime/ is not named: $out"
    [ "$(grep -c ':[0-9]*: ' <<<"$out")" = 2 ] || fail "more than the includes $inc were reported: $out"
done
rm "$tree/Version.h"
printf '#pragma once\n#include <QString>\n' > "$tree/runtime/Numbers.h"

# A folder the order does not place.
printf '#pragma once\n#include "runtime/Numbers.h"\n' > "$tree/data/Db.h"
mkdir -p "$tree/attic"
printf '#include "data/Db.h"\n' > "$tree/attic/Old.cpp"
out=$(bash "$check" "$tree" 2>&1) && fail "an unplaced folder passed: $out"
grep -qF "$tree/attic/Old.cpp:1:" <<<"$out" || fail "the unplaced folder is not named: $out"
rm -r "$tree/attic"

bash "$check" "$tree" >/dev/null 2>&1 || fail "the mended tree was refused"

# Folders inside a folder take their own places: the outer folder's files
# stand below them, and the inner ones stand in the order listed.
mkdir -p "$tree/reportguard/text" "$tree/reportguard/reading"
printf '#pragma once\n' > "$tree/reportguard/ReportLimits.h"
printf '#pragma once\n#include "reportguard/ReportLimits.h"\n' > "$tree/reportguard/text/Tokens.h"
printf '#pragma once\n#include "reportguard/text/Tokens.h"\n' > "$tree/reportguard/reading/Reading.h"
printf '#include "reportguard/reading/Reading.h"\n' > "$tree/app/Report.cpp"
out=$(bash "$check" "$tree" 2>&1) || fail "inner folders in order were refused: $out"
printf '#pragma once\n#include "reportguard/ReportLimits.h"\n#include "../reading/Reading.h"\n' > "$tree/reportguard/text/Tokens.h"
printf '#pragma once\n#include "text/Tokens.h"\n' > "$tree/reportguard/ReportLimits.h"
out=$(bash "$check" "$tree" 2>&1) && fail "an inner folder reaching up passed: $out"
grep -qF "$tree/reportguard/text/Tokens.h:3:" <<<"$out" || fail "the inner folder's include is not named: $out"
grep -qF "$tree/reportguard/ReportLimits.h:2:" <<<"$out" || fail "the outer folder's include is not named: $out"
[ "$(grep -c ':[0-9]*: ' <<<"$out")" = 2 ] || fail "more than the two includes were reported: $out"
echo "check-layers: refuses misplaced includes and passes an ordered tree, inner folders too"
