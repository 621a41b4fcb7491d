// The deformation grid's renderers, read against BM_memcpy_frame (a memcpy of one 512x288
// frame) from the same run.
#include <benchmark/benchmark.h>

#include "core/rand15.h"
#include "image/grid.h"
#include "raster/viewport.h"

namespace {

// The frame, a 256x256 noise texture and a whole-frame grid, built once.
struct GridScene {
  Image dst, texture;
  Grid grid;
  GridScene() {
    set_viewport(FRAME_WIDTH, FRAME_HEIGHT);
    dst = gtex_create(FRAME_WIDTH, FRAME_HEIGHT, 0);
    texture = gtex_create(256, 256, 0);
    srand15(7);
    for (int k = 0; k < texture.count; ++k)
      texture.pixels[k] = (static_cast<uint32_t>(rand15()) << 9) ^ static_cast<uint32_t>(rand15());
    grid = grid_create(FRAME_WIDTH, FRAME_HEIGHT);
  }
};

GridScene& scene() {
  static GridScene s;
  return s;
}

// 64 x 36 cells, 4608 triangles, on a turned and rippled grid as the energy scene draws it.
void BM_GridDraw(benchmark::State& state) {
  GridScene& s = scene();
  grid_rotozoom(s.grid, 2.3f, 10.1f);
  grid_ripple(s.grid, 0.075f, 1.0f, 2);
  for (auto _ : state) {
    grid_draw(s.dst, s.grid, s.texture);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_GridDraw);

// One frame of the tunnel flight at time t: forward at 1600 units a second, rolling.
void tunnel_frame(GridScene& s, float t) {
  grid_tunnel(s.grid, {0, 0, 1600 * t, 0, 0, 0, 0}, {35, 30, 25 * t, 0, 0, 0, 0});
}

// The tunnel frame: one ray per node, then the shaded, depth-tested renderer.
void BM_GridTunnelShaded(benchmark::State& state) {
  GridScene& s = scene();
  float t = 135.0f;
  for (auto _ : state) {
    tunnel_frame(s, t += 0.001f);
    grid_draw_shaded(s.dst, s.grid, s.texture);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_GridTunnelShaded);

// The ray casting alone, to tell the node work from the filler's.
void BM_GridTunnel(benchmark::State& state) {
  GridScene& s = scene();
  float t = 135.0f;
  for (auto _ : state) {
    tunnel_frame(s, t += 0.001f);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_GridTunnel);

// The vortex scene's per-frame node work.
void BM_GridVortex(benchmark::State& state) {
  GridScene& s = scene();
  float t = 3.0f;
  for (auto _ : state) {
    grid_set_uv(s.grid, 0, 0);
    grid_vortex(s.grid, t);
    benchmark::ClobberMemory();
    t += 0.001f;
  }
}
BENCHMARK(BM_GridVortex);

}  // namespace
