#!/usr/bin/env bash
# Builds tolvek, makes its data/ tree with demo_assets when there is none, and runs the show
# in a window on the desktop.
source "$(dirname "$0")/scripts/setup.sh"
tolvek_install_packages
tolvek_build

cd "$TOLVEK_ROOT"
if [ ! -d data ]; then
  echo "tolvek: making data/ with demo_assets"
  "$TOLVEK_BUILD/tools/demo_assets" data
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "tolvek: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): start ./run.sh from a" \
       "desktop session; rendering the show to a video file without one is not available yet" >&2
  exit 1
fi
exec "$TOLVEK_BUILD/demo_windowed"
