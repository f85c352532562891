#!/bin/sh
# Runs a windowed test under a virtual 1280x720 X display. Where Xvfb cannot start, the test
# runs without a display, so that it reports itself skipped (or uses an off-screen context)
# instead of failing for want of a server.
if command -v xvfb-run >/dev/null 2>&1; then
  if xvfb-run -a -s "-screen 0 1280x720x24" true >/dev/null 2>&1; then
    exec xvfb-run -a -s "-screen 0 1280x720x24" "$@"
  fi
  echo "run_under_xvfb: Xvfb cannot start here; running without a display" >&2
fi
unset DISPLAY
exec "$@"
