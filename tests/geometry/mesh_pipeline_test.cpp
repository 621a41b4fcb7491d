#include "geometry/mesh_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

#include "core/rand15.h"
#include "image/gtex.h"
#include "raster/viewport.h"

namespace {

struct Corner {
  float x, y, z;
  int iu = 0, iv = 0;
};

struct Tri {
  int a, b, c;
};

// A heap mesh (too big for the stack) whose source and view vertices are the corners.
std::unique_ptr<Mesh> mesh_of(std::initializer_list<Corner> corners,
                              std::initializer_list<Tri> faces) {
  auto mesh = std::make_unique<Mesh>();
  for (const Corner& c : corners) {
    MeshVertex& v = mesh->source[mesh->vertex_count++];
    v.x = c.x;
    v.y = c.y;
    v.z = c.z;
    v.iu = c.iu;
    v.iv = c.iv;
    mesh->view[mesh->vertex_count - 1] = v;
  }
  for (const Tri& t : faces) {
    MeshFace& f = mesh->faces[mesh->face_count++];
    f.a = static_cast<uint16_t>(t.a);
    f.b = static_cast<uint16_t>(t.b);
    f.c = static_cast<uint16_t>(t.c);
  }
  return mesh;
}

// The texel at (u, v) carries its own coordinates, so a drawn pixel tells where it was read.
uint32_t texel(int u, int v) { return 0x01000000u | static_cast<uint32_t>(v << 8 | u); }
int texel_u(uint32_t pixel) { return static_cast<int>(pixel & 0xFF); }
int texel_v(uint32_t pixel) { return static_cast<int>(pixel >> 8 & 0xFF); }

class MeshDraw : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (viewport.width != FRAME_WIDTH) set_viewport(FRAME_WIDTH, FRAME_HEIGHT);
  }

  void SetUp() override {
    dest_ = gtex_create(FRAME_WIDTH, FRAME_HEIGHT, 0);
    tex_ = gtex_create(256, 256, 0);
    for (int v = 0; v < 256; ++v) {
      for (int u = 0; u < 256; ++u) tex_.pixels[v * 256 + u] = texel(u, v);
    }
  }

  void TearDown() override {
    gtex_free(dest_);
    gtex_free(tex_);
  }

  // One frame of the pipeline from the view vertices on: sort, project, draw.
  void render(Mesh& mesh, float k, int cx, int cy, bool planar = false) {
    gtex_fill(dest_, 0);
    mesh_depth_sort(mesh);
    mesh_project(mesh, cx, cy, k);
    if (planar) {
      mesh_draw_planar_mapped(dest_, mesh, tex_);
    } else {
      mesh_draw_textured(dest_, mesh, tex_);
    }
  }

  int drawn() const {
    int count = 0;
    for (int i = 0; i < dest_.count; ++i) count += dest_.pixels[i] != 0;
    return count;
  }

  uint32_t at(float x, float y) const {
    return dest_.pixels[static_cast<int>(y) * FRAME_WIDTH + static_cast<int>(x)];
  }

  // The pixel at the middle of face f's projected corners.
  uint32_t at_centre(const Mesh& mesh, int f) const {
    const MeshFace& face = mesh.faces[f];
    const MeshVertex& a = mesh.screen[face.a];
    const MeshVertex& b = mesh.screen[face.b];
    const MeshVertex& c = mesh.screen[face.c];
    return at((a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3);
  }

  Image dest_;
  Image tex_;
};

}  // namespace

TEST(MeshTransform, TurnsAndMovesPositionsOnly) {
  auto mesh = mesh_of({{3, 4, 12, 10, 20}, {-5, 0, 0, 30, 40}}, {});
  mesh->rotation = Vec3{0.3f, -1.1f, 2.0f};
  mesh_transform(*mesh, 100, -50, 7);
  for (int i = 0; i < 2; ++i) {
    const MeshVertex& s = mesh->source[i];
    const MeshVertex& v = mesh->view[i];
    // A rotation keeps the distance from the moved origin.
    EXPECT_NEAR(std::hypot(v.x - 100, v.y + 50, v.z - 7), std::hypot(s.x, s.y, s.z), 1e-4);
    EXPECT_EQ(v.iu, s.iu);
    EXPECT_EQ(v.iv, s.iv);
  }
  EXPECT_NE(mesh->view[0].x, 103.0f);  // actually turned

  mesh->rotation = Vec3{};
  mesh_transform(*mesh, 100, -50, 7);
  EXPECT_FLOAT_EQ(mesh->view[0].x, 103);
  EXPECT_FLOAT_EQ(mesh->view[0].y, -46);
  EXPECT_FLOAT_EQ(mesh->view[0].z, 19);
  EXPECT_FLOAT_EQ(mesh->object_matrix.m[13], -50);
}

TEST(MeshDepthSort, KeysAndNearFlags) {
  auto mesh = mesh_of({{0, 0, 0.5f},
                       {0, 0, 0.4f},
                       {0, 0, -0.5f},
                       {0, 0, -0.4f},
                       {0, 0, 356.0f},
                       {0, 0, 356.01f},
                       {0, 0, 100.0f}},
                      {{0, 0, 1},  // 1.4 -> 1
                       {2, 2, 3},  // -1.4 -> -1: toward zero, not down
                       {4, 4, 4},  // on the near limit: still near
                       {5, 4, 4},  // one corner past it
                       {4, 5, 4},
                       {4, 4, 5},
                       {6, 6, 6}});  // 300
  mesh_depth_sort(*mesh);
  const int order[] = {2, 3, 4, 5, 6, 0, 1};
  const int key[] = {1068, 1068, 1068, 1068, 300, 1, -1};
  for (int slot = 0; slot < 7; ++slot) EXPECT_EQ(mesh->depth_key[slot], key[slot]) << slot;
  // Equal keys may come in any order; the rest is fixed.
  std::sort(mesh->draw_order, mesh->draw_order + 4);
  for (int slot = 0; slot < 7; ++slot) EXPECT_EQ(mesh->draw_order[slot], order[slot]) << slot;
  const int near[] = {1, 1, 1, 0, 0, 0, 1};
  for (int f = 0; f < 7; ++f) EXPECT_EQ(mesh->faces[f].near, near[f]) << f;

  // No faces: nothing is touched.
  auto empty = mesh_of({}, {});
  empty->draw_order[0] = 7;
  mesh_depth_sort(*empty);
  EXPECT_EQ(empty->draw_order[0], 7);
}

TEST(MeshDepthSort, SeededSweepSortsDescendingAndKeepsEveryFace) {
  static Mesh mesh;
  for (const int range : {3, 50, 30000}) {  // many ties, some, almost none
    srand15(static_cast<uint32_t>(range));
    mesh.vertex_count = MESH_MAX_VERTICES;
    mesh.face_count = 1000 + range % 7;
    for (int i = 0; i < mesh.vertex_count; ++i) {
      mesh.view[i].z = static_cast<float>(rand15() % range) - range / 2.0f;
    }
    for (int f = 0; f < mesh.face_count; ++f) {
      mesh.faces[f].a = static_cast<uint16_t>(rand15() % MESH_MAX_VERTICES);
      mesh.faces[f].b = static_cast<uint16_t>(rand15() % MESH_MAX_VERTICES);
      mesh.faces[f].c = static_cast<uint16_t>(rand15() % MESH_MAX_VERTICES);
    }
    mesh_depth_sort(mesh);
    std::vector<int> seen(mesh.face_count, 0);
    for (int slot = 0; slot < mesh.face_count; ++slot) {
      const int f = mesh.draw_order[slot];
      ASSERT_TRUE(f >= 0 && f < mesh.face_count);
      ++seen[f];
      const MeshFace& face = mesh.faces[f];
      const float sum = mesh.view[face.c].z + mesh.view[face.b].z + mesh.view[face.a].z;
      EXPECT_EQ(mesh.depth_key[slot], static_cast<int>(sum));
      if (slot > 0) {
        ASSERT_GE(mesh.depth_key[slot - 1], mesh.depth_key[slot]) << range;
      }
    }
    for (int f = 0; f < mesh.face_count; ++f) ASSERT_EQ(seen[f], 1) << f;
  }
}

TEST(MeshProject, ScreenPositionsAndTheEye) {
  const struct {
    Corner view;
    float k;
    int cx, cy;
    float x, y;
    bool in_front;
  } cases[] = {
      {{10, 20, 0}, 0.4f, 256, 144, 260, 152, true},
      {{10, -20, 100}, 0.4f, 256, 144, 256 + 4 * 128 / 88.0f, 144 - 8 * 128 / 88.0f, true},
      {{-10, 20, -200}, 0.7f, 336, 144, 336 - 7 * 128 / 268.0f, 144 + 14 * 128 / 268.0f, true},
      {{10, 20, 182}, 0.7f, 256, 144, 256 + 7 * 128 / 0.6f, 144 + 14 * 128 / 0.6f, true},
      {{10, 20, 320}, 0.4f, 256, 144, 256, 144, false},  // at the eye
      {{10, 20, 400}, 0.4f, 256, 144, 256, 144, false},  // behind it
  };
  for (const auto& c : cases) {
    auto mesh = mesh_of({c.view}, {});
    mesh_project(*mesh, c.cx, c.cy, c.k);
    const MeshVertex& s = mesh->screen[0];
    EXPECT_NEAR(s.x, c.x, std::fabs(c.x) * 1e-4f) << c.view.z;
    EXPECT_NEAR(s.y, c.y, std::fabs(c.y) * 1e-4f) << c.view.z;
    EXPECT_EQ(s.z > 0, c.in_front) << c.view.z;
  }
}

TEST_F(MeshDraw, TexturedFaceReadsItsCornersTexels) {
  auto mesh =
      mesh_of({{100, 100, 0, 10, 20}, {200, 100, 0, 60, 20}, {100, 200, 0, 10, 70}}, {{0, 1, 2}});
  render(*mesh, 1.0f, 0, 0);
  const uint32_t pixel = at(130, 130);
  EXPECT_EQ(pixel >> 24, 1u);
  EXPECT_GE(texel_u(pixel), 10);
  EXPECT_LE(texel_u(pixel), 60);
  EXPECT_GE(texel_v(pixel), 20);
  EXPECT_LE(texel_v(pixel), 70);
  EXPECT_EQ(at(190, 190), 0u);  // beyond the long edge
  EXPECT_GT(drawn(), 4000);
}

TEST_F(MeshDraw, BackFacesAndSliversAreCulled) {
  // Screen space equals view space here (k = 1, z = 0, centre 0, 0); y points down.
  const struct {
    Corner a, b, c;
    bool drawn;
  } cases[] = {
      {{100, 100, 0}, {200, 100, 0}, {100, 200, 0}, true},
      {{100, 100, 0}, {100, 200, 0}, {200, 100, 0}, false},  // the other winding
      // Area -0.6 truncates to 0, although the integer corners (10,0) (10,100) (9,0)
      // would fill a column.
      {{10.005f, 0, 0}, {10, 100, 0}, {9.999f, 0, 0}, false},
      {{10.005f, 0, 0}, {10, 100, 0}, {9.98f, 0, 0}, true},  // area -2.5
  };
  for (const auto& c : cases) {
    auto mesh = mesh_of({c.a, c.b, c.c}, {{0, 1, 2}});
    render(*mesh, 1.0f, 0, 0);
    EXPECT_EQ(drawn() > 0, c.drawn) << c.a.x << " " << c.b.x << " " << c.c.x;
  }
}

TEST_F(MeshDraw, NearLimitIsInclusive) {
  for (const float z : {356.0f, 356.01f}) {
    for (int corner = 0; corner < 3; ++corner) {
      Corner corners[3] = {{-60, -60, 356}, {60, -60, 356}, {0, 60, 356}};
      corners[corner].z = z;
      auto mesh = mesh_of({corners[0], corners[1], corners[2]}, {{0, 1, 2}});
      render(*mesh, 0.25f, 256, 144);
      EXPECT_EQ(drawn() > 0, z == 356.0f) << z << " at corner " << corner;
    }
  }
}

TEST_F(MeshDraw, FarthestFaceIsDrawnFirst) {
  // The same triangle around the axis twice; the near one is last in the file, so only
  // the sort puts it on top. Equal keys are both drawn.
  auto mesh = mesh_of({{-40, -40, -50, 200, 200},
                       {40, -40, -50, 250, 200},
                       {0, 40, -50, 200, 250},
                       {-40, -40, 50, 10, 10},
                       {40, -40, 50, 60, 10},
                       {0, 40, 50, 10, 60},
                       {100, 100, 0, 130, 130},
                       {140, 100, 0, 180, 130},
                       {100, 140, 0, 130, 180},
                       {-140, -140, 0, 130, 130},
                       {-100, -140, 0, 180, 130},
                       {-140, -100, 0, 130, 180}},
                      {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {9, 10, 11}});
  render(*mesh, 1.0f, 256, 144);
  EXPECT_LT(texel_u(at(256, 144)), 128);  // the near face's texels
  EXPECT_LT(texel_v(at(256, 144)), 128);
  EXPECT_GE(texel_u(at_centre(*mesh, 2)), 128);
  EXPECT_GE(texel_u(at_centre(*mesh, 3)), 128);
}

TEST_F(MeshDraw, FacesAtOrBehindTheEyeAreSkipped) {
  // k = 0.4 puts the eye at z = 320. Only face 0, wholly in front, is drawn; the faces
  // through corner 3 would project through infinity, mirrored, or tens of millions of
  // pixels away. Corner 3 reads other texels, so any trace of them shows.
  for (const float z : {320.0f, 330.0f, 319.9999f}) {
    auto mesh = mesh_of({{-20, -20, 0}, {20, -20, 0}, {0, 20, 0}, {30, 0, z, 200, 200}},
                        {{0, 1, 2}, {0, 1, 3}, {3, 1, 2}, {0, 3, 2}});
    mesh->face_count = 1;
    render(*mesh, 0.4f, 256, 144);
    const std::vector<uint32_t> alone(dest_.pixels, dest_.pixels + dest_.count);
    ASSERT_GT(drawn(), 0);
    mesh->face_count = 4;
    render(*mesh, 0.4f, 256, 144);
    EXPECT_TRUE(std::equal(alone.begin(), alone.end(), dest_.pixels)) << z;
  }
}

TEST_F(MeshDraw, FacesReachingOutsideTheFrameAreClipped) {
  auto mesh = mesh_of({{-400, -300, 0}, {900, -300, 0}, {-400, 700, 0}}, {{0, 1, 2}});
  render(*mesh, 1.0f, 256, 144);
  EXPECT_EQ(drawn(), FRAME_WIDTH * FRAME_HEIGHT);
}

TEST_F(MeshDraw, PlanarMappingCentresAndClampsToTheTexel255) {
  // u = x / 2 + 128, v = y / 2 + 128 on a 256 x 256 texture; beyond 0..255 the
  // coordinate sticks at the end instead of wrapping.
  const struct {
    float x, y;
    int u_lo, u_hi, v_lo, v_hi;
  } cases[] = {
      {20, -40, 138, 148, 108, 118},
      {600, 20, 255, 255, 138, 148},  // 428..438 without the clamp
      {-600, 700, 0, 0, 255, 255},
  };
  for (const auto& c : cases) {
    // A 20-unit face at (x, y); the projection centre moves it into the frame.
    auto mesh = mesh_of({{c.x, c.y, 0}, {c.x + 20, c.y, 0}, {c.x, c.y + 20, 0}}, {{0, 1, 2}});
    render(*mesh, 1.0f, 256 - static_cast<int>(c.x), 144 - static_cast<int>(c.y), true);
    ASSERT_GT(drawn(), 100) << c.x;
    for (int i = 0; i < dest_.count; ++i) {
      if (dest_.pixels[i] == 0) continue;
      EXPECT_GE(texel_u(dest_.pixels[i]), c.u_lo - 1) << c.x;
      EXPECT_LE(texel_u(dest_.pixels[i]), c.u_hi + 1) << c.x;
      EXPECT_GE(texel_v(dest_.pixels[i]), c.v_lo - 1) << c.y;
      EXPECT_LE(texel_v(dest_.pixels[i]), c.v_hi + 1) << c.y;
    }
  }
}
