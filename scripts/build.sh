#!/usr/bin/env bash
# Configures and builds ostrand in build/ (Release with debug information). Further arguments go
# to cmake's configure step, for example -DOSTRAND_WERROR=ON.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
build=${OSTRAND_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
