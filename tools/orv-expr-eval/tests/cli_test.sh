#!/usr/bin/env bash
# Runs the orv-expr-eval program given as $1 on a few expressions and input
# lines and checks its output and exit status.
set -uo pipefail
tool="$1"
failures=0

expect() {  # expected stdout, expected status, input lines, tool arguments...
  local want="$1" want_status="$2" input="$3"
  shift 3
  local out status
  out=$(printf '%b' "$input" | "$tool" "$@" 2>&1)
  status=$?
  if [[ "$out" != "$want" || "$status" != "$want_status" ]]; then
    echo "FAIL for $*: stdout '$out' status $status" >&2
    echo "     expected '$want' status $want_status" >&2
    failures=$((failures + 1))
  fi
}

# One output line per input line; every input member is optional.
expect $'3\n7\n2' 0 '{"properties": {"a": 3}}\n{"zoom": 7}\n{"properties": {"a": 2}}\n' \
  '["step", ["zoom"], ["coalesce", ["get", "a"], 0], 7, 7]'
expect '{"error":"expression: Expected value to be of type number, but found string instead."}' 0 \
  '{"properties": {"a": "x"}}\n' --type number '["get", "a"]'
expect '"rgba(255,0,0,1)"' 0 '{}\n' --type color '"red"'
expect '[1,2]' 0 '{"properties": {"v": [1, 2]}}\n' --type 'array<number>' '["get", "v"]'
expect '"Polygon 7"' 0 '{"id": 7, "geometry-type": "Polygon"}\n' '["concat", ["geometry-type"], " ", ["id"]]'
expect '1152921504606846976' 0 '{}\n' '["*", 1152921504606846976, 1]'
expect '{"error":"input JSON: expected ident at line 1 column 2"}' 0 'nonsense\n' '1'
# A parse failure is reported once and ends the program before any input.
expect '{"error":"invalid: expression[1]: Expected number but found string instead."}' 1 '{}\n' '["+", "a"]'
expect '{"error":"unsupported: within expression"}' 1 '' '["within", {}]'

# The argument is read as a layer property's value: the zoom rule of whole
# values, legacy function objects and plain values as a style has them.
expect '{"error":"invalid: \"zoom\" expression may only be used as input to a top-level \"step\" or \"interpolate\" expression."}' 1 \
  '{}\n' '["+", ["zoom"], 0]'
expect '{"error":"invalid: Only one zoom-based \"step\" or \"interpolate\" subexpression may be used in an expression."}' 1 \
  '{}\n' '["+", ["step", ["zoom"], 0, 1, 1], ["step", ["zoom"], 0, 1, 1]]'
expect $'1\n3\n5' 0 '{"zoom": 0}\n{"zoom": 5}\n{"zoom": 12}\n' --type number '{"stops": [[0, 1], [10, 5]]}'
expect $'4\n"x"' 0 '{"properties": {"a": 4}}\n{"properties": {"a": "x"}}\n' '{"type": "identity", "property": "a"}'
expect '[1,2,3]' 0 '{}\n' --type 'array<number>' '[1, 2, 3]'
expect '["a",1]' 0 '{}\n' '["a", 1]'

# Its value is bounded as a style's are: a categorical function writes its
# property once per stop, so a long one over many stops is refused, not built.
stops=$(seq -s, -f '[%g.5, 1]' 0 2999)
for property in "$(printf 'p%.0s' $(seq 65536))" p; do
  out=$(echo '{}' | "$tool" --type number \
    "{\"type\": \"categorical\", \"property\": \"$property\", \"default\": 0, \"stops\": [$stops]}" 2>&1)
  status=$?
  if (( ${#property} > 1 )); then want='{"error":"invalid: expression: Expression is too complex."}' want_status=1
  else want='0' want_status=0; fi
  if [[ "$out" != "$want" || "$status" != "$want_status" ]]; then
    echo "FAIL for a property of ${#property} bytes over 3000 stops: stdout '${out:0:200}' status $status" >&2
    failures=$((failures + 1))
  fi
done

if (( failures > 0 )); then
  echo "$failures failure(s)" >&2
  exit 1
fi
