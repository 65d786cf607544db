#!/usr/bin/env bash
# The knot check on small trees: two files that include each other round
# about fail naming both and the include lines, a header and its source count
# as one, data/ reaching into ui/ fails naming file and line, and a tree whose
# includes run one way passes.
set -uo pipefail
check=$(cd "$(dirname "$0")/../../scripts" && pwd)/check-knots.sh
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

tree=$tmp/src
mkdir -p "$tree/ui" "$tree/data" "$tree/guard"
printf '#pragma once\n#include <QString>\n' > "$tree/ui/Dialogs.h"
printf '#pragma once\n#include <QString>\n' > "$tree/data/Catalogue.h"
printf '#include "data/Catalogue.h"\n' > "$tree/data/Catalogue.cpp"
printf '#pragma once\n#include "data/Catalogue.h"\n' > "$tree/data/Db.h"
printf '#include "data/Db.h"\n#include "data/Health.h"\n' > "$tree/data/Db.cpp"
printf '#pragma once\n' > "$tree/data/Health.h"
printf '#include "data/Health.h"\n#include "data/Catalogue.h"\n' > "$tree/data/Health.cpp"
printf '#pragma once\n#include "data/Db.h"\n' > "$tree/guard/Reading.h"
printf '#include "guard/Reading.h"\n' > "$tree/guard/Reading.cpp"

out=$(bash "$check" "$tree" data guard 2>&1) || fail "a tree in one direction was refused: $out"

# Round about, through a source and another's header: Catalogue.cpp ->
# Health.h, Health.cpp -> Db.h, Db.h -> Catalogue.h.
printf '#include "data/Catalogue.h"\n#include "data/Health.h"\n' > "$tree/data/Catalogue.cpp"
printf '#include "data/Health.h"\n#include "data/Db.h"\n' > "$tree/data/Health.cpp"
out=$(bash "$check" "$tree" data guard 2>&1) && fail "a knot passed: $out"
grep -qF "knot of data/Catalogue, data/Db, data/Health" <<<"$out" || fail "the knot's files are not named: $out"
grep -qF "$tree/data/Catalogue.cpp:2:" <<<"$out" || fail "the knot's include lines are not named: $out"
grep -qF "$tree/guard/" <<<"$out" && fail "an include outside the knot was named: $out"
printf '#include "data/Catalogue.h"\n' > "$tree/data/Catalogue.cpp"
printf '#include "data/Health.h"\n#include "data/Catalogue.h"\n' > "$tree/data/Health.cpp"

# The same knot with bare includes, read beside the including file.
printf '#include "Catalogue.h"\n#include "Health.h"\n' > "$tree/data/Catalogue.cpp"
printf '#include "Health.h"\n#include "Db.h"\n' > "$tree/data/Health.cpp"
out=$(bash "$check" "$tree" data guard 2>&1) && fail "a knot of bare includes passed: $out"
grep -qF "knot of data/Catalogue, data/Db, data/Health" <<<"$out" || fail "the bare knot's files are not named: $out"
grep -qF "$tree/data/Health.cpp:2: #include \"Db.h\"" <<<"$out" || fail "the bare include is not named: $out"
printf '#include "data/Catalogue.h"\n' > "$tree/data/Catalogue.cpp"
printf '#include "data/Health.h"\n#include "data/Catalogue.h"\n' > "$tree/data/Health.cpp"

# Two files of the other folder, directly; only the folders named are checked.
printf '#pragma once\n#include "guard/Reading.h"\n' > "$tree/guard/Tree.h"
printf '#include "guard/Reading.h"\n#include "guard/Tree.h"\n' > "$tree/guard/Reading.cpp"
out=$(bash "$check" "$tree" data guard 2>&1) && fail "a direct knot passed: $out"
grep -qF "knot of guard/Reading, guard/Tree" <<<"$out" || fail "the direct knot is not named: $out"
bash "$check" "$tree" data >/dev/null 2>&1 || fail "a folder not named was checked"
printf '#include "guard/Reading.h"\n' > "$tree/guard/Reading.cpp"

# The data layer reaching into the windows, on line 2.
printf '#pragma once\n#include "ui/Dialogs.h"\n' > "$tree/data/Health.h"
out=$(bash "$check" "$tree" data guard 2>&1) && fail "data/ including ui/ passed: $out"
grep -qF "$tree/data/Health.h:2:" <<<"$out" || fail "the ui/ include is not named with its line: $out"
printf '#pragma once\n' > "$tree/data/Health.h"
# In angle brackets, beside a system header of the same folder name's look.
printf '#pragma once\n#include <QString>\n#include <sys/stat.h>\n#include <ui/Dialogs.h>\n' > "$tree/data/Health.h"
out=$(bash "$check" "$tree" data guard 2>&1) && fail "data/ including <ui/...> passed: $out"
grep -qF "$tree/data/Health.h:4:" <<<"$out" || fail "the angle-bracket include is not named with its line: $out"
[ "$(grep -c ':[0-9]*: ' <<<"$out")" = 1 ] || fail "more than the one include was reported: $out"
printf '#pragma once\n' > "$tree/data/Health.h"

bash "$check" "$tree" data guard >/dev/null 2>&1 || fail "the mended tree was refused"
echo "check-knots: refuses includes both ways and data/ into ui/, passes a tree in one direction"
