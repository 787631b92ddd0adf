#!/usr/bin/env bash
# Playback as fast as it goes, ostrand against ffplay, on the same clip in real windows on one
# virtual X display (Xvfb), measured the same way in the same run, at every size and mode asked.
#
#   bench/playback_vs_ffplay.sh [--sizes=WxH,...] [--layout=NAME] [--modes=MODE,...]
#
# --sizes   default 1920x1080,3840x2160,7680x4320
# --layout  the clip's pixel layout (default yuv420p): any name ostrand's --format= takes. The
#           clip is converted to it by ffmpeg (`-pix_fmt NAME`), ostrand is given `--format=NAME`
#           and ffplay `-pixel_format NAME`; the frame size in bytes is that of ffmpeg's frame.
# --modes   default single,dual,delta,cold:
#   single  ostrand shows the clip (`ostrand --format=NAME W H 0 clip.yuv`, Space starts
#           playback), ffplay shows it too (`ffplay -f rawvideo -pixel_format NAME -video_size WxH
#           -framerate 1000 -noframedrop -autoexit -an clip.yuv`): every frame shown.
#   dual    ostrand shows the clip beside itself (`ostrand W H 0 clip.yuv clip.yuv`), against
#           ffplay's single-picture rate of the same run.
#   delta   as dual, with delta mode on (View > Delta mode, typed as Alt+V E).
#   cold    the clip dropped from the page cache before each program reads it
#           (posix_fadvise DONTNEED through `dd iflag=nocache count=0`), ostrand single against
#           `dd if=clip.yuv of=/dev/null bs=FRAMEBYTES` right after the same drop: frames per
#           second times frame bytes against dd's bytes per second; beside it, the cold rate
#           against ostrand's single rate from the page cache in the same run (when single runs
#           first), which shows what the disk leaves of the rate the processor allows.
#           Before dd the clip is read once, untimed, and dropped again: a virtual disk's host
#           may cache what was read, and dd and ostrand then find the disk in the same state.
#
# Rates are measured from outside the programs, by the same means: each reads every frame it
# shows from the clip exactly once, so the bytes a process has read (rchar in /proc/PID/io) grow
# by one frame per frame shown (two side by side). A rate is that growth over a steady window
# (after WARM_SECONDS of warm-up, MEASURE_SECONDS long) divided by the frame size.
#
# The clip is long enough that neither program reaches its end inside the window: a probe on a
# short clip (ostrand looping, ffplay with -loop 0) measures both rates first, and the clip then
# holds the larger rate's frames for the warm-up and the window, with 60% to spare (the rates
# of a loaded machine vary). When
# that would take more than CLIP_BUDGET_MIB of page cache, the window is shortened instead (never
# below one second). A program that ends early, reads past the clip's end or shows no frame is an
# error, never a figure.
#
# ostrand's resident memory is printed with frame 1 shown and while playing, beside what its
# buffers take. Environment: BUILD (default build/), WARM_SECONDS (1), MEASURE_SECONDS (4),
# CLIP_BUDGET_MIB (a third of the available memory, at most 8192).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
warm=${WARM_SECONDS:-1}
measure_default=${MEASURE_SECONDS:-4}
# The clip is read from the page cache: by default it takes at most a third of the memory free.
budget_mib=${CLIP_BUDGET_MIB:-$(awk '/^MemAvailable:/ { m = int($2 / 1024 / 3); print (m < 8192 ? m : 8192) }' /proc/meminfo)}
sizes=1920x1080,3840x2160,7680x4320
layout=yuv420p
modes=single,dual,delta,cold

for arg in "$@"; do
    case $arg in
    --sizes=*) sizes=${arg#*=} ;;
    --layout=*) layout=${arg#*=} ;;
    --modes=*) modes=${arg#*=} ;;
    -h | --help) sed -n '2,42p' "$0"; exit 0 ;;
    *) echo "unknown argument: $arg (see --help)" >&2; exit 2 ;;
    esac
done
IFS=, read -r -a size_list <<<"$sizes"
IFS=, read -r -a mode_list <<<"$modes"
for m in "${mode_list[@]}"; do
    case $m in single | dual | delta | cold) ;; *) echo "unknown mode: $m" >&2; exit 2 ;; esac
done
has_mode() { [[ ",$modes," == *",$1,"* ]]; }

need() { command -v "$1" >/dev/null 2>&1; }
for tool in ffmpeg ffplay Xvfb xdotool xdpyinfo dd awk; do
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
fail() { echo "error: $*" >&2; exit 1; }

# ostrand names the layouts it knows when given one it does not (exit status 2).
if ! known=$(XDG_CONFIG_HOME=$work/config "$build/ostrand" --format="$layout" --version 2>&1); then
    echo "layout $layout: $known" >&2; exit 2
fi
ffmpeg -hide_banner -pix_fmts 2>/dev/null | awk -v l="$layout" '$2 == l { found = 1 } END { exit !found }' ||
    { echo "layout $layout: ffmpeg does not know it" >&2; exit 2; }

# A screen with room for the largest window: two pictures side by side when dual or delta run.
screen_w=0 screen_h=0
for s in "${size_list[@]}"; do
    w=${s%x*} h=${s#*x}
    [[ $w =~ ^[0-9]+$ && $h =~ ^[0-9]+$ ]] || fail "size $s is not WxH"
    d=1; { has_mode dual || has_mode delta; } && d=2
    ((d * w + 64 > screen_w)) && screen_w=$((d * w + 64))
    ((h + 240 > screen_h)) && screen_h=$((h + 240))
done
display=90
while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do
    display=$((display + 1))
done
export DISPLAY=:$display
Xvfb "$DISPLAY" -screen 0 "${screen_w}x${screen_h}x24" -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start"

read_bytes() { awk '/^rchar:/ { print $2 }' "/proc/$1/io"; }
resident_mib() { awk '/^VmRSS:/ { printf "%.0f", $2 / 1024 }' "/proc/$1/status"; }
now() { date +%s.%N; }
alive() { kill -0 "$1" 2>/dev/null; }
# Ends process $1: asked first, then forced (ffplay sometimes sits out a SIGTERM in SDL).
stop() {
    kill "$1" 2>/dev/null || true
    for _ in $(seq 30); do alive "$1" || break; sleep 0.1; done
    kill -9 "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}
drop_cache() { sync "$1"; dd if="$1" iflag=nocache count=0 status=none; }

# Frames per second process $1 shows, `per_frame` bytes read per frame shown: its reads over the
# steady window, into `rate`. Sets `total_read` to all it has read by the window's end.
steady_rate() {
    local pid=$1 per_frame=$2 seconds=$3 b0 b1 t0 t1
    sleep "$warm"
    alive "$pid" || fail "$4 ended during the warm-up"
    b0=$(read_bytes "$pid"); t0=$(now)
    sleep "$seconds"
    alive "$pid" || fail "$4 ended inside the measured window"
    b1=$(read_bytes "$pid"); t1=$(now)
    total_read=$b1
    rate=$(awk -v b="$((b1 - b0))" -v f="$per_frame" -v t0="$t0" -v t1="$t1" \
        'BEGIN { printf "%.1f", b / f / (t1 - t0) }')
}

# ostrand on `clip` shown `files` times side by side: its rate into `rate`, and resident_*.
run_ostrand() {
    local w=$1 h=$2 clip=$3 files=$4 delta=$5 seconds=$6
    local args=(--format="$layout" "$w" "$h" 0 "$clip") pid window
    ((files == 2)) && args+=("$clip")
    XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=xcb "$build/ostrand" "${args[@]}" \
        >"$work/ostrand.log" 2>&1 &
    pid=$!
    pids+=("$pid")
    window=$(xdotool search --sync --onlyvisible --pid "$pid" | head -1)
    sleep 1
    alive "$pid" || fail "ostrand ended before playing: $(cat "$work/ostrand.log")"
    resident_before=$(resident_mib "$pid")
    xdotool windowfocus --sync "$window"
    if [ "$delta" = 1 ]; then xdotool key alt+v; sleep 0.3; xdotool key e; sleep 0.3; fi
    xdotool key space
    steady_rate "$pid" $((files * frame_bytes)) "$seconds" ostrand
    resident_playing=$(resident_mib "$pid")
    stop "$pid"
    awk -v r="$rate" 'BEGIN { exit !(r < 1) }' && fail "ostrand showed no frames"
    # Loop is on: reads beyond one pass through the clip would mean it went round.
    # Beyond the clip, ostrand reads little (settings, the X connection): half a frame is room.
    ((probing || total_read <= $(stat -c %s "$clip") * files + frame_bytes / 2)) ||
        fail "ostrand reached the clip's end inside the window (rate $rate)"
}

# ffplay on `clip`, its rate into `rate`; `loop` 1 plays it round (the probe).
run_ffplay() {
    local w=$1 h=$2 clip=$3 loop=$4 seconds=$5 pid
    local extra=(-autoexit)
    [ "$loop" = 1 ] && extra=(-loop 0)
    ffplay -f rawvideo -pixel_format "$layout" -video_size "${w}x${h}" -framerate 1000 \
        -noframedrop "${extra[@]}" -an -loglevel error "$clip" >"$work/ffplay.log" 2>&1 &
    pid=$!
    pids+=("$pid")
    steady_rate "$pid" "$frame_bytes" "$seconds" ffplay
    stop "$pid"
    awk -v r="$rate" 'BEGIN { exit !(r < 1) }' && fail "ffplay showed no frames"
    if [ "$loop" != 1 ]; then
        ((total_read <= $(stat -c %s "$clip") + frame_bytes / 2)) ||
            fail "ffplay reached the clip's end inside the window (rate $rate)"
    fi
}

# ostrand-sample's 4:2:0 frames in $1, of size $3x$4, in the layout asked, by ffmpeg, into $2.
convert_frames() {
    local src=$1 out=$2 w=$3 h=$4
    if [ "$layout" = yuv420p ]; then mv "$src" "$out"; return; fi
    ffmpeg -hide_banner -loglevel error -y -f rawvideo -pixel_format yuv420p -video_size "${w}x${h}" \
        -i "$src" -f rawvideo -pix_fmt "$layout" "$out"
    rm -f "$src"
}

# The bytes of one frame in the layout: ffmpeg's frame, not a formula of this script's own.
layout_frame_bytes() {
    local w=$1 h=$2
    "$build/tools/ostrand-sample" "$w" "$h" 1 "$work/one-420.yuv" >/dev/null
    convert_frames "$work/one-420.yuv" "$work/one.yuv" "$w" "$h"
    stat -c %s "$work/one.yuv"
    rm -f "$work/one.yuv"
}

# A clip of `frames` frames: a base of distinct frames, repeated.
write_clip() {
    local w=$1 h=$2 frames=$3 out=$4 base=$work/base.yuv base_frames
    base_frames=$((frames < 24 ? frames : 24))
    "$build/tools/ostrand-sample" "$w" "$h" "$base_frames" "$work/base-420.yuv" >/dev/null
    convert_frames "$work/base-420.yuv" "$base" "$w" "$h"
    : >"$out"
    local written=0
    while ((written + base_frames <= frames)); do
        cat "$base" >>"$out"; written=$((written + base_frames))
    done
    if ((written < frames)); then
        head -c $(((frames - written) * frame_bytes)) "$base" >>"$out"
    fi
    rm -f "$base"
}

# What ostrand's frame buffers take for `files` files side by side: for each, the frame on
# display and the one read ahead (its 8-bit shown frame, and for a layout not read straight into
# it the file's bytes and, deeper than 8 bits, the native samples), then the display bitmap and
# the paint's 32-bit rows.
buffer_mib() {
    local w=$1 h=$2 files=$3 shown=$(($1 * $2 * 3 / 2)) extra=0
    case $layout in yuv444p | yuv444p* | yuv422p*) shown=$((w * h * 3)) ;; esac
    case $layout in yuv420p | yuv444p) ;; *) extra=$frame_bytes ;; esac
    case $layout in *10le | *12le | *16le) extra=$((extra + frame_bytes)) ;; esac
    awk -v s="$shown" -v e="$extra" -v n="$files" -v p="$((w * h))" \
        'BEGIN { printf "%.0f", (2 * n * (s + e) + 3 * n * p + 4 * n * p) / 1048576 }'
}

rows=()
probing=0
row() { rows+=("$(printf "%-10s %-12s %-7s %10s %10s %7s %6s %s" "$1" "$layout" "${@:2}")"); }

for s in "${size_list[@]}"; do
    w=${s%x*} h=${s#*x}
    frame_bytes=$(layout_frame_bytes "$w" "$h")
    frame_mib=$(awk -v b="$frame_bytes" 'BEGIN { printf "%.1f", b / 1048576 }')
    echo "== ${w}x${h} $layout ($frame_mib MiB a frame)"

    # The probe: a short clip, both programs going round it.
    probe=$work/probe.yuv
    probe_frames=$((512 * 1048576 / frame_bytes)); ((probe_frames > 48)) && probe_frames=48
    ((probe_frames < 8)) && probe_frames=8
    write_clip "$w" "$h" "$probe_frames" "$probe"
    cat "$probe" >/dev/null
    # ostrand goes round the probe (loop is on): only its rate counts here.
    probing=1
    run_ostrand "$w" "$h" "$probe" 1 0 2
    probe_ostrand=$rate
    probing=0
    run_ffplay "$w" "$h" "$probe" 1 2
    probe_ffplay=$rate
    rm -f "$probe"
    fastest=$(awk -v a="$probe_ostrand" -v b="$probe_ffplay" 'BEGIN { print (a > b ? a : b) }')
    echo "   probe: ostrand $probe_ostrand, ffplay $probe_ffplay frames/s"

    # The clip: the fastest rate's frames for the warm-up and the window, 60% to spare.
    measure=$measure_default
    frames=$(awk -v r="$fastest" -v t="$((warm + measure))" 'BEGIN { printf "%d", r * t * 1.6 + 8 }')
    budget_frames=$((budget_mib * 1048576 / frame_bytes))
    if ((frames > budget_frames)); then
        frames=$budget_frames
        measure=$(awk -v n="$frames" -v r="$fastest" -v w="$warm" \
            'BEGIN { m = n / (r * 1.6) - w; printf "%.1f", m }')
        awk -v m="$measure" 'BEGIN { exit !(m < 1) }' &&
            fail "CLIP_BUDGET_MIB=$budget_mib holds too few ${w}x${h} frames for a window"
    fi
    clip=$work/clip.yuv
    echo "   clip of $frames frames, window ${measure}s after ${warm}s"
    write_clip "$w" "$h" "$frames" "$clip"
    cat "$clip" >/dev/null

    run_ffplay "$w" "$h" "$clip" 0 "$measure"
    ffplay_rate=$rate
    single_rate=
    for m in "${mode_list[@]}"; do
        case $m in
        single | dual | delta)
            files=1; [ "$m" = single ] || files=2
            delta=0; [ "$m" = delta ] && delta=1
            run_ostrand "$w" "$h" "$clip" "$files" "$delta" "$measure"
            ratio=$(awk -v a="$rate" -v b="$ffplay_rate" 'BEGIN { printf "%.2f", a / b }')
            goal=3; [ "$m" = single ] || goal=1.5
            buffers=$(buffer_mib "$w" "$h" "$files")
            [ "$m" = single ] && single_rate=$rate
            row "${w}x${h}" "$m" "$rate" "$ffplay_rate" "$ratio" "$goal" \
                "$resident_before / $resident_playing MiB (buffers $buffers MiB)"
            ;;
        cold)
            # A virtual disk's host may keep what was read once in a cache of its own, out of
            # reach of the drop: the clip is read from the disk once untimed, so that dd and
            # ostrand both find it as the other found it.
            drop_cache "$clip"
            cat "$clip" >/dev/null
            drop_cache "$clip"
            dd_rate=$(dd if="$clip" of=/dev/null bs="$frame_bytes" 2>&1 | awk -F', ' \
                '/copied/ { split($3, t, " "); split($1, b, " "); printf "%.1f", b[1] / t[1] / 1048576 }')
            drop_cache "$clip"
            run_ostrand "$w" "$h" "$clip" 1 0 "$measure"
            mib=$(awk -v r="$rate" -v f="$frame_bytes" 'BEGIN { printf "%.1f", r * f / 1048576 }')
            ratio=$(awk -v a="$mib" -v b="$dd_rate" 'BEGIN { printf "%.2f", a / b }')
            cached=
            [ -n "$single_rate" ] && cached=$(awk -v a="$rate" -v b="$single_rate" \
                'BEGIN { printf ", %.2f of single from the cache", a / b }')
            row "${w}x${h}" cold "${mib}M/s" "dd ${dd_rate}M/s" "$ratio" 0.8 "($rate frames/s$cached)"
            cat "$clip" >/dev/null
            ;;
        esac
    done
    rm -f "$clip"
done

echo
echo "Every frame shown, on a virtual X display (Xvfb ${screen_w}x${screen_h}x24), rates in frames/s"
echo "(cold: MiB/s against dd's); dual and delta against ffplay's single picture:"
printf "%-10s %-12s %-7s %10s %10s %7s %6s %s\n" size layout mode ostrand ffplay ratio goal \
    "ostrand resident (frame 1 / playing)"
printf '%s\n' "${rows[@]}"
echo "machine: $(nproc) processors, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)," \
    "load average $(cut -d' ' -f1-3 /proc/loadavg)"
