#!/bin/sh
# Makes the ".xls" fixtures beside this script: the workbook is written as
# ".xlsx" by the tests' xlsx_fixture program, then converted by Gnumeric's
# ssconvert. Run from the worktree after a build:
#   sh tests/batch/make_xls.sh build/bin/xlsx_fixture
# cheques.xls holds what writeCheques in test_batch_import.cpp writes, but
# for its rich text and formula cells, which it holds as plain values: the
# ".xls" reader (libfreexl) gives neither.
set -eu
fixture=${1:-build/bin/xlsx_fixture}
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$fixture" <<JSON
{"path": "$tmp/cheques.xlsx", "sheets": [
 {"name": "Notes", "cells": [{"r": 0, "c": 0, "t": "s", "v": "not this one"}]},
 {"name": "Cheques", "cells": [
  {"r": 0, "c": 0, "t": "s", "v": "Party"}, {"r": 0, "c": 1, "t": "s", "v": "Cheque Date"},
  {"r": 0, "c": 2, "t": "s", "v": "Bank"}, {"r": 0, "c": 3, "t": "s", "v": "Cheque No"},
  {"r": 0, "c": 4, "t": "s", "v": "Ref"}, {"r": 0, "c": 5, "t": "s", "v": "Amount"},
  {"r": 0, "c": 6, "t": "s", "v": "Note"},
  {"r": 1, "c": 0, "t": "s", "v": "Alpha Ltd"}, {"r": 1, "c": 1, "t": "d", "v": "2024-03-05"},
  {"r": 1, "c": 2, "t": "s", "v": "Some Bank"}, {"r": 1, "c": 3, "t": "s", "v": "000123"},
  {"r": 1, "c": 4, "t": "s", "v": "INV-77"}, {"r": 1, "c": 5, "t": "n", "v": 1500},
  {"r": 1, "c": 6, "t": "s", "v": "ignored"},
  {"r": 2, "c": 0, "t": "s", "v": "Beta & Co"}, {"r": 2, "c": 1, "t": "d", "v": "2024-04-30"},
  {"r": 2, "c": 2, "t": "s", "v": "Other Bank"}, {"r": 2, "c": 3, "t": "n", "v": 124},
  {"r": 2, "c": 4, "t": "s", "v": "r2"}, {"r": 2, "c": 5, "t": "n", "v": 1500},
  {"r": 2, "c": 6, "t": "s", "v": "ignored too"}]}]}
JSON
ssconvert --export-type=Gnumeric_Excel:excel_biff8 "$tmp/cheques.xlsx" "$here/cheques.xls"
