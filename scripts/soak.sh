#!/usr/bin/env bash
# The soak: demo_windowed plays the whole show twice in a row in its own Xvfb server, with two
# busy loops taking the processor beside it, and each run must hold up:
#   - it ends by itself with exit code 0;
#   - its resident size at the end is within 5% of its size after the first minute;
#   - its audio output reports no late callback (an underrun: the output ran dry);
#   - every time mark, sent with Space at fixed moments, agrees with the music's own position,
#     the frames the audio callback had handed out when the mark was recorded. That count runs
#     ahead of the sound by what the output holds, so it may lead the mark's demo time by up to
#     two frames of the run plus three output buffers (the one being handed out and the two the
#     output holds), and may trail it by no more than two frames: a music that trails has
#     started late or lost time. Beyond that, the output's clock may differ from the system's
#     by 500 parts per million either way, as the show keeps to the system clock by design.
# The sound goes to the null sink of a private PulseAudio server, which plays at the pace of a
# clock as a sound card does (SDL's dummy and disk drivers pace themselves with sleeps that fall
# behind by a few percent on a busy machine). Its pace is not quite the system clock's either:
# on a busy machine the frames it takes gain up to about 450 parts per million on the system
# clock, and a plain SDL program that only counts its callbacks gains as much as the show.
# Two habits of a fresh null sink are kept out of the figures, as a desktop's long-running
# server has neither: idle, it sleeps in 2-second blocks (a silent client keeps it running), and
# it holds the first stream it is given for about a second (half a second of silence is played
# through it first).
# Takes about 9 minutes; prints its measurements and ends with status 0 only if every check holds.
# Usage: scripts/soak.sh
source "$(dirname "$0")/setup.sh"
tolvek_packages+=(pulseaudio pulseaudio-utils)
tolvek_install_packages
tolvek_build

# Seconds after the window appears at which Space is sent; the show lasts 243 s from the start
# of the music, which comes a few seconds after the window.
mark_moments=(20 60 100 140 180 220)
rss_interval=5      # seconds between two readings of the resident size
run_limit=330       # seconds a run may take before it counts as hung
clock_ppm=500       # how far the output's clock may stray from the system's
show_length=243

work=$(mktemp -d)
pids=()             # every process started here, stopped on the way out
program_pid=""
# Stops everything in the reverse order of its start, the sound server's clients before it.
# shellcheck disable=SC2317  # called through the trap
cleanup() {
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; fi
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  if [ -n "$program_pid" ]; then wait "$program_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

failures=()
fail() {
  echo "  FAIL: $*"
  failures+=("$*")
}

now_ms() {
  local micro=${EPOCHREALTIME/./}
  echo $((micro / 1000))
}

# Waits up to 10 s for a file to be non-empty; status 1 if it stays empty.
wait_for_file() {
  for _ in $(seq 100); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  pids+=($!)
  wait_for_file "$work/display" || { cat "$work/xvfb.log"; echo "soak: Xvfb did not start" >&2; exit 1; }
  DISPLAY=":$(cat "$work/display")"
  export DISPLAY
}

# The private sound server, its null sink at the music's format, the silent client that keeps
# it running and the warm-up of its first stream.
start_sound_server() {
  mkdir -p "$work/pulse"
  export PULSE_SERVER="unix:$work/pulse/socket"
  HOME="$work/pulse" XDG_RUNTIME_DIR="$work/pulse" pulseaudio -n --daemonize=no \
    --exit-idle-time=-1 --use-pid-file=no --log-level=error \
    -L "module-null-sink sink_name=soak rate=44100 channels=2 format=s16le" \
    -L "module-native-protocol-unix socket=$work/pulse/socket auth-anonymous=1" \
    2>"$work/pulse.log" &
  pids+=($!)
  for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
  done
  pactl info >/dev/null 2>&1 || { cat "$work/pulse.log"; echo "soak: PulseAudio did not start" >&2; exit 1; }
  pacat --playback --raw --latency-msec=20 /dev/zero 2>>"$work/pulse.log" &
  pids+=($!)
  head -c 88200 /dev/zero | pacat --playback --raw
}

start_busy_loops() {
  sh -c 'while :; do :; done' &
  pids+=($!)
  sh -c 'while :; do :; done' &
  pids+=($!)
}

# One run of the show in $work/run; fills status, run_seconds, rss_samples ("seconds kB" lines)
# and marks_sent.
play_show() {
  rm -f "$work/run/tvtimer.txt"
  (cd "$work/run" && SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=pulseaudio \
    exec "$TOLVEK_BUILD/demo_windowed" >"$work/stdout" 2>"$work/stderr") &
  program_pid=$!
  local started window="" elapsed next_rss=0 mark=0 rss
  started=$(now_ms)
  rss_samples=""
  marks_sent=0
  status=""
  while kill -0 "$program_pid" 2>/dev/null; do
    elapsed=$(( $(now_ms) - started ))
    if [ "$elapsed" -ge $((run_limit * 1000)) ]; then
      kill "$program_pid"
      status="hung (killed after $run_limit s)"
      break
    fi
    if [ "$elapsed" -ge "$next_rss" ]; then
      rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$program_pid/status" 2>/dev/null || true)
      [ -n "$rss" ] && rss_samples+="$((elapsed / 1000)) $rss"$'\n'
      next_rss=$((next_rss + rss_interval * 1000))
    fi
    if [ -z "$window" ]; then
      window=$(xdotool search --name '^tolvek$' 2>/dev/null | head -1 || true)
      [ -n "$window" ] && window_ms=$(now_ms)
    elif [ "$mark" -lt ${#mark_moments[@]} ] &&
         [ $(( $(now_ms) - window_ms )) -ge $((mark_moments[mark] * 1000)) ]; then
      xdotool key --window "$window" space 2>/dev/null && marks_sent=$((marks_sent + 1))
      mark=$((mark + 1))
    fi
    sleep 0.2
  done
  local code=0
  wait "$program_pid" || code=$?
  program_pid=""
  [ -n "$status" ] || status=$code
  run_seconds=$(( ($(now_ms) - started) / 1000 ))
}

# The value after "NAME: " on the timing log's line NAME, up to the first blank.
log_value() {
  sed -n "s/^$1: \([^ ]*\).*/\1/p" "$work/run/tvtimer.txt"
}

report_run() {
  local run=$1
  echo "run $run: exit status $status after $run_seconds s"
  [ "$status" = 0 ] || fail "run $run: exit status $status: $(tail -n 3 "$work/stderr")"
  if [ ! -f "$work/run/tvtimer.txt" ]; then
    fail "run $run: no tvtimer.txt"
    return
  fi
  local log="$work/run/tvtimer.txt"

  local updates frames_per_second
  updates=$(log_value "clock updates")
  frames_per_second=$(awk -v n="$updates" -v s="$show_length" 'BEGIN {printf "%.1f", n / s}')
  echo "  frames: $updates clock updates, $frames_per_second a second"

  # Resident size: the first reading at or after one minute against the last one.
  echo "$rss_samples" | awk -v run="$run" 'NF == 2 {
      n++; if (min == "" || $2 < min) min = $2; if ($2 > max) max = $2
      if (minute == "" && $1 >= 60) { minute = $2; minute_at = $1 }
      last = $2; last_at = $1 }
    END {
      if (minute == "") { print "  FAIL: run " run ": no resident size after the first minute"; exit 1 }
      change = 100 * (last - minute) / minute
      printf "  resident size: %d kB at %d s, %d kB at %d s (%+.2f%%); %d readings, %d..%d kB\n",
             minute, minute_at, last, last_at, change, n, min, max
      if (change > 5 || change < -5) {
        printf "  FAIL: run %s: resident size changed by %+.2f%% after the first minute\n", run, change
        exit 1 } }' || failures+=("run $run: resident size")

  local callbacks buffer rate late gap played
  callbacks=$(log_value "audio callbacks")
  buffer=$(sed -n 's/^audio callbacks: .*(\([0-9]*\) frames each at \([0-9]*\) Hz)/\1/p' "$log")
  rate=$(sed -n 's/^audio callbacks: .*(\([0-9]*\) frames each at \([0-9]*\) Hz)/\2/p' "$log")
  late=$(log_value "audio late callbacks")
  gap=$(sed -n 's/^audio late callbacks: .*(longest gap \([0-9.]*\) ms, at \([0-9.]*\) s .*/\1 ms at \2 s/p' "$log")
  played=$(sed -n 's/^music played: .*(\(.*\) s)/\1/p' "$log")
  echo "  audio: $callbacks callbacks of $buffer frames at $rate Hz, $late late" \
       "(longest gap $gap), music played $played s"
  [ "$late" = 0 ] || fail "run $run: $late late audio callbacks (underruns)"
  [ "${callbacks:-0}" -gt 0 ] || fail "run $run: the audio output never asked for sound"

  # Each mark against the music: the lead and the lag the output allows (see the top).
  local recorded
  recorded=$(grep -c '^time mark ' "$log" || true)
  echo "  marks: $marks_sent sent, $recorded recorded"
  [ "$recorded" = "${#mark_moments[@]}" ] ||
    fail "run $run: $recorded time marks recorded of ${#mark_moments[@]}"
  sed -n 's/^time mark \([0-9]*\): \([0-9.]*\) s (music \([0-9.]*\) s)/\1 \2 \3/p' "$log" |
    awk -v run="$run" -v updates="$updates" -v s="$show_length" -v buffer="$buffer" \
        -v rate="$rate" -v ppm="$clock_ppm" '{
      frames = 2000 * s / updates
      clock = ppm / 1000 * $2
      lag = frames + clock
      lead = frames + 3000 * buffer / rate + clock
      offset = 1000 * ($3 - $2)
      printf "    mark %d: demo %.6f s, music %.6f s: %+.1f ms (allowed %+.1f..%+.1f ms)\n",
             $1, $2, $3, offset, -lag, lead
      if (offset > lead || offset < -lag) {
        printf "  FAIL: run %s: mark %d is %+.1f ms off the music\n", run, $1, offset; bad = 1 } }
    END { exit bad }' || failures+=("run $run: time marks off the music")
}

mkdir -p "$work/run"
"$TOLVEK_BUILD/tools/demo_assets" "$work/run/data" >/dev/null
start_xvfb
start_sound_server
start_busy_loops
echo "soak: demo_windowed plays the show twice on $DISPLAY, sound to a PulseAudio null sink," \
     "two busy loops beside it"
for run in 1 2; do
  play_show
  report_run "$run"
done

if [ ${#failures[@]} -gt 0 ]; then
  echo "soak: FAILED (${#failures[@]} checks)"
  exit 1
fi
echo "soak: passed"
