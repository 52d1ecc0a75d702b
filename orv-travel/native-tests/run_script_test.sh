#!/usr/bin/env bash
# scripts/run started from a folder of the user's own: the program runs in
# that folder, so a relative file to open or snapshot path names the file
# the user means, and each printed snapshot path names the file written.
# The script runs in a copy of the repository whose setup, build and
# program are stand-ins: the program reports its folder and which of its
# arguments name files, and writes each shot its script asks for where
# nothing or a regular file is, as the program does.
set -uo pipefail
run_script=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
repo=$scratch/repo
mkdir -p "$repo/scripts" "$repo/build/orv-travel" "$scratch/bin" "$scratch/user"
cp "$run_script" "$repo/scripts/run"
printf '#!/bin/sh\nexit 0\n' >"$repo/scripts/setup"
printf '#!/bin/sh\nexit 0\n' >"$scratch/bin/cmake"
cat >"$repo/build/orv-travel/orv-travel" <<'EOF'
#!/usr/bin/env bash
echo "folder $PWD"
for argument in "$@"; do [ -f "$argument" ] && echo "file $argument"; done
IFS=';' read -rd '' -a commands < <(printf '%s' "$ORV_AUTODRIVE")
for command in "${commands[@]}"; do
  shot=${command#shot:}
  [[ "$command" == shot:* ]] && [[ ! -e "$shot" || -f "$shot" ]] && printf 'png' >"$shot"
done
exit 0
EOF
chmod +x "$repo/scripts/setup" "$scratch/bin/cmake" "$repo/build/orv-travel/orv-travel"
cd "$scratch/user" || exit 1
printf '{}' >trip.json
mkdir shots

# autodrive script | arguments | lines the run prints (the program's, then the shots')
cases=(
  "|trip.json|folder $scratch/user;file trip.json;$repo/build/orv-travel.png"
  "shot:shots/a.png;shot:$scratch/b.png||folder $scratch/user;shots/a.png;$scratch/b.png"
)
failures=0
for entry in "${cases[@]}"; do
  IFS='|' read -r script arguments want <<<"$entry"
  read -r -a argv <<<"$arguments"
  output=$(env ${script:+ORV_AUTODRIVE="$script"} PATH="$scratch/bin:$PATH" ORV_DISPLAY_DRIVER=headless \
    "$repo/scripts/run" "${argv[@]}" 2>&1)
  status=$?
  if [[ $status != 0 || "$output" != "${want//;/$'\n'}" ]]; then
    echo "FAIL script '$script' arguments '$arguments': status $status, printed:" >&2
    echo "$output" >&2
    failures=$((failures + 1))
    continue
  fi
  while IFS= read -r line; do
    [[ "$line" == folder* || "$line" == file* || -s "$line" ]] ||
      { echo "FAIL script '$script': printed $line, which names no snapshot from here" >&2; failures=$((failures + 1)); }
  done <<<"$output"
done

# Started by a relative name that CDPATH also finds, and with a line break
# inside a command: the repository is still found, and a shot after that
# command is still written and printed.
script=$'field:text:two\nlines;shot:c.png'
output=$(cd "$scratch" && env CDPATH="$scratch" ORV_AUTODRIVE="$script" PATH="$scratch/bin:$PATH" \
  ORV_DISPLAY_DRIVER=headless repo/scripts/run 2>&1)
status=$?
if [[ $status != 0 || "$output" != "folder $scratch"$'\n'"c.png" || ! -s "$scratch/c.png" ]]; then
  echo "FAIL relative start under CDPATH with a line break in the script: status $status, printed:" >&2
  echo "$output" >&2
  failures=$((failures + 1))
fi

# A shot named at a FIFO or a folder writes no picture: what is there stays,
# and the run says no snapshot was written instead of printing the path.
mkfifo "$scratch/user/pipe"
for target in pipe shots; do
  output=$(env ORV_AUTODRIVE="shot:$target" PATH="$scratch/bin:$PATH" ORV_DISPLAY_DRIVER=headless \
    "$repo/scripts/run" 2>&1)
  status=$?
  if [[ $status == 0 || "$output" != *"no snapshot was written to $target"* ]] ||
    ! [[ -p "$scratch/user/pipe" && -d "$scratch/user/shots" ]]; then
    echo "FAIL shot at $target: status $status, printed:" >&2
    echo "$output" >&2
    failures=$((failures + 1))
  fi
done
exit $((failures > 0))
