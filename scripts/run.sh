#!/usr/bin/env bash
# Builds ostrand and starts it with the arguments given.
#
# With no file named (no words, or only a size and a rate), it first writes a sample clip into
# the build folder and opens that. Without a display it runs the viewer on a virtual X display,
# saves a screenshot into the build folder, says where, and exits.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" >/dev/null
build=${OSTRAND_BUILD_DIR:-$root/build}
viewer="$build/ostrand"

args=("$@")
positional=()
for a in "${args[@]}"; do
    case "$a" in -*) ;; *) positional+=("$a") ;; esac
done

# The words name a file in the one-word form and from the fourth word on.
count=${#positional[@]}
if [ "$count" -eq 0 ] || [ "$count" -eq 2 ] || [ "$count" -eq 3 ]; then
    width=${positional[0]:-352}
    height=${positional[1]:-288}
    rate=${positional[2]:-25}
    sample="$build/sample-${width}x${height}.yuv"
    if "$build/tools/ostrand-sample" "$width" "$height" 50 "$sample" && [ -s "$sample" ]; then
        args=("$width" "$height" "$rate" "$sample")
    else
        echo "run.sh: no sample clip could be written; starting without a file." >&2
    fi
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$viewer" "${args[@]}"
fi

shot="$build/ostrand-screenshot.png"
export OSTRAND_VIEWER="$viewer" OSTRAND_SHOT="$shot"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    set -euo pipefail
    "$OSTRAND_VIEWER" "$@" &
    pid=$!
    # Wait for the window to be mapped, then give it a moment to paint.
    if ! window=$(timeout 30 xdotool search --sync --onlyvisible --class ostrand | head -n 1); then
        echo "run.sh: the viewer did not show a window." >&2
        kill "$pid" 2>/dev/null || true
        exit 1
    fi
    sleep 1
    import -window "$window" "$OSTRAND_SHOT"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
' bash "${args[@]}"
echo "No display: ran the viewer on a virtual X display; screenshot saved to $shot"
