#!/usr/bin/env bash
# Starts demo_fullscreen and demo_windowed for real in their own Xvfb servers, at 24 and at 16
# bits, and uses them as a person would: the window appears, shows a still frame of the show between
# black bands, takes Space and Escape, closes, zooms; without a display both fail cleanly.
# Usage: run_programs_test.sh <demo_fullscreen> <demo_windowed> <data tree from demo_assets>
set -euo pipefail

fullscreen_program=$(realpath "$1")
windowed_program=$(realpath "$2")
data_tree=$(realpath "$3")
for tool in Xvfb xdotool import convert python3 nm; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

work=$(mktemp -d)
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

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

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
  Xvfb -displayfd 3 -screen 0 1024x768x"$depth" -nolisten tcp -wr 3>"$work/display" \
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

# Starts a program in the working directory and waits for its window; sets window. The X11
# driver is named so that SDL does not probe for Wayland first: on a loaded machine that probe
# has been seen to end in SDL's invisible fallback driver instead of the X server.
start_program() {
  rm -f "$work/run/tvtimer.txt"
  (cd "$work/run" && SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy exec "$1" >"$work/stdout" \
    2>"$work/stderr") &
  program_pid=$!
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --name '^tolvek$' 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  if [ -z "$window" ]; then
    fail "$(basename "$1"): no window titled tolvek: $(cat "$work/stdout" "$work/stderr")"
    return 1
  fi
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

# Takes screenshots until the window shows the expected frame (at most 15 s, as the still
# frame comes 6.7 s into the show); the arguments after the depth cut the 512x384 frame out of
# the screen.
check_picture() {
  local name=$1 depth=$2 message=""
  shift 2
  for _ in $(seq 75); do
    import -window root "$work/root.png"
    convert "$work/root.png" "$@" +repage "$work/$name.png"
    if message=$(frame_matches "$work/$name.png" "$depth" 2>&1); then
      cp "$work/root.png" "${TOLVEK_SCREENSHOTS:-$work}/$name.png" 2>/dev/null || true
      return 0
    fi
    sleep 0.2
  done
  fail "$name: $message"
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

# Space twice then Escape: exit code 0 and two marks in the timing log.
check_marks_and_escape() {
  local name=$1
  xdotool key --window "$window" space
  sleep 0.3
  xdotool key --window "$window" space
  sleep 0.3
  # The program may be gone before the key is released.
  xdotool key --window "$window" Escape 2>/dev/null || true
  wait_program
  [ "$status" = 0 ] || fail "$name: Escape ended with status $status"
  [ -f "$work/run/tvtimer.txt" ] || { fail "$name: no tvtimer.txt"; return; }
  local marks
  marks=$(grep -c '^time mark ' "$work/run/tvtimer.txt" || true)
  [ "$marks" = 2 ] || fail "$name: $marks time marks after two Spaces"
  grep -q '^clock updates: [1-9]' "$work/run/tvtimer.txt" || fail "$name: no clock updates logged"
  grep -q '^audio callbacks: [1-9]' "$work/run/tvtimer.txt" || fail "$name: no audio callbacks logged"
  # Each mark carries the music's position, seconds into the show as the marks come after the
  # still frame.
  marks=$(grep -cE '^time mark [0-9]+: [0-9.]+ s \(music [1-9][0-9]*\.[0-9]+ s\)$' \
    "$work/run/tvtimer.txt" || true)
  [ "$marks" = 2 ] || fail "$name: marks without the music's position: $(grep '^time mark' \
    "$work/run/tvtimer.txt")"
}

check_close() {
  local name=$1
  close_window "$window"
  wait_program
  [ "$status" = 0 ] || fail "$name: closing the window ended with status $status"
  [ -f "$work/run/tvtimer.txt" ] || fail "$name: no tvtimer.txt after closing"
}

check_zoom() {
  local name=$1 key expected
  for key in 2 4 1; do
    case $key in
      2) expected="0 0 1024 768" ;;
      4) expected="-512 -384 2048 1536" ;;
      1) expected="256 192 512 384" ;;
    esac
    xdotool key --window "$window" "$key"
    local actual=""
    for _ in $(seq 25); do
      actual=$(geometry)
      [ "$actual" = "$expected" ] && break
      sleep 0.2
    done
    [ "$actual" = "$expected" ] || fail "$name: zoom $key gave '$actual', expected '$expected'"
  done
}

for depth in 24 16; do
  start_xvfb "$depth"

  if start_program "$windowed_program"; then
    [ "$(geometry)" = "256 192 512 384" ] || fail "windowed-$depth: window at $(geometry)"
    check_picture "windowed-$depth" "$depth" -crop 512x384+256+192
    check_zoom "windowed-$depth"
    check_marks_and_escape "windowed-$depth"
  fi
  if start_program "$windowed_program"; then
    check_close "windowed-$depth"
  fi

  # Xvfb has no 512x384 mode: the picture fills the 1024x768 screen at twice its size.
  if start_program "$fullscreen_program"; then
    check_picture "fullscreen-$depth" "$depth" -sample 512x384
    check_marks_and_escape "fullscreen-$depth"
  fi
  if start_program "$fullscreen_program"; then
    check_close "fullscreen-$depth"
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

# Each program carries only its own display layer.
if nm -C "$windowed_program" | grep -q 'fullscreen::'; then
  fail "demo_windowed links the full-screen layer"
fi
if nm -C "$fullscreen_program" | grep -q 'windowed::'; then
  fail "demo_fullscreen links the windowed layer"
fi

[ "$failures" = 0 ] && echo "programs: all checks passed"
exit $((failures > 0))
