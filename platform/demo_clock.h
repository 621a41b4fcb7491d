// The demo clock: seconds since the music started, read once per frame. Where a sound output
// plays the music, the clock follows what is heard (platform/clock_follow.h); elsewhere the
// monotonic counter alone keeps time.
#pragma once

#include <cstdint>

#include "platform/clock_follow.h"

// Demo time in seconds, the step since the previous update, and the previous demo time.
struct DemoClock {
  float time = 0.0f;
  float step = 0.0f;
  float previous = 0.0f;
};

// Counter state beside the clock: ticks are nanoseconds of the monotonic clock.
struct ClockCounters {
  int64_t reference = 0;      // reading taken by clock_start
  int64_t latest = 0;         // reading of the last update
  int32_t updates = 0;        // clock_update calls since clock_start
  int32_t start_process = 0;  // process-clock readings (std::clock) at start and at quit
  int32_t quit_process = 0;
  float quit_time = 0.0f;  // demo time when the quit sequence ran
};

extern DemoClock demo_clock;
extern ClockCounters clock_counters;
extern ClockFollow clock_follow;

// Clears the clock and takes the reference and process-clock readings.
void clock_start();

// Sets the demo time from the counter and the sound output; returns the number of updates
// since clock_start.
int clock_update();

// Where the clock reads its ticks (nanoseconds): the monotonic clock unless a test installs a
// reader of its own; nullptr brings the monotonic clock back.
using ClockReader = int64_t (*)();
void clock_install_reader(ClockReader reader);

// Where the clock learns what the sound output has played; nullptr (the start) means no sound,
// and the counter alone keeps time.
using OutputReader = OutputPosition (*)();
void clock_install_output(OutputReader reader);
