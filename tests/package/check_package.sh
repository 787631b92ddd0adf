#!/usr/bin/env bash
# Checks a built ostrand_<version>_amd64.deb: unpacked into a throw-away root it holds exactly the
# files below; its dependencies are those dpkg-shlibdeps found; lintian finds no error; the AppStream
# file is valid; the manual pages format without a warning; the program it carries answers --help
# and --version.
# Usage: tests/package/check_package.sh <package.deb>
set -euo pipefail
deb=$1
root=$(mktemp -d "${TMPDIR:-/tmp}/ostrand-package-XXXXXX")
trap 'rm -rf "$root"' EXIT
failures=0
fail() {
    echo "package check: $*" >&2
    failures=$((failures + 1))
}

dpkg-deb -x "$deb" "$root"

expected_files="usr/bin/ostrand
usr/bin/ostrand-compare
usr/share/applications/ostrand.desktop
usr/share/doc/ostrand/changelog.gz
usr/share/doc/ostrand/copyright
usr/share/icons/hicolor/128x128/apps/ostrand.png
usr/share/icons/hicolor/16x16/apps/ostrand.png
usr/share/icons/hicolor/22x22/apps/ostrand.png
usr/share/icons/hicolor/24x24/apps/ostrand.png
usr/share/icons/hicolor/256x256/apps/ostrand.png
usr/share/icons/hicolor/32x32/apps/ostrand.png
usr/share/icons/hicolor/48x48/apps/ostrand.png
usr/share/icons/hicolor/64x64/apps/ostrand.png
usr/share/man/man1/ostrand-compare.1.gz
usr/share/man/man1/ostrand.1.gz
usr/share/metainfo/org.ostrand.ostrand.metainfo.xml
usr/share/mime/packages/ostrand.xml"
actual_files=$(cd "$root" && find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort)
if [ "$actual_files" != "$expected_files" ]; then
    fail "the files differ from those expected (< expected, > in the package):"
    diff <(echo "$expected_files") <(echo "$actual_files") >&2 || true
fi

name=$(basename "$deb")
version=$(dpkg-deb -f "$deb" Version)
[ "$name" = "ostrand_${version}_amd64.deb" ] || fail "the package is named $name"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libstdc++6; do
    [[ "$depends" == *"$library ("* ]] || fail "Depends lacks $library: $depends"
done

# lintian's errors fail the check; its warnings and notes are shown.
lintian_report=$(lintian --allow-root --display-level '>=info' "$deb" 2>&1 || true)
[ -n "$lintian_report" ] && echo "$lintian_report"
if grep -q '^E: ' <<<"$lintian_report"; then fail "lintian reports errors"; fi

appstreamcli validate --no-net "$root/usr/share/metainfo/org.ostrand.ostrand.metainfo.xml" ||
    fail "the AppStream file is not valid"

for page in "$root"/usr/share/man/man*/*.gz; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null || true)
    [ -z "$warnings" ] || fail "$(basename "$page") formats with warnings: $warnings"
done

program=$root/usr/bin/ostrand
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$program" --version)" = \
    "ostrand $version" ] || fail "ostrand --version does not answer \"ostrand $version\""
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$root/config" \
    "$program" --help | grep -q '^Usage: ostrand' || fail "ostrand --help shows no usage"

if [ $failures -gt 0 ]; then
    echo "package check: $failures failure(s) in $deb" >&2
    exit 1
fi
echo "package check: $deb is as expected"
