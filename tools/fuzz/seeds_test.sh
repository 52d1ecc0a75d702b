#!/usr/bin/env bash
# The fuzz driver given as $1 writes its seeds as files with --seeds-to, and
# fails with the file's name when the disk refuses one (a seed file that is
# a link to a full device) instead of leaving a cut corpus behind status 0.
set -uo pipefail
driver="$1"
failures=0
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

"$driver" --seeds-to "$dir/whole" 2>/dev/null
status=$?
if [[ "$status" != 0 || ! -s "$dir/whole/seed-0" ]]; then
  echo "FAIL --seeds-to: status $status, seed-0 missing or empty" >&2
  failures=$((failures + 1))
fi

mkdir "$dir/full" && ln -s /dev/full "$dir/full/seed-0"
err=$("$driver" --seeds-to "$dir/full" 2>&1)
status=$?
if [[ "$status" != 1 || "$err" != "$(basename "$driver"): cannot write $dir/full/seed-0" ]]; then
  echo "FAIL --seeds-to a full disk: status $status, stderr '$err'" >&2
  failures=$((failures + 1))
fi
exit $((failures > 0))
