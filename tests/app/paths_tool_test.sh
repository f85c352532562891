#!/usr/bin/env bash
# The path tool end to end on copies of path files: a broken file fails validation with
# exit status 1 and names the problem; the editing commands keep a valid file valid, and
# clearing a lane makes it fail.
# usage: paths_tool_test.sh TOOL CONTENT_DIR broken|edits
set -uo pipefail
tool="$1"
content="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/worlds/paths"

fail() {
  echo "paths_tool_test.sh: $*" >&2
  exit 1
}

# Runs the tool; passes when it exits with STATUS and its output matches PATTERN.
expect() {
  local status="$1" pattern="$2"
  shift 2
  local out
  out="$("$tool" --content "$work" "$@" 2>&1)"
  local got=$?
  echo "$ tessmara-paths $*"
  echo "$out"
  [[ $got -eq $status ]] || fail "$* exited with $got, expected $status"
  grep -qE -- "$pattern" <<<"$out" || fail "$*: no match for: $pattern"
}

case "$3" in
  broken)
    cat >"$work/worlds/paths/Broken.json" <<'JSON'
{"world": "Broken", "paths": [
  {"name": "Walk", "type": "Npc", "waypoints": []},
  {"name": "Lane", "type": "vehicles", "looping": false,
   "waypoints": [[0, 0, 0, 90], [10, 0, 0, 90]]}
]}
JSON
    expect 1 'Broken.json: pedestrian path "Walk": no waypoints' validate Broken
    expect 1 'only 1 vehicle paths: at least two are needed' validate Broken
    expect 1 'vehicle path "Lane": last connection missing' validate Broken
    echo '{"world": "Bad", "paths": [{"name": 3}]}' >"$work/worlds/paths/Bad.json"
    expect 1 'Bad.json: paths\[0\].name: expected a text' validate Bad
    expect 1 'missing; `tessmara-paths fetch Nowhere`' validate Nowhere
    expect 2 'unknown command' frobnicate
    ;;
  edits)
    cp "$content/worlds/paths/OnlineWorld.json" "$work/worlds/paths/"
    expect 0 'valid: OnlineWorld' validate OnlineWorld
    expect 0 '66 pedestrian paths' reverse OnlineWorld Pavement_0_0
    expect 0 '67 pedestrian paths' add OnlineWorld Plaza 1 0 1 --type Npc
    for xz in "9 1" "9 9" "1 9"; do
      expect 0 '67 pedestrian paths' add OnlineWorld Plaza ${xz% *} 0 ${xz#* }
    done
    expect 0 'vehicle paths' remove OnlineWorld Plaza
    expect 0 'vehicle paths' add OnlineWorld Plaza 1 0 9
    expect 0 'vehicle paths' connect OnlineWorld
    expect 0 'vehicle paths' orient OnlineWorld
    expect 0 'vehicle paths' recenter OnlineWorld
    expect 0 'valid: OnlineWorld: 67 pedestrian paths, 36 vehicle paths' validate OnlineWorld
    expect 1 'no path named "Nothing"' reverse OnlineWorld Nothing
    expect 0 'vehicle paths' clear OnlineWorld Road_X0_North
    expect 1 'vehicle path "Road_X0_North": no waypoints' validate OnlineWorld
    ;;
  *)
    fail "unknown case $3"
    ;;
esac
