#!/bin/sh
# Runs the demo on the SDL driver (under xvfb-run) and fails when showing its
# frames loaded the GL libraries.
# usage: sdl_without_gl.sh UI_DEMO OUT_PNG
demo=$1
out=$2
unset SDL_RENDER_DRIVER SDL_FRAMEBUFFER_ACCELERATION
loaded=$(LD_DEBUG=files "$demo" --frames 5 --out "$out" 2>&1) || {
  printf '%s\n' "$loaded" | grep -v 'file=\|^ *[0-9]*: *$' >&2
  echo "the demo failed" >&2
  exit 1
}
if printf '%s\n' "$loaded" | grep -q 'file=libGL[.X]'; then
  echo "the SDL driver loaded the GL libraries to show its frames" >&2
  exit 1
fi
