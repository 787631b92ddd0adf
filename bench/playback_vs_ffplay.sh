#!/usr/bin/env bash
# Playback as fast as it goes, ostrand against ffplay, on the same 1920x1080 4:2:0 clip in real
# windows on one virtual X display (Xvfb), measured the same way in the same run.
#
# ostrand starts with a desired rate of 0 (`ostrand 1920 1080 0 clip.yuv`, every frame shown as
# soon as it is read, composed and painted); Space, typed with xdotool, starts playback. ffplay
# plays the clip showing every frame:
#   ffplay -f rawvideo -pixel_format yuv420p -video_size 1920x1080 -framerate 1000 \
#          -noframedrop -autoexit -an clip.yuv
#
# The rate of each is measured from outside the program, by the same means: both read every frame
# they show from the clip exactly once, so the bytes a process has read (rchar in /proc/PID/io)
# grow by one frame, 3110400 bytes, per frame shown. The rate is that growth over a steady window
# (after a second of warm-up, MEASURE_SECONDS long), divided by the frame size. For ffplay, which
# reads a few frames ahead into a bounded queue, the figure for its whole run (frames of the clip
# per wall-clock second from start to exit) is printed as well. The status bar's rate pane shows
# ostrand's own measurement; a screenshot of the window at the end of its window is saved beside
# the build (ostrand-playback.png) to compare by eye. ostrand's resident memory is printed too,
# with frame 1 shown before playback and again while playing.
#
# Environment: BUILD (default build/), FRAMES (frames in the clip, default 300),
# MEASURE_SECONDS (default 5).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
frames=${FRAMES:-300}
measure=${MEASURE_SECONDS:-5}
frame_bytes=$((1920 * 1080 * 3 / 2))

need() { command -v "$1" >/dev/null 2>&1; }

if ! need ffplay; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "ffplay is missing. Run, as root: apt-get update && apt-get install -y ffmpeg" >&2
        exit 1
    fi
    echo "Installing ffmpeg (for ffplay)"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends ffmpeg ||
        { apt-get update -q && DEBIAN_FRONTEND=noninteractive \
            apt-get install -y -q --no-install-recommends ffmpeg; }
fi
for tool in Xvfb xdotool xdpyinfo import; do
    need "$tool" || { echo "$tool is missing: run scripts/deps.sh" >&2; exit 1; }
done
[ -x "$build/ostrand" ] && [ -x "$build/tools/ostrand-sample" ] ||
    { echo "build ostrand first (cmake --build $build)" >&2; exit 1; }

work=$(mktemp -d /tmp/ostrand-playback-XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

clip=$work/clip.yuv
echo "Writing a clip of $frames frames of 1920x1080 4:2:0 ($((frames * frame_bytes / 1048576)) MiB)"
"$build/tools/ostrand-sample" 1920 1080 "$frames" "$clip" >/dev/null
cat "$clip" >/dev/null # both programs read it from the page cache

# A free display number, and a screen with room for either window around the whole picture.
display=90
while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do
    display=$((display + 1))
done
export DISPLAY=:$display
Xvfb "$DISPLAY" -screen 0 2560x1600x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start" >&2; exit 1; }

read_bytes() { awk '/^rchar:/ { print $2 }' "/proc/$1/io"; }
resident_mib() { awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }
now() { date +%s.%N; }

# Frames per second that process $1 shows: its reads over the steady window, in frames.
steady_rate() {
    local pid=$1 b0 b1 t0 t1
    sleep 1
    b0=$(read_bytes "$pid"); t0=$(now)
    sleep "$measure"
    b1=$(read_bytes "$pid"); t1=$(now)
    awk -v b="$((b1 - b0))" -v f="$frame_bytes" -v t0="$t0" -v t1="$t1" \
        'BEGIN { printf "%.1f", b / f / (t1 - t0) }'
}

window_size() { xdotool getwindowgeometry "$1" | awk '/Geometry:/ { print $2 }'; }

# ostrand, its settings kept apart from the user's.
XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=xcb "$build/ostrand" 1920 1080 0 "$clip" \
    >"$work/ostrand.log" 2>&1 &
ostrand=$!
pids+=("$ostrand")
window=$(xdotool search --sync --onlyvisible --pid "$ostrand" | head -1)
sleep 1
resident_before=$(resident_mib "$ostrand")
xdotool windowfocus --sync "$window" key space
ostrand_rate=$(steady_rate "$ostrand")
resident_playing=$(resident_mib "$ostrand")
ostrand_size=$(window_size "$window")
import -window "$window" "$build/ostrand-playback.png" 2>/dev/null || true
kill "$ostrand"
wait "$ostrand" 2>/dev/null || true

start=$(now)
ffplay -f rawvideo -pixel_format yuv420p -video_size 1920x1080 -framerate 1000 \
    -noframedrop -autoexit -an -loglevel error "$clip" >"$work/ffplay.log" 2>&1 &
ffplay=$!
pids+=("$ffplay")
ffplay_rate=$(steady_rate "$ffplay")
ffplay_window=$(xdotool search --onlyvisible --pid "$ffplay" 2>/dev/null | head -1 || true)
ffplay_size=$([ -n "$ffplay_window" ] && window_size "$ffplay_window" || echo "?")
wait "$ffplay" || true
end=$(now)
ffplay_whole=$(awk -v n="$frames" -v t0="$start" -v t1="$end" 'BEGIN { printf "%.1f", n / (t1 - t0) }')

echo
echo "1920x1080 4:2:0, every frame shown, on a virtual X display (Xvfb 2560x1600x24):"
printf "  %-8s %8s frames/s  (window %s)\n" ostrand "$ostrand_rate" "$ostrand_size"
printf "  %-8s %8s frames/s  (window %s; %s over its whole run of %d frames)\n" ffplay \
    "$ffplay_rate" "$ffplay_size" "$ffplay_whole" "$frames"
awk -v a="$ostrand_rate" -v b="$ffplay_rate" \
    'BEGIN { printf "  ostrand / ffplay: %.2f (goal: at least 3)\n", a / b }'
echo "  ostrand resident memory: $resident_before MiB with frame 1 shown, $resident_playing MiB" \
    "while playing (a frame buffer is 3.0 MiB, the display bitmap 5.9 MiB)"
echo "  machine: $(nproc) processors, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)"
echo "  ostrand's window at the end: $build/ostrand-playback.png"

if awk -v r="$ostrand_rate" 'BEGIN { exit !(r < 1) }'; then
    echo "ostrand showed no frames: did playback start? Its output:" >&2
    cat "$work/ostrand.log" >&2
    exit 1
fi
