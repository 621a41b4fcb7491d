// The transforms and filters on one 512x288 work-area frame, beside memcpy of the same frame
// in the same run: compare each routine's time with BM_FrameMemcpy, and the blur's radii with
// each other (running sums keep its cost flat).
#include <benchmark/benchmark.h>

#include <cstring>

#include "image/gtex.h"
#include "image/gtex_filter.h"
#include "image/gtex_transform.h"
#include "platform/rand15.h"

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

void BM_FrameMemcpy(benchmark::State& state) {
  const BenchFrames& f = bench_frames();
  for (auto _ : state) {
    std::memcpy(f.target.pixels, f.source.pixels, static_cast<size_t>(f.source.count) * 4);
    benchmark::ClobberMemory();
  }
  count_frame(state);
}
BENCHMARK(BM_FrameMemcpy);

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

void BM_RadialZoom(benchmark::State& state) {
  const BenchFrames& f = bench_frames();
  for (auto _ : state) {
    gtex_radial_zoom(f.target, 256, 144, -0.017);
    benchmark::ClobberMemory();
  }
  count_frame(state);
}
BENCHMARK(BM_RadialZoom);

void BM_Lens(benchmark::State& state) {
  const BenchFrames& f = bench_frames();
  for (auto _ : state) {
    gtex_lens(f.target, f.source, 256, 144);
    benchmark::ClobberMemory();
  }
  count_frame(state);
}
BENCHMARK(BM_Lens);

void BM_ScrollV(benchmark::State& state) {
  const BenchFrames& f = bench_frames();
  int offset = 0;
  for (auto _ : state) {
    gtex_scroll_v(f.target, f.source, offset++);
    benchmark::ClobberMemory();
  }
  count_frame(state);
}
BENCHMARK(BM_ScrollV);

void BM_ScrollH(benchmark::State& state) {
  const BenchFrames& f = bench_frames();
  int offset = 0;
  for (auto _ : state) {
    gtex_scroll_h(f.target, f.source, offset++);
    benchmark::ClobberMemory();
  }
  count_frame(state);
}
BENCHMARK(BM_ScrollH);

void BM_JitterX(benchmark::State& state) {
  const BenchFrames& f = bench_frames();
  for (auto _ : state) {
    gtex_jitter_x(f.target, f.source, 6);
    benchmark::ClobberMemory();
  }
  count_frame(state);
}
BENCHMARK(BM_JitterX);

void BM_JitterXY(benchmark::State& state) {
  const BenchFrames& f = bench_frames();
  for (auto _ : state) {
    gtex_jitter_xy(f.target, f.source, 6);
    benchmark::ClobberMemory();
  }
  count_frame(state);
}
BENCHMARK(BM_JitterXY);

void BM_FlipV(benchmark::State& state) {
  const BenchFrames& f = bench_frames();
  for (auto _ : state) {
    gtex_flip_v(f.target);
    benchmark::ClobberMemory();
  }
  count_frame(state);
}
BENCHMARK(BM_FlipV);

void BM_Noise(benchmark::State& state) {
  const BenchFrames& f = bench_frames();
  for (auto _ : state) {
    gtex_noise(f.target, 255);
    benchmark::ClobberMemory();
  }
  count_frame(state);
}
BENCHMARK(BM_Noise);

void BM_Stretch(benchmark::State& state) {
  const BenchFrames& f = bench_frames();
  for (auto _ : state) {
    gtex_stretch(f.target, f.source, 100, 60, 356, 204);
    benchmark::ClobberMemory();
  }
  count_frame(state);
}
BENCHMARK(BM_Stretch);

}  // namespace
