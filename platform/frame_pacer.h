// Frame pacing: presents held to the display's refresh.
//
// Where the display offers vsync, a present already waits for the refresh and the pacer only
// watches that it does: a display that claims vsync but takes presents much faster than its
// refresh gets the cap instead. Elsewhere (a virtual X server, a renderer without vsync) the
// pacer caps presents at the refresh rate, 60 Hz when the rate is unknown, by sleeping after
// each present until the next one is due. The show reads its clock after the sleep, so every
// frame is drawn for the moment it is shown and stays keyed to the music.
#pragma once

#include <cstdint>

inline constexpr int DEFAULT_REFRESH_HZ = 60;

struct FramePacer {
  int64_t period = 0;      // nanoseconds from one refresh to the next
  bool vsync = false;      // presents wait for the refresh by themselves
  bool started = false;    // a present has been seen
  int64_t due = 0;         // when the next present is due (capped)
  int64_t watch_from = 0;  // vsync: start of the second whose presents are being counted
  int watch_count = 0;
};

// A pacer for a display of `refresh_hz` (0 or less: unknown) whose presents do or do not wait
// for the refresh.
FramePacer frame_pacer_make(int refresh_hz, bool vsync);

// Called right after a present that returned at `now` (nanoseconds of a monotonic clock);
// returns how long to sleep before the next frame begins. Under the cap a frame that came late
// takes its lateness out of the next wait, so the rate holds on average; one late by more than a
// whole period starts the schedule afresh instead of rushing to catch up.
int64_t frame_pacer_after_present(FramePacer& pacer, int64_t now);
