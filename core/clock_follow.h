// The demo time led by what is heard. The sound output tells how much music it has taken and
// how much of that it still holds; between two of its callbacks the monotonic counter carries
// that audible position on. The demo time follows it without ever running backwards: small
// differences are slewed out at a few percent of speed, a large one is closed at once (a jump
// forward, or a wait while the music catches up), and while no sound runs the counter alone
// keeps time. Numbers in, numbers out: nothing here reads a clock or talks to a device.
#pragma once

#include <cstdint>

// Counter readings, times and durations below are nanoseconds.
inline constexpr int64_t FOLLOW_SLEW_PERCENT = 5;        // fastest slew, of the counter's speed
inline constexpr int64_t FOLLOW_LARGE_GAP = 50'000'000;  // closed at once beyond this
inline constexpr int64_t FOLLOW_OUTPUT_LOST = 1'000'000'000;  // no progress this long: no sound

// What the sound output reports about the music.
struct OutputPosition {
  bool clocked = false;     // an output plays the music at the pace of its own clock
  int rate = 0;             // sample frames per second
  int64_t handed_out = 0;   // frames of music handed to the output up to its last callback
  int64_t held = 0;         // of those, frames not yet heard at that callback
  int64_t callback_at = 0;  // counter reading at that callback
};

struct ClockFollow {
  int64_t time = 0;      // demo time
  int64_t counter = 0;   // counter reading of the last update
  int64_t audible = 0;   // audible position of the music at the last update
  int64_t moved_at = 0;  // counter reading at which the audible position last moved on
  bool waiting = true;   // ahead of the sound: the demo time waits until the music reaches it
  int64_t largest_difference = 0;  // largest |demo time - audible position| after an update
  int32_t corrections = 0;         // large gaps closed at once
  int32_t led = 0;                 // updates in which the sound led
};

// The music's audible position at counter reading `now`: what was handed out less what the
// output held, carried on by the counter since the callback, but never past what was handed
// out (an output that asks for nothing more has stopped playing). 0 before any callback.
int64_t output_audible(const OutputPosition& output, int64_t now);

// Starts at demo time 0, at counter reading `now`, waiting for the music to be heard.
void clock_follow_start(ClockFollow& follow, int64_t now);

// Moves the demo time on to counter reading `now` and returns it.
int64_t clock_follow_update(ClockFollow& follow, int64_t now, const OutputPosition& output);
