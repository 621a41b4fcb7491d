#!/usr/bin/env bash
# The soak: demo_windowed plays the whole show twice in a row in its own Xvfb server, with two
# busy loops taking the processor beside it, and each run must hold up:
#   - it ends by itself with exit code 0;
#   - its resident size never grows more than 5% past its size after the first minute (the
#     last reading may fall in the quit sequence, which gives the pictures back);
#   - its audio output runs dry only where the soak stops the sound server on purpose: once per
#     run, for 300 ms (SIGSTOP, then SIGCONT), a late callback of at least that gap;
#   - every time mark, sent with Space at fixed moments, lies within one frame of the run plus
#     one output buffer (the callback granularity) of the music's audible position: what the
#     output had been handed less what it held, carried on by the counter since its callback.
#     Marks sent in the first second after the stall may still be off; those after may not.
#     Marks follow the stall closely for a second and a half, and within a second they must be
#     back within one frame of the music heard, for good: the time that took is reported.
# The sound goes to the null sink of a private PulseAudio server, which plays at the pace of a
# clock as a sound card does (SDL's dummy and disk drivers pace themselves with sleeps that fall
# behind by a few percent on a busy machine, and the demo clock does not follow them). Two habits
# of a fresh null sink are kept out of the figures, as a desktop's long-running server has
# neither: idle, it sleeps in 2-second blocks (a silent client keeps it running), and it holds
# the first stream it is given for about a second (half a second of silence is played through
# it first). The load average, the program's share of a core and the latency the server
# reports for the program's stream are printed beside the checks.
# Takes about 9 minutes; prints its measurements and ends with status 0 only if every check holds.
# Usage: scripts/soak.sh
source "$(dirname "$0")/setup.sh"
tolvek_packages+=(pulseaudio pulseaudio-utils)
tolvek_install_packages
tolvek_build

# Seconds after the window appears at which Space is sent; the show lasts 243 s from the start
# of the music, which comes a few seconds after the window. At stall_moment the sound server
# stops for stall_ms; Space follows at each of recovery_moments (seconds after it resumed).
mark_moments=(20 60 100 140 180 220)
stall_moment=120
stall_ms=300
recovery_moments=(0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1.0 1.2 1.5)
latency_moments=(30 90 150)  # when the server's latency for the stream is read
rss_interval=5      # seconds between two readings of the resident size
run_limit=330       # seconds a run may take before it counts as hung
show_length=243

work=$(mktemp -d)
pids=()             # every process started here, stopped on the way out
program_pid=""
server_pid=""       # the sound server, stopped on purpose once per run
# Stops everything in the reverse order of its start, the sound server's clients before it.
# shellcheck disable=SC2317  # called through the trap
cleanup() {
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; fi
  if [ -n "$server_pid" ]; then kill -CONT "$server_pid" 2>/dev/null || true; fi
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
  server_pid=$!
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

# Stops the sound server for stall_ms, then sends Space at each of recovery_moments after it
# resumed, and never two within 100 ms (the program records one mark a frame); appends each
# mark's milliseconds since the resumption to mark_since_stall.
stall_and_mark() {
  local resumed moment due sent=0
  kill -STOP "$server_pid"
  sleep "$(awk -v ms="$stall_ms" 'BEGIN {print ms / 1000}')"
  kill -CONT "$server_pid"
  resumed=$(now_ms)
  for moment in "${recovery_moments[@]}"; do
    due=$(awk -v r="$resumed" -v m="$moment" -v s="$sent" \
      'BEGIN { d = r + 1000 * m; if (d < s + 100) d = s + 100; printf "%d", d }')
    while [ "$(now_ms)" -lt "$due" ]; do sleep 0.01; done
    xdotool key --window "$window" space 2>/dev/null || continue
    sent=$(now_ms)
    marks_sent=$((marks_sent + 1))
    mark_since_stall+=($((sent - resumed)))
  done
  stalled_ms=$resumed
}

# The latency the sound server reports for the program's stream (its buffer and the sink's),
# in ms; nothing when the stream is not found.
stream_latency() {
  pactl list sink-inputs 2>/dev/null | awk '
    /Buffer Latency:/ { buffer = $3 } /Sink Latency:/ { sink = $3 }
    /application.process.binary = "demo_windowed"/ { printf "%.1f\n", (buffer + sink) / 1000 }'
}

# The program's processor time so far, in clock ticks.
cpu_ticks() {
  awk '{print $14 + $15}' "/proc/$program_pid/stat" 2>/dev/null || true
}

# One run of the show in $work/run; fills status, run_seconds, rss_samples ("seconds kB" lines),
# marks_sent, mark_since_stall (per mark: ms after the stall's end, -1 before it), cpu_share,
# latencies and the load averages at the start and the end.
play_show() {
  rm -f "$work/run/tvtimer.txt"
  load_start=$(cut -d' ' -f1 /proc/loadavg)
  (cd "$work/run" && SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=pulseaudio \
    exec "$TOLVEK_BUILD/demo_windowed" >"$work/stdout" 2>"$work/stderr") &
  program_pid=$!
  local started window="" elapsed next_rss=0 mark=0 rss ticks="" ticks_at=0 since latency=0
  started=$(now_ms)
  rss_samples=""
  marks_sent=0
  mark_since_stall=()
  stalled_ms=""
  latencies=""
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
      ticks=$(cpu_ticks)
      [ -n "$ticks" ] && last_ticks=$ticks && ticks_at=$elapsed
      next_rss=$((next_rss + rss_interval * 1000))
    fi
    if [ -z "$window" ]; then
      window=$(xdotool search --name '^tolvek$' 2>/dev/null | head -1 || true)
      [ -n "$window" ] && window_ms=$(now_ms)
    else
      since=$(( $(now_ms) - window_ms ))
      if [ -z "$stalled_ms" ] && [ "$since" -ge $((stall_moment * 1000)) ]; then
        stall_and_mark
      elif [ "$mark" -lt ${#mark_moments[@]} ] && [ "$since" -ge $((mark_moments[mark] * 1000)) ]; then
        if xdotool key --window "$window" space 2>/dev/null; then
          marks_sent=$((marks_sent + 1))
          if [ -n "$stalled_ms" ]; then mark_since_stall+=($(($(now_ms) - stalled_ms)))
          else mark_since_stall+=(-1); fi
        fi
        mark=$((mark + 1))
      elif [ "$latency" -lt ${#latency_moments[@]} ] &&
           [ "$since" -ge $((latency_moments[latency] * 1000)) ]; then
        latencies+="$(stream_latency) "
        latency=$((latency + 1))
      fi
    fi
    sleep 0.2
  done
  local code=0
  wait "$program_pid" || code=$?
  program_pid=""
  [ -n "$status" ] || status=$code
  run_seconds=$(( ($(now_ms) - started) / 1000 ))
  load_end=$(cut -d' ' -f1 /proc/loadavg)
  cpu_share=$(awk -v t="${last_ticks:-0}" -v hz="$(getconf CLK_TCK)" -v ms="$ticks_at" \
    'BEGIN { if (ms > 0) printf "%.1f", 100 * t / hz / (ms / 1000); else print "?" }')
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

  # Resident size: the first reading at or after one minute against the largest one after it.
  echo "$rss_samples" | awk -v run="$run" 'NF == 2 {
      n++; if (min == "" || $2 < min) min = $2; if ($2 > max) max = $2
      if (minute == "" && $1 >= 60) { minute = $2; minute_at = $1 }
      if (minute != "" && $2 >= peak) { peak = $2; peak_at = $1 }
      last = $2; last_at = $1 }
    END {
      if (minute == "") { print "  FAIL: run " run ": no resident size after the first minute"; exit 1 }
      growth = 100 * (peak - minute) / minute
      printf "  resident size: %d kB at %d s, at most %d kB at %d s (%+.2f%%), %d kB at %d s;" \
             " %d readings, %d..%d kB\n", minute, minute_at, peak, peak_at, growth, last, last_at,
             n, min, max
      if (growth > 5) {
        printf "  FAIL: run %s: resident size grew by %+.2f%% after the first minute\n", run, growth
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
  # The injected stall makes one late callback of at least its length; any other is an underrun.
  echo "  late callbacks' gaps: $(sed -n 's/^audio late gaps: //p' "$log")"
  [ "$late" = 1 ] || fail "run $run: $late late audio callbacks where the injected stall makes 1"
  awk -v gap="${gap%% *}" -v ms="$stall_ms" 'BEGIN { exit !(gap >= ms) }' ||
    fail "run $run: the longest gap ($gap) is shorter than the injected stall"
  [ "${callbacks:-0}" -gt 0 ] || fail "run $run: the audio output never asked for sound"
  echo "  sound server latency for the stream: ${latencies:-none} ms;" \
       "the clock takes $(sed -n 's/^audio held: .*(\([0-9.]*\) ms.*/\1/p' "$log") ms at a callback"
  echo "  load average ${load_start} at the start, ${load_end} at the end;" \
       "the program took ${cpu_share}% of a core"

  # The clock: led by the sound, with its own figures.
  local led
  led=$(log_value "clock led by the music")
  echo "  clock: led by the music in $led of $updates updates, largest difference" \
       "$(log_value "clock largest difference") ms, $(log_value "clock corrections") corrections"
  [ $((led * 10)) -ge $((updates * 9)) ] || fail "run $run: the music led only $led updates"

  # Each mark against the music's audible position; those in the first second after the stall
  # give the recovery time instead.
  local recorded expected=$((${#mark_moments[@]} + ${#recovery_moments[@]}))
  recorded=$(grep -c '^time mark ' "$log" || true)
  echo "  marks: $marks_sent sent, $recorded recorded"
  [ "$recorded" = "$expected" ] || fail "run $run: $recorded time marks recorded of $expected"
  sed -n 's/^time mark \([0-9]*\): \([0-9.]*\) s (music [0-9.]* s, heard \([0-9.]*\) s)/\1 \2 \3/p' "$log" |
    awk -v run="$run" -v updates="$updates" -v s="$show_length" -v buffer="$buffer" \
        -v rate="$rate" -v since="${mark_since_stall[*]}" '
    BEGIN {
      split(since, after, " ")
      frame = 1000 * s / updates
      allowed = frame + 1000 * buffer / rate }
    {
      offset = 1000 * ($2 - $3)
      size = offset < 0 ? -offset : offset
      recovering = after[$1] >= 0 && after[$1] < 1000
      note = after[$1] >= 0 ? sprintf(", %d ms after the stall", after[$1]) : ""
      printf "    mark %d: demo %.6f s, heard %.6f s: %+.1f ms (allowed %.1f)%s\n",
             $1, $2, $3, offset, allowed, note
      if (size > worst) worst = size
      if (after[$1] >= 0 && after[$1] < 2000) { n++; good[n] = size <= frame; at[n] = after[$1] }
      if (!recovering && size > worst_checked) worst_checked = size
      if (!recovering && size > allowed) {
        printf "  FAIL: run %s: mark %d is %+.1f ms off the music heard\n", run, $1, offset; bad = 1 } }
    END {
      recovery = -1
      for (i = n; i >= 1 && good[i]; i--) recovery = at[i]
      back = "never"
      if (recovery >= 0) back = sprintf("%d ms after the stall", recovery)
      printf "  worst mark difference %.1f ms, %.1f ms outside the second after the stall;" \
             " back within a frame (%.1f ms) %s\n", worst, worst_checked, frame, back
      if (recovery < 0 || recovery > 1000) {
        printf "  FAIL: run %s: not back within a frame a second after the stall\n", run; bad = 1 }
      exit bad }' || failures+=("run $run: time marks off the music")
}

mkdir -p "$work/run"
"$TOLVEK_BUILD/tools/demo_assets" "$work/run/data" >/dev/null
start_xvfb
start_sound_server
start_busy_loops
echo "soak: demo_windowed plays the show twice on $DISPLAY, sound to a PulseAudio null sink," \
     "two busy loops beside it, the sound server stopped for $stall_ms ms at $stall_moment s"
for run in 1 2; do
  play_show
  report_run "$run"
done

if [ ${#failures[@]} -gt 0 ]; then
  echo "soak: FAILED (${#failures[@]} checks)"
  exit 1
fi
echo "soak: passed"
