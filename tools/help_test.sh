#!/usr/bin/env bash
# Every tool given answers --help with its usage on standard output, nothing
# on standard error, and status 0: asking for help is not a usage error.
set -uo pipefail
failures=0
errfile=$(mktemp)
trap 'rm -f "$errfile"' EXIT
for tool in "$@"; do
  out=$("$tool" --help 2>"$errfile")
  status=$?
  name=$(basename "$tool")
  if [[ "$status" != 0 || "$out" != "usage: $name"* || -s "$errfile" ]]; then
    echo "FAIL $name --help: status $status, stdout '${out%%$'\n'*}', stderr '$(head -n 1 "$errfile")'" >&2
    failures=$((failures + 1))
  fi
done
exit $((failures > 0))
