// The metaball scene's per-frame work at the demo's size (seven balls, 42 cells a side):
// the motion and polygonising over 16 s of seeded motion at 60 frames a second, reporting the
// median and worst frame, beside its peer: the field at every corner of the grid, the least a
// polygoniser that sweeps the whole grid would do. Then the shading loop over surfaces taken
// every 2 s of that motion, read against BM_memcpy_frame (memcpy of one 512x288 frame).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/rand15.h"
#include "effects/metaball_shading.h"
#include "image/gtex.h"
#include "raster/line.h"
#include "raster/viewport.h"

namespace {

constexpr int GRID = 42;
constexpr int FRAMES = 16 * 60;
constexpr float STEP = 6.5f / 60.0f;  // the scene's clock step times 6.5
constexpr uint32_t SEED = 1234;

MetaBall balls[METABALL_COUNT];

// Seeded balls at rest, as the start-up leaves them (its trace lines go nowhere).
void start_motion() {
  metaballs_init_grid(GRID);
  metaballs_set_balls(balls);
  srand15(SEED);
  std::FILE* out = stdout;
  stdout = std::fopen("/dev/null", "w");
  metaballs_init_balls();
  std::fclose(stdout);
  stdout = out;
  metaball_shading_init(balls);
}

void BM_MetaballsFrame(benchmark::State& state) {
  std::vector<double> frame_ms;
  frame_ms.reserve(FRAMES * 16);
  double triangles = 0;
  for (auto _ : state) {
    start_motion();
    for (int frame = 0; frame < FRAMES; ++frame) {
      const auto start = std::chrono::steady_clock::now();
      metaballs_update(STEP);
      metaballs_polygonise(METABALL_COUNT);
      const auto end = std::chrono::steady_clock::now();
      frame_ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
      triangles += metaballs_surface().triangle_count;
    }
  }
  std::sort(frame_ms.begin(), frame_ms.end());
  state.counters["median_ms"] = frame_ms[frame_ms.size() / 2];
  state.counters["p95_ms"] = frame_ms[frame_ms.size() * 95 / 100];
  state.counters["max_ms"] = frame_ms.back();
  state.counters["triangles"] = triangles / static_cast<double>(frame_ms.size());
}
BENCHMARK(BM_MetaballsFrame)->Unit(benchmark::kMillisecond);

// The summed field at all 43^3 corners, as a grid sweep would compute it.
void BM_MetaballsPeerDenseField(benchmark::State& state) {
  start_motion();
  for (int frame = 0; frame < FRAMES / 2; ++frame) metaballs_update(STEP);
  std::vector<float> values(static_cast<size_t>(GRID + 1) * (GRID + 1) * (GRID + 1));
  const float h = 2.0f / GRID;
  for (auto _ : state) {
    size_t index = 0;
    for (int c = 0; c <= GRID; ++c) {
      for (int b = 0; b <= GRID; ++b) {
        for (int a = 0; a <= GRID; ++a) {
          const float x = a * h - 1.0f, y = b * h - 1.0f, z = c * h - 1.0f;
          float sum = 0;
          for (const MetaBall& ball : balls) {
            const float dx = x - ball.position.x;
            const float dy = y - ball.position.y;
            const float dz = z - ball.position.z;
            sum += ball.strength / std::max(0.0001f, dx * dx + dy * dy + dz * dz);
          }
          values[index++] = sum;
        }
      }
    }
    benchmark::DoNotOptimize(values.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MetaballsPeerDenseField)->Unit(benchmark::kMillisecond);

// Copies of the surface every 2 s of the motion, shaded in turn.
struct StoredSurface {
  std::vector<MetaVertex> vertices;
  std::vector<MetaTriangle> triangles;
  MetaSurface view() const {
    return MetaSurface{vertices.data(), triangles.data(), static_cast<int32_t>(vertices.size()),
                       static_cast<int32_t>(triangles.size()), false};
  }
};

std::vector<StoredSurface>& stored_surfaces() {
  static std::vector<StoredSurface> surfaces = [] {
    std::vector<StoredSurface> out;
    start_motion();
    for (int frame = 1; frame <= FRAMES; ++frame) {
      metaballs_update(STEP);
      if (frame % 120 != 0) continue;
      metaballs_polygonise(METABALL_COUNT);
      const MetaSurface s = metaballs_surface();
      out.push_back(StoredSurface{{s.vertices, s.vertices + s.vertex_count},
                                  {s.triangles, s.triangles + s.triangle_count}});
    }
    return out;
  }();
  return surfaces;
}

struct ShadingFrame {
  Image back = gtex_create(FRAME_WIDTH, FRAME_HEIGHT, 0x00406080);
  Image texture = gtex_create(256, 256, 0);
  ShadingFrame() {
    set_viewport(FRAME_WIDTH, FRAME_HEIGHT);
    set_clip_rect(0, FRAME_WIDTH - 1, FRAME_HEIGHT - 1, 0);
    for (int i = 0; i < texture.count; ++i)
      texture.pixels[i] = static_cast<uint32_t>(i) * 2654435761u;
  }
};

ShadingFrame& shading_frame() {
  static ShadingFrame* frame = new ShadingFrame;
  return *frame;
}

template <bool strokes>
void BM_MetaballShading(benchmark::State& state) {
  ShadingFrame& f = shading_frame();
  const std::vector<StoredSurface>& surfaces = stored_surfaces();
  size_t next = 0;
  double triangles = 0;
  for (auto _ : state) {
    const StoredSurface& s = surfaces[next];
    next = (next + 1) % surfaces.size();
    shade_metaball_surface(f.back.pixels, s.view(), balls, strokes ? 171.0f : 165.0f,
                           f.texture.pixels);
    triangles += static_cast<double>(s.triangles.size());
    benchmark::DoNotOptimize(f.back.pixels);
    benchmark::ClobberMemory();
  }
  state.counters["triangles"] = triangles / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MetaballShading<false>)->Name("BM_MetaballShading");
BENCHMARK(BM_MetaballShading<true>)->Name("BM_MetaballShadingWithStrokes");

}  // namespace
