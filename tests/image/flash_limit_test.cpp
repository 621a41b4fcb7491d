#include "image/flash_limit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int WIDTH = 64;
constexpr int HEIGHT = 32;
constexpr int FPS = 60;

struct Picture {
  std::vector<uint32_t> pixels = std::vector<uint32_t>(WIDTH * HEIGHT);
  Image image() {
    return {pixels.data(),  reinterpret_cast<uint8_t*>(pixels.data()),
            WIDTH,          HEIGHT,
            WIDTH * HEIGHT, WIDTH * HEIGHT * 4};
  }
};

// A square wave of `hertz` over the whole picture for `seconds`, then black, handed through
// the limiter; a second tracker measures what came out.
struct Limited {
  std::vector<int> weights;
  std::vector<bool> unchanged;  // the frame handed on equals the frame given
  int most_transitions = 0;     // in one second of what came out
};

Limited limit_square_wave(int hertz, double seconds, double after) {
  FlashLimiter limiter = flash_limiter_create(WIDTH, HEIGHT);
  FlashTracker watcher = flash_tracker_create(WIDTH, HEIGHT);
  Picture next, out;
  Limited result;
  for (int k = 0; k < (seconds + after) * FPS; ++k) {
    const bool on = k < seconds * FPS && (k * 2 * hertz / FPS) % 2 == 1;
    std::fill(next.pixels.begin(), next.pixels.end(), on ? 0xFFFFFFu : 0u);
    const int32_t time = flash_time_us(k / double(FPS));
    result.weights.push_back(flash_limit(limiter, out.image(), next.image(), time));
    result.unchanged.push_back(out.pixels == next.pixels);
    flash_measure(watcher, out.image());
    const FlashFrame counts = flash_commit(watcher, time);
    result.most_transitions = std::max(result.most_transitions, counts.general.transitions);
  }
  flash_tracker_free(watcher);
  flash_limiter_free(limiter);
  return result;
}

// A 10 Hz flicker: the first six transitions pass as they are, the seventh is held back, and
// nothing that comes out holds seven in a second; once the flicker stops the picture goes on
// unchanged again.
TEST(FlashLimit, HoldsAFlickerUnderTheLimitAndLetsGoAfterwards) {
  const Limited limited = limit_square_wave(10, 3.0, 2.0);
  EXPECT_LE(limited.most_transitions, FLASH_OVER_TRANSITIONS - 1);
  // Transitions at frames 3, 6, ..., 18 pass; the one at 21 would be the seventh.
  for (int k = 0; k < 21; ++k) {
    EXPECT_EQ(limited.weights[k], FLASH_FULL_WEIGHT) << k;
    EXPECT_TRUE(limited.unchanged[k]) << k;
  }
  EXPECT_LT(limited.weights[21], FLASH_FULL_WEIGHT);
  for (size_t k = limited.weights.size() - FPS / 2; k < limited.weights.size(); ++k) {
    EXPECT_EQ(limited.weights[k], FLASH_FULL_WEIGHT) << k;
    EXPECT_TRUE(limited.unchanged[k]) << k;
  }
}

// Three flashes a second are allowed: every frame passes untouched.
TEST(FlashLimit, LeavesThreeFlashesASecondAlone) {
  const Limited limited = limit_square_wave(3, 3.0, 0.5);
  EXPECT_EQ(limited.most_transitions, 6);
  for (size_t k = 0; k < limited.weights.size(); ++k) {
    EXPECT_EQ(limited.weights[k], FLASH_FULL_WEIGHT) << k;
    EXPECT_TRUE(limited.unchanged[k]) << k;
  }
}

TEST(FlashLimit, BlendKeepsBothEndsExactly) {
  Picture out, last, next;
  std::fill(last.pixels.begin(), last.pixels.end(), 0x00FF8001u);
  std::fill(next.pixels.begin(), next.pixels.end(), 0x0001FF80u);
  struct Case {
    int weight;
    uint32_t expected;
  } cases[] = {{0, 0x00FF8001}, {256, 0x0001FF80}, {128, 0x0080BF40}};
  for (const Case& c : cases) {
    flash_blend(out.image(), last.image(), next.image(), c.weight);
    EXPECT_EQ(out.pixels[0], c.expected) << c.weight;
    EXPECT_EQ(out.pixels.back(), c.expected) << c.weight;
  }
}

}  // namespace
