#!/usr/bin/env bash
# The installed program works from a read-only prefix and writes nothing
# there. Usage: install_check.sh BUILD_DIR DRIVE_PLUGINS OLDER_DATABASE
#  1. cmake --install into a temporary prefix; the entry and icon are where
#     the desktop looks for them and the entry passes desktop-file-validate;
#     no hidden file (a placeholder such as .gitkeep) is installed;
#  2. the prefix is made read-only and listed (names, sizes, change times);
#  3. the installed program runs twice offscreen against fresh data and
#     configuration folders, driven by the plugin in DRIVE_PLUGINS: first
#     start and a new company; then a voucher of that company through its
#     template (read by the installed report reader), saved as PDF, and an
#     upgrade read through the installed older-database reader;
#  4. the listing is the same as before. The listing, not a permission error,
#     is what counts: the test command runs as root, which may write anyway.
set -euo pipefail
build=$1 plugins=$2 mdb=$3

work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "install check: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "install failed"; }
for f in bin/quillet libexec/quillet/quillet-mdbread libexec/quillet/quillet-reportread; do
  [ -x "$prefix/$f" ] || fail "$f is not installed"
done
# The report reader links what a reading needs: none of the windows'
# libraries loads into it.
windowing=$(ldd "$prefix/libexec/quillet/quillet-reportread" | grep -oE 'libQt6(Gui|Widgets|PrintSupport)[^ ]*' | sort -u || true)
[ -z "$windowing" ] || fail "the report reader loads the windows' libraries: $windowing"
for f in share/quillet/LNG/English_lng.ini share/quillet/Icons/logo.png share/quillet/Stamps/AccountPayee.png \
         share/quillet/Rpt/rptPV1.rpx share/quillet/Rpt/rptRV1.rpx share/quillet/Reports/rptChPv1.rpt \
         share/applications/quillet.desktop share/icons/hicolor/72x72/apps/quillet.png; do
  [ -f "$prefix/$f" ] || fail "$f is not installed"
done
# No placeholder or other hidden file of the repository is installed.
hidden=$(cd "$prefix" && find . -mindepth 1 -name '.*')
[ -z "$hidden" ] || fail "hidden files are installed: $hidden"
# Only the program in bin: nothing of the shipped files beside it.
[ "$(ls "$prefix/bin")" = quillet ] || fail "bin holds more than the program: $(ls "$prefix/bin")"
desktop-file-validate "$prefix/share/applications/quillet.desktop" || fail "the desktop entry is not valid"
grep -qx 'Categories=Office;Finance;' "$prefix/share/applications/quillet.desktop" || fail "wrong categories"

chmod -R a-w "$prefix"
listing() { (cd "$prefix" && find . -printf '%p %y %s %m %T@ %C@\n' | sort); }
listing >"$work/before"

mkdir -p "$work/home" "$work/data" "$work/config/Quillet" "$work/run" "$work/tmp" "$work/out"
chmod 700 "$work/run"
# The voucher is written through its template; no printer is set up.
printf '[settings]\ncustom=1\nprinter=%s\n' "$work/out/printer.pdf" >"$work/config/Quillet/quillet.ini"

run() {
  env -i PATH="$PATH" HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
    XDG_RUNTIME_DIR="$work/run" TMPDIR="$work/tmp" LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen \
    QT_PLUGIN_PATH="$plugins" QT_QPA_GENERIC_PLUGINS=installdrive \
    QUILLET_CHECK_STAGE="$1" QUILLET_CHECK_OUT="$work/out" QUILLET_CHECK_MDB="$mdb" \
    QUILLET_CHECK_READER="$prefix/libexec/quillet/quillet-mdbread" \
    timeout 300 "$prefix/bin/quillet" >"$work/$1.log" 2>&1 || { cat "$work/$1.log"; fail "the $1 run failed"; }
  grep -q "install-drive: OK $1" "$work/$1.log" || { cat "$work/$1.log"; fail "the $1 run did not finish"; }
  grep 'install-drive:' "$work/$1.log"
}
run first
run second

# What the program wrote is in the user's folders.
for f in Quillet/Quillet.db Quillet/Rpt/rptPV2.rpx Quillet/Rpt/rptRV2.rpx; do
  [ -f "$work/data/$f" ] || fail "$f is not in the data folder"
done
pdftotext "$work/out/voucher.pdf" - | grep -q "Installed Payee" || fail "the voucher PDF does not name the payee"

listing >"$work/after"
diff "$work/before" "$work/after" || fail "the prefix changed"
echo "install check passed"
