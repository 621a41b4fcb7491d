#include "core/clock_follow.h"

#include <algorithm>

namespace {

constexpr int64_t NS_PER_SECOND = 1'000'000'000;

int64_t frames_to_ns(int64_t frames, int rate) { return frames * NS_PER_SECOND / rate; }

// One step of following a running output, `elapsed` after the previous update.
void follow_audible(ClockFollow& follow, int64_t elapsed) {
  if (follow.waiting) {
    // The music has reached the picture (by less than a frame): go on from where it is.
    if (follow.audible > follow.time) {
      follow.time = follow.audible;
      follow.waiting = false;
    }
    return;
  }
  const int64_t predicted = follow.time + elapsed;
  const int64_t gap = follow.audible - predicted;  // positive: the picture is behind the sound
  if (gap > FOLLOW_LARGE_GAP) {
    follow.time = follow.audible;
    ++follow.corrections;
  } else if (gap < -FOLLOW_LARGE_GAP) {
    // The picture cannot go back: it holds still until the music has caught up.
    follow.waiting = true;
    ++follow.corrections;
  } else {
    // A few percent of the elapsed time at most is added or taken away: never all of it, so
    // time never runs backwards.
    const int64_t limit = elapsed * FOLLOW_SLEW_PERCENT / 100;
    follow.time = predicted + std::clamp(gap, -limit, limit);
  }
}

}  // namespace

int64_t output_audible(const OutputPosition& output, int64_t now) {
  if (output.rate <= 0 || output.handed_out <= 0) return 0;
  const int64_t handed_out = frames_to_ns(output.handed_out, output.rate);
  const int64_t at_callback = frames_to_ns(output.handed_out - output.held, output.rate);
  return std::clamp(at_callback + (now - output.callback_at), int64_t{0}, handed_out);
}

void clock_follow_start(ClockFollow& follow, int64_t now) {
  follow = ClockFollow{};
  follow.counter = now;
  follow.moved_at = now;
}

int64_t clock_follow_update(ClockFollow& follow, int64_t now, const OutputPosition& output) {
  const int64_t elapsed = now - follow.counter;
  follow.counter = now;
  const int64_t audible = output_audible(output, now);
  if (audible > follow.audible) follow.moved_at = now;
  follow.audible = audible;
  if (!output.clocked || now - follow.moved_at > FOLLOW_OUTPUT_LOST) {
    // No sound to follow: the counter alone keeps time, from wherever the demo time is.
    follow.waiting = false;
    follow.time += elapsed;
    return follow.time;
  }
  follow_audible(follow, elapsed);
  ++follow.led;
  const int64_t difference = follow.time > audible ? follow.time - audible : audible - follow.time;
  follow.largest_difference = std::max(follow.largest_difference, difference);
  return follow.time;
}
