#!/usr/bin/env bash
# Runs the orv-json program given as $1 on a few documents and checks its
# output, its error text and its exit status.
set -uo pipefail
tool="$1"
failures=0
errfile=$(mktemp)
trap 'rm -f "$errfile"' EXIT

expect() {  # input, expected stdout, expected stderr, expected status
  local out err status
  out=$(printf '%b' "$1" | "$tool" 2>"$errfile")
  status=$?
  err=$(cat "$errfile")
  if [[ "$out" != "$2" || "$err" != "$3" || "$status" != "$4" ]]; then
    echo "FAIL for input '$1': stdout '$out' stderr '$err' status $status" >&2
    echo "     expected stdout '$2' stderr '$3' status $4" >&2
    failures=$((failures + 1))
  fi
}

expect '{ "b" : 1, "a" : [2.0, -3, "x\\u0001"] }\n' '{"a":[2.0,-3,"x\u0001"],"b":1}' '' 0
expect '1e2' '100.0' '' 0
expect '' '' 'EOF while parsing a value at line 1 column 0' 1
expect '[1,]' '' 'trailing comma at line 1 column 4' 1
expect '{"a":1}\n{}' '' 'trailing characters at line 2 column 1' 1

deep=$(head -c 100000 /dev/zero | tr '\0' '[')
out=$(printf '%s' "$deep" | "$tool" 2>&1)
status=$?
if [[ "$status" != 1 || "$out" != "recursion limit exceeded at line 1 column 128" ]]; then
  echo "FAIL for 100000 brackets: status $status, output '$out'" >&2
  failures=$((failures + 1))
fi

"$tool" --help | grep -q '^usage: orv-json' || { echo "FAIL: --help" >&2; failures=$((failures + 1)); }

exit $((failures > 0))
