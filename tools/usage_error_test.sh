#!/usr/bin/env bash
# Bad argument forms give a usage error (status 2, the program and the fault
# named on the first line of standard error), never a file error or a run
# with a number read as 0; "--" ends the options, so a file may be named
# "-x". Nothing is written into the working folder. Runs the cases of every
# program given; the others are left out.
set -uo pipefail
declare -A path
for tool in "$@"; do path[$(basename "$tool")]=$tool; done

# program | status | first line of standard error | arguments (split on
# spaces; '' is an empty argument)
cases=(
  "orv-mvt-dump|2|orv-mvt-dump: unknown option --x|--x"
  "orv-mvt-dump|2|orv-mvt-dump: expected one TILE_FILE|"
  "orv-mvt-dump|2|orv-mvt-dump: expected one TILE_FILE|a b"
  "orv-mvt-dump|1|orv-mvt-dump: cannot read -x: No such file or directory|-- -x"
  "orv-cookies|2|orv-cookies: unknown option -q|-q http://a/ http://a/"
  "orv-cookies|2|orv-cookies: expected SET_URL GET_URL|http://a/"
  "orv-pmtiles|2|orv-pmtiles: unknown option --x|--x a.pmtiles"
  "orv-pmtiles|2|orv-pmtiles: expected ARCHIVE or ARCHIVE Z X Y|a.pmtiles 1 2"
  "orv-pmtiles|2|orv-pmtiles: Z X Y must be non-negative integers|missing.pmtiles 300 0 0"
  "orv-pmtiles|2|orv-pmtiles: Z X Y must be non-negative integers|missing.pmtiles 1 -1 0"
  "orv-pmtiles|2|orv-pmtiles: tile outside its zoom level|missing.pmtiles 2 4 0"
  "orv-pmtiles|2|orv-pmtiles: tile outside its zoom level|missing.pmtiles 2 0 4"
  "orv-pmtiles|2|orv-pmtiles: tile outside its zoom level|missing.pmtiles 0 1 0"
  "orv-pmtiles-pack|2|orv-pmtiles-pack: unknown option --x|--x dir out.pmtiles"
  "orv-pmtiles-pack|2|orv-pmtiles-pack: expected DIR ARCHIVE|dir"
  "orv-tiles-build|2|orv-tiles-build: unknown option --x|world.json dir --x 1"
  "orv-tiles-build|2|orv-tiles-build: --max-zoom needs a value|world.json dir --max-zoom"
  "orv-tiles-build|2|orv-tiles-build: --max-zoom takes a zoom level 0..8, not 1x|world.json dir --max-zoom 1x"
  "orv-tiles-build|2|orv-tiles-build: --max-zoom takes a zoom level 0..8, not 9|world.json dir --max-zoom 9"
  "orv-tiles-build|2|orv-tiles-build: --max-zoom takes a zoom level 0..8, not 9|world.json dir --max-zoom=9"
  "orv-tiles-build|2|orv-tiles-build: --max-zoom takes a zoom level 0..8, not 256|world.json dir --max-zoom=2 --max-zoom 256"
  "orv-tiles-build|2|orv-tiles-build: expected TOPOJSON DIR|--max-zoom 2 world.json"
  "orv-tiles-build|2|orv-tiles-build: DIR is empty|world.json ''"
  "orv-expr-eval|2|orv-expr-eval: unknown option --x|--x 1"
  "orv-expr-eval|2|orv-expr-eval: --type needs a value|1 --type"
  "orv-expr-eval|2|orv-expr-eval: unknown type array<number,-1>|--type array<number,-1> [1]"
  "orv-expr-eval|2|orv-expr-eval: unknown type array<number,2x>|--type array<number,2x> [1,2]"
  "orv-expr-eval|2|orv-expr-eval: expected one EXPRESSION|1 2"
  "orv-expr-eval|0||-1"
  "orv-fluent|2|orv-fluent: unknown option --x|--locale en --x a.ftl hello"
  "orv-fluent|2|orv-fluent: --locale needs a value|a.ftl hello --locale"
  "orv-map-draw|2|orv-map-draw: unknown option --x|--x style.json tile.mvt 0/0/0"
  "orv-map-draw|2|orv-map-draw: bad zoom abc|--zoom abc style.json tile.mvt 0/0/0"
  "orv-map-draw|2|orv-map-draw: zoom 22.5 is outside 0..22|--zoom 22.5 style.json tile.mvt 0/0/0"
  "orv-map-draw|2|orv-map-draw: zoom 1e300 is outside 0..22|--zoom 1e300 style.json tile.mvt 0/0/0"
  "orv-map-draw|2|orv-map-draw: zoom -0.5 is outside 0..22|--zoom=-0.5 style.json tile.mvt 0/0/0"
  "orv-map-draw|2|orv-map-draw: tile outside its zoom level|--at 1/5/0 style.json tile.mvt 0/0/0"
  "orv-map-draw|2|orv-map-draw: bad tile row|style.json tile.mvt 0/0/x"
  "orv-map-draw|2|orv-map-draw: expected STYLE TILE Z/X/Y|style.json tile.mvt"
  "orv-map-draw|2|orv-map-draw: --zoom needs a value|style.json tile.mvt 0/0/0 --zoom"
  "orv-style-check|2|orv-style-check: unknown option -x|-x"
  "orv-style-check|2|orv-style-check: bad zoom abc|--zoom abc style.json"
  "orv-style-check|2|orv-style-check: expected one STYLE_FILE|a.json b.json"
  "orv-style-check|2|orv-style-check: bad zoom abc|--zoom=abc style.json"
  "orv-style-check|2|orv-style-check: unknown option --zoomx|--zoomx=1 style.json"
  "orv-style-check|1|orv-style-check: cannot read -x: No such file or directory|-- -x"
  "orv-json|2|orv-json: unknown option --x|--x"
  "orv-json|2|orv-json: unexpected operand doc.json|doc.json"
  "orvscript-proto|2|orvscript-proto: --token needs a value|--token"
  "orvscript-proto|2|orvscript-proto: unknown option --x|--x"
  "orvscript-proto|2|orvscript-proto: --yaml takes no value|--yaml=1"
  "orv_fuzz_json_driver|2|orv_fuzz_json_driver: --runs takes a whole number, not -1|--runs -1"
  "orv_fuzz_json_driver|2|orv_fuzz_json_driver: --seed takes a whole number, not 99999999999999999999999|--seed 99999999999999999999999"
  "orv_fuzz_json_driver|2|orv_fuzz_json_driver: unknown option -x|-x"
  "orv_fuzz_json_driver|2|orv_fuzz_json_driver: --runs takes a whole number, not -1|--seeds-to seeds --runs -1"
  "orv_fuzz_json_driver|2|orv_fuzz_json_driver: --seeds-to needs a value|--seeds-to=''"
  "orv-script-harness|2|orv-script-harness: unknown option --help-me|--help-me"
  "orv-script-harness|2|orv-script-harness: unknown option --x|--x"
  "orv-script-harness|2|orv-script-harness: SECONDS must be a positive whole number|abc"
  "orv-script-harness|2|orv-script-harness: SECONDS must be a positive whole number|0"
  "orv-script-harness|2|orv-script-harness: expected at most SECONDS|1 2"
  "ui_demo|2|ui_demo: unknown option --x|--x"
  "ui_demo|2|ui_demo: --frames needs a positive whole number|--frames 0"
  "ui_demo|2|ui_demo: --out needs a value|--out"
  "shell_smoke|2|shell_smoke: unknown option --x|--x"
  "winui_smoke|2|winui_smoke: unexpected operand now|now"
)

failures=0
errfile=$(mktemp)
scratch=$(mktemp -d)
trap 'rm -rf "$errfile" "$scratch"' EXIT
cd "$scratch" || exit 1
for entry in "${cases[@]}"; do
  IFS='|' read -r name want_status want_error arguments <<<"$entry"
  tool=${path[$name]:-}
  [[ -n "$tool" ]] || continue
  read -r -a argv <<<"$arguments"
  for i in "${!argv[@]}"; do argv[i]=${argv[i]//\'\'/}; done
  timeout 20 "$tool" "${argv[@]}" </dev/null >/dev/null 2>"$errfile"
  status=$?
  error=$(head -n 1 "$errfile")
  if [[ "$status" != "$want_status" || "$error" != "$want_error" ]]; then
    echo "FAIL $name $arguments: status $status, stderr '$error'; expected $want_status, '$want_error'" >&2
    failures=$((failures + 1))
  fi
  if [[ -n "$(ls -A)" ]]; then
    echo "FAIL $name $arguments: wrote $(ls -A | head -n 3 | tr '\n' ' ')into the working folder" >&2
    failures=$((failures + 1))
    find . -mindepth 1 -delete
  fi
done
exit $((failures > 0))
