// The demo clock: seconds since the music started, read once per frame. Where a sound output
// plays the music, the clock follows what is heard (core/clock_follow.h); elsewhere the
// monotonic counter alone keeps time.
#pragma once

#include <cstdint>

#include "core/demo_clock.h"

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
