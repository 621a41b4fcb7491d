#!/usr/bin/env bash
# Installs the build into a temporary prefix and uses it as a desktop user would: the files
# are where menus, icon themes, software centres and man look for them, and pass their
# validators; the programs find their data from any folder; an installed copy keeps its timing
# log in the state folder. Then builds the Debian package, reads its contents and control
# fields, checks it with lintian, and runs its programs from an unpacked copy (never installed
# into this machine's system).
# Usage: install_test.sh <build folder>
set -euo pipefail

build=$(realpath "$1")
for tool in cpack desktop-file-validate appstreamcli dpkg-deb lintian man file; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

work=$(mktemp -d)
program_pid=""
# shellcheck disable=SC2317  # called through the trap
cleanup() {
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "$0")/../shell_checks.sh"

# Runs a program from a folder without data/, with a home and XDG folders of the test's own;
# the caller adds or overrides variables. Output in $work/out and $work/err, status in $status.
run_elsewhere() {
  status=0
  (cd "$work/elsewhere" && env HOME="$work/home" XDG_DATA_HOME="$work/home/share" \
    XDG_STATE_HOME="$work/home/state" XDG_CONFIG_HOME="$work/home/config" \
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$@" >"$work/out" 2>"$work/err") || status=$?
}

# The files of the layout under a root (the prefix, or an unpacked package's usr/).
expected_files() {
  local root=$1
  echo "$root/bin/tolvek $root/bin/demo_fullscreen $root/bin/demo_render $root/bin/demo_assets"
  echo "$root/share/tolvek/data/music/final.mp3 $root/share/tolvek/data/forest.avi"
  echo "$root/share/applications/tolvek.desktop"
  echo "$root/share/metainfo/org.tolvek.tolvek.metainfo.xml"
  for size in 16 22 24 32 48 64 128 256; do
    echo "$root/share/icons/hicolor/${size}x${size}/apps/tolvek.png"
  done
  for page in tolvek demo_fullscreen demo_render demo_assets; do
    echo "$root/share/man/man1/$page.1.gz"
  done
  echo "$root/share/doc/tolvek/copyright $root/share/doc/tolvek/changelog.gz"
}

mkdir -p "$work/elsewhere" "$work/home"
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
  { cat "$work/install.log"; exit 1; }

# --- The layout and its validators.
for file in $(expected_files "$prefix"); do
  [ -f "$file" ] || fail "not installed: ${file#"$prefix"/}"
done
for program in tolvek demo_fullscreen demo_render demo_assets; do
  [ -x "$prefix/bin/$program" ] || fail "$program is not executable"
done
"$prefix/bin/demo_assets" --check "$prefix/share/tolvek/data" >/dev/null 2>"$work/err" ||
  fail "installed data tree: $(cat "$work/err")"
for size in 16 22 24 32 48 64 128 256; do
  kind=$(file -b "$prefix/share/icons/hicolor/${size}x${size}/apps/tolvek.png")
  [[ $kind == "PNG image data, $size x $size, 8-bit/color RGBA"* ]] || fail "icon $size: $kind"
done
desktop-file-validate "$prefix/share/applications/tolvek.desktop" >"$work/out" 2>&1 &&
  [ ! -s "$work/out" ] || fail "desktop entry: $(cat "$work/out")"
appstreamcli validate --no-net "$prefix/share/metainfo/org.tolvek.tolvek.metainfo.xml" \
  >"$work/out" 2>&1 || fail "metainfo: $(cat "$work/out")"
# `man tolvek` finds the installed page, and no page makes groff or man complain.
[ "$(MANPATH="$prefix/share/man" man -w tolvek)" = "$prefix/share/man/man1/tolvek.1.gz" ] ||
  fail "man tolvek does not find the installed page"
for page in "$prefix"/share/man/man1/*.gz; do
  MANWIDTH=80 man --warnings -l "$page" 2>"$work/err" >/dev/null
  [ ! -s "$work/err" ] || fail "$(basename "$page"): $(cat "$work/err")"
done
# The package's version is stated three times: changelog, metainfo, control field (below).
version=$(zcat "$prefix/share/doc/tolvek/changelog.gz" | sed -n '1s/^tolvek (\(.*\)).*/\1/p')
grep -q "<release version=\"$version\"" "$prefix/share/metainfo/org.tolvek.tolvek.metainfo.xml" ||
  fail "the metainfo's releases do not name version $version"

# --- The installed programs from another folder.
run_elsewhere XDG_DATA_DIRS="$prefix/share" "$prefix/bin/tolvek" --help
[ "$status" = 0 ] && [[ $(head -1 "$work/out") == "usage: tolvek [--data DIR] [--calm]" ]] ||
  fail "tolvek --help: $status $(cat "$work/out" "$work/err")"
run_elsewhere XDG_DATA_DIRS="$prefix/share" "$prefix/bin/demo_render" --at 20 -o frame.png
[ "$status" = 0 ] && [[ $(file -b "$work/elsewhere/frame.png") == "PNG image data, 512 x 288"* ]] ||
  fail "demo_render --at 20: $status $(cat "$work/err")"

# A copy outside any bin/ folder has no prefix to fall back on: XDG_DATA_DIRS alone finds the
# tree, and without it one line lists every place looked at.
cp "$prefix/bin/demo_render" "$work/demo_render"
run_elsewhere XDG_DATA_DIRS="/nowhere:$prefix/share" "$work/demo_render" --at 20 -o copy.png
cmp -s "$work/elsewhere/frame.png" "$work/elsewhere/copy.png" ||
  fail "the copy found no data through XDG_DATA_DIRS: $status $(cat "$work/err")"
run_elsewhere XDG_DATA_DIRS=/nowhere "$work/demo_render" --at 20 -o none.png
expected="demo_render: no complete data tree in $work/elsewhere/data, $work/home/share/tolvek/data,"
expected+=" /nowhere/tolvek/data (demo_assets DIR writes one; --data DIR names one)"
[ "$status" = 1 ] && [ "$(cat "$work/err")" = "$expected" ] ||
  fail "no data anywhere: $status $(cat "$work/err")"

# The installed windowed program, ended early (SDL turns SIGTERM into a window close): its log
# goes to the state folder, not to the working folder.
(cd "$work/elsewhere" && exec env HOME="$work/home" XDG_STATE_HOME="$work/home/state" \
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$prefix/bin/tolvek" >"$work/out" 2>"$work/err") &
program_pid=$!
# Its start-up traces begin once the window is open and the signal is taken.
for _ in $(seq 300); do
  [ -s "$work/out" ] && break
  sleep 0.1
done
kill -TERM "$program_pid"
status=0
wait "$program_pid" || status=$?
program_pid=""
[ "$status" = 0 ] && grep -q "^clock updates: " "$work/home/state/tolvek/tvtimer.txt" ||
  fail "installed tolvek left no log in the state folder: $status $(cat "$work/err")"
[ ! -e "$work/elsewhere/tvtimer.txt" ] || fail "installed tolvek wrote tvtimer.txt in its folder"

# --- The Debian package.
cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
deb=$(echo "$work"/package/tolvek_*.deb)
[ -f "$deb" ] || { fail "cpack wrote no package: $(cat "$work/cpack.log")"; exit 1; }
dpkg-deb --contents "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/contents"
for file in $(expected_files /usr); do
  grep -qx "$file" "$work/contents" || fail "not in the package: $file"
done
! grep -v '^/usr/' "$work/contents" | grep -qv '^/$' || fail "the package writes outside /usr"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2-2.0 libmpg123 libpng16 libavformat libavcodec libswscale libc6; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
lintian --fail-on error "$deb" >"$work/lintian" 2>&1 || fail "lintian: $(cat "$work/lintian")"

# The package's programs, unpacked beside the test and never installed: they find the data
# beside them and draw the same frame as the installed build.
dpkg-deb -x "$deb" "$work/unpacked"
run_elsewhere "$work/unpacked/usr/bin/tolvek" --help
[ "$status" = 0 ] || fail "unpacked tolvek --help: $status $(cat "$work/err")"
run_elsewhere XDG_DATA_DIRS=/nowhere "$work/unpacked/usr/bin/demo_render" --at 20 -o deb.png
cmp -s "$work/elsewhere/frame.png" "$work/elsewhere/deb.png" ||
  fail "unpacked demo_render --at 20: $status $(cat "$work/err")"
run_elsewhere "$work/unpacked/usr/bin/demo_assets" --check "$work/unpacked/usr/share/tolvek/data"
[ "$status" = 0 ] || fail "unpacked data tree: $(cat "$work/err")"

if [ "$failures" -gt 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "installed layout, validators, programs from another folder and the package: all pass"
