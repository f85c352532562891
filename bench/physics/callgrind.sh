#!/bin/sh
# Instructions per query (and per step) of PhysicsWorld against bare Bullet calls, counted by
# callgrind in one run of bench_physics. Usage: bench/physics/callgrind.sh [build dir]
set -eu
build=${1:-build/release}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/cg.%p" \
    "$build/bin/bench_physics" --callgrind > "$out/log" 2>&1 || { cat "$out/log"; exit 1; }
# Every dump names its phase in its trigger line and carries the instruction total.
for file in "$out"/cg.*; do
    phase=$(sed -n 's/^desc: Trigger: Client Request: //p' "$file")
    total=$(sed -n 's/^totals: //p' "$file" | awk '{print $1}')
    [ -n "$phase" ] && echo "$phase $total"
done > "$out/phases"
awk '
    { count[$1 " " $2] = $3 }
    END {
        n["ray"] = 1000; n["sphere"] = 100; n["step"] = 150
        split("ray sphere step", kinds, " ")
        for (i = 1; i <= 3; i++) {
            k = kinds[i]; o = count[k " ours"] / n[k]; b = count[k " bare"] / n[k]
            printf "%-6s ours %9.0f  bare %9.0f  instructions per %s   ratio %.3f\n", k, o, b, (k == "step" ? "step" : "query"), o / b
        }
    }' "$out/phases"
