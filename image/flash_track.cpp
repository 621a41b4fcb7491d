#include "image/flash_track.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

// Values are in units of 1/10000: linear light, luminance and the red value all 0..10000.
constexpr int GENERAL_STEP = 1000;  // a tenth of the largest luminance
constexpr int DARK_LIMIT = 8000;    // the darker side must be below 0.8
constexpr int RED_STEP = 626;       // (R - G - B) x 320 changing by more than 20: > 625
constexpr int BLOCK_PIXELS = FLASH_BLOCK * FLASH_BLOCK;
// Blocks turning within 50 ms of each other flash together (two frames apart at 30 fps do not),
// when they outnumber those turning the other way by this much.
constexpr int32_t SYNC_US = 50000;
constexpr int COHERENCE = 2;

// Linear light of an 8-bit sRGB channel value.
const uint16_t* linear_table() {
  static const auto table = [] {
    struct {
      uint16_t values[256];
    } t{};
    for (int c = 0; c < 256; ++c) {
      const double s = c / 255.0;
      const double linear = s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
      t.values[c] = static_cast<uint16_t>(std::lround(10000 * linear));
    }
    return t;
  }();
  return table.values;
}

// A block's mean light, as the two kinds read it.
struct BlockLight {
  int luminance;  // 0.2126 R + 0.7152 G + 0.0722 B
  int red;        // max(0, R - G - B)
  bool saturated_red;
};

BlockLight block_light(const int32_t* sums) {
  const int r = (sums[0] + BLOCK_PIXELS / 2) / BLOCK_PIXELS;
  const int g = (sums[1] + BLOCK_PIXELS / 2) / BLOCK_PIXELS;
  const int b = (sums[2] + BLOCK_PIXELS / 2) / BLOCK_PIXELS;
  return {(2126 * r + 7152 * g + 722 * b + 5000) / 10000, std::max(0, r - g - b),
          r > 0 && r >= 4 * (g + b)};
}

// Whether the leg, from its pivot to `value`, is a transition of its kind.
bool qualifies(const FlashLeg& leg, int value, bool red_now, FlashKind kind) {
  const int change = std::abs(value - leg.pivot);
  if (kind == FlashKind::General) {
    return change >= GENERAL_STEP && (value < DARK_LIMIT || leg.pivot < DARK_LIMIT);
  }
  return change >= RED_STEP && ((leg.flags & FLASH_LEG_PIVOT_RED) != 0 || red_now);
}

// Moves one block's leg on to `value`; true when a transition registers with this frame. A
// step back smaller than the kind's step leaves the extreme where it was; a larger one makes
// the extreme the new turning point.
bool leg_advance(FlashLeg& leg, int value, bool red_now, FlashKind kind) {
  const int step = kind == FlashKind::General ? GENERAL_STEP : RED_STEP;
  const int direction = leg.direction;
  if (direction == 0) {
    if (std::abs(value - leg.pivot) < step) return false;
    leg.direction = value > leg.pivot ? 1 : -1;
  } else if ((leg.extreme - value) * direction >= step) {
    leg.pivot = leg.extreme;
    leg.direction = static_cast<int8_t>(-direction);
    leg.flags = (leg.flags & FLASH_LEG_EXTREME_RED) != 0 ? FLASH_LEG_PIVOT_RED : 0;
  } else if ((value - leg.extreme) * direction < 0) {
    return false;
  }
  leg.extreme = static_cast<uint16_t>(value);
  leg.flags = static_cast<uint8_t>((leg.flags & ~FLASH_LEG_EXTREME_RED) |
                                   (red_now ? FLASH_LEG_EXTREME_RED : 0));
  if ((leg.flags & FLASH_LEG_COUNTED) != 0 || !qualifies(leg, value, red_now, kind)) return false;
  leg.flags |= FLASH_LEG_COUNTED;
  return true;
}

FlashHistory history_create(int32_t count) {
  FlashHistory h;
  h.legs = new FlashLeg[count]();
  h.block_times = new int32_t[count];
  h.block_directions = new int8_t[count]();
  h.fresh = new int8_t[count]();
  std::fill_n(h.block_times, count, INT32_MIN);
  std::fill_n(h.times, FLASH_EVENTS, INT32_MIN);
  return h;
}

void history_free(FlashHistory& h) {
  delete[] h.legs;
  delete[] h.block_times;
  delete[] h.block_directions;
  delete[] h.fresh;
  h = FlashHistory{};
}

// Moves every block's leg on to this frame's measures (kept when `commit`) and notes in
// `fresh` the direction of each block's transition, 0 where there is none.
void advance_blocks(const FlashTracker& tracker, const FlashHistory& h, FlashKind kind,
                    bool commit) {
  for (int32_t block = 0; block < tracker.count; ++block) {
    const BlockLight light = block_light(tracker.sums + 3 * block);
    const bool general = kind == FlashKind::General;
    FlashLeg leg = h.legs[block];
    const bool turned = leg_advance(leg, general ? light.luminance : light.red,
                                    !general && light.saturated_red, kind);
    h.fresh[block] = turned ? leg.direction : 0;
    if (commit) h.legs[block] = leg;
  }
}

struct Turn {
  int direction;  // 0: the picture makes no transition
  int32_t area;
};

// The picture transition this frame makes: blocks turned the same way within SYNC_US, this
// frame among them, at least a quarter of the picture and COHERENCE times those turned the
// other way.
Turn picture_turn(const FlashHistory& h, int32_t count, int32_t time) {
  const int32_t since = time - SYNC_US;
  int32_t area[2] = {0, 0}, fresh[2] = {0, 0};  // rising, falling
  for (int32_t block = 0; block < count; ++block) {
    int direction = h.fresh[block];
    if (direction != 0) {
      ++fresh[direction < 0];
    } else if (h.block_times[block] > since) {
      direction = h.block_directions[block];
    }
    if (direction != 0) ++area[direction < 0];
  }
  for (int way = 0; way < 2; ++way) {
    if (fresh[way] > 0 && 4 * area[way] >= count && area[way] >= COHERENCE * area[1 - way]) {
      return {way == 0 ? 1 : -1, area[way]};
    }
  }
  return {0, 0};
}

// Picture transitions after `time` - FLASH_WINDOW_US.
int32_t recent_transitions(const FlashHistory& h, int32_t time) {
  int k = 0;
  while (k < FLASH_EVENTS && flash_event_time(h, k + 1) > time - FLASH_WINDOW_US) ++k;
  return k;
}

FlashCount trial_kind(const FlashTracker& tracker, const FlashHistory& h, FlashKind kind,
                      int32_t time) {
  advance_blocks(tracker, h, kind, false);
  const Turn turn = picture_turn(h, tracker.count, time);
  const bool counts = turn.direction != 0 && turn.direction != h.direction;
  return {recent_transitions(h, time) + counts, counts ? turn.area : 0};
}

// As trial_kind, and keeps the blocks' transitions and the picture's. The blocks that made a
// picture transition are spent.
FlashCount commit_kind(const FlashTracker& tracker, FlashHistory& h, FlashKind kind, int32_t time) {
  advance_blocks(tracker, h, kind, true);
  const Turn turn = picture_turn(h, tracker.count, time);
  for (int32_t block = 0; block < tracker.count; ++block) {
    if (h.fresh[block] != 0) {
      h.block_times[block] = time;
      h.block_directions[block] = h.fresh[block];
    }
    if (turn.direction != 0 && h.block_directions[block] == turn.direction) {
      h.block_times[block] = INT32_MIN;
    }
  }
  if (turn.direction == 0 || turn.direction == h.direction) return {recent_transitions(h, time), 0};
  h.times[h.head & (FLASH_EVENTS - 1)] = time;
  h.areas[h.head & (FLASH_EVENTS - 1)] = turn.area;
  ++h.head;
  h.direction = static_cast<int8_t>(turn.direction);
  return {recent_transitions(h, time), turn.area};
}

// The first frame: every leg starts at its block's values, nothing has moved yet.
void start(FlashTracker& tracker) {
  for (int32_t block = 0; block < tracker.count; ++block) {
    const BlockLight light = block_light(tracker.sums + 3 * block);
    const uint16_t luminance = static_cast<uint16_t>(light.luminance);
    const uint16_t red = static_cast<uint16_t>(light.red);
    tracker.general.legs[block] = FlashLeg{luminance, luminance, 0, 0};
    const uint8_t red_flags = light.saturated_red ? FLASH_LEG_PIVOT_RED | FLASH_LEG_EXTREME_RED : 0;
    tracker.red.legs[block] = FlashLeg{red, red, 0, red_flags};
  }
  tracker.started = true;
}

}  // namespace

// Sums the linear red, green and blue of every block into tracker.sums.
void flash_measure(const FlashTracker& tracker, Image frame) {
  const uint16_t* linear = linear_table();
  std::fill_n(tracker.sums, 3 * tracker.count, 0);
  for (int32_t y = 0; y < frame.height; ++y) {
    const uint32_t* row = frame.pixels + static_cast<size_t>(y) * frame.width;
    int32_t* sums = tracker.sums + 3 * (y / FLASH_BLOCK) * tracker.columns;
    for (int32_t column = 0; column < tracker.columns; ++column, sums += 3) {
      int32_t r = 0, g = 0, b = 0;
      for (const uint32_t* p = row + column * FLASH_BLOCK; p < row + (column + 1) * FLASH_BLOCK;
           ++p) {
        r += linear[*p >> 16 & 0xFF];
        g += linear[*p >> 8 & 0xFF];
        b += linear[*p & 0xFF];
      }
      sums[0] += r;
      sums[1] += g;
      sums[2] += b;
    }
  }
}

FlashTracker flash_tracker_create(int width, int height) {
  FlashTracker tracker;
  tracker.columns = width / FLASH_BLOCK;
  tracker.rows = height / FLASH_BLOCK;
  tracker.count = tracker.columns * tracker.rows;
  tracker.general = history_create(tracker.count);
  tracker.red = history_create(tracker.count);
  tracker.sums = new int32_t[3 * static_cast<size_t>(tracker.count)];
  return tracker;
}

void flash_tracker_free(FlashTracker& tracker) {
  history_free(tracker.general);
  history_free(tracker.red);
  delete[] tracker.sums;
  tracker = FlashTracker{};
}

FlashFrame flash_trial(const FlashTracker& tracker, int32_t time_us) {
  if (!tracker.started) return {};
  return {trial_kind(tracker, tracker.general, FlashKind::General, time_us),
          trial_kind(tracker, tracker.red, FlashKind::Red, time_us)};
}

FlashFrame flash_commit(FlashTracker& tracker, int32_t time_us) {
  if (!tracker.started) {
    start(tracker);
    return {};
  }
  return {commit_kind(tracker, tracker.general, FlashKind::General, time_us),
          commit_kind(tracker, tracker.red, FlashKind::Red, time_us)};
}

bool flash_over_limit(FlashFrame frame) {
  return frame.general.transitions >= FLASH_OVER_TRANSITIONS ||
         frame.red.transitions >= FLASH_OVER_TRANSITIONS;
}

int32_t flash_event_time(const FlashHistory& history, int k) {
  return history.times[(history.head - k) & (FLASH_EVENTS - 1)];
}

int32_t flash_event_area(const FlashHistory& history, int k) {
  return history.areas[(history.head - k) & (FLASH_EVENTS - 1)];
}

const FlashHistory& flash_history(const FlashTracker& tracker, FlashKind kind) {
  return kind == FlashKind::General ? tracker.general : tracker.red;
}

int32_t flash_time_us(double seconds) { return static_cast<int32_t>(std::llround(seconds * 1e6)); }
