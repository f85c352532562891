#!/bin/sh
# Instructions of a headless single-player start-up up to and including the first match
# frame: the whole run of `tessmara --headless --mode SinglePlayer --frames 1` under
# callgrind, less the engine's teardown after that frame, and the largest parts.
# Usage: bench/game/startup.sh [build dir]
set -eu
build=${1:-build/release}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
mkdir "$out/data"
valgrind --tool=callgrind --callgrind-out-file="$out/cg" "$build/bin/tessmara" --headless \
    --mode SinglePlayer --frames 1 --data-dir "$out/data" --report "$out/report.json" \
    > "$out/log" 2>&1 || { cat "$out/log"; exit 1; }
grep -q '"scene": "Match"' "$out/report.json" || { echo "the match did not start"; exit 1; }
callgrind_annotate --inclusive=yes --threshold=100 "$out/cg" > "$out/annotated"
inclusive() { grep -m1 "$1" "$out/annotated" | awk '{gsub(",", "", $1); print $1}'; }
total=$(sed -n 's/^totals: //p' "$out/cg")
teardown=$(inclusive 'tess::Engine::~Engine()')
loader=$(inclusive '_dl_start ')
engine=$(inclusive 'tess::Engine::Engine(')
frames=$(inclusive 'tess::EngineContext::RunFrames')
awk -v t="$total" -v d="$teardown" -v l="$loader" -v e="$engine" -v f="$frames" 'BEGIN {
    s = t - d
    printf "start-up to the first match frame: %.1f M instructions\n", s / 1e6
    printf "  of which: dynamic loader %.1f M, engine set-up %.1f M, first frame (the world loads in it) %.1f M\n", l / 1e6, e / 1e6, f / 1e6
    printf "  (teardown after it, not counted: %.1f M)\n", d / 1e6
}'
