#!/usr/bin/env bash
# The show in a web browser: a WebAssembly build of the same start-up, timeline and scenes,
# with the web platform layer (platform/web/) drawing on a page's canvas.
#
#   scripts/web.sh build     installs emscripten and Chromium, builds the libraries once into a
#                            cache folder (web_deps.sh), then writes the static site
#                            build-web/site/: index.html, page.js, tolvek.js, tolvek.wasm, data/
#   scripts/web.sh serve [--port N] [--calm]
#                            builds the site when needed and serves it on http://127.0.0.1:N/
#                            (8000 unless told), opening it in the desktop's browser (with
#                            calm mode ticked under --calm)
#   scripts/web.sh frame --at T [--fps F] [--seed S] -o FILE.png
#                            the frame `demo_render --at T` writes, drawn by the site in
#                            headless Chromium
#   scripts/web.sh bench [--fps F]
#                            demo_render --bench's table of frame times, measured in Chromium
#   scripts/web.sh check     the browser checks ./test.sh runs: a frame inside every block drawn
#                            in one page load equals demo_render's, a missing or damaged data
#                            file stops the page with the native programs' message, and the
#                            live page passes scripts/web_live.mjs check.
#                            Exits 77 (skipped) when emscripten or Chromium cannot be installed.
source "$(dirname "$0")/setup.sh"
source "$TOLVEK_ROOT/scripts/web_deps.sh"

web_dir="$TOLVEK_ROOT/build-web"
site="$web_dir/site"
page="$TOLVEK_ROOT/scripts/web_page.py"

# One time inside every block of the timeline (the golden frames' times), each a whole number
# of steps at 60 frames a second so that one run draws them all.
check_times=9,23,37.7,57.5,70,78.5,80,82,99.8,119.4,128,133.5,142.5,144.5,150,160,165.5,170.7
check_times+=,175,182,189,193,210,225,231,242.9

usage() {
  sed -n '2,/^source/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
  exit 1
}

web_build() {
  tolvek_install_packages
  tolvek_install_packages "${web_packages[@]}"
  # The native kit writes the site's data; the check compares with the native renderer.
  tolvek_build demo_assets demo_render
  # emcc's optimiser needs Debian's node modules (acorn).
  export NODE_PATH=/usr/share/nodejs
  web_deps
  # The build tree is configured against one recipe's libraries; another recipe's start it anew.
  if [ "$(cat "$web_dir/cmake/libraries" 2>/dev/null)" != "$web_prefix" ]; then
    rm -rf "$web_dir/cmake"
    PKG_CONFIG_LIBDIR="$web_prefix/lib/pkgconfig" emcmake cmake -S "$TOLVEK_ROOT" \
      -B "$web_dir/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release
    echo "$web_prefix" >"$web_dir/cmake/libraries"
  fi
  cmake --build "$web_dir/cmake" --parallel "$(nproc)"
  mkdir -p "$site"
  cp "$TOLVEK_ROOT/platform/web/index.html" "$TOLVEK_ROOT/platform/web/page.js" \
    "$web_dir/cmake/tools/web/tolvek.js" "$web_dir/cmake/tools/web/tolvek.wasm" "$site/"
  # The data comes from the kit; a newer kit writes it again.
  if [ ! -f "$web_dir/data.stamp" ] || [ "$TOLVEK_BUILD/tools/demo_assets" -nt "$web_dir/data.stamp" ]; then
    rm -rf "$site/data"
    "$TOLVEK_BUILD/tools/demo_assets" "$site/data" >/dev/null
    touch "$web_dir/data.stamp"
  fi
  echo "tolvek: the site is in $site (any web server can serve it; scripts/web.sh serve does)"
}

web_serve() {
  local port=8000 address=""
  while [ $# -gt 0 ]; do
    case $1 in
      --port) port=${2:-}; shift $(($# > 1 ? 2 : 1)) ;;
      --calm) address="?calm"; shift ;;
      *) echo "tolvek: $1: not an option of the browser version (--port N, --calm)" >&2; exit 1 ;;
    esac
  done
  [[ $port =~ ^[0-9]+$ ]] && [ "$port" -ge 1 ] && [ "$port" -le 65535 ] || {
    echo "tolvek: --port ${port:-(nothing)}: not a port number (1-65535)" >&2
    exit 1
  }
  web_build
  exec "$page" serve "$site" --port "$port" --open "$address"
}

web_frame() {
  local at="" fps=60 seed=1 output=""
  while [ $# -gt 0 ]; do
    case $1 in
      --at) at=${2:?--at needs a time}; shift 2 ;;
      --fps) fps=${2:?--fps needs a number}; shift 2 ;;
      --seed) seed=${2:?--seed needs a number}; shift 2 ;;
      -o) output=${2:?-o needs a file}; shift 2 ;;
      *) usage ;;
    esac
  done
  [ -n "$at" ] && [[ $output == *.png ]] || usage
  web_build >&2
  "$page" run "$site" "at=$at&fps=$fps&seed=$seed" --png "$output"
}

web_bench() {
  local fps=60
  case ${1:-} in
    --fps) fps=${2:?--fps needs a number} ;;
    "") ;;
    *) usage ;;
  esac
  web_build >&2
  "$page" run "$site" "bench&fps=$fps"
}

# The page on a data tree with one file missing or damaged must stop with exactly the lines
# demo_render writes for the same tree. $1 names the case, $2 the file, $3 what happens to it.
check_bad_data() {
  local name=$1 file=$2 change=$3 tree="$web_dir/check/$1"
  mkdir -p "$tree"
  cp -r "$site/data" "$tree/data"
  case $change in
    remove) rm "$tree/data/$file" ;;
    truncate) truncate -s 100 "$tree/data/$file" ;;
  esac
  local native web status
  native=$(cd "$tree" && "$TOLVEK_BUILD/tools/demo_render" --data data --at 1 -o frame.png \
    2>&1 >/dev/null) &&
    { echo "tolvek: demo_render accepted the $name data tree" >&2; return 1; }
  status=0
  web=$("$page" run "$site" "at=1" --data "$tree/data" 2>&1 >/dev/null) || status=$?
  if [ "$status" -ne 1 ] || [ "$web" != "$native" ]; then
    echo "tolvek: $name: the page ended with status $status and said: $web" >&2
    echo "tolvek: $name: demo_render said: $native" >&2
    return 1
  fi
  echo "tolvek: $name: the page stops with: $web"
}

web_check() {
  if ! (tolvek_install_packages "${web_packages[@]}"); then
    echo "tolvek: browser check skipped: emscripten or Chromium cannot be installed" >&2
    exit 77
  fi
  web_build
  local work="$web_dir/check"
  rm -rf "$work" && mkdir -p "$work"
  echo "tolvek: browser check: frames at $check_times s natively and in Chromium"
  # The native runs go on beside the browser's.
  local native
  {
    "$TOLVEK_BUILD/tools/demo_render" --data "$site/data" --at "$check_times" -o "$work/native"
    "$TOLVEK_BUILD/tools/demo_render" --data "$site/data" --at "$check_times" \
      -o "$work/plain" --plain-decoders
  } &
  native=$!
  "$page" run "$site" "at=$check_times" --frames "$work/web"
  wait "$native"
  "$page" compare "$work/native" "$work/web" --clip "$work/plain"
  check_bad_data "missing-picture" images/introscreen.png remove
  check_bad_data "damaged-texture" textures/blue.png truncate
  # The page a viewer watches, live in headless Chromium.
  "$TOLVEK_ROOT/scripts/web_live.mjs" check "$site"
}

command=${1:-}
[ $# -gt 0 ] && shift
case $command in
  build) web_build ;;
  serve) web_serve "$@" ;;
  frame) web_frame "$@" ;;
  bench) web_bench "$@" ;;
  check) web_check ;;
  *) usage ;;
esac
