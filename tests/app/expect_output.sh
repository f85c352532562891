#!/usr/bin/env bash
# Runs a command and passes only when it exits with 0 and its output (stdout and stderr
# together) matches every pattern, each an extended regular expression over the whole
# output, so one may span lines. The output is passed on either way.
# usage: expect_output.sh PATTERN... -- COMMAND ARGS...
set -uo pipefail
patterns=()
while [[ $# -gt 0 && "$1" != "--" ]]; do
  patterns+=("$1")
  shift
done
if [[ $# -lt 2 || ${#patterns[@]} -eq 0 ]]; then
  echo "usage: expect_output.sh PATTERN... -- COMMAND ARGS..." >&2
  exit 2
fi
shift
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
"$@" >"$out" 2>&1
status=$?
cat "$out"
failed=0
if [[ $status -ne 0 ]]; then
  echo "expect_output.sh: $1 exited with $status" >&2
  failed=1
fi
for pattern in "${patterns[@]}"; do
  if ! grep -qzE -- "$pattern" "$out"; then
    echo "expect_output.sh: no match for: $pattern" >&2
    failed=1
  fi
done
exit "$failed"
