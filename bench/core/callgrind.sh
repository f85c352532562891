#!/bin/sh
# Instructions of the engine's frame loop and of the plain virtual loop per behaviour and
# callback, counted by callgrind in one run of bench_frame_loop, and their ratio; then the
# instructions per object of destroying all of them in one frame.
# Usage: bench/core/callgrind.sh [build dir]
set -eu
build=${1:-build/release}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/cg.%p" \
    "$build/bin/bench_frame_loop" --callgrind > "$out/log" 2>&1 || { cat "$out/log"; exit 1; }
grep -v '^==' "$out/log" | head -1
total() {
    file=$(grep -l "Trigger: Client Request: $1\$" "$out"/cg.*)
    sed -n 's/^totals: //p' "$file" | awk '{print $1}'
}
calls=$(sed -n 's/^frame loop: \([0-9]*\) behaviours, \([0-9]*\) frames.*/\1 \2/p' "$out/log")
awk -v e="$(total engine)" -v p="$(total plain)" -v d="$(total destroy)" -v c="$calls" 'BEGIN {
    split(c, n, " "); per = n[1] * n[2] * 3
    printf "instructions per behaviour and callback: engine %.2f, plain virtual loop %.2f\n", e / per, p / per
    printf "engine / plain virtual loop   instruction ratio %.2f (goal at most 2)\n", e / p
    printf "destroying all %d objects in one frame: %.0f instructions per object\n", n[1], d / n[1]
}'
