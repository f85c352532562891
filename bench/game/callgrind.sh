#!/bin/sh
# Instructions per match frame and the share of the physics step, counted by callgrind over
# the measured minute of bench_match_frame. Usage: bench/game/callgrind.sh [build dir]
set -eu
build=${1:-build/release}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/cg.%p" \
    "$build/bin/bench_match_frame" --callgrind > "$out/log" 2>&1 || { cat "$out/log"; exit 1; }
grep -v '^==' "$out/log" | head -1
file=$(grep -l 'Trigger: Client Request: match' "$out"/cg.*)
callgrind_annotate --inclusive=yes --threshold=100 "$file" > "$out/annotated"
inclusive() { grep -m1 "$1" "$out/annotated" | awk '{gsub(",", "", $1); print $1}'; }
frame=$(inclusive 'tess::EngineContext::RunFrames')
physics=$(inclusive 'tess::PhysicsWorld::FixedStep')
awk -v f="$frame" -v p="$physics" 'BEGIN {
    printf "instructions per frame %.0f (goal at most 1.3 M), of which the physics step %.0f\n", f / 3000, p / 3000
    printf "whole frame / physics step   instruction ratio %.2f\n", f / p
}'
