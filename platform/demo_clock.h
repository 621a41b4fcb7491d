// The demo clock: wall-clock seconds since the last clock_start, read once per frame.
#pragma once

#include <cstdint>

#include "core/demo_clock.h"

// Clears the clock and takes the reference and process-clock readings.
void clock_start();

// Sets the demo time from the monotonic clock; returns the number of updates since clock_start.
int clock_update();

// Where the clock reads its ticks (nanoseconds): the monotonic clock unless a test installs a
// reader of its own; nullptr brings the monotonic clock back.
using ClockReader = int64_t (*)();
void clock_install_reader(ClockReader reader);
