#!/usr/bin/env bash
# Builds tolvek, makes its data/ tree with demo_assets when there is none, and runs the show
# in a window on the desktop; without a desktop it renders the show to tolvek.mp4 instead.
# Arguments (--calm) go to the program that shows or renders the show.
#
# ./run.sh --web [--port N] [--calm] builds the browser version instead and serves it on
# http://127.0.0.1:8000/ (or port N), opening it in the desktop's browser when there is one.
if [ "${1:-}" = --web ]; then
  shift
  exec "$(dirname "$0")/scripts/web.sh" serve "$@"
fi
source "$(dirname "$0")/scripts/setup.sh"
tolvek_install_packages
tolvek_build

cd "$TOLVEK_ROOT"
if [ ! -d data ]; then
  echo "tolvek: making data/ with demo_assets"
  "$TOLVEK_BUILD/tools/demo_assets" data
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "tolvek: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): rendering the show" \
       "with its music to tolvek.mp4 instead"
  "$TOLVEK_BUILD/tools/demo_render" "$@" -o tolvek.mp4
  echo "tolvek: wrote $TOLVEK_ROOT/tolvek.mp4"
  exit 0
fi
exec "$TOLVEK_BUILD/demo_windowed" "$@"
