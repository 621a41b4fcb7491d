// The flash limiter beside memcpy of a frame (frame_bench.cpp): the measurement every frame
// pays under --calm, a frame handed on unchanged, and a frame of a 10 Hz flicker that the
// limiter blends.
#include <benchmark/benchmark.h>

#include <vector>

#include "image/flash_limit.h"

namespace {

struct Frames {
  std::vector<uint32_t> dark = std::vector<uint32_t>(FRAME_WIDTH * FRAME_HEIGHT, 0x00102030);
  std::vector<uint32_t> light = std::vector<uint32_t>(FRAME_WIDTH * FRAME_HEIGHT, 0x00F0E0D0);
  std::vector<uint32_t> out = std::vector<uint32_t>(FRAME_WIDTH * FRAME_HEIGHT);
};

Image over(std::vector<uint32_t>& pixels) {
  return {pixels.data(),
          reinterpret_cast<uint8_t*>(pixels.data()),
          FRAME_WIDTH,
          FRAME_HEIGHT,
          FRAME_WIDTH * FRAME_HEIGHT,
          FRAME_WIDTH * FRAME_HEIGHT * 4};
}

void BM_flash_measure(benchmark::State& state) {
  Frames frames;
  FlashTracker tracker = flash_tracker_create(FRAME_WIDTH, FRAME_HEIGHT);
  for (auto _ : state) {
    flash_measure(tracker, over(frames.light));
    benchmark::ClobberMemory();
  }
  flash_tracker_free(tracker);
}
BENCHMARK(BM_flash_measure);

// Frames at 60 fps: a still picture (handed on unchanged), or a flicker that changes every
// third frame, of which all but six transitions a second are blended.
void limit_frames(benchmark::State& state, bool flicker) {
  Frames frames;
  FlashLimiter limiter = flash_limiter_create(FRAME_WIDTH, FRAME_HEIGHT);
  int k = 0;
  for (auto _ : state) {
    const bool light = flicker && k / 3 % 2 == 1;
    const int32_t time = flash_time_us(k++ / 60.0);
    benchmark::DoNotOptimize(
        flash_limit(limiter, over(frames.out), over(light ? frames.light : frames.dark), time));
  }
  flash_limiter_free(limiter);
}

void BM_flash_limit_still(benchmark::State& state) { limit_frames(state, false); }
BENCHMARK(BM_flash_limit_still);

void BM_flash_limit_flicker(benchmark::State& state) { limit_frames(state, true); }
BENCHMARK(BM_flash_limit_flicker);

}  // namespace
