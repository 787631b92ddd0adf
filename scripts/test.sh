#!/usr/bin/env bash
# Builds ostrand and runs every test; then the playback tests under ThreadSanitizer, every test
# again under AddressSanitizer and UndefinedBehaviorSanitizer, and a few seconds of each fuzz
# target. Exits non-zero when anything fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# How long each stage took, printed at the end (also when a stage fails), so that the whole run
# can be kept within CI's time.
timings=()
stage_start=$SECONDS
stage_done() {
    timings+=("$(printf '%5ds  %s' $((SECONDS - stage_start)) "$1")")
    stage_start=$SECONDS
}
print_timings() {
    echo "Stage times:"
    printf '  %s\n' "${timings[@]}"
    echo "  total ${SECONDS}s"
}
trap print_timings EXIT

"$root/scripts/build.sh"
build=${OSTRAND_BUILD_DIR:-$root/build}
stage_done "build"
(cd "$build" && ctest --output-on-failure --parallel "$(nproc)" --timeout 600)
stage_done "tests"

# The threads must be data-race free: every test but the end-to-end ones (which run the installed
# program of the normal build) in a build of its own, the playback thread beside the real windows
# included. Qt is not instrumented; the suppressions cover only calls made from inside it.
tsan=${OSTRAND_TSAN_BUILD_DIR:-$build-tsan}
cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DOSTRAND_SANITIZER=thread >/dev/null
cmake --build "$tsan" --parallel "$(nproc)"
stage_done "ThreadSanitizer build"
(
    cd "$tsan"
    export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tests/sanitizers/tsan.supp ${TSAN_OPTIONS:-}"
    export QT_QPA_PLATFORM=offscreen
    ctest --output-on-failure --parallel "$(nproc)" --timeout 1200 -LE e2e
)
stage_done "ThreadSanitizer tests"

# The whole suite once more in a build of its own: any read or write outside a buffer, any leak
# and any undefined behaviour fails the test that meets it. The variables also reach the test
# listing that runs while building. Leaks of the system libraries under Qt are suppressed.
asan=${OSTRAND_ASAN_BUILD_DIR:-$build-asan}
asan_environment() {
    export ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}"
    export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:${LSAN_OPTIONS:-}"
    export UBSAN_OPTIONS="print_stacktrace=1:${UBSAN_OPTIONS:-}"
    export QT_QPA_PLATFORM=offscreen
}
(
    asan_environment
    cmake -S "$root" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        "-DOSTRAND_SANITIZER=address;undefined" >/dev/null
    cmake --build "$asan" --parallel "$(nproc)"
)
stage_done "AddressSanitizer build"
(
    asan_environment
    cd "$asan"
    ctest --output-on-failure --parallel "$(nproc)" --timeout 1200
)
stage_done "AddressSanitizer tests"

# A few seconds of each libFuzzer target, built by clang in a folder of its own.
fuzz=${OSTRAND_FUZZ_BUILD_DIR:-$build-fuzz}
cmake -S "$root" -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DOSTRAND_FUZZ=ON "-DOSTRAND_SANITIZER=address;undefined" \
    >/dev/null
cmake --build "$fuzz" --parallel "$(nproc)" --target ostrand_fuzzers
stage_done "fuzz build"
(cd "$fuzz" && ctest --output-on-failure --parallel "$(nproc)" --timeout 600 -L fuzz)
stage_done "fuzz runs"
