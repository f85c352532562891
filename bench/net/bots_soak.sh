#!/usr/bin/env bash
# Soak: a local tessmara-server under tessmara-bots, with the server's
# resident memory sampled every 10 s.
#   bench/net/bots_soak.sh [BIN_DIR] [BOTS] [SECONDS] [ROOM_SIZE]
# SOAK_SERVER_ARGS adds server options (e.g. "--send-rate 0" to send after every poll).
set -euo pipefail
bin=${1:-build/release/bin}
bots=${2:-1000}
seconds=${3:-60}
room_size=${4:-8}
work=$(mktemp -d)
trap 'kill "$server" 2>/dev/null || true; rm -rf "$work"' EXIT

# Every bot comes from 127.0.0.1: the limits per source address would turn most of
# them away, so the soak lifts them and measures the rooms rather than the limiter.
cat > "$work/server.json" <<'JSON'
{"limits": {"guest_creation_burst": 100000, "guest_creations_per_hour": 100000,
            "max_unused_guests": 1000000}}
JSON
"$bin/tessmara-server" --bind 127.0.0.1 --port 0 --db "$work/accounts.db" --max-peers 4095 \
    --config "$work/server.json" ${SOAK_SERVER_ARGS:-} 2> "$work/server.log" &
server=$!
port=""
for _ in $(seq 100); do
    port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/server.log" | head -1)
    [ -n "$port" ] && break
    sleep 0.05
done
[ -n "$port" ] || { echo "server did not start" >&2; cat "$work/server.log" >&2; exit 1; }

rss_kb() { awk '/VmRSS/ {print $2}' "/proc/$server/status"; }
rss() { echo "$(rss_kb) kB"; }
rss_minute=""
rss_last=""
/usr/bin/time -f "bots CPU: %U s user, %S s system, %M kB peak RSS" -o "$work/bots.time" \
    "$bin/tessmara-bots" --server "127.0.0.1:$port" --bots "$bots" --seconds "$seconds" \
    --room-size "$room_size" > "$work/bots.out" &
bots_pid=$!
start=$(date +%s)
while kill -0 "$bots_pid" 2>/dev/null; do
    sleep 10
    kill -0 "$bots_pid" 2>/dev/null || break
    elapsed=$(( $(date +%s) - start ))
    rss_last=$(rss_kb)
    echo "server RSS at $elapsed s: $rss_last kB"
    if [ -z "$rss_minute" ] && [ "$elapsed" -ge 60 ]; then rss_minute=$rss_last; fi
done
set +e
wait "$bots_pid"
status=$?
set -e
echo "server RSS at the end: $(rss)"
# From the last sample while every bot was still on.
if [ -n "$rss_last" ]; then
    echo "server RSS per bot: $(( rss_last * 1024 / bots )) bytes"
fi
if [ -n "$rss_minute" ]; then
    echo "server RSS from the first minute to the last sample: $rss_minute kB -> $rss_last kB ($(( rss_last - rss_minute )) kB)"
fi
ticks=$(getconf CLK_TCK)
awk -v t="$ticks" -v s="$seconds" -v n="$bots" '{c = ($14+$15)/t
    printf "server CPU: %.1f s over %s s (%.0f%% of one core)\n", c, s, 100*c/s
    printf "server CPU per bot: %.3f ms per second\n", 1000*c/s/n}' "/proc/$server/stat"
cat "$work/bots.out"
cat "$work/bots.time"
echo "server log: $(grep -c 'join "' "$work/server.log") joins, $(grep -c '^dropped' "$work/server.log") drops, $(grep -c 'refused' "$work/server.log") refusals"
# The commonest reasons, peers and numbers left out.
reasons() {
    sed -nE "s/^$1 (from )?#[0-9]+ [^ ]+( \"[^\"]*\")?: //p" "$work/server.log" |
        sed 's/[0-9][0-9]*/N/g' | sort | uniq -c | sort -rn | head -5
}
echo "drop reasons:"; reasons dropped
echo "refusal reasons:"; reasons refused
kill -TERM "$server"
wait "$server" || true
tail -1 "$work/server.log"
# SOAK_KEEP=DIR keeps the server log and the bots' figures.
if [ -n "${SOAK_KEEP:-}" ]; then mkdir -p "$SOAK_KEEP" && cp "$work"/server.log "$work"/bots.out "$SOAK_KEEP"/; fi
exit "$status"
