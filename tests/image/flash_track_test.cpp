#include "image/flash_track.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "image/flash_window.h"

namespace {

// 80x64 pixels: 5x4 blocks, one column of blocks is 20% of the picture.
constexpr int WIDTH = 80;
constexpr int HEIGHT = 64;

uint32_t grey(int level) { return static_cast<uint32_t>(level) * 0x010101; }

// The colour of pixel (x, y) in frame k.
using Painter = std::function<uint32_t(int k, int x, int y)>;

// On while frame k lies in an odd half period of a square wave of `hertz` at `fps`.
bool square(int k, int hertz, int fps) { return (k * 2 * hertz / fps) % 2 == 1; }

// Blocks in the first column of blocks (20%), and one more block besides (25%).
bool in_fifth(int x, int) { return x < FLASH_BLOCK; }
bool in_quarter(int x, int y) {
  return x < FLASH_BLOCK || (x < 2 * FLASH_BLOCK && y < FLASH_BLOCK);
}
bool everywhere(int, int) { return true; }

Painter square_wave(int hertz, int fps, uint32_t off, uint32_t on,
                    bool (*area)(int, int) = everywhere) {
  return [=](int k, int x, int y) { return area(x, y) && square(k, hertz, fps) ? on : off; };
}

// Black to white and back, in steps of grey, each way taking `leg` seconds.
Painter triangle_wave(double leg, int fps) {
  return [=](int k, int, int) {
    const double phase = std::fmod(k / (leg * fps), 2.0);
    return grey(static_cast<int>(std::lround(255 * (phase < 1 ? phase : 2 - phase))));
  };
}

struct Played {
  bool general_over = false;  // more than 3 flashes in one second at some frame
  bool red_over = false;
  int general_most = 0;  // the most picture transitions in one second
  int red_most = 0;
  int32_t first_us = INT32_MAX;  // over the general limit: the earliest and latest transition
  int32_t last_us = INT32_MIN;
};

Played play(const Painter& paint, int fps, double seconds) {
  FlashTracker tracker = flash_tracker_create(WIDTH, HEIGHT);
  std::vector<uint32_t> pixels(WIDTH * HEIGHT);
  Image frame{pixels.data(),  reinterpret_cast<uint8_t*>(pixels.data()),
              WIDTH,          HEIGHT,
              WIDTH * HEIGHT, WIDTH * HEIGHT * 4};
  Played played;
  for (int k = 0; k < seconds * fps; ++k) {
    for (int y = 0; y < HEIGHT; ++y) {
      for (int x = 0; x < WIDTH; ++x) pixels[y * WIDTH + x] = paint(k, x, y);
    }
    const int32_t time = flash_time_us(k / double(fps));
    flash_measure(tracker, frame);
    const FlashFrame counts = flash_commit(tracker, time);
    played.general_over |= counts.general.transitions >= FLASH_OVER_TRANSITIONS;
    played.red_over |= counts.red.transitions >= FLASH_OVER_TRANSITIONS;
    played.general_most = std::max(played.general_most, counts.general.transitions);
    played.red_most = std::max(played.red_most, counts.red.transitions);
    if (counts.general.transitions >= FLASH_OVER_TRANSITIONS) {
      const FlashWindow window = flash_window(tracker, FlashKind::General, time);
      played.first_us = std::min(played.first_us, window.first_us);
      played.last_us = std::max(played.last_us, window.last_us);
    }
  }
  flash_tracker_free(tracker);
  return played;
}

// More than 3 flashes in one second over at least a quarter of the picture, by the WCAG 2.x
// measures, on hand-made sequences. A flash is two transitions.
TEST(FlashTrack, CountsFlashesOverAQuarterOfThePicture) {
  const uint32_t black = 0, white = 0xFFFFFF;
  struct Case {
    const char* name;
    Painter paint;
    int fps;
    bool general_over, red_over;
    int general_most, red_most;
  } cases[] = {
      {"2 Hz", square_wave(2, 60, black, white), 60, false, false, 4, 0},
      {"3 Hz, at the limit", square_wave(3, 60, black, white), 60, false, false, 6, 0},
      {"3 Hz at 144 fps", square_wave(3, 144, black, white), 144, false, false, 6, 0},
      {"4 Hz", square_wave(4, 60, black, white), 60, true, false, 8, 0},
      {"4 Hz at 30 fps", square_wave(4, 30, black, white), 30, true, false, 8, 0},
      {"4 Hz at 144 fps", square_wave(4, 144, black, white), 144, true, false, 8, 0},
      {"10 Hz", square_wave(10, 60, black, white), 60, true, false, 20, 0},
      // A fifth of the picture is under the area limit; a quarter of it reaches it.
      {"10 Hz on 20%", square_wave(10, 60, black, white, in_fifth), 60, false, false, 0, 0},
      {"10 Hz on 25%", square_wave(10, 60, black, white, in_quarter), 60, true, false, 20, 0},
      // Dark red against black changes the luminance by 0.046 only: a red flash alone.
      {"dark red 4 Hz", square_wave(4, 60, black, 0x800000), 60, false, true, 0, 8},
      {"full red 4 Hz", square_wave(4, 60, black, 0xFF0000), 60, true, true, 8, 8},
      // Orange is no saturated red: R / (R + G + B) = 0.77 on linear values.
      {"dark orange 4 Hz", square_wave(4, 60, black, 0x804800), 60, false, false, 0, 0},
      // The darker side at luminance 0.83 is above 0.8; black to grey 80 changes by 0.08.
      {"bright flicker", square_wave(10, 60, grey(235), white), 60, false, false, 0, 0},
      {"dim flicker", square_wave(10, 60, black, grey(80)), 60, false, false, 0, 0},
      // A fade counts once it has come a tenth of the way, however many frames it takes.
      {"slow fade, 1 s each way", triangle_wave(1.0, 60), 60, false, false, 2, 0},
      {"fast fade, 0.1 s each way", triangle_wave(0.1, 60), 60, true, false, 10, 0},
      // One-pixel stripes moving a pixel a frame: every pixel flickers, no block changes.
      {"fine moving stripes", [](int k, int x, int) { return (x + k) % 2 ? white : black; }, 60,
       false, false, 0, 0},
      // Stripes 32 pixels wide moving 8 a frame: every block flickers at 7.5 Hz, but as many
      // brighten as darken at any moment, so the picture does not flash.
      {"wide moving stripes",
       [](int k, int x, int) { return (x + 8 * k) / 32 % 2 ? white : black; }, 60, false, false, 0,
       0},
  };
  for (const Case& c : cases) {
    const Played played = play(c.paint, c.fps, 3.0);
    EXPECT_EQ(played.general_over, c.general_over) << c.name;
    EXPECT_EQ(played.red_over, c.red_over) << c.name;
    EXPECT_EQ(played.general_most, c.general_most) << c.name;
    EXPECT_EQ(played.red_most, c.red_most) << c.name;
  }
}

// A burst of 5 Hz from 1.0 s to 2.0 s (transitions at 1.0, 1.1, ... 1.9 s): the seconds over
// the limit hold transitions from the first to the last, not beyond.
TEST(FlashTrack, StretchRunsFromTheFirstTransitionToTheLast) {
  const Painter burst = [](int k, int, int) {
    return k >= 60 && k < 120 && (k - 60) / 6 % 2 == 0 ? 0xFFFFFFu : 0u;
  };
  const Played played = play(burst, 60, 3.0);
  EXPECT_TRUE(played.general_over);
  EXPECT_EQ(played.first_us, 1000000);
  EXPECT_EQ(played.last_us, 1900000);
}

// Times one second apart stay exactly 1000000 us apart wherever the frame grid puts them.
TEST(FlashTrack, TimesOnAFrameGridKeepWholeSeconds) {
  for (const int fps : {7, 30, 60, 128, 144, 1000}) {
    for (int k = 0; k < 243 * fps; k += 97) {
      EXPECT_EQ(flash_time_us((k + fps) / double(fps)) - flash_time_us(k / double(fps)), 1000000)
          << fps << " fps, frame " << k;
    }
  }
}

}  // namespace
