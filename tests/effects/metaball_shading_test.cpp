/*
 * Tests the metaball shading: light and material set-up, per-face colour from the three corner
 * normals, and drawing of hand-built and demo surfaces into a guarded frame. The draw fixture
 * turns screen positions back into model corners at z = 0, so each test can place faces exactly,
 * then checks pixels, guard rows and the time-gated normal stroke. Ball 1 is made black so that
 * its faces show as 0 next to the lit white of ball 0.
 */
#include "effects/metaball_shading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/rand15.h"
#include "raster/line.h"
#include "raster/raster_fixture.h"
#include "raster/viewport.h"

namespace {

constexpr float EYE = 1.30001f;  // the projection divides by z + EYE

// Only the normal is set; position and texture fields keep their defaults, which suits
// metaball_face_colour, as it reads normals alone.
MetaVertex normal_vertex(float nx, float ny, float nz) {
  MetaVertex v;
  v.nx = nx;
  v.ny = ny;
  v.nz = nz;
  return v;
}

// Three unit-length lights, with every ball given one shared surface material.
TEST(MetaballShadingInit, UnitLightsAndTheSurfaceMaterial) {
  MetaBall balls[METABALL_COUNT];
  metaball_shading_init(balls);
  EXPECT_EQ(metaball_light_count, 3);
  const float expected[3][6] = {{0.2f, 0.1f, 1.0f, 0.0f, 0.0f, -1.0f},
                                {0.7f, 0.6f, 0.0f, 0.09950372f, 0.0f, -0.9950372f},
                                {0.0f, 0.2f, 0.3f, 0.0f, -0.4472136f, -0.8944272f}};
  for (int l = 0; l < 3; ++l) {
    const MetaballLight& light = metaball_lights[l];
    const float got[6] = {light.red, light.green, light.blue, light.x, light.y, light.z};
    for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(got[k], expected[l][k]) << "light " << l;
  }
  for (const MetaBall& b : balls) {
    EXPECT_EQ(b.red, 138);
    EXPECT_EQ(b.green, 89);
    EXPECT_EQ(b.blue, 38);
    EXPECT_EQ(b.shininess, 16);
    EXPECT_EQ(b.specular, 255);
  }
}

TEST(MetaballFaceColour, DiffuseAndSpecularSumsTruncatedAndLimited) {
  MetaBall surface[METABALL_COUNT];
  metaball_shading_init(surface);
  const MetaballLight* demo = metaball_lights;
  // Lights 1 and 2 are turned to +z, away from a face whose normal is (0, 0, -1), so only light 0
  // adds colour.
  const MetaballLight light0_alone[3] = {
      demo[0], {0.7f, 0.6f, 0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.2f, 0.3f, 0.0f, 0.0f, 1.0f}};
  const MetaballLight halves[2] = {{0.5f, 0.5f, 0.5f, 0.0f, 0.0f, -1.0f},
                                   {0.5f, 0.5f, 0.5f, 0.0f, 0.0f, -1.0f}};
  const MetaballLight white_slanted = {1.0f, 1.0f, 1.0f, 0.0f, 0.6f, -0.8f};
  const MetaballLight white_head_on = {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, -1.0f};
  MetaBall dull;  // colour 1, no specular
  dull.red = dull.green = dull.blue = 1;
  dull.shininess = 1;
  MetaBall glossy;  // colour 11, 7, 0; specular 100 with shininess 2
  glossy.red = 11;
  glossy.green = 7;
  glossy.shininess = 2;
  glossy.specular = 100;
  MetaBall grey;
  grey.red = grey.green = grey.blue = 100;
  grey.shininess = 1;

  const MetaVertex toward = normal_vertex(0, 0, -1);
  const MetaVertex away = normal_vertex(0, 0, 1);
  struct Case {
    const char* name;
    const MetaballLight* lights;
    int count;
    MetaVertex a, b, c;
    const MetaBall* material;
    FaceColour expected;
  };
  const Case cases[] = {
      // (138 + 255) * 0.2, (89 + 255) * 0.1, (38 + 255) * 1.0 limited to 255.
      {"light 0 alone, head on",
       light0_alone,
       3,
       toward,
       toward,
       toward,
       &surface[0],
       {78, 34, 255}},
      {"facing away from all three", demo, 3, away, away, away, &surface[0], {0, 0, 0}},
      // 0.5 + 0.5 would make 1, but each light's sum is truncated on its own.
      {"truncated light by light", halves, 2, toward, toward, toward, &dull, {0, 0, 0}},
      // diffuse 0.8: 0.8 * 11 + 0.64 * 100 = 72.8; 0.8 * 7 + 64 = 69.6; 0 + 64.
      {"specular power", &white_slanted, 1, toward, toward, toward, &glossy, {72, 69, 64}},
      // The three corners average to 1/3: 100 / 3 = 33.3.
      {"mean of the corner normals", &white_head_on, 1, toward, toward, away, &grey, {33, 33, 33}},
      // A face turned away gets no specular either, however glossy.
      {"no specular when turned away", &white_slanted, 1, away, away, away, &glossy, {0, 0, 0}},
  };
  // Each channel is checked on its own so that a failure names both the case and the channel.
  for (const Case& c : cases) {
    const FaceColour got = metaball_face_colour(c.lights, c.count, c.a, c.b, c.c, *c.material);
    EXPECT_EQ(got.red, c.expected.red) << c.name;
    EXPECT_EQ(got.green, c.expected.green) << c.name;
    EXPECT_EQ(got.blue, c.expected.blue) << c.name;
  }
}

// A frame with guard rows, a white texture, the demo lights and materials, and hand-made
// surfaces whose corners land at chosen screen positions (z = 0).
class MetaballShadingDraw : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The viewport is reset only when its width differs from the frame's; the clip rectangle then
    // spans columns 0 to FRAME_WIDTH - 1 and rows 0 to FRAME_HEIGHT - 1.
    if (viewport.width != FRAME_WIDTH) set_viewport(FRAME_WIDTH, FRAME_HEIGHT);
    set_clip_rect(0, FRAME_WIDTH - 1, FRAME_HEIGHT - 1, 0);
  }

  // Every test starts from the demo materials, except ball 1, made black with no specular so that
  // its faces draw as pixel value 0.
  void SetUp() override {
    metaball_shading_init(balls_);
    balls_[1].red = balls_[1].green = balls_[1].blue = 0;
    balls_[1].specular = 0;
  }

  // A corner that projects to (sx, sy); exact at the viewport's edges and centre.
  static MetaVertex at_screen(float sx, float sy, MetaVertex normal) {
    // Inverts the projection at z = 0: sx = 512 gives x = EYE, which divides back to 256 + 256 =
    // 512; sx = 256 gives 0. The texture coordinate 0.5 samples the middle of the all-white
    // texture.
    normal.x = (sx - 256.0f) / 256.0f * EYE;
    normal.y = (sy - 144.0f) / 144.0f * EYE;
    normal.z = 0.0f;
    normal.tu = 0.5f;
    normal.tv = 0.5f;
    return normal;
  }

  // Adds a triangle, turning it anticlockwise on the screen when `front`.
  void add(float x0, float y0, float x1, float y1, float x2, float y2, int material = 0,
           bool front = true, MetaVertex normal = normal_vertex(0.6f, 0.0f, -0.8f)) {
    // The sign of this cross product gives the winding. For (300.5, 150.5), (200.5, 100.5),
    // (200.5, 200.5) it is 50 * -100 - (-100 * -50) = -10000, negative, so a front face keeps its
    // order and a back face swaps corners 1 and 2.
    const float cross = (y2 - y0) * (x1 - x0) - (x2 - x0) * (y1 - y0);
    if ((cross < 0) != front) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    // Corner indices are 16-bit, so the vertex list must stay within what uint16_t can count.
    const uint16_t base = static_cast<uint16_t>(vertices_.size());
    vertices_.push_back(at_screen(x0, y0, normal));
    vertices_.push_back(at_screen(x1, y1, normal));
    vertices_.push_back(at_screen(x2, y2, normal));
    MetaTriangle t;
    t.v[0] = base;
    t.v[1] = static_cast<uint16_t>(base + 1);
    t.v[2] = static_cast<uint16_t>(base + 2);
    t.material = material;
    triangles_.push_back(t);
  }

  void reset() {
    // A fresh GuardedFrame clears the pixels to BACKGROUND and restores the guard rows before each
    // case.
    frame_ = GuardedFrame();
    triangles_.clear();
    vertices_.clear();
  }

  // The surface points into the fixture's vectors, so no add or reset may run between filling it
  // and shading it. t gates the normal stroke, which starts at 170.4.
  void draw(float t) {
    MetaSurface s;
    s.vertices = vertices_.data();
    s.triangles = triangles_.data();
    s.vertex_count = static_cast<int32_t>(vertices_.size());
    s.triangle_count = static_cast<int32_t>(triangles_.size());
    shade_metaball_surface(frame_.pixels(), s, balls_, t, texture_.data());
  }

  // The white texture scaled by the lit colour of material 0 with the default normal.
  uint32_t lit_white() const {
    const MetaVertex n = normal_vertex(0.6f, 0.0f, -0.8f);
    const FaceColour c = metaball_face_colour(metaball_lights, 3, n, n, n, balls_[0]);
    return static_cast<uint32_t>((255 * c.red) >> 8 << 16 | (255 * c.green) >> 8 << 8 |
                                 (255 * c.blue) >> 8);
  }

  int changed_pixels() const {
    int changed = 0;
    for (int y = 0; y < FRAME_HEIGHT; ++y) {
      for (int x = 0; x < FRAME_WIDTH; ++x) changed += frame_.at(x, y) != BACKGROUND;
    }
    return changed;
  }

  MetaBall balls_[METABALL_COUNT];
  std::vector<MetaVertex> vertices_;
  std::vector<MetaTriangle> triangles_;
  GuardedFrame frame_;
  // 256 x 256 texels of white with a zero top byte.
  std::vector<uint32_t> texture_ = std::vector<uint32_t>(256 * 256, 0x00FFFFFF);
};

TEST_F(MetaballShadingDraw, AnticlockwiseFaceIsLitAndTextured) {
  // A right triangle with legs of 100 pixels, about 5000 pixels in area. At t = 165 no stroke is
  // drawn yet, so every changed pixel must be the face colour.
  add(300.5f, 150.5f, 200.5f, 100.5f, 200.5f, 200.5f);
  draw(165.0f);
  const uint32_t colour = lit_white();
  EXPECT_EQ(frame_.at(233, 150), colour);
  int drawn = 0;
  for (int y = 0; y < FRAME_HEIGHT; ++y) {
    for (int x = 0; x < FRAME_WIDTH; ++x) {
      if (frame_.at(x, y) == BACKGROUND) continue;
      ++drawn;
      ASSERT_EQ(frame_.at(x, y), colour) << x << "," << y;
    }
  }
  EXPECT_NEAR(drawn, 5000, 200);  // half of a 100 x 100 square
  EXPECT_TRUE(frame_.guards_intact());
}

TEST_F(MetaballShadingDraw, ClockwiseFaceIsNeitherDrawnNorStroked) {
  // At t = 171 a front face would also be stroked; a culled face gets neither fill nor stroke.
  add(300.5f, 150.5f, 200.5f, 100.5f, 200.5f, 200.5f, 0, false);
  draw(171.0f);
  EXPECT_EQ(changed_pixels(), 0);
}

// A corner lying exactly on an edge rejects the whole face; half a pixel inside is enough to draw
// it.
TEST_F(MetaballShadingDraw, OnlyFacesStrictlyInsideTheViewportAreDrawn) {
  struct Case {
    const char* name;
    float x, y;
    bool drawn;
  };
  const Case cases[] = {
      {"corner on the left edge", 0.0f, 150.5f, false},
      {"corner on the right edge", 512.0f, 150.5f, false},
      {"corner on the top edge", 250.5f, 0.0f, false},
      {"corner on the bottom edge", 250.5f, 288.0f, false},
      {"corner beyond the left edge", -30.0f, 150.5f, false},
      {"corner just inside the left edge", 0.5f, 150.5f, true},
      {"corner just inside the bottom edge", 250.5f, 287.5f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    add(c.x, c.y, 256.5f, 120.5f, 280.5f, 170.5f);
    draw(171.0f);
    EXPECT_EQ(changed_pixels() > 0, c.drawn);
    EXPECT_TRUE(frame_.guards_intact());
  }
}

TEST_F(MetaballShadingDraw, NormalStrokeFromItsStartTime) {
  // The first corner is the right-most, and its normal points right: the stroke runs from
  // 24 pixels right of it back toward it, outside the face.
  for (const auto& [t, stroked] : {std::pair{170.39f, false}, {170.4f, true}, {176.9f, true}}) {
    SCOPED_TRACE("t " + std::to_string(t));
    reset();
    add(300.5f, 150.5f, 200.5f, 100.5f, 200.5f, 200.5f);
    draw(t);
    // The stroke is black, one pixel thick and 23 pixels long (x 302 to 324). Column 325 and row
    // 149 must stay untouched.
    for (int x = 302; x <= 324; ++x) {
      EXPECT_EQ(frame_.at(x, 150), stroked ? 0u : BACKGROUND) << "x " << x;
    }
    EXPECT_EQ(frame_.at(325, 150), BACKGROUND);
    EXPECT_EQ(frame_.at(313, 149), BACKGROUND);
  }
}

TEST_F(MetaballShadingDraw, LastTriangleDrawnFirstAndEachWithItsBallsMaterial) {
  // Two faces on the same corners: the first in the list is drawn last and shows.
  for (const auto& [first, colour] : {std::pair{0, lit_white()}, {1, 0u}}) {
    SCOPED_TRACE("first material " + std::to_string(first));
    reset();
    add(300.5f, 150.5f, 200.5f, 100.5f, 200.5f, 200.5f, first);
    add(300.5f, 150.5f, 200.5f, 100.5f, 200.5f, 200.5f, 1 - first);
    draw(165.0f);
    EXPECT_EQ(frame_.at(233, 150), colour);
  }
}

TEST_F(MetaballShadingDraw, DemoSurfaceStaysInsideTheFrame) {
  MetaBall balls[METABALL_COUNT];
  // The grid, ball and random seeds are fixed, so the surface is the same on every run. The
  // set-up's printing is captured only to keep it off the test output.
  metaballs_init_grid(42);
  metaballs_set_balls(balls);
  srand15(31);
  testing::internal::CaptureStdout();
  metaballs_init_balls();
  testing::internal::GetCapturedStdout();
  metaball_shading_init(balls);
  // 600 steps of 6.5 / 60 move the balls about 65 time units before polygonising.
  for (int frame = 0; frame < 600; ++frame) metaballs_update(6.5f / 60.0f);
  metaballs_polygonise(METABALL_COUNT);
  const MetaSurface s = metaballs_surface();
  ASSERT_GT(s.triangle_count, 0);
  // The fixture's balls_ goes unused here; the local demo materials shade the surface.
  shade_metaball_surface(frame_.pixels(), s, balls, 171.0f, texture_.data());
  EXPECT_TRUE(frame_.guards_intact());
  EXPECT_GT(changed_pixels(), 2000);
  for (int y = 0; y < FRAME_HEIGHT; ++y) {
    for (int x = 0; x < FRAME_WIDTH; ++x) {
      const uint32_t p = frame_.at(x, y);
      if (p != BACKGROUND) {
        // Drawn pixels keep the texture's zero top byte, so the lit sum never carries out of the
        // blue, green and red bytes.
        ASSERT_EQ(p >> 24, 0u) << x << "," << y;
      }
    }
  }
}

}  // namespace
