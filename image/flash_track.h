// A flash analyser after the WCAG 2.x definitions, fed one frame at a time.
//
// The picture is measured in blocks of 16x16 pixels, each by its mean linear light. A block's
// transition is a change of relative luminance of at least 0.1 in one direction, the darker
// side below 0.8 (general), or a change of (R - G - B) x 320 of more than 20 where one side is
// saturated red, R / (R + G + B) >= 0.8 (red). A change is measured from the block's last
// turning point, so a fade counts as soon as it has come far enough, at any frame rate.
//
// Blocks flash together when their transitions fall within 50 ms of each other in the same
// direction. When such blocks make up at least a quarter of the picture, and at least twice as
// many as those changing the other way within the same 50 ms (moving texture brightens and
// darkens as much as it changes, a flash does not), the picture makes a transition. Picture
// transitions alternate in direction; two make a flash. The picture is over the limit while the
// last second holds seven or more of them: more than three flashes.
#pragma once

#include <cstdint>

#include "image/gtex.h"

inline constexpr int FLASH_BLOCK = 16;  // pixels a side of a measured block
// One second, and the picture transitions within it that make more than three flashes.
inline constexpr int32_t FLASH_WINDOW_US = 1000000;
inline constexpr int FLASH_OVER_TRANSITIONS = 7;
// Picture transitions kept: enough to count 16 flashes in one second.
inline constexpr int FLASH_EVENTS = 32;

enum class FlashKind { General, Red };

// The leg of a block's luminance (or red value) since its last turning point.
struct FlashLeg {
  uint16_t pivot = 0;    // the value at the turning point (10000 = 1.0)
  uint16_t extreme = 0;  // the farthest the value has gone since
  int8_t direction = 0;  // +1 rising, -1 falling, 0 not yet moved far enough to tell
  uint8_t flags = 0;     // FLASH_LEG_* bits
};
inline constexpr uint8_t FLASH_LEG_COUNTED = 1;      // this leg's transition is registered
inline constexpr uint8_t FLASH_LEG_PIVOT_RED = 2;    // saturated red at the turning point
inline constexpr uint8_t FLASH_LEG_EXTREME_RED = 4;  // saturated red at the extreme

// One kind's memory: each block's leg and its latest transition not yet part of a picture
// transition, and the picture transitions themselves.
struct FlashHistory {
  FlashLeg* legs = nullptr;
  int32_t* block_times = nullptr;      // microseconds; INT32_MIN when there is none
  int8_t* block_directions = nullptr;  // +1 or -1
  int8_t* fresh = nullptr;             // scratch: the direction each block turned in this frame
  int32_t times[FLASH_EVENTS] = {};    // a ring of the latest picture transitions
  int32_t areas[FLASH_EVENTS] = {};    // and the blocks that made each
  uint8_t head = 0;                    // picture transitions so far, modulo 256
  int8_t direction = 0;                // of the latest picture transition
};

struct FlashTracker {
  int32_t columns = 0;
  int32_t rows = 0;
  int32_t count = 0;  // blocks
  FlashHistory general;
  FlashHistory red;
  int32_t* sums = nullptr;  // linear red, green and blue summed per block, for one frame
  bool started = false;
};

// What a frame leaves for one kind: the picture transitions in the last second, and the
// blocks of the transition the frame made (0 when it made none).
struct FlashCount {
  int32_t transitions = 0;
  int32_t area = 0;
};

struct FlashFrame {
  FlashCount general;
  FlashCount red;
};

// Everything allocated once, for frames of width x height pixels (multiples of FLASH_BLOCK).
FlashTracker flash_tracker_create(int width, int height);
void flash_tracker_free(FlashTracker& tracker);

// Measures the blocks of `frame` for flash_trial and flash_commit.
void flash_measure(const FlashTracker& tracker, Image frame);

// What taking the frame measured last at `time_us` (microseconds of demo time, rising from
// frame to frame) would leave; changes nothing a later call depends on.
FlashFrame flash_trial(const FlashTracker& tracker, int32_t time_us);

// Takes the frame measured last as seen at `time_us` and returns what it leaves. The first
// frame only sets the starting values.
FlashFrame flash_commit(FlashTracker& tracker, int32_t time_us);

// More than three flashes in the last second, in either kind.
bool flash_over_limit(FlashFrame frame);

// The k-th latest picture transition of `history` (k from 1 to FLASH_EVENTS): its time, or
// INT32_MIN if there is none, and its blocks.
int32_t flash_event_time(const FlashHistory& history, int k);
int32_t flash_event_area(const FlashHistory& history, int k);

const FlashHistory& flash_history(const FlashTracker& tracker, FlashKind kind);

// Seconds of demo time as the tracker's microseconds, rounded, so that times one second apart
// on any frame grid stay exactly 1000000 apart. Times up to 2147 s.
int32_t flash_time_us(double seconds);
