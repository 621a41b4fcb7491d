// The strands frame (161 two-stage chain steps, six passes of up to 161 anti-aliased segments,
// 24 wanderer moves) read against BM_memcpy_frame from the same run; the chain steps alone tell
// the simulation from the drawing. The scene runs on from frame to frame, as it does on screen.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "effects/strands.h"
#include "image/gtex.h"
#include "raster/viewport.h"

namespace {

// The set-up with its thousand trace lines sent to /dev/null, so they do not bury the figures.
void quiet_strands_setup(uint32_t seed) {
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  const int null = open("/dev/null", O_WRONLY);
  if (null >= 0) dup2(null, STDOUT_FILENO);
  strands_setup(seed);
  std::fflush(stdout);
  if (saved >= 0) dup2(saved, STDOUT_FILENO);
  if (null >= 0) close(null);
  if (saved >= 0) close(saved);
}

// A white page and the strands in their start-up pose, built once.
struct StrandsScene {
  Image page;
  float phase = 0;
  StrandsScene() {
    set_viewport(FRAME_WIDTH, FRAME_HEIGHT);
    page = gtex_create(FRAME_WIDTH, FRAME_HEIGHT, 0x00FFFFFF);
    quiet_strands_setup(2026);
  }
};

StrandsScene& scene() {
  static StrandsScene s;
  return s;
}

void BM_StrandsFrame(benchmark::State& state) {
  StrandsScene& s = scene();
  for (auto _ : state) {
    strands_frame(s.page.pixels, s.phase);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StrandsFrame);

void BM_StrandsStepOnly(benchmark::State& state) {
  scene();
  for (auto _ : state) {
    for (ParticleSystem& strand : strands) system_step(strand, 0.2, 2);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StrandsStepOnly);

}  // namespace
