// One mesh frame (transform, depth sort, projection, textured drawing) of a 1000-face torus
// into a 512x288 frame, read against BM_memcpy_frame from the same run. The torus turns a little
// every iteration and covers about 19 000 to 23 000 pixels, a sixth of the frame.
#include <benchmark/benchmark.h>

#include <cmath>

#include "geometry/mesh_pipeline.h"
#include "image/gtex.h"
#include "raster/viewport.h"

namespace {

constexpr int TORUS_RINGS = 25;
constexpr int TORUS_SIDES = 20;

// A textured torus around the z axis (ring radius 170, tube radius 70), two faces per quad.
void build_torus(Mesh& mesh) {
  mesh.vertex_count = TORUS_RINGS * TORUS_SIDES;
  mesh.face_count = 2 * TORUS_RINGS * TORUS_SIDES;
  for (int ring = 0; ring < TORUS_RINGS; ++ring) {
    for (int side = 0; side < TORUS_SIDES; ++side) {
      const float a = 6.2831853f * ring / TORUS_RINGS;
      const float b = 6.2831853f * side / TORUS_SIDES;
      MeshVertex& v = mesh.source[ring * TORUS_SIDES + side];
      v.x = (170 + 70 * std::cos(b)) * std::cos(a);
      v.y = (170 + 70 * std::cos(b)) * std::sin(a);
      v.z = 70 * std::sin(b);
      v.iu = ring * 256 * 2 / TORUS_RINGS;
      v.iv = side * 256 / TORUS_SIDES;
    }
  }
  int f = 0;
  for (int ring = 0; ring < TORUS_RINGS; ++ring) {
    for (int side = 0; side < TORUS_SIDES; ++side) {
      const int next_ring = (ring + 1) % TORUS_RINGS;
      const int next_side = (side + 1) % TORUS_SIDES;
      const auto at = [](int r, int s) { return static_cast<uint16_t>(r * TORUS_SIDES + s); };
      mesh.faces[f++] = MeshFace{at(ring, side), at(next_ring, side), at(next_ring, next_side)};
      mesh.faces[f++] = MeshFace{at(ring, side), at(next_ring, next_side), at(ring, next_side)};
    }
  }
}

struct Frame {
  Mesh mesh;
  Image dest;
  Image tex;
};

Frame& frame() {
  static Frame* frame = [] {
    set_viewport(FRAME_WIDTH, FRAME_HEIGHT);
    auto* f = new Frame;
    build_torus(f->mesh);
    f->dest = gtex_create(FRAME_WIDTH, FRAME_HEIGHT, 0);
    f->tex = gtex_create(256, 256, 0);
    for (int i = 0; i < f->tex.count; ++i) {
      f->tex.pixels[i] = static_cast<uint32_t>(i) * 2654435761u;
    }
    return f;
  }();
  return *frame;
}

template <bool planar>
void BM_MeshFrame(benchmark::State& state) {
  Frame& f = frame();
  float angle = 0;
  for (auto _ : state) {
    angle += 0.01f;
    f.mesh.rotation = Vec3{angle, angle * 0.7f, angle * 0.3f};
    mesh_transform(f.mesh, 0, 0, -40);
    mesh_depth_sort(f.mesh);
    mesh_project(f.mesh, 256, 144, 0.4f);
    if (planar) {
      mesh_draw_planar_mapped(f.dest, f.mesh, f.tex);
    } else {
      mesh_draw_textured(f.dest, f.mesh, f.tex);
    }
    benchmark::DoNotOptimize(f.dest.pixels);
    benchmark::ClobberMemory();
  }
  state.counters["faces"] = f.mesh.face_count;
}
BENCHMARK(BM_MeshFrame<false>)->Name("BM_MeshFrameTextured");
BENCHMARK(BM_MeshFrame<true>)->Name("BM_MeshFramePlanarMapped");

}  // namespace
