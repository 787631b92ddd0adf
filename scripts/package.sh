#!/usr/bin/env bash
# Builds the Debian package ostrand_<version>_amd64.deb as Debian builds its packages: a release
# build with Debian's default flags (dpkg-buildflags: -O2, _FORTIFY_SOURCE, the stack protector,
# -Werror=format-security), warnings left as warnings, the dependencies found by dpkg-shlibdeps.
# Prints the package's path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
build=${OSTRAND_PACKAGE_BUILD_DIR:-$root/build-deb}
export DEB_BUILD_MAINT_OPTIONS=${DEB_BUILD_MAINT_OPTIONS:-hardening=+all}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DOSTRAND_WERROR=OFF \
    "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)" -DOSTRAND_TESTS=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)"
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/ostrand_*_amd64.deb
