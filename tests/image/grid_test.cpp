#include "image/grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "raster/viewport.h"

namespace {

// A grid the test gives back to the heap (the show keeps its grids for the whole run).
struct TestGrid {
  Grid grid;
  TestGrid(int width, int height) : grid(grid_create(width, height)) {}
  ~TestGrid() { delete[] grid.nodes; }
  MeshVertex& at(int i, int j) const { return grid.nodes[j * grid.cols + i]; }
};

// Every node's (u, v) set directly, shade 0.
void set_nodes(const TestGrid& g, float u, float v) {
  for (int k = 0; k < g.grid.cols * g.grid.rows; ++k) g.grid.nodes[k] = {0, 0, 0, u, v, 0, 0};
}

}  // namespace

TEST(GridCreate, LatticeOfOneNodePerEightPixelsPlusOne) {
  struct Case {
    int width, height, cols, rows;
  };
  for (const Case& c :
       {Case{512, 288, 65, 37}, Case{16, 8, 3, 2}, Case{20, 15, 3, 2}, Case{1, 1, 1, 1}}) {
    TestGrid g(c.width, c.height);
    EXPECT_EQ(g.grid.cols, c.cols) << c.width;
    EXPECT_EQ(g.grid.rows, c.rows) << c.height;
    EXPECT_EQ(g.grid.cells, c.width * c.height);
    // Every lattice node is there and starts zeroed, also for grids smaller than a cell.
    const MeshVertex& last = g.at(c.cols - 1, c.rows - 1);
    EXPECT_EQ(last.u, 0.0f);
    EXPECT_EQ(last.z, 0.0f);
  }
}

TEST(GridCreate, RejectsSizesBelowOnePixel) {
  EXPECT_EXIT(grid_create(0, 288), ::testing::ExitedWithCode(1),
              "grid_create: invalid grid size 0x288");
  EXPECT_EXIT(grid_create(512, -8), ::testing::ExitedWithCode(1),
              "grid_create: invalid grid size 512x-8");
}

TEST(GridGenerators, SetUvSpreadsTheTextureOnceWithShade63) {
  TestGrid g(512, 288);
  grid_set_uv(g.grid, 0, 0);
  EXPECT_EQ(g.at(0, 0).u, 0.0f);
  EXPECT_EQ(g.at(0, 0).v, 0.0f);
  EXPECT_FLOAT_EQ(g.at(1, 0).u, 256.0f / 65);
  EXPECT_FLOAT_EQ(g.at(64, 36).u, 64 * 256.0f / 65);  // just short of 256: 252.06
  EXPECT_FLOAT_EQ(g.at(64, 36).v, 36 * 256.0f / 37);
  for (int k = 0; k < 65 * 37; ++k) ASSERT_EQ(g.grid.nodes[k].z, 63.0f);

  grid_set_uv(g.grid, 81, 20);
  EXPECT_FLOAT_EQ(g.at(2, 3).u, 2 * 256.0f / 65 + 81);
  EXPECT_FLOAT_EQ(g.at(2, 3).v, 3 * 256.0f / 37 + 20);
}

TEST(GridGenerators, RotozoomUnitScaleIsOneTexelPerNode) {
  TestGrid g(512, 288);
  grid_set_uv(g.grid, 0, 0);
  grid_rotozoom(g.grid, 1, 0);
  for (int j = 0; j < 37; ++j) {
    for (int i = 0; i < 65; ++i) {
      ASSERT_EQ(g.at(i, j).u, 7.0f + i) << i << "," << j;
      ASSERT_EQ(g.at(i, j).v, -7.0f + j) << i << "," << j;
      ASSERT_EQ(g.at(i, j).z, 63.0f);  // the shade is left alone
    }
  }
}

TEST(GridGenerators, RotozoomTurnsAndScalesAboutTheStartValues) {
  // Scale 2, a quarter turn: c = 2 cos(-pi/2) ~ 0, s = 2 sin(-pi/2) = -2, so U = 16.5 + 19,
  // V = 9.5 - 33, u = U - 2j, v = V + 2i (accumulated, so allow float drift).
  TestGrid g(512, 288);
  grid_rotozoom(g.grid, 2, 1.5707963f);
  for (const auto& [i, j] : {std::pair{0, 0}, {64, 0}, {0, 36}, {64, 36}, {10, 20}}) {
    EXPECT_NEAR(g.at(i, j).u, 35.5f - 2 * j, 1e-3f) << i << "," << j;
    EXPECT_NEAR(g.at(i, j).v, -23.5f + 2 * i, 1e-3f) << i << "," << j;
  }
}

TEST(GridModifiers, MoveSmallGridNodesByHandComputedAmounts) {
  // A 5 x 3 node grid, centre (2.5, 1.5), every node starting at (10, 20).
  TestGrid g(32, 16);
  ASSERT_EQ(g.grid.cols, 5);
  ASSERT_EQ(g.grid.rows, 3);
  struct Expect {
    int i, j;
    float du, dv;
  };
  struct Case {
    const char* name;
    void (*apply)(Grid);
    std::vector<Expect> nodes;
  };
  const Case cases[] = {
      {"scale", [](Grid grid) { grid_scale(grid, 0.5f, -2); }, {{0, 0, 0, 0}, {4, 2, 2, -4}}},
      {"ripple",
       [](Grid grid) { grid_ripple(grid, 0.5f, 0.25f, 1); },
       {{0, 0, -3.38784f, -2.03270f}, {4, 2, 2.78612f, 0.92871f}, {2, 1, -0.99732f, -0.99732f}}},
      {"wobble",
       [](Grid grid) { grid_wobble(grid, 0.5f, 1, 0.25f, 0, 3); },
       {{2, 1, 2.84695f, 2.52441f}, {0, 0, 3 * 0.247404f, 0}}},
      {"pinch",
       [](Grid grid) { grid_pinch(grid, 0.5f); },
       {{0, 0, 2.42956f, 1.45774f}, {4, 2, -0.79057f, -0.26352f}}},
  };
  for (const Case& c : cases) {
    set_nodes(g, 10, 20);
    c.apply(g.grid);
    for (const Expect& e : c.nodes) {
      EXPECT_NEAR(g.at(e.i, e.j).u, 10 + e.du, 1e-4f) << c.name << " " << e.i << "," << e.j;
      EXPECT_NEAR(g.at(e.i, e.j).v, 20 + e.dv, 1e-4f) << c.name << " " << e.i << "," << e.j;
    }
  }
}

TEST(GridModifiers, RippleWithPositiveAmpNeverPullsTowardsTheCentre) {
  TestGrid g(512, 288);
  grid_rotozoom(g.grid, 1, 0);
  grid_ripple(g.grid, 0.075f, 0, 6);
  for (int j = 0; j < 37; ++j) {
    for (int i = 0; i < 65; ++i) {
      const float di = i - 32.5f, dj = j - 18.5f;
      const float du = g.at(i, j).u - (7.0f + i), dv = g.at(i, j).v - (-7.0f + j);
      // The shift is a non-negative multiple of the offset from the centre.
      ASSERT_GE(du * di + dv * dj, 0.0f) << i << "," << j;
      ASSERT_NEAR(du * dj, dv * di, 1e-3f) << i << "," << j;
    }
  }
}

TEST(GridModifiers, SwirlAddsEachCentresTurnedPullAndSkipsACentreOnTheNode) {
  TestGrid g(32, 16);
  set_nodes(g, 0, 0);
  // Node (1, 0) lies exactly on the first centre.
  const SwirlCentre centres[3] = {{1, 0}, {0, 2}, {3, 4}};
  grid_swirl(g.grid, centres, 1.0f);
  EXPECT_NEAR(g.at(0, 0).u, 101.924f, 2e-3f);
  EXPECT_NEAR(g.at(0, 0).v, 2660.448f, 2e-3f);
  EXPECT_NEAR(g.at(1, 0).u, -1144.653f, 2e-3f);
  EXPECT_NEAR(g.at(1, 0).v, 491.590f, 2e-3f);
}

TEST(GridModifiers, VortexCentresFollowTheirPaths) {
  SwirlCentre centres[3];
  grid_vortex_centres(0, centres);
  EXPECT_FLOAT_EQ(centres[0].x, 6.25f);
  EXPECT_FLOAT_EQ(centres[0].y, 160 * 0.2222222222222222f);
  EXPECT_FLOAT_EQ(centres[1].x, 18.75f);
  EXPECT_FLOAT_EQ(centres[1].y, 130 * 0.2222222222222222f);
  EXPECT_FLOAT_EQ(centres[2].x, 31.25f);
  EXPECT_FLOAT_EQ(centres[2].y, 190 * 0.2222222222222222f);
  grid_vortex_centres(2, centres);
  EXPECT_FLOAT_EQ(centres[1].x, static_cast<float>((std::sin(2.4) * 80 + 150) * 0.125));
  EXPECT_FLOAT_EQ(centres[2].y,
                  static_cast<float>((std::cos(3.8) * 40 + 150) * 0.2222222222222222));
}

TEST(GridModifiers, VortexKeepsEveryCoordinateFiniteOverTheScene) {
  TestGrid g(512, 288);
  for (float t = 0; t < 30; t += 0.0625f) {
    grid_rotozoom(g.grid, 1, 0);
    grid_vortex(g.grid, t);
    for (int k = 0; k < 65 * 37; ++k) {
      ASSERT_TRUE(std::isfinite(g.grid.nodes[k].u)) << t;
      ASSERT_TRUE(std::isfinite(g.grid.nodes[k].v)) << t;
    }
  }
}

TEST(GridTunnel, OnAxisViewerSeesRingsOfEqualDistance) {
  // hc = 32, hr = 18; a node three steps from the centre has d = (0.15, 0, 1) turned about
  // the axis: A = 0.0225, T = 153.6 / 0.045001 = 3413.26, hz = 4413.26, u = 882, shade 5.
  TestGrid g(512, 288);
  grid_tunnel(g.grid, {0, 0, 1000, 0, 0, 0, 0}, {});
  struct Case {
    int i, j;
    float v;
  };
  // v is 256/pi texels per radian with the constant just below 256/pi: a quarter turn 127.
  for (const Case& c : {Case{35, 18, 0}, Case{32, 21, 127}, Case{29, 18, 255}, Case{32, 15, 127}}) {
    EXPECT_EQ(g.at(c.i, c.j).u, 882.0f) << c.i << "," << c.j;
    EXPECT_EQ(g.at(c.i, c.j).v, c.v) << c.i << "," << c.j;
    EXPECT_EQ(g.at(c.i, c.j).z, 5.0f) << c.i << "," << c.j;
  }
  // Nodes at the same offset from the centre node, turned or mirrored, share u and shade.
  for (int a = -18; a <= 18; ++a) {
    for (int b = -18; b <= 18; ++b) {
      const MeshVertex& node = g.at(32 + a, 18 + b);
      for (const MeshVertex* same :
           {&g.at(32 + b, 18 + a), &g.at(32 - a, 18 - b), &g.at(32 - a, 18 + b)}) {
        ASSERT_EQ(node.u, same->u) << a << "," << b;
        ASSERT_EQ(node.z, same->z) << a << "," << b;
      }
    }
  }
}

TEST(GridTunnel, ViewerOffTheAxisMeetsTheNearWallSooner) {
  // From (256, 0, 0) the rays of nodes (35, 18) and (29, 18), d = (+-0.15, 0, 1), meet the
  // wall at x = 512 after T = 76.8 / 0.045001 = 1706.6 and at x = -512 after 5119.9.
  TestGrid g(512, 288);
  grid_tunnel(g.grid, {256, 0, 0, 0, 0, 0, 0}, {});
  const MeshVertex& near = g.at(35, 18);
  const MeshVertex& far = g.at(29, 18);
  EXPECT_EQ(near.u, 341.0f);
  EXPECT_EQ(near.v, 0.0f);
  EXPECT_EQ(near.z, 11.0f);
  EXPECT_EQ(far.u, 1023.0f);
  EXPECT_EQ(far.v, 255.0f);
  EXPECT_EQ(far.z, 3.0f);
}

TEST(GridTunnel, RayDownTheAxisLooksIntoTheDarkWithFiniteValues) {
  // The centre node's ray never meets the wall: no NaN or infinity, darkest shade, the
  // texture taken at the viewer's position.
  TestGrid g(512, 288);
  grid_tunnel(g.grid, {0, 0, 1000, 0, 0, 0, 0}, {});
  EXPECT_EQ(g.at(32, 18).u, 200.0f);
  EXPECT_EQ(g.at(32, 18).v, 0.0f);
  EXPECT_EQ(g.at(32, 18).z, 0.0f);
  // A viewer outside the tube looking past it: every missed ray is dark and finite.
  grid_tunnel(g.grid, {2000, 0, 0, 0, 0, 0, 0}, {});
  for (int k = 0; k < 65 * 37; ++k) {
    ASSERT_TRUE(std::isfinite(g.grid.nodes[k].u) && std::isfinite(g.grid.nodes[k].v));
    ASSERT_GE(g.grid.nodes[k].z, 0.0f);
    ASSERT_LE(g.grid.nodes[k].z, 63.0f);
  }
}

TEST(GridTunnel, AnglesTurnTheRaysInDegrees) {
  // Turned 90 degrees about y the centre ray (0, 0, 1) points along -x, about x along +y:
  // both meet the wall at distance 512 (shade trunc(20000 / 512) = 39). Rolled 90 degrees
  // about z, the ray of node (35, 18) points along -y instead of +x (and a hair towards -x,
  // as the float cosine of 90 degrees is -4e-8, so the angle is just past a quarter turn).
  struct Case {
    MeshVertex angles;
    int i;
    float v, shade;
  };
  TestGrid g(512, 288);
  for (const Case& c :
       {Case{{0, 90, 0, 0, 0, 0, 0}, 32, 255, 39}, Case{{90, 0, 0, 0, 0, 0, 0}, 32, 127, 39},
        Case{{0, 0, 90, 0, 0, 0, 0}, 35, 128, 5}}) {
    grid_tunnel(g.grid, {0, 0, 1002, 0, 0, 0, 0}, c.angles);
    const MeshVertex& node = g.at(c.i, 18);
    EXPECT_EQ(node.v, c.v) << c.angles.x << "," << c.angles.y << "," << c.angles.z;
    EXPECT_EQ(node.z, c.shade) << c.angles.x << "," << c.angles.y << "," << c.angles.z;
  }
}

namespace {

// Renderer tests draw into the 512x288 viewport the fillers address; pixels nothing should
// touch hold a sentinel.
class GridDraw : public ::testing::Test {
 protected:
  static constexpr uint32_t SENTINEL = 0xDEADBEEF;
  void SetUp() override {
    set_viewport(FRAME_WIDTH, FRAME_HEIGHT);
    dst = gtex_create(FRAME_WIDTH, FRAME_HEIGHT, SENTINEL);
    texture = gtex_create(16, 16, 0);
    // Each texel names its own coordinates: blue = u, green = v, red = 0xC0 + u.
    for (int v = 0; v < 16; ++v)
      for (int u = 0; u < 16; ++u) texture.pixels[v * 16 + u] = texel(u, v);
  }
  void TearDown() override {
    gtex_free(dst);
    gtex_free(texture);
  }
  static uint32_t texel(int u, int v) {
    return static_cast<uint32_t>(((0xC0 + u) << 16) | (v << 8) | u);
  }
  uint32_t pixel(int x, int y) const { return dst.pixels[y * FRAME_WIDTH + x]; }
  Image dst, texture;
};

// Each channel lowered by `dark`, not below 0.
uint32_t darken(uint32_t colour, int dark) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int channel = static_cast<int>((colour >> shift) & 0xFF) - dark;
    out |= static_cast<uint32_t>(channel > 0 ? channel : 0) << shift;
  }
  return out;
}

}  // namespace

TEST_F(GridDraw, UnitRotozoomMapsEachCellToOneTexelAndLeavesTheLastRowAndColumn) {
  // 5 x 4 nodes: 4 x 3 cells covering 32 x 24 pixels. With one texel per node the texture
  // coordinates step exactly 1/8 texel a pixel, so every pixel of cell (i, j) shows texel
  // (7 + i, -7 + j) wrapped into 16 x 16.
  TestGrid g(32, 24);
  grid_rotozoom(g.grid, 1, 0);
  grid_draw(dst, g.grid, texture);
  for (int y = 0; y < 26; ++y) {
    for (int x = 0; x < 34; ++x) {
      const uint32_t want =
          (x < 32 && y < 24) ? texel((7 + x / 8) & 15, (-7 + y / 8) & 15) : SENTINEL;
      ASSERT_EQ(pixel(x, y), want) << x << "," << y;
    }
  }
}

TEST_F(GridDraw, SetUvCoversTheWorkAreaFromTexelZeroAtTheTopLeft) {
  // Whole-frame grid; u and v are taken truncated at each node, so each node's own pixel
  // shows the texel of trunc(i * 256 / 65), trunc(j * 256 / 37), wrapped into 16 x 16.
  TestGrid g(FRAME_WIDTH, FRAME_HEIGHT);
  grid_set_uv(g.grid, 0, 0);
  grid_draw(dst, g.grid, texture);
  EXPECT_EQ(pixel(0, 0), texel(0, 0));
  for (const auto& [i, j] : {std::pair{1, 0}, {0, 1}, {13, 7}, {63, 35}}) {
    const int u = static_cast<int>(i * (256.0f / 65)), v = static_cast<int>(j * (256.0f / 37));
    EXPECT_EQ(pixel(8 * i, 8 * j), texel(u & 15, v & 15)) << i << "," << j;
  }
  // Cells end at the last node column and row: x = 512 and y = 288 are never reached, and
  // everything inside is drawn.
  for (int k = 0; k < FRAME_WIDTH * FRAME_HEIGHT; ++k) ASSERT_NE(dst.pixels[k], SENTINEL) << k;
}

TEST_F(GridDraw, ShadedDarkensByTheNodeShadeAndHonoursNearerDepths) {
  // One texel per node, so both fillers show texel (3 + i, 5 + j) all over cell (i, j) (the
  // shaded one steps between the edges' whole texels, the plain one between exact values).
  TestGrid g(64, 48);
  for (int j = 0; j < g.grid.rows; ++j)
    for (int i = 0; i < g.grid.cols; ++i) g.at(i, j) = {0, 0, 63, 3.0f + i, 5.0f + j, 0, 0};
  grid_draw(dst, g.grid, texture);
  const std::vector<uint32_t> plain(dst.pixels, dst.pixels + dst.count);
  // A nearer depth in one cell keeps the pixel there.
  zbuffer.cells[10 * FRAME_WIDTH + 20] = 7;
  gtex_fill(dst, SENTINEL);
  grid_draw_shaded(dst, g.grid, texture);
  for (int y = 0; y < 50; ++y) {
    for (int x = 0; x < 66; ++x) {
      const int k = y * FRAME_WIDTH + x;
      uint32_t want = SENTINEL;
      if (x < 64 && y < 48 && k != 10 * FRAME_WIDTH + 20) want = darken(plain[k], 255 - 63);
      ASSERT_EQ(pixel(x, y), want) << x << "," << y;
    }
  }
}

TEST_F(GridDraw, ShadedTunnelBrightensFromTheVanishingPointOutwards) {
  // On a white texture every channel comes out as the interpolated shade itself.
  Image white = gtex_create(256, 256, 0x00FFFFFF);
  TestGrid g(FRAME_WIDTH, FRAME_HEIGHT);
  grid_tunnel(g.grid, {0, 0, 100, 0, 0, 0, 0}, {});
  grid_draw_shaded(dst, g.grid, white);
  EXPECT_EQ(pixel(256, 144), 0u);       // straight down the axis: black
  EXPECT_EQ(pixel(0, 0), 0x003F3F3Fu);  // the near corner wall: shade 63
  for (int x = 257; x < FRAME_WIDTH; ++x) {
    ASSERT_GE(pixel(x, 144) & 0xFF, pixel(x - 1, 144) & 0xFF) << x;
    ASSERT_EQ(pixel(x, 144), (pixel(x, 144) & 0xFF) * 0x00010101u) << x;
  }
  gtex_free(white);
}
