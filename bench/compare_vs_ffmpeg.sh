#!/usr/bin/env bash
# ostrand-compare against FFmpeg's psnr filter, and the difference search against cmp, on the
# same pair of 1920x1080 4:2:0 sequences from the page cache, in the same run.
#
# The pair: FFmpeg's testsrc2 pattern (FRAMES frames) and a copy with added noise, so that every
# frame differs; for the search, a byte-identical copy of the first, so that the search and cmp
# both read every byte of both files. Both files are read once before anything is timed, so every
# run reads from the page cache. Each command runs RUNS times, the two interleaved; the best run
# of each counts:
#   ostrand-compare 1920 1080 a.yuv b.yuv > /dev/null
#   ffmpeg -f rawvideo -pix_fmt yuv420p -s 1920x1080 -i a.yuv (the same for b.yuv) \
#          -lavfi psnr -f null -
#   ostrand_bench_search 1920 1080 a.yuv a-copy.yuv    (the search from frame 0 to the end)
#   cmp a.yuv a-copy.yuv
# Goals: ostrand-compare at least 3 times FFmpeg's frames per second; the search at least half
# cmp's speed.
#
# Environment: BUILD (default build/), FRAMES (default 240), RUNS (default 5), WORK (a folder for
# the clips, default a new temporary one, removed at the end).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
frames=${FRAMES:-240}
runs=${RUNS:-5}
compare=$build/tools/ostrand-compare
search=$build/bench/ostrand_bench_search
for tool in "$compare" "$search"; do
    [ -x "$tool" ] || { echo "$tool is missing: build first" >&2; exit 1; }
done
command -v ffmpeg >/dev/null || { echo "ffmpeg is missing (apt-get install ffmpeg)" >&2; exit 1; }

work=${WORK:-$(mktemp -d)}
[ -n "${WORK:-}" ] || trap 'rm -rf "$work"' EXIT
a=$work/a.yuv b=$work/b.yuv copy=$work/a-copy.yuv
raw=(-f rawvideo -pix_fmt yuv420p -s 1920x1080)

echo "Writing $frames frames of 1920x1080 4:2:0, twice"
ffmpeg -v error -nostdin -y -f lavfi -i testsrc2=size=1920x1080:rate=25 -frames:v "$frames" \
    "${raw[@]}" "$a"
ffmpeg -v error -nostdin -y "${raw[@]}" -i "$a" -vf noise=alls=10:allf=t "${raw[@]}" "$b"
cp "$a" "$copy"
cat "$a" "$b" "$copy" > /dev/null

seconds() { # the wall time of a command, in seconds
    local start end
    start=$(date +%s.%N)
    "$@" > /dev/null 2>&1 || [ $? -eq 1 ] # ostrand-compare and cmp exit 1 on a difference
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}
best() { printf '%s\n' "$@" | sort -g | head -n 1; }

t_compare=() t_ffmpeg=() t_search=() t_cmp=()
for ((i = 0; i < runs; i++)); do
    t_compare+=("$(seconds "$compare" 1920 1080 "$a" "$b")")
    t_ffmpeg+=("$(seconds ffmpeg -v error -nostdin "${raw[@]}" -i "$a" "${raw[@]}" -i "$b" \
        -lavfi psnr -f null -)")
    t_search+=("$(seconds "$search" 1920 1080 "$a" "$copy")")
    t_cmp+=("$(seconds cmp "$a" "$copy")")
done
c=$(best "${t_compare[@]}") f=$(best "${t_ffmpeg[@]}") s=$(best "${t_search[@]}") m=$(best "${t_cmp[@]}")
bytes=$(echo "2 * $frames * 3110400" | bc)
printf 'ostrand-compare: %.3f s, %.0f fps\n' "$c" "$(echo "$frames / $c" | bc -l)"
printf 'ffmpeg psnr:     %.3f s, %.0f fps\n' "$f" "$(echo "$frames / $f" | bc -l)"
printf 'ratio (ostrand-compare fps / ffmpeg fps): %.2f (goal: at least 3)\n' "$(echo "$f / $c" | bc -l)"
printf 'search:          %.3f s, %.2f GB/s\n' "$s" "$(echo "$bytes / $s / 1000000000" | bc -l)"
printf 'cmp:             %.3f s, %.2f GB/s\n' "$m" "$(echo "$bytes / $m / 1000000000" | bc -l)"
printf 'ratio (search speed / cmp speed): %.2f (goal: at least 0.5)\n' "$(echo "$m / $s" | bc -l)"
