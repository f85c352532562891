#!/bin/sh
# Runs the renderer benchmark in a virtual 1280x720 display with Mesa's software GL.
# Usage: bench/render/run.sh [build dir] [--frames N] [--screenshot FILE]
set -e
build=${1:-build/release}
[ $# -gt 0 ] && shift
SDL_AUDIODRIVER=dummy exec xvfb-run -a -s "-screen 0 1280x720x24" "$build/bin/bench_render" "$@"
