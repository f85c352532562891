#!/usr/bin/env bash
# Runs the game binary against a room server of its own on 127.0.0.1, on a port the system
# picks (the server's first log line names it), and stops the server afterwards.
# usage: with_local_server.sh BIN_DIR GAME_ARGS...
set -euo pipefail
bin="$1"
shift
log="$(mktemp)"
"$bin/tessmara-server" --bind 127.0.0.1 --port 0 --db :memory: >"$log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -f "$log"' EXIT
port=""
for _ in $(seq 200); do
  port="$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9][0-9]*\).*/\1/p' "$log")"
  [[ -n "$port" ]] && break
  sleep 0.05
done
if [[ -z "$port" ]]; then
  echo "with_local_server.sh: tessmara-server did not start:" >&2
  cat "$log" >&2
  exit 1
fi
"$bin/tessmara" --server "127.0.0.1:$port" "$@"
