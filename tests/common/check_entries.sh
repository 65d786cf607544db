#!/usr/bin/env bash
# Every test of a test program is in exactly one of its ctest entries.
# Usage: check_entries.sh PROGRAM FILTER...: one gtest filter per entry.
set -euo pipefail
program=$1
shift
# "Suite." heads and indented "Case  # GetParam() = ..." lines, as full names.
names() {
  "$program" --gtest_list_tests "$@" | awk '
    /^[^ ]/ { suite = $1; next }
    /^  /   { print suite $1 }'
}
all=$(names | sort)
[ -n "$all" ] || { echo "check_entries: $program lists no tests" >&2; exit 1; }
taken=$(for f in "$@"; do names --gtest_filter="$f"; done | sort)
status=0
missing=$(comm -23 <(echo "$all") <(echo "$taken" | uniq))
twice=$(echo "$taken" | uniq -d)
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
[ $status -ne 0 ] || echo "$(echo "$all" | wc -l) tests, each in one of $# entries"
exit $status
