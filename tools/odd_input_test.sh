#!/usr/bin/env bash
# Odd files and odd standard input (empty, a folder, a FIFO, an unreadable
# /proc file, a 10 GB sparse file, a cut archive, a name
# too long), and an archive to write that is a FIFO or a link to a device,
# end every program given with one line naming the file and the
# fault and status 1: no crash, no hang, no whole read of a huge file, and
# no output folder or archive left behind; an archive whose name is as long
# as a name may be is still written. Runs the cases of every program
# given; the others are left out.
set -uo pipefail
declare -A path
for tool in "$@"; do path[$(basename "$tool")]=$tool; done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
: >empty
mkdir dir full
: >full/kept
mkfifo fifo fifo-out
ln -s /dev/null null-link
truncate -s 10G sparse
printf '{}' >-x
printf 'PMTiles\3' >short
printf '{"version":8,"sources":{},"layers":[]}' >style.json
printf '{"version":8,"sources":{' >ünï.json
printf 'hello = Hello\n' >hello.ftl
printf '%s' '{"type":"Topology","arcs":[[[0,0],[10,0],[10,10],[0,10],[0,0]]],"objects":{"land":{"type":"Polygon","arcs":[[0]]},"countries":{"type":"GeometryCollection","geometries":[{"type":"Polygon","arcs":[[0]],"properties":{"name":"Square"}}]}}}' >square.json
# A PMTiles header whose root directory is 8 GB long, in a 10 GB sparse file.
{
  printf 'PMTiles\3\177\0\0\0\0\0\0\0\0\120\326\334\1\0\0\0'
  head -c 72 /dev/zero
  printf '\0\1\1\1'
} >lying.pmtiles
truncate -s 10G lying.pmtiles
long=.
for _ in $(seq 25); do long=$long/$(printf 'd%.0s' $(seq 200)); done
long=$long/x
near_limit=$(printf 'n%.0s' $(seq 247)).pmtiles
# A whole archive, one cut where its tiles begin, a tile folder whose
# metadata is a folder, and tile folders holding links that loop.
if [[ -n "${path[orv-tiles-build]:-}" && -n "${path[orv-pmtiles-pack]:-}" ]]; then
  "${path[orv-tiles-build]}" square.json tiles --max-zoom 0 >/dev/null &&
    "${path[orv-pmtiles-pack]}" tiles whole.pmtiles >/dev/null || exit 1
  tiles_at=$("${path[orv-pmtiles]:-false}" whole.pmtiles | sed -n 's/.*"tile_data_offset":\([0-9]*\).*/\1/p')
  head -c "${tiles_at:-0}" whole.pmtiles >cut.pmtiles
  cp -r tiles tiles-odd && rm tiles-odd/metadata.json && mkdir tiles-odd/metadata.json
  # A zoom folder and a tile that are links to themselves.
  cp -r tiles tiles-loop && ln -s 3 tiles-loop/3
  cp -r tiles tiles-loop-tile && ln -s 1.mvt tiles-loop-tile/0/0/1.mvt
  # A zoom and a column numbered past what their places hold.
  cp -r tiles tiles-deep && mkdir -p tiles-deep/300/0 && cp tiles/0/0/0.mvt tiles-deep/300/0/
  cp -r tiles tiles-wide && mkdir tiles-wide/0/4294967296 && cp tiles/0/0/0.mvt tiles-wide/0/4294967296/
fi

# program | status | first line of standard error (a pattern) | arguments | standard input
cases=(
  "orv-mvt-dump|1|orv-mvt-dump: cannot read dir: Is a directory|dir"
  "orv-mvt-dump|1|orv-mvt-dump: cannot read /proc/self/mem: Input/output error|/proc/self/mem"
  "orv-mvt-dump|1|orv-mvt-dump: sparse is larger than 64 MiB|sparse"
  "orv-mvt-dump|1|orv-mvt-dump: -x: invalid: mvt: wire type 3|-- -x"
  "orv-mvt-dump|1|orv-mvt-dump: cannot read ./d*d/x: File name too long|$long"
  "orv-style-check|1|orv-style-check: empty: style JSON: EOF while parsing a value at line 1 column 0|empty"
  "orv-style-check|1|orv-style-check: fifo: style JSON: EOF while parsing an object at line 1 column 12|fifo"
  "orv-style-check|1|orv-style-check: cannot read dir: Is a directory|dir"
  "orv-style-check|1|orv-style-check: sparse is larger than 64 MiB|sparse"
  "orv-style-check|1|orv-style-check: ünï.json: style JSON: EOF while parsing an object at line 1 column 24|ünï.json"
  "orv-style-check|0||/dev/stdin|style.json"
  "orv-map-draw|1|orv-map-draw: cannot read dir: Is a directory|style.json dir 0/0/0"
  "orv-map-draw|1|orv-map-draw: sparse is larger than 64 MiB|--sprite sparse style.json empty 0/0/0"
  "orv-pmtiles|1|orv-pmtiles: invalid: PMTiles: empty is empty|empty"
  "orv-pmtiles|1|orv-pmtiles: short: invalid: PMTiles: header shorter than 127 bytes|short"
  "orv-pmtiles|1|orv-pmtiles: sparse: invalid: PMTiles: bad magic|sparse"
  "orv-pmtiles|1|orv-pmtiles: request failed: cannot read dir: Is a directory|dir"
  "orv-pmtiles|1|orv-pmtiles: request failed: cannot read fifo: not a regular file*|fifo"
  "orv-pmtiles|1|orv-pmtiles: request failed: cannot read lying.pmtiles: the archive asks for 8000000000 bytes at once, more than 64 MiB|lying.pmtiles"
  "orv-pmtiles|1|orv-pmtiles: invalid: PMTiles: cut.pmtiles ends before byte *: the archive is cut short|cut.pmtiles 0 0 0"
  "orv-tiles-build|1|orv-tiles-build: cannot read dir: Is a directory|dir out"
  "orv-tiles-build|1|orv-tiles-build: sparse is larger than 64 MiB|sparse out"
  "orv-tiles-build|1|orv-tiles-build: empty: TopoJSON: not JSON: EOF while parsing a value at line 1 column 0|empty out"
  "orv-tiles-build|1|orv-tiles-build: style.json is not a folder|square.json style.json"
  "orv-tiles-build|1|orv-tiles-build: out/.. is not empty; give a new or empty folder|square.json out/.."
  "orv-tiles-build|1|orv-tiles-build: out/../full is not empty; give a new or empty folder|square.json out/../full"
  "orv-pmtiles-pack|1|orv-pmtiles-pack: cannot read tiles-odd/metadata.json: Is a directory|tiles-odd out"
  "orv-pmtiles-pack|1|orv-pmtiles-pack: cannot read tiles-loop/3: Too many levels of symbolic links|tiles-loop out"
  "orv-pmtiles-pack|1|orv-pmtiles-pack: cannot read tiles-loop-tile/0/0/1.mvt: Too many levels of symbolic links|tiles-loop-tile out"
  "orv-pmtiles-pack|1|orv-pmtiles-pack: zoom 300 is above 30|tiles-deep out"
  "orv-pmtiles-pack|1|orv-pmtiles-pack: tile 0/4294967296/0 lies outside its zoom|tiles-wide out"
  "orv-pmtiles-pack|1|orv-pmtiles-pack: cannot write fifo-out: not a regular file|tiles fifo-out"
  "orv-pmtiles-pack|1|orv-pmtiles-pack: cannot write null-link: not a regular file|tiles null-link"
  "orv-pmtiles-pack|0||tiles $near_limit"
  "orv-fluent|1|orv-fluent: cannot read dir: Is a directory|--locale en dir hello"
  "orv-fluent|1|orv-fluent: sparse is larger than 64 MiB|--locale en sparse hello"
  "orv-json|1|orv-json: cannot read standard input: Is a directory||dir"
  "orv-json|1|orv-json: standard input is larger than 64 MiB||sparse"
  "orv-expr-eval|1|orv-expr-eval: cannot read standard input: Is a directory|1|dir"
  "orv-expr-eval|1|orv-expr-eval: standard input has a line longer than 1 MiB|1|sparse"
  "orv-cookies|1|orv-cookies: cannot read standard input: Is a directory|http://a/ http://a/|dir"
  "orv-cookies|1|orv-cookies: standard input has a line longer than 1 MiB|http://a/ http://a/|sparse"
  "orvscript-proto|1|orvscript-proto: cannot read standard input: Is a directory||dir"
  "orvscript-proto|1|orvscript-proto: standard input has a line longer than 1 MiB||sparse"
  "orv_fuzz_json_driver|1|orv_fuzz_json_driver: cannot read dir: Is a directory|--runs 0 dir"
  "orv_fuzz_json_driver|1|orv_fuzz_json_driver: sparse is larger than 64 MiB|--runs 0 sparse"
)

failures=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name want_status want_error arguments input <<<"$entry"
  tool=${path[$name]:-}
  [[ -n "$tool" ]] || continue
  read -r -a argv <<<"$arguments"
  rm -rf out
  # The FIFO is fed the start of a style by a writer that comes after the
  # reader, as a producer does; a program that refuses FIFOs leaves it.
  writer=
  if [[ " $arguments " == *" fifo "* ]]; then
    (printf '{"version":8' >fifo) >/dev/null 2>&1 &
    writer=$!
  fi
  timeout 20 "$tool" "${argv[@]}" <"${input:-/dev/null}" >/dev/null 2>stderr
  status=$?
  if [[ -n "$writer" ]]; then
    kill "$writer" 2>/dev/null
    wait "$writer" 2>/dev/null
  fi
  error=$(head -n 1 stderr)
  # shellcheck disable=SC2053 # the expected line is a pattern
  if [[ "$status" != "$want_status" || $error != $want_error || $(wc -l <stderr) -gt 1 ]]; then
    echo "FAIL $name ${arguments:0:60} <${input:-/dev/null}: status $status, stderr '${error:0:200}' ($(wc -l <stderr) lines); expected $want_status, '${want_error:0:200}'" >&2
    failures=$((failures + 1))
  fi
  if [[ -e out ]]; then
    echo "FAIL $name ${arguments:0:60}: left its output behind" >&2
    failures=$((failures + 1))
  fi
done
exit $((failures > 0))
