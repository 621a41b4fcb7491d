// The demo clock's state: the demo time every scene reads, and the counters the timing log
// reports. The platform's clock (platform/demo_clock.h) and the fixed-step runner set it.
#pragma once

#include <cstdint>

#include "core/clock_follow.h"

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
extern ClockFollow clock_follow;  // how the demo time follows the music heard
