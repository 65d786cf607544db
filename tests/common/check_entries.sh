#!/usr/bin/env bash
# Every test of a test program is in exactly one of its ctest entries, and
# each is claimed by a file's entry: the folder's rest entry, which runs
# whatever no file's suites name, must take none.
# Usage: check_entries.sh PROGRAM --rest=FILTER FILTER...: one gtest filter
# per entry, the rest entry's given as --rest.
set -euo pipefail
program=$1
shift
rest=
case ${1-} in --rest=*)
  rest=${1#--rest=}
  shift
  ;;
esac
# "Suite." heads and indented "Case  # GetParam() = ..." lines, as full names.
names() {
  "$program" --gtest_list_tests "$@" | awk '
    /^[^ ]/ { suite = $1; next }
    /^  /   { print suite $1 }'
}
all=$(names | sort)
[ -n "$all" ] || { echo "check_entries: $program lists no tests" >&2; exit 1; }
filters=("$@")
[ -z "$rest" ] || filters+=("$rest")
taken=$(for f in "${filters[@]}"; do names --gtest_filter="$f"; done | sort)
status=0
missing=$(comm -23 <(echo "$all") <(echo "$taken" | uniq))
twice=$(echo "$taken" | uniq -d)
unclaimed=
[ -z "$rest" ] || unclaimed=$(names --gtest_filter="$rest" | sort)
if [ -n "$missing" ]; then
  echo "In no entry:" >&2
  echo "$missing" >&2
  status=1
fi
if [ -n "$twice" ]; then
  echo "In more than one entry:" >&2
  echo "$twice" >&2
  status=1
fi
if [ -n "$unclaimed" ]; then
  echo "Claimed by no file's entry (no TEST line of a file names its suite):" >&2
  echo "$unclaimed" >&2
  status=1
fi
[ $status -ne 0 ] || echo "$(echo "$all" | wc -l) tests, each in one of ${#filters[@]} entries"
exit $status
