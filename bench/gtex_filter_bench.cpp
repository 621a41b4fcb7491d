// The transforms and filters on one 512x288 work-area frame, beside memcpy of the same frame
// in the same run: compare each routine's time with BM_memcpy_frame, and the blur's radii with
// each other (running sums keep its cost flat).
#include <benchmark/benchmark.h>

#include "core/rand15.h"
#include "image/gtex.h"
#include "image/gtex_filter.h"
#include "image/gtex_transform.h"

namespace {

// Two frames of seeded noise-like content, built once with the tables the routines use.
struct BenchFrames {
  Image source;
  Image target;
};

const BenchFrames& bench_frames() {
  static const BenchFrames frames = [] {
    gtex_init();
    lens_table_init();
    BenchFrames made{gtex_create(FRAME_WIDTH, FRAME_HEIGHT, 0),
                     gtex_create(FRAME_WIDTH, FRAME_HEIGHT, 0)};
    srand15(2024);
    for (int i = 0; i < made.source.count; ++i) {
      made.source.pixels[i] = static_cast<uint32_t>(rand15()) << 9 ^ static_cast<uint32_t>(i);
    }
    return made;
  }();
  return frames;
}

void count_frame(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * FRAME_WIDTH * FRAME_HEIGHT *
                          4);
}

void BM_BlurH(benchmark::State& state) {
  const BenchFrames& f = bench_frames();
  const int radius = static_cast<int>(state.range(0));
  for (auto _ : state) {
    gtex_blur_h(f.target, f.source, radius);
    benchmark::ClobberMemory();
  }
  count_frame(state);
}
BENCHMARK(BM_BlurH)->Arg(1)->Arg(8)->Arg(33);

// The scalar reference beside it, at the radius the blur burst starts with.
void BM_BlurHScalar(benchmark::State& state) {
  const BenchFrames& f = bench_frames();
  for (auto _ : state) {
    gtex_blur_h_scalar(f.target, f.source, 64);
    benchmark::ClobberMemory();
  }
  count_frame(state);
}
BENCHMARK(BM_BlurHScalar);

// One routine run over the frames per iteration; the routines below are registered by name.
void BM_Frame(benchmark::State& state, void (*routine)(const BenchFrames&)) {
  const BenchFrames& f = bench_frames();
  for (auto _ : state) {
    routine(f);
    benchmark::ClobberMemory();
  }
  count_frame(state);
}

}  // namespace

BENCHMARK_CAPTURE(BM_Frame, RadialZoom,
                  [](const BenchFrames& f) { gtex_radial_zoom(f.target, 256, 144, -0.017); });
// One quadrant pass (a quarter of the frame) with each bilinear mix; -0.017 in 16.16.
BENCHMARK_CAPTURE(BM_Frame, ZoomQuadrantScalar, [](const BenchFrames& f) {
  gtex_zoom_quadrant_scalar(f.target, 256, 144, FRAME_WIDTH, FRAME_HEIGHT, -1114);
});
BENCHMARK_CAPTURE(BM_Frame, ZoomQuadrantSse2, [](const BenchFrames& f) {
  gtex_zoom_quadrant_sse2(f.target, 256, 144, FRAME_WIDTH, FRAME_HEIGHT, -1114);
});
BENCHMARK_CAPTURE(BM_Frame, Lens,
                  [](const BenchFrames& f) { gtex_lens(f.target, f.source, 256, 144); });
BENCHMARK_CAPTURE(BM_Frame, ScrollV,
                  [](const BenchFrames& f) { gtex_scroll_v(f.target, f.source, 100); });
BENCHMARK_CAPTURE(BM_Frame, ScrollH,
                  [](const BenchFrames& f) { gtex_scroll_h(f.target, f.source, 100); });
BENCHMARK_CAPTURE(BM_Frame, JitterX,
                  [](const BenchFrames& f) { gtex_jitter_x(f.target, f.source, 6); });
BENCHMARK_CAPTURE(BM_Frame, JitterXY,
                  [](const BenchFrames& f) { gtex_jitter_xy(f.target, f.source, 6); });
BENCHMARK_CAPTURE(BM_Frame, FlipV, [](const BenchFrames& f) { gtex_flip_v(f.target); });
BENCHMARK_CAPTURE(BM_Frame, Noise, [](const BenchFrames& f) { gtex_noise(f.target, 255); });
BENCHMARK_CAPTURE(BM_Frame, Stretch, [](const BenchFrames& f) {
  gtex_stretch(f.target, f.source, 100, 60, 356, 204);
});
