#!/bin/sh
# Instructions per frame on foot, with thirty parked cars and with thirty cars driven, counted
# by callgrind over the three measured phases of bench_vehicles_frame, and their ratios.
# Usage: bench/vehicles/callgrind.sh [build dir]
set -eu
build=${1:-build/release}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/cg.%p" \
    "$build/bin/bench_vehicles_frame" --callgrind > "$out/log" 2>&1 || { cat "$out/log"; exit 1; }
grep -v '^==' "$out/log" | head -2
frames=$(sed -n 's/.* \([0-9][0-9]*\) frames per phase.*/\1/p' "$out/log")
# Inclusive instructions of the frame loop in the dump of one phase.
phase() {
    file=$(grep -l "Trigger: Client Request: $1\$" "$out"/cg.*)
    callgrind_annotate --inclusive=yes --threshold=100 "$file" |
        grep -m1 'tess::EngineContext::RunFrames' | awk '{gsub(",", "", $1); print $1}'
}
onfoot=$(phase onfoot)
parked=$(phase parked)
driving=$(phase driving)
awk -v a="$onfoot" -v b="$parked" -v c="$driving" -v n="$frames" 'BEGIN {
    printf "instructions per frame: on foot %.0f, 30 cars parked %.0f, 30 cars driven %.0f\n", a / n, b / n, c / n
    printf "30 cars parked / on foot only    instruction ratio %.2f\n", b / a
    printf "30 cars driven / on foot only    instruction ratio %.2f\n", c / a
    printf "per parked car (asleep)          %.0f instructions per frame (goal at most 10,000)\n", (b - a) / n / 30
    printf "per driven car                   %.0f instructions per frame (goal at most 80,000)\n", (c - a) / n / 30
}'
