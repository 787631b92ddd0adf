#!/usr/bin/env bash
# Builds ostrand and runs every test, then runs the playback tests once more under
# ThreadSanitizer. Exits non-zero when anything fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
build=${OSTRAND_BUILD_DIR:-$root/build}
(cd "$build" && ctest --output-on-failure --parallel "$(nproc)" --timeout 600)

# The threads must be data-race free: only the playback tests, in a build of their own.
tsan=${OSTRAND_TSAN_BUILD_DIR:-$build-tsan}
cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DOSTRAND_SANITIZER=thread >/dev/null
cmake --build "$tsan" --parallel "$(nproc)" --target ostrand_playback_tests
cd "$tsan"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
    ctest --output-on-failure --parallel "$(nproc)" --timeout 600 -L playback
