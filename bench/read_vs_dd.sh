#!/usr/bin/env bash
# Playback's reads alone against dd, on a clip dropped from the page cache before each reader:
#
#   bench/read_vs_dd.sh [--size=WxH] [--frames=N] [--pause=MS] [--rounds=N]
#
# Each round drops the clip (posix_fadvise DONTNEED through `dd iflag=nocache count=0`), reads it
# with `dd if=clip of=/dev/null bs=FRAMEBYTES`, drops it again and reads it as playback does with
# `ostrand_bench_read` (nothing composed or painted; with --pause, each frame waits that many
# milliseconds while the next is read, as a paint would), for SECONDS (default 3). Prints both
# rates in MiB/s and their ratio, round by round, and the processor time the reads took, so that
# the reading is seen without the display. Defaults: 1920x1080 4:2:0, 640 frames, no pause, 3
# rounds. Environment: BUILD (default build/), SECONDS_READ (3).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
seconds=${SECONDS_READ:-3}
size=1920x1080 frames=640 pause=0 rounds=3
for arg in "$@"; do
    case $arg in
    --size=*) size=${arg#*=} ;;
    --frames=*) frames=${arg#*=} ;;
    --pause=*) pause=${arg#*=} ;;
    --rounds=*) rounds=${arg#*=} ;;
    -h | --help) sed -n '2,13p' "$0"; exit 0 ;;
    *) echo "unknown argument: $arg (see --help)" >&2; exit 2 ;;
    esac
done
w=${size%x*} h=${size#*x}
[[ $w =~ ^[0-9]+$ && $h =~ ^[0-9]+$ ]] || { echo "size $size is not WxH" >&2; exit 2; }
[ -x "$build/bench/ostrand_bench_read" ] && [ -x "$build/tools/ostrand-sample" ] ||
    { echo "build ostrand first (cmake --build $build)" >&2; exit 1; }

work=$(mktemp -d /tmp/ostrand-read-XXXXXX)
trap 'rm -rf "$work"' EXIT
clip=$work/clip.yuv
frame_bytes=$((w * h * 3 / 2))
base=$((frames < 24 ? frames : 24))
"$build/tools/ostrand-sample" "$w" "$h" "$base" "$work/base.yuv" >/dev/null
: >"$clip"
for ((n = 0; n + base <= frames; n += base)); do cat "$work/base.yuv" >>"$clip"; done
rm -f "$work/base.yuv"

drop() { sync "$clip"; dd if="$clip" iflag=nocache count=0 status=none; }
echo "${w}x${h} 4:2:0, $(($(stat -c %s "$clip") / frame_bytes)) frames, pause ${pause} ms"
for ((r = 1; r <= rounds; r++)); do
    drop
    dd_rate=$(dd if="$clip" of=/dev/null bs="$frame_bytes" 2>&1 | awk -F', ' \
        '/copied/ { split($3, t, " "); split($1, b, " "); printf "%.1f", b[1] / t[1] / 1048576 }')
    drop
    out=$({ TIMEFORMAT='cpu %U s user %S s system'
        time "$build/bench/ostrand_bench_read" "$w" "$h" "$clip" "$seconds" yuv420p "$pause"; } \
        2>&1 | tr '\n' ' ')
    read_rate=$(sed -n 's/.* \([0-9.]*\) MiB\/s.*/\1/p' <<<"$out")
    [ -n "$read_rate" ] || { echo "error: $out" >&2; exit 1; }
    awk -v r="$r" -v a="$read_rate" -v d="$dd_rate" -v c="$(grep -o 'cpu.*system' <<<"$out")" \
        'BEGIN { printf "round %d: read %.1f MiB/s, dd %.1f MiB/s, ratio %.2f (%s)\n", r, a, d, a / d, c }'
done
