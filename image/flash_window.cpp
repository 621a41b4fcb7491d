/*
 * Walks one kind's picture transitions newest first, counting those inside the second ending at
 * time_us and keeping their earliest time and largest area.
 */
#include "image/flash_window.h"

#include <algorithm>

FlashWindow flash_window(const FlashTracker& tracker, FlashKind kind, int32_t time_us) {
  const FlashHistory& history = flash_history(tracker, kind);
  FlashWindow window;
  window.last_us = flash_event_time(history, 1);
  for (int k = 1; k <= FLASH_EVENTS; ++k) {
    const int32_t time = flash_event_time(history, k);
    // Slots never written hold INT32_MIN, so the walk stops there as well; going newest first, the
    // last transition accepted is the earliest.
    if (time <= time_us - FLASH_WINDOW_US) break;
    window.transitions = k;
    window.first_us = time;
    window.area = std::max(window.area, flash_event_area(history, k));
  }
  return window;
}
