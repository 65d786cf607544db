#!/usr/bin/env bash
# The entries check on a made-up test program: a listing where each test is
# in one file's entry passes; a test no file's entry claims (a suite made by
# a macro, which no file names), taken by the folder's rest entry alone,
# fails naming that test, and so does a test in two entries.
set -uo pipefail
check=$(cd "$(dirname "$0")" && pwd)/check_entries.sh
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A program listing the tests of $tmp/tests ("Suite.Case" a line) as a test
# program lists its own, narrowed by --gtest_filter as it narrows them.
program=$tmp/program
cat >"$program" <<'EOF'
#!/usr/bin/env bash
set -f
filter='*'
for a; do
  case $a in --gtest_filter=*) filter=${a#--gtest_filter=} ;; esac
done
positive=${filter%%-*}
negative=
[[ $filter == *-* ]] && negative=${filter#*-}
matches() {
  local IFS=: p
  for p in $2; do
    [[ $1 == $p ]] && return 0
  done
  return 1
}
suite=
while read -r name rest; do
  matches "$name" "${positive:-*}" || continue
  [ -n "$negative" ] && matches "$name" "$negative" && continue
  if [ "${name%%.*}" != "$suite" ]; then
    suite=${name%%.*}
    echo "$suite."
  fi
  echo "  ${name#*.}${rest:+  $rest}"
done <"$(dirname "$0")/tests"
EOF
chmod +x "$program"
printf '%s\n' 'Engines/Save.Stores/SQLite # GetParam() = 4-byte object' \
  'Engines/Save.Stores/PostgreSQL # GetParam() = 4-byte object' 'Save.RealDisplayTabs' \
  'Save.AfterServerRestart' 'Print.Page' >"$tmp/tests"
# As the build writes them: one filter per file's entry, the restart one,
# and the rest entry's.
entries=('Save.*:*/Save.*-*ServerRestart*' 'Print.*:*/Print.*-*ServerRestart*' '*ServerRestart*')
rest='--rest=*-*ServerRestart*:Save.*:*/Save.*:Print.*:*/Print.*'

out=$(bash "$check" "$program" "$rest" "${entries[@]}" 2>&1) || fail "each test in one entry was refused: $out"
grep -qF "5 tests, each in one of 4 entries" <<<"$out" || fail "the count is not told: $out"

# A suite no file names: the rest entry takes it, and the check names it.
printf '%s\n' 'Made.ByAMacro' 'Engines/Made.ByAMacro/SQLite # GetParam() = 4-byte object' >>"$tmp/tests"
out=$(bash "$check" "$program" "$rest" "${entries[@]}" 2>&1) && fail "tests no file claims passed: $out"
grep -qxF 'Made.ByAMacro' <<<"$out" || fail "the unclaimed test is not named: $out"
grep -qxF 'Engines/Made.ByAMacro/SQLite' <<<"$out" || fail "the unclaimed instance is not named: $out"
grep -qF 'Save.' <<<"$out" && fail "a claimed test was reported: $out"

# Without a rest entry the same tests are in no entry, and told so.
out=$(bash "$check" "$program" "${entries[@]}" 2>&1) && fail "tests in no entry passed: $out"
grep -qxF 'Made.ByAMacro' <<<"$out" || fail "the test in no entry is not named: $out"

# A test in two entries.
out=$(bash "$check" "$program" "$rest" "${entries[@]}" 'Made.*:*/Made.*' '*Page' 2>&1) &&
  fail "a test in two entries passed: $out"
grep -qxF 'Print.Page' <<<"$out" || fail "the test in two entries is not named: $out"

rest='--rest=*-*ServerRestart*:Save.*:*/Save.*:Print.*:*/Print.*:Made.*:*/Made.*'
out=$(bash "$check" "$program" "$rest" "${entries[@]}" 'Made.*:*/Made.*' 2>&1) ||
  fail "the listing each file claims was refused: $out"
echo "check_entries: refuses tests in no entry or in two, and passes each in one"
