// Triangle fillers on sets of triangles inside the 512x288 frame, beside a memcpy of one frame,
// and the wrapping and perspective fillers beside the unclipped reference walks of the tests:
// the ratio shows what clipping costs on triangles that need none.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/rand15.h"
#include "image/gtex.h"
#include "raster/triangle.h"
#include "raster/viewport.h"
#include "tests/raster/raster_reference.h"

namespace {

// The grid renderer's load: every 8x8 cell of the frame as two triangles, texture
// coordinates of a gently warped 256x256 texture. x, y, u, v per vertex.
struct GridTriangle {
  int p[3][4];
};

std::vector<GridTriangle> grid_triangles() {
  srand15(2024);
  std::vector<GridTriangle> set;
  for (int y = 0; y < FRAME_HEIGHT; y += 8) {
    for (int x = 0; x < FRAME_WIDTH; x += 8) {
      const int du = rand15() % 5, dv = rand15() % 5;
      const int c[4][4] = {{x, y, x + du, y + dv},
                           {x + 8, y, x + 8 + du, y + dv},
                           {x, y + 8, x + du, y + 8 + dv},
                           {x + 8, y + 8, x + 8 + du, y + 8 + dv}};
      set.push_back({{{c[0][0], c[0][1], c[0][2], c[0][3]},
                      {c[1][0], c[1][1], c[1][2], c[1][3]},
                      {c[2][0], c[2][1], c[2][2], c[2][3]}}});
      set.push_back({{{c[1][0], c[1][1], c[1][2], c[1][3]},
                      {c[3][0], c[3][1], c[3][2], c[3][3]},
                      {c[2][0], c[2][1], c[2][2], c[2][3]}}});
    }
  }
  return set;
}

struct Scene {
  Image frame, texture;
  std::vector<GridTriangle> triangles;
  Scene() {
    set_viewport(FRAME_WIDTH, FRAME_HEIGHT);
    frame = gtex_create(FRAME_WIDTH, FRAME_HEIGHT, 0);
    texture = gtex_create(256, 256, 0);
    for (int i = 0; i < texture.count; ++i)
      texture.pixels[i] = static_cast<uint32_t>(i * 2654435761u);
    triangles = grid_triangles();
  }
};

Scene& scene() {
  static Scene instance;
  return instance;
}

void frame_processed(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * FRAME_WIDTH * FRAME_HEIGHT);
}

void BM_TexWrapGrid(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) {
    for (const GridTriangle& t : s.triangles) {
      draw_triangle_tex_wrap(s.frame, t.p[0][0], t.p[0][1], t.p[0][2], t.p[0][3], t.p[1][0],
                             t.p[1][1], t.p[1][2], t.p[1][3], t.p[2][0], t.p[2][1], t.p[2][2],
                             t.p[2][3], s.texture);
    }
    benchmark::ClobberMemory();
  }
  frame_processed(state);
}
BENCHMARK(BM_TexWrapGrid);

// The same grid through the unclipped reference scheme: the clipping-free cost of the fill.
void BM_TexWrapGridUnclippedReference(benchmark::State& state) {
  Scene& s = scene();
  uint32_t* out = s.frame.pixels;
  const uint32_t* texels = s.texture.pixels;
  // The texture's size is read at run time, as the filler reads it.
  const int width = s.texture.width, width_mask = width - 1, height_mask = s.texture.height - 1;
  for (auto _ : state) {
    for (const GridTriangle& t : s.triangles) {
      reference_affine(
          t.p[0][0], t.p[0][1], t.p[0][2], t.p[0][3], t.p[1][0], t.p[1][1], t.p[1][2], t.p[1][3],
          t.p[2][0], t.p[2][1], t.p[2][2], t.p[2][3], [&](int x, int y, int u, int v) {
            out[y * viewport.width + x] = texels[width * (v & height_mask) + (u & width_mask)];
          });
    }
    benchmark::ClobberMemory();
  }
  frame_processed(state);
}
BENCHMARK(BM_TexWrapGridUnclippedReference);

void BM_TexPlainGrid(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) {
    for (const GridTriangle& t : s.triangles) {
      draw_triangle_tex(s.frame, t.p[0][0], t.p[0][1], t.p[0][2] % 240, t.p[0][3] % 240, t.p[1][0],
                        t.p[1][1], t.p[1][2] % 240, t.p[1][3] % 240, t.p[2][0], t.p[2][1],
                        t.p[2][2] % 240, t.p[2][3] % 240, s.texture);
    }
    benchmark::ClobberMemory();
  }
  frame_processed(state);
}
BENCHMARK(BM_TexPlainGrid);

void BM_TexShadedZGrid(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) {
    for (const GridTriangle& t : s.triangles) {
      draw_triangle_tex_shaded_z(s.frame, s.texture,
                                 {t.p[0][0], t.p[0][1], 0, t.p[0][2], t.p[0][3], 40},
                                 {t.p[1][0], t.p[1][1], 0, t.p[1][2], t.p[1][3], 90},
                                 {t.p[2][0], t.p[2][1], 0, t.p[2][2], t.p[2][3], 140});
    }
    benchmark::ClobberMemory();
  }
  frame_processed(state);
}
BENCHMARK(BM_TexShadedZGrid);

// Two triangles covering the frame in perspective, spans up to 512 pixels long.
// Colour scales live in a global so neither side folds them into constants.
uint32_t persp_scale[3] = {256, 200, 150};
constexpr float PERSP_QUAD[2][3][5] = {
    {{0, 0, 1, 0, 0}, {511, 0, 3, 255, 0}, {0, 287, 1.5f, 0, 255}},
    {{511, 0, 3, 255, 0}, {511, 287, 2, 255, 255}, {0, 287, 1.5f, 0, 255}}};

void BM_TexPerspFrame(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) {
    for (const auto& v : PERSP_QUAD) {
      draw_triangle_tex_persp(s.frame.pixels, v[0][0], v[0][1], v[0][2], v[0][3], v[0][4], v[1][0],
                              v[1][1], v[1][2], v[1][3], v[1][4], v[2][0], v[2][1], v[2][2],
                              v[2][3], v[2][4], s.texture.pixels, 256, persp_scale[0],
                              persp_scale[1], persp_scale[2]);
    }
    benchmark::ClobberMemory();
  }
  frame_processed(state);
}
BENCHMARK(BM_TexPerspFrame);

void BM_TexPerspFrameUnclippedReference(benchmark::State& state) {
  Scene& s = scene();
  uint32_t* out = s.frame.pixels;
  const uint32_t* texels = s.texture.pixels;
  const int shift = 16 - __builtin_ctz(static_cast<unsigned>(s.texture.width));
  const uint32_t red = persp_scale[0], green = persp_scale[1], blue = persp_scale[2];
  for (auto _ : state) {
    for (const auto& v : PERSP_QUAD) {
      reference_persp(v, [&](int x, int y, int u, int w) {
        const uint32_t texel = texels[((w & 0xFF0000) >> shift) + ((u >> 16) & 255)];
        out[y * viewport.width + x] = ((texel >> 16 & 255) * red >> 8) << 16 |
                                      ((texel >> 8 & 255) * green >> 8) << 8 |
                                      ((texel & 255) * blue >> 8);
      });
    }
    benchmark::ClobberMemory();
  }
  frame_processed(state);
}
BENCHMARK(BM_TexPerspFrameUnclippedReference);

}  // namespace
