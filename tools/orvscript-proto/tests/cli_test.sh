#!/usr/bin/env bash
# Runs the orvscript-proto program given as $1 on request lines and checks
# the lines it prints.
set -uo pipefail
tool="$1"
shift
failures=0

expect() {  # arguments for the tool, input lines, expected output
  local out
  out=$(printf '%b' "$2" | "$tool" $1 2>&1)
  if [[ "$out" != "$3" ]]; then
    printf 'FAIL for input %q (args %q):\n  got      %s\n  expected %s\n' "$2" "$1" "$out" "$3" >&2
    failures=$((failures + 1))
  fi
}

bad() { printf '{"ok":false,"error":"%s","retryable":false,"screenshot_unsupported":false}' "$1"; }

expect "" '{"token":"t","step":{"op":"tap","id":"save_trip"}}\n' \
  '{"at":null,"id":"save_trip","if_present":false,"modifiers":[],"op":"tap","repeat":null}'
expect "" '["t",["pinch","map",2]]\r\n' '{"id":"map","op":"pinch","scale":2.0,"steps":null}'
expect "" '\n' "$(bad 'bad request: EOF while parsing a value at line 1 column 0')"
expect "" '["t"]\n' "$(bad 'bad request: invalid length 1, expected struct Request with 2 elements at line 1 column 5')"
expect "" '{"token":"t","step":["wait_for"]}\n' \
  "$(bad 'bad request: invalid length 0, expected struct variant Step::WaitFor with 2 elements at line 1 column 32')"
expect "" '{"token":"t","step":{"op":"tap","id":"a","repeat":2.0}}\n' \
  "$(bad 'bad request: invalid type: floating point `2.0`, expected u32 at line 1 column 54')"
expect "--token secret" '{"token":"guess","step":["undo"]}\n{"token":"secret","step":["undo"]}\n' \
  "$(bad 'bad token')
{\"op\":\"undo\"}"
# The server compares the token before it reads the step: a stranger's
# unreadable or missing step is still a bad token; only an envelope that does
# not read, or the right token, gets to the step reader.
expect "--token secret" '{"token":"guess","step":{"op":"fly"}}\n{"step":["undo",1],"token":"guess"}\n{"token":"guess"}\n["guess",5]\n' \
  "$(bad 'bad token')
$(bad 'bad token')
$(bad 'bad token')
$(bad 'bad token')"
expect "--token secret" '{"token":7,"step":["undo"]}\n["guess",{"op":"undo"},1]\n{"token":"secret","step":{"op":"tap"}}\n' \
  "$(bad 'bad request: invalid type: integer `7`, expected a string at line 1 column 10')
$(bad 'bad request: trailing characters at line 1 column 23')
$(bad 'bad request: missing field `id` at line 1 column 37')"
expect "--yaml" '["t",{"op":"tap","id":"save_trip"}]\n["t",["nav_back"]]\n' \
  'flow:
- tap:
    id: save_trip
    if_present: false
    modifiers: []
- nav_back: null'
expect "--yaml" '' 'flow: []'

"$tool" --help | grep -q '^usage: orvscript-proto' || { echo "FAIL: --help" >&2; failures=$((failures + 1)); }
printf '\xff\n' | "$tool" >/dev/null 2>&1 && { echo "FAIL: a line that is not UTF-8 is accepted" >&2; failures=$((failures + 1)); }

exit $((failures > 0))
