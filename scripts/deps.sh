#!/usr/bin/env bash
# Makes sure the Debian packages that building, running and testing ostrand need are installed.
# As root it installs what is missing; as any other user it prints the one apt-get line to run.
set -euo pipefail

packages=(
    cmake g++ ninja-build pkg-config
    qt6-base-dev libgl-dev
    libgtest-dev libgmock-dev libbenchmark-dev libswscale-dev
    xvfb xauth xdotool x11-utils imagemagick libx11-dev
    # the view hands its pictures to the X server through MIT-SHM on a connection of its own
    libxcb1-dev libxcb-shm0-dev
    locales-all
    # files and figures to check against: FFmpeg's tools write and measure the reference clips
    ffmpeg
    # the Debian package: dpkg-shlibdeps finds its dependencies; lintian, appstreamcli and man
    # check it
    dpkg-dev lintian appstream man-db
    # the fuzz targets: clang with its sanitizer and libFuzzer libraries
    clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "ostrand needs packages that are not installed. Run, as root:" >&2
    echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
    exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
