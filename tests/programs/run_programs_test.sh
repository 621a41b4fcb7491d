#!/usr/bin/env bash
# Starts demo_fullscreen and demo_windowed for real in their own Xvfb servers, at 24 and at 16
# bits, and uses them as a person would: the window appears with its class and icon, shows a
# still frame of the show between black bands in exactly the screen's colours, takes Space and
# Escape, closes, zooms, goes full screen and back with Alt+Enter and F11, keeps to the refresh
# rate, and comes back where it was left; without a display both fail cleanly.
# Usage: run_programs_test.sh <demo_fullscreen> <demo_windowed> <data tree from demo_assets>
set -euo pipefail

fullscreen_program=$(realpath "$1")
windowed_program=$(realpath "$2")
data_tree=$(realpath "$3")
for tool in Xvfb xdotool import convert python3 nm xwininfo xprop; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

work=$(mktemp -d)
# The windowed program remembers its window here, never in the real home.
export XDG_CONFIG_HOME="$work/config"
settings="$XDG_CONFIG_HOME/tolvek/windowed.conf"
xvfb_pid=""
program_pid=""
# Runs on every exit path: nothing started here outlives the test.
# shellcheck disable=SC2317  # called through the trap
cleanup() {
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "$0")/../shell_checks.sh"

# A still frame with every channel varying, so that any shift, swap or scaling error shows:
# the title scene subtracts its blend mask from the rising plate, so with a white plate taller
# than the frame and a test pattern as the mask, the frame holds the pattern's negative from
# 6.7 s (when the plate has risen to the top) until the fade at 17 s.
mkdir -p "$work/run"
cp -r "$data_tree" "$work/run/data"
convert -size 512x288 xc:black -channel R -fx "i/w" -channel G -fx "j/h" \
  -channel B -fx "((i*7+j*13)%256)/255" +channel -depth 8 \
  PNG24:"$work/run/data/images/blend1.png"
convert -size 512x900 xc:white -depth 8 PNG24:"$work/run/data/spritebuffer/scrolly.png"
convert "$work/run/data/images/blend1.png" -negate -depth 8 rgb:"$work/still.rgb"

# Starts an Xvfb server of the given depth on a free display number; sets DISPLAY.
start_xvfb() {
  local depth=$1
  stop_xvfb
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x"$depth" -nolisten tcp -wr 3>"$work/display" \
    2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  if [ ! -s "$work/display" ]; then
    echo "FAIL: Xvfb at $depth bits did not start"; cat "$work/xvfb.log"; exit 1
  fi
  DISPLAY=":$(cat "$work/display")"
  export DISPLAY
}

stop_xvfb() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  fi
}

# Starts a program in the working directory, as a new user would (no video driver named), with
# the arguments after it, and waits for its window to be shown; sets window.
start_program() {
  rm -f "$work/run/tvtimer.txt"
  (cd "$work/run" && env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy "$@" \
    >"$work/stdout" 2>"$work/stderr") &
  program_pid=$!
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^tolvek$' 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  if [ -z "$window" ]; then
    fail "$(basename "$1"): no window titled tolvek: $(cat "$work/stdout" "$work/stderr")"
    return 1
  fi
  # The warning comes first, before the start-up traces.
  for _ in $(seq 50); do
    [ -s "$work/stdout" ] && break
    sleep 0.1
  done
  [ "$(head -1 "$work/stdout")" = "This show contains flashing images; --calm limits them." ] ||
    fail "$(basename "$1"): first line '$(head -1 "$work/stdout")', not the flashing warning"
}

# Waits (at most 10 s) for the program to end; sets status.
wait_program() {
  status=timeout
  for _ in $(seq 100); do
    if ! kill -0 "$program_pid" 2>/dev/null; then
      status=0
      wait "$program_pid" || status=$?
      program_pid=""
      return
    fi
    sleep 0.1
  done
  kill "$program_pid" 2>/dev/null || true
  program_pid=""
}

# The window's outer geometry as "x y width height".
geometry() {
  xdotool getwindowgeometry "$window" |
    sed -n -e 's/.*Position: \(-\?[0-9]*\),\(-\?[0-9]*\).*/\1 \2/p' \
      -e 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p' |
    tr '\n' ' ' | sed 's/ $//'
}

# Compares a 512x384 screenshot with the still frame between 48-row black bands: exactly at
# 24 bits, as the 5-6-5 truncation of each channel at 16 bits.
frame_matches() {
  local shot=$1 depth=$2
  convert "$shot" -depth 8 rgb:"$work/shot.rgb"
  python3 - "$work/shot.rgb" "$work/still.rgb" "$depth" <<'PY'
import sys
shot = open(sys.argv[1], "rb").read()
still = open(sys.argv[2], "rb").read()
depth = int(sys.argv[3])
band = bytes(512 * 48 * 3)
expected = band + still + band
if len(shot) != len(expected):
    sys.exit("screenshot has %d bytes, expected %d" % (len(shot), len(expected)))
if depth == 24:
    bad = sum(1 for a, b in zip(shot, expected) if a != b)
else:
    # The server widens 5 and 6 bits back to 8 for the screenshot; round them back down.
    bits = (5, 6, 5)
    bad = sum(1 for i, (a, b) in enumerate(zip(shot, expected))
              if round(a * ((1 << bits[i % 3]) - 1) / 255) != b >> (8 - bits[i % 3]))
if bad:
    sys.exit("%d channel values differ" % bad)
PY
}

# Captures the window itself (not the screen) until it shows the expected frame, for at most
# 25 s: the still frame comes 6.7 s into the show, after the data is loaded. The picture is
# expected at `factor` times its size at (x, y) of the window, on black.
check_picture() {
  local name=$1 depth=$2 factor=$3 x=$4 y=$5 message=""
  local width=$((512 * factor)) height=$((384 * factor)) deadline=$((SECONDS + 25))
  while [ "$SECONDS" -lt "$deadline" ]; do
    # import asks for a window to be clicked when the one named is gone: bounded, and only
    # while the program runs.
    kill -0 "$program_pid" 2>/dev/null || { message="the program ended"; break; }
    if ! timeout 10 import -window "$window" "$work/window.png" </dev/null 2>/dev/null; then
      message="the window cannot be captured"
      sleep 0.2
      continue
    fi
    convert "$work/window.png" -crop "${width}x${height}+$x+$y" +repage -sample 512x384 \
      "$work/$name.png"
    if message=$(frame_matches "$work/$name.png" "$depth" 2>&1) &&
      message=$(borders_black "$work/window.png" "$x" "$y" "$width" "$height"); then
      cp "$work/window.png" "${TOLVEK_SCREENSHOTS:-$work}/$name.png" 2>/dev/null || true
      return 0
    fi
    sleep 0.2
  done
  fail "$name: $message"
}

# Everything of the window outside the picture's rectangle is black.
borders_black() {
  local shot=$1 x=$2 y=$3 width=$4 height=$5 brightest
  brightest=$(convert "$shot" -fill black \
    -draw "rectangle $x,$y $((x + width - 1)),$((y + height - 1))" -format '%[max]' info:)
  [ "$brightest" = 0 ] || { echo "the border is not black (brightest $brightest)"; return 1; }
}

# Waits (at most 5 s) for the window's outer geometry to become "x y width height".
expect_geometry() {
  local name=$1 expected=$2 actual=""
  for _ in $(seq 25); do
    actual=$(geometry)
    [ "$actual" = "$expected" ] && return 0
    sleep 0.2
  done
  fail "$name: window at '$actual', expected '$expected'"
}

# Sends WM_DELETE_WINDOW, as a desktop does when its close button is clicked.
close_window() {
  python3 - "$1" <<'PY'
import ctypes, sys
x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                           ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]
display = x11.XOpenDisplay(None)
window = int(sys.argv[1])
event = ClientMessage(type=33, window=window, format=32)  # 33: ClientMessage
event.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
x11.XFlush(display)
PY
}

# The timing log after two marks: both recorded, and the clock updates per second of demo time
# show the pacing. Xvfb has no refresh rate of its own, so the frames are held to 60 Hz, where
# an unpaced window runs at hundreds; the rate must be at most 62 and, where nothing else ran
# beside the program, at least `lowest`.
check_log() {
  local name=$1 lowest=$2 marks rate
  [ -f "$work/run/tvtimer.txt" ] || { fail "$name: no tvtimer.txt"; return; }
  marks=$(grep -c '^time mark ' "$work/run/tvtimer.txt" || true)
  [ "$marks" = 2 ] || fail "$name: $marks time marks after two Spaces"
  grep -q '^audio callbacks: [1-9]' "$work/run/tvtimer.txt" || fail "$name: no audio callbacks logged"
  # SDL's dummy driver has no device clock: the counter alone keeps time.
  grep -q '^clock led by the music: 0 updates$' "$work/run/tvtimer.txt" ||
    fail "$name: the clock followed the dummy audio driver"
  # Each mark carries the music's positions, handed out and heard, beside its demo time.
  marks=$(grep -cE '^time mark [0-9]+: [0-9.]+ s \(music [0-9]+\.[0-9]+ s, heard [0-9]+\.[0-9]+ s\)$' \
    "$work/run/tvtimer.txt" || true)
  [ "$marks" = 2 ] || fail "$name: marks without the music's position: $(grep '^time mark' \
    "$work/run/tvtimer.txt")"
  rate=$(awk '/^clock updates:/ { updates = $3 } /^demo time at quit:/ { end = $5 }
              END { if (end > 0) printf "%d", updates / end }' "$work/run/tvtimer.txt")
  echo "$name: $rate frames per second"
  if [ -z "$rate" ] || [ "$rate" -lt "$lowest" ] || [ "$rate" -gt 62 ]; then
    fail "$name: ${rate:-no} frames per second, expected near 60"
  fi
}

# Space twice, `pause` seconds apart, then Escape: exit code 0 and the log. Escape waits for
# the second mark to be recorded: in the same frame it would end the show first.
check_marks_and_escape() {
  local name=$1 pause=$2 lowest=$3
  xdotool key --window "$window" space
  sleep "$pause"
  xdotool key --window "$window" space
  sleep 0.2
  # The program may be gone before the key is released.
  xdotool key --window "$window" Escape 2>/dev/null || true
  wait_program
  [ "$status" = 0 ] || fail "$name: Escape ended with status $status"
  check_log "$name" "$lowest"
}

# Sends WM_DELETE_WINDOW: exit code 0 and the log.
check_close() {
  local name=$1
  close_window "$window"
  wait_program
  [ "$status" = 0 ] || fail "$name: closing the window ended with status $status"
  [ -f "$work/run/tvtimer.txt" ] || fail "$name: no tvtimer.txt after closing"
}

# Keys 2, 4 and 1 zoom the outer window, centred on the 1280 x 1024 screen (no window manager,
# so no frame).
check_zoom() {
  local name=$1 key expected
  for key in 2 4 1; do
    case $key in
      2) expected="128 128 1024 768" ;;
      4) expected="-384 -256 2048 1536" ;;
      1) expected="384 320 512 384" ;;
    esac
    xdotool key --window "$window" "$key"
    expect_geometry "$name: zoom $key" "$expected"
  done
}

# Full screen and back with `key`: the window fills the screen with the picture twice its size
# in the middle (two whole times fit into 1280 x 1024), then comes back at its size and place.
check_toggle() {
  local name=$1 depth=$2 key=$3 normal=$4
  xdotool key --window "$window" "$key"
  expect_geometry "$name: $key" "0 0 1280 1024"
  check_picture "$name-fullscreen" "$depth" 2 128 128
  xdotool key --window "$window" "$key"
  expect_geometry "$name: $key again" "$normal"
}

check_class_and_icon() {
  local name=$1
  xwininfo -id "$window" | grep -q 'Visual Class: TrueColor' ||
    fail "$name: $(xwininfo -id "$window" | grep 'Visual Class')"
  [ "$(xprop -id "$window" WM_CLASS)" = 'WM_CLASS(STRING) = "tolvek", "tolvek"' ] ||
    fail "$name: $(xprop -id "$window" WM_CLASS)"
  # The icon is set just after the window appears: give a loaded machine a moment.
  for _ in $(seq 25); do
    xprop -id "$window" _NET_WM_ICON | grep -q 'Icon (64 x 64)' && return 0
    sleep 0.2
  done
  fail "$name: no window icon"
}

for depth in 24 16; do
  start_xvfb "$depth"
  rm -rf "$XDG_CONFIG_HOME"
  # Both keys on both programs, one at each depth.
  if [ "$depth" = 24 ]; then keys=(alt+Return F11); else keys=(F11 alt+Return); fi

  # A first run: centred, exact colours, full screen and back, zooms; left at zoom 2, moved.
  if start_program "$windowed_program"; then
    expect_geometry "windowed-$depth" "384 320 512 384"
    check_class_and_icon "windowed-$depth"
    check_picture "windowed-$depth" "$depth" 1 0 0
    check_toggle "windowed-$depth" "$depth" "${keys[0]}" "384 320 512 384"
    check_picture "windowed-$depth-back" "$depth" 1 0 0
    check_zoom "windowed-$depth"
    xdotool key --window "$window" 2
    expect_geometry "windowed-$depth: zoom 2" "128 128 1024 768"
    xdotool windowmove "$window" 40 30
    expect_geometry "windowed-$depth: moved" "40 30 1024 768"
    check_marks_and_escape "windowed-$depth" 0.3 1
  fi
  # The next run comes back as the last was left; a few quiet seconds show the frame rate.
  if start_program "$windowed_program"; then
    expect_geometry "windowed-$depth: remembered" "40 30 1024 768"
    sleep 1
    check_marks_and_escape "windowed-$depth-paced" 3 30
  fi
  # A damaged file means the defaults, without a word.
  printf 'zoom=2\nposition=40;30\n' >"$settings"
  if start_program "$windowed_program"; then
    expect_geometry "windowed-$depth: damaged settings" "384 320 512 384"
    check_close "windowed-$depth"
    [ ! -s "$work/stderr" ] || fail "windowed-$depth: $(cat "$work/stderr")"
  fi

  # Xvfb has no 512x384 mode: the picture fills the middle of the screen at twice its size, and
  # the window made of it has the picture's size.
  if start_program "$fullscreen_program"; then
    check_class_and_icon "fullscreen-$depth"
    check_picture "fullscreen-$depth" "$depth" 2 128 128
    xdotool key --window "$window" "${keys[1]}"
    expect_geometry "fullscreen-$depth: ${keys[1]}" "384 320 512 384"
    check_picture "fullscreen-$depth-window" "$depth" 1 0 0
    xdotool key --window "$window" "${keys[1]}"
    expect_geometry "fullscreen-$depth: ${keys[1]} again" "0 0 1280 1024"
    check_close "fullscreen-$depth"
  fi
  # The flash limiter keeps the pace.
  if start_program "$fullscreen_program" --calm; then
    sleep 1
    check_marks_and_escape "fullscreen-$depth-paced-calm" 3 30
  fi
done
stop_xvfb

# No display at all: the error line on standard output and exit code 1.
for program in "$fullscreen_program" "$windowed_program"; do
  name=$(basename "$program")
  status=0
  (cd "$work/run" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \
    timeout 20 "$program" >"$work/stdout" 2>"$work/stderr") || status=$?
  [ "$status" = 1 ] || fail "$name without a display: status $status"
  [ "$(cat "$work/stdout")" = "Error initializing display!" ] ||
    fail "$name without a display printed '$(cat "$work/stdout")'"
done

# A display named but not there: the X11 driver's reason, never SDL's invisible fallback.
for program in "$fullscreen_program" "$windowed_program"; do
  name=$(basename "$program")
  status=0
  (cd "$work/run" && env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:4095 \
    timeout 20 "$program" >"$work/stdout" 2>"$work/stderr") || status=$?
  [ "$status" = 1 ] || fail "$name on a missing X display: status $status"
  grep -q '^tolvek: no display opens: x11 at DISPLAY=:4095: ' "$work/stderr" ||
    fail "$name on a missing X display said '$(cat "$work/stderr")'"
done

# Each program carries only its own display layer.
if nm -C "$windowed_program" | grep -q 'fullscreen::'; then
  fail "demo_windowed links the full-screen layer"
fi
if nm -C "$fullscreen_program" | grep -q 'windowed::'; then
  fail "demo_fullscreen links the windowed layer"
fi

[ "$failures" = 0 ] && echo "programs: all checks passed"
exit $((failures > 0))
