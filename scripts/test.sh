#!/usr/bin/env bash
# Builds ostrand with warnings as errors and runs every test; builds the Debian package in a
# build of its own with Debian's default flags and checks it; then runs every test but the
# end-to-end ones under ThreadSanitizer, every test under AddressSanitizer and
# UndefinedBehaviorSanitizer, and a few seconds of each fuzz target (built by clang). Exits non-zero
# when anything fails; the output of the tests that failed comes last.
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

# A stage whose tests fail does not stop the run: the later stages still run, and at the end each
# failed stage's tests run once more, alone, with their output, so that it is the last thing shown.
failed_stages=()
# run_tests <stage> <build folder> <environment function> <ctest arguments>...
run_tests() {
    local stage=$1 dir=$2 environment=$3
    shift 3
    if ! (cd "$dir" && $environment && ctest --output-on-failure --parallel "$(nproc)" "$@"); then
        failed_stages+=("$stage|$dir|$environment")
    fi
    stage_done "$stage"
}
report_failures() {
    local entry stage dir environment
    for entry in "${failed_stages[@]}"; do
        IFS='|' read -r stage dir environment <<<"$entry"
        echo
        echo "==== $stage failed; its failed tests once more, with their output:"
        (cd "$dir" && $environment && ctest --rerun-failed --output-on-failure --timeout 1200) ||
            true
    done
    if [ ${#failed_stages[@]} -gt 0 ]; then
        echo
        echo "==== Failed:"
        for entry in "${failed_stages[@]}"; do
            IFS='|' read -r stage dir environment <<<"$entry"
            echo "  $stage:"
            sed 's/^[0-9]*:/    /' "$dir/Testing/Temporary/LastTestsFailed.log" 2>/dev/null || true
        done
    fi
}
finish() {
    local code=$?
    echo "Stage times:"
    printf '  %s\n' "${timings[@]}"
    echo "  total ${SECONDS}s"
    report_failures
    [ ${#failed_stages[@]} -gt 0 ] && code=1
    exit $code
}
trap finish EXIT

no_environment() { :; }
tsan_environment() {
    export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tests/sanitizers/tsan.supp ${TSAN_OPTIONS:-}"
    export QT_QPA_PLATFORM=offscreen
}
asan_environment() {
    export ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}"
    export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:${LSAN_OPTIONS:-}"
    export UBSAN_OPTIONS="print_stacktrace=1:${UBSAN_OPTIONS:-}"
    export QT_QPA_PLATFORM=offscreen
}

# Warnings are errors in every build of this command but the package's, which is built as a
# distribution builds it.
"$root/scripts/build.sh" -DOSTRAND_WERROR=ON
build=${OSTRAND_BUILD_DIR:-$root/build}
stage_done "build"
run_tests "tests" "$build" no_environment --timeout 600

# The package: a build of its own with Debian's default flags (dpkg-buildflags), then installed
# into a throw-away root and checked there, lintian and appstreamcli included.
package_build=${OSTRAND_PACKAGE_BUILD_DIR:-$build-deb}
OSTRAND_PACKAGE_BUILD_DIR=$package_build "$root/scripts/package.sh" >/dev/null
stage_done "package build (Debian's flags)"
"$root/tests/package/check_package.sh" "$package_build"/ostrand_*_amd64.deb ||
    failed_stages+=("package check|$package_build|no_environment")
stage_done "package check"

# The threads must be data-race free: every test but the end-to-end ones (which run the installed
# program of the normal build) in a build of its own, the playback thread beside the real windows
# included. Qt is not instrumented; the suppressions cover only calls made from inside it.
tsan=${OSTRAND_TSAN_BUILD_DIR:-$build-tsan}
cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTRAND_WERROR=ON \
    -DOSTRAND_SANITIZER=thread >/dev/null
cmake --build "$tsan" --parallel "$(nproc)"
stage_done "ThreadSanitizer build"
run_tests "ThreadSanitizer tests" "$tsan" tsan_environment --timeout 1200 -LE e2e

# The whole suite once more in a build of its own: any read or write outside a buffer, any leak
# and any undefined behaviour fails the test that meets it. The variables also reach the test
# listing that runs while building. Leaks of the system libraries under Qt are suppressed.
asan=${OSTRAND_ASAN_BUILD_DIR:-$build-asan}
(
    asan_environment
    cmake -S "$root" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTRAND_WERROR=ON \
        "-DOSTRAND_SANITIZER=address;undefined" >/dev/null
    cmake --build "$asan" --parallel "$(nproc)"
)
stage_done "AddressSanitizer build"
run_tests "AddressSanitizer tests" "$asan" asan_environment --timeout 1200

# A few seconds of each libFuzzer target, built by clang in a folder of its own.
fuzz=${OSTRAND_FUZZ_BUILD_DIR:-$build-fuzz}
cmake -S "$root" -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTRAND_WERROR=ON \
    -DCMAKE_CXX_COMPILER=clang++ -DOSTRAND_FUZZ=ON "-DOSTRAND_SANITIZER=address;undefined" \
    >/dev/null
cmake --build "$fuzz" --parallel "$(nproc)" --target ostrand_fuzzers
stage_done "fuzz build"
run_tests "fuzz runs" "$fuzz" no_environment --timeout 600 -L fuzz
