#!/usr/bin/env bash
# Every tool given fails when its standard output cannot be written: with
# --help sent to a full device it exits 1 and names the reason on standard
# error, instead of a status of success for a usage text that never arrived.
set -uo pipefail
failures=0
errfile=$(mktemp)
trap 'rm -f "$errfile"' EXIT
for tool in "$@"; do
  "$tool" --help >/dev/full 2>"$errfile"
  status=$?
  name=$(basename "$tool")
  # A program that flushed each line itself already lost the system's reason.
  if [[ "$status" != 1 || ! "$(cat "$errfile")" =~ ^"$name: cannot write the output"(": No space left on device")?$ ]]; then
    echo "FAIL $name --help >/dev/full: status $status, stderr '$(head -n 1 "$errfile")'" >&2
    failures=$((failures + 1))
  fi
done
exit $((failures > 0))
