// The spine of both programs: start-up, the frame loop that runs the show for 243 seconds of
// demo time, and the end through the quit sequence.
#pragma once

#include <cstdint>
#include <string>

#include "driver/data_search.h"
#include "platform/present.h"
#include "platform/quit.h"

inline constexpr float SHOW_LENGTH = 243.0f;

// The first line on standard output once the display is open.
inline constexpr const char* FLASH_WARNING =
    "This show contains flashing images; --calm limits them.";

// Runs the show on `layer` from the data folder of `paths`, leaving the timing log where they
// say; returns 1 when the display cannot be opened. A quit key or the end of the show ends the
// process with code 0 without returning.
int demo_main(const DisplayLayer& layer, const ShowPaths& paths);

// The start-up up to the clock: opens the display (on failure prints the error line and
// returns false), prints FLASH_WARNING, builds the show's data from `root` with the random
// generator seeded by `seed`, shows the intro picture once and opens the clip. From here on the
// quit sequence releases the images, closes the display and writes the timing log to
// `timing_log`.
bool show_start(const DisplayLayer& layer, const std::string& root, uint32_t seed,
                const std::string& timing_log = TIMING_LOG);

// Starts the music of the data folder `root` between two clock starts, so that demo time 0 is
// the moment the music is heard; from then on the clock follows what the output plays. A music
// failure ends the process through an error box and exit code 1.
void show_begin(const std::string& root);

// One pass of the frame loop: clock update, scene step, time mark, hand-on into screen_image,
// present.
void run_frame_pass(const DisplayLayer& layer);

// One pass after another while the demo time is below SHOW_LENGTH. The last pass runs at or
// past SHOW_LENGTH.
void run_frame_loop(const DisplayLayer& layer);

// Stores the demo time of a requested mark with the music's positions at that moment (handed
// out, and heard), if there is room; clears the request either way.
void record_time_mark(float time, double music_time, double heard_time);
