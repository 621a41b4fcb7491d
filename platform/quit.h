// The quit sequence that ends the show (Escape, window close, or the end of the timeline), and
// the timing log it leaves behind.
#pragma once

#include <string>

#include "platform/demo_clock.h"
#include "platform/sound_library.h"

// Room for time marks; marks past the last slot are ignored.
inline constexpr int MAX_TIME_MARKS = 616;

// Demo times at which Space or Up-arrow was pressed, one per frame at most, each with the
// music's own position when it was recorded (what had been handed to the output) and its
// audible position at the frame's clock update.
struct TimeMarks {
  float times[MAX_TIME_MARKS] = {};
  double music_times[MAX_TIME_MARKS] = {};
  double heard_times[MAX_TIME_MARKS] = {};
  int count = 0;
};

extern TimeMarks time_marks;

// The name of the timing log.
inline constexpr const char* TIMING_LOG = "tvtimer.txt";

// The steps that belong to the program rather than to the platform: releasing every image
// made at start-up and closing the display layer in use, and where the log goes.
struct QuitSteps {
  void (*release_images)() = nullptr;
  void (*close_display)() = nullptr;
  std::string timing_log = TIMING_LOG;
};

// Called once at start-up, before any quit key can arrive.
void quit_setup(const QuitSteps& steps);

// Releases the images, closes the display, takes the quit reading of the process clock,
// writes the timing log and ends the process with exit code 0. Safe from inside a window
// procedure: it runs between frames.
[[noreturn]] void quit_sequence();

// Writes the update count, the two process-clock readings, the demo time at quit, how the
// clock followed the music, the music output's figures and every time mark, one line each.
// Returns an empty string, or one line naming the file and why it could not be written.
std::string write_timing_log(const char* path, const ClockCounters& counters,
                             const ClockFollow& follow, const SoundStreamStats& audio,
                             const TimeMarks& marks);
