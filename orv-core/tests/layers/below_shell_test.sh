#!/usr/bin/env bash
# The tree, its layout and its lists sit below the shell: they, and the
# records they share with it, include nothing from the folders above them.
# What the tree needs of the shell reaches it through ShellHooks instead.
# Names every include that reaches up.
#   below_shell_test.sh <orv-core source folder>
set -uo pipefail
cd "$1" || exit 2

lower_folders=(tree layout list backend element_id)
# Records the shell's folders keep for the tree as well.
lower_records=(menu/menu_item toolbar/toolbar_item toolbar/toolbar_ops)

is_lower() {  # a path under orv/core/, without the prefix
  local folder="${1%%/*}" record="${1%.hpp}" f
  for f in "${lower_folders[@]}"; do [ "$folder" = "$f" ] && return 0; done
  for f in "${lower_records[@]}"; do [ "$record" = "$f" ] && return 0; done
  return 1
}

files=()
for f in "${lower_folders[@]}"; do
  for dir in "include/orv/core/$f" "src/$f"; do
    [ -d "$dir" ] && files+=($(find "$dir" -name '*.hpp' -o -name '*.cpp'))
  done
done
for r in "${lower_records[@]}"; do
  for file in "include/orv/core/$r.hpp" "src/$r.cpp"; do [ -f "$file" ] && files+=("$file"); done
done
[ "${#files[@]}" -gt 0 ] || { echo "no files found under $1" >&2; exit 2; }

failures=0
for file in "${files[@]}"; do
  while IFS= read -r included; do
    if ! is_lower "$included"; then
      echo "$file includes orv/core/$included, which is above the tree" >&2
      failures=$((failures + 1))
    fi
  done < <(sed -n 's|^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]orv/core/\([^">]*\)[">].*|\1|p' "$file")
done
exit $((failures > 0))
