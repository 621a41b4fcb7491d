// The picture transitions of the last second, for a report of the seconds over the flash limit.
#pragma once

#include <cstdint>

#include "image/flash_track.h"

struct FlashWindow {
  int32_t transitions = 0;  // in the last second (at most FLASH_EVENTS)
  int32_t first_us = 0;     // the earliest of them
  int32_t last_us = 0;      // the latest
  int32_t area = 0;         // the most blocks any of them covered
};

// The second ending at `time_us` for `kind`; first_us and last_us are meaningful when there
// are transitions in it.
FlashWindow flash_window(const FlashTracker& tracker, FlashKind kind, int32_t time_us);
