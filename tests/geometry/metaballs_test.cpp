/*
 * Checks the metaball code at two levels: the constant lookup tables (cube corners, edges, the
 * triangle row for each corner case, and the face-neighbour masks) against properties recomputed
 * here, and the polygoniser and ball motion through the module's global state. metaballs_init_grid
 * sets the cell count and metaballs_set_balls hands the module a caller-owned ball array, so each
 * fixture calls both in SetUp before polygonising or updating. A finished surface is read back
 * with metaballs_surface, and topology_of welds its vertices by position to check that it is
 * closed, consistently wound, and split into the expected number of sphere-like pieces.
 */
#include "geometry/metaballs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/rand15.h"

namespace {

// This is the demo's cell count; the wall limits used below sit one cell width, 2 / DEMO_GRID,
// inside the -1..1 box.
constexpr int DEMO_GRID = 42;

// ---------------------------------------------------------------- tables

// Edges of a case whose two corners lie on opposite sides of the level.
std::set<int> straddling_edges(int m) {
  // Bit i of the case index m tells which side of the level corner i is on, and an edge crosses
  // the surface exactly when its two end bits differ. For m = 1 this gives edges 0, 3 and 8, the
  // three edges that touch corner 0.
  std::set<int> edges;
  for (int e = 0; e < 12; ++e) {
    const int p = METABALL_EDGES[e][0];
    const int q = METABALL_EDGES[e][1];
    if (((m >> p) & 1) != ((m >> q) & 1)) edges.insert(e);
  }
  return edges;
}

// Triangles of a row as edge triples, stopping at the -1.
std::vector<std::vector<int>> row_triangles(int m) {
  std::vector<std::vector<int>> out;
  // A row lists edge indices three per triangle and is ended by -1; the scan stops at 16 entries
  // as a bound, and an incomplete trailing triple is dropped.
  const int8_t* row = METABALL_TRIANGLES[m];
  int n = 0;
  while (n < 16 && row[n] >= 0) ++n;
  for (int i = 0; i + 2 < n; i += 3) out.push_back({row[i], row[i + 1], row[i + 2]});
  return out;
}

TEST(MetaballTables, EdgesJoinNeighbouringCornersFromLowToHigh) {
  for (int e = 0; e < 12; ++e) {
    const int8_t* p = METABALL_CORNERS[METABALL_EDGES[e][0]];
    const int8_t* q = METABALL_CORNERS[METABALL_EDGES[e][1]];
    // Each per-axis difference has already been checked to be non-negative, so a sum of 1 means
    // the edge advances by one on exactly one axis.
    int steps = 0;
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_LE(p[axis], q[axis]) << "edge " << e;
      steps += q[axis] - p[axis];
    }
    EXPECT_EQ(steps, 1) << "edge " << e;
  }
}

TEST(MetaballTables, EveryRowUsesExactlyTheStraddlingEdges) {
  for (int m = 0; m < 256; ++m) {
    SCOPED_TRACE("case " + std::to_string(m));
    const int8_t* row = METABALL_TRIANGLES[m];
    // n counts the entries before the first -1; it must be a multiple of three and at most 15,
    // which allows five triangles.
    int n = 0;
    while (n < 16 && row[n] >= 0) ++n;
    ASSERT_LT(n, 16) << "row not ended by -1";
    EXPECT_EQ(n % 3, 0);
    EXPECT_LE(n, 15);
    std::set<int> used;
    for (const auto& triangle : row_triangles(m)) {
      for (int e : triangle) {
        ASSERT_LT(e, 12);
        used.insert(e);
      }
      EXPECT_EQ(std::set<int>(triangle.begin(), triangle.end()).size(), 3u) << "degenerate";
    }
    // The edges used must equal the crossing edges exactly: each crossing edge gets a vertex, and
    // no edge that stays on one side is used.
    EXPECT_EQ(used, straddling_edges(m));
  }
}

TEST(MetaballTables, TellingRows) {
  // The empty and full cases give no triangles. Case 254 is the complement of case 1 and lists the
  // same edges in reverse order, so its triangle faces the other way.
  const std::vector<std::pair<int, std::vector<int>>> rows = {
      {0, {}},
      {255, {}},
      {1, {3, 0, 8}},
      {2, {9, 0, 1}},
      {3, {3, 1, 8, 1, 9, 8}},
      {4, {11, 1, 2}},
      {5, {3, 0, 8, 11, 1, 2}},
      {6, {11, 9, 2, 9, 0, 2}},
      {7, {3, 2, 8, 8, 2, 11, 8, 11, 9}},
      {8, {2, 3, 10}},
      {9, {2, 0, 10, 0, 8, 10}},
      {254, {8, 0, 3}},
  };
  for (const auto& [m, expected] : rows) {
    std::vector<int> got;
    for (const auto& triangle : row_triangles(m))
      got.insert(got.end(), triangle.begin(), triangle.end());
    EXPECT_EQ(got, expected) << "case " << m;
  }
}

// The compiled table is the published one with edges 10 and 11 exchanged and every triangle
// (a, b, c) listed as (c, a, b).
TEST(MetaballTables, IsThePublishedTableRenumbered) {
  std::ifstream file(TOLVEK_TESTDATA "/marching_cubes_published_tritable.txt");
  if (!file) GTEST_SKIP() << "published marching-cubes table not found";
  for (int m = 0; m < 256; ++m) {
    std::string line;
    ASSERT_TRUE(std::getline(file, line)) << "row " << m;
    std::istringstream in(line);
    std::vector<int> published;
    // Each line is one row ended by a negative value, and edges 10 and 11 are swapped as the
    // values are read.
    for (int e; in >> e && e >= 0;) published.push_back(e == 10 ? 11 : e == 11 ? 10 : e);
    std::vector<int> expected;
    for (size_t i = 0; i + 2 < published.size(); i += 3) {
      // Rotating a triangle's corners cyclically keeps its winding, so only the order in which the
      // corners are listed differs.
      expected.insert(expected.end(), {published[i + 2], published[i], published[i + 1]});
    }
    std::vector<int> got;
    for (const auto& triangle : row_triangles(m))
      got.insert(got.end(), triangle.begin(), triangle.end());
    EXPECT_EQ(got, expected) << "case " << m;
  }
}

TEST(MetaballTables, FaceNeighboursMarkTheCrossedFaces) {
  // Bit order: x+1, x, y+1, y, z+1, z; a face holds the corners at that offset on its axis.
  for (int m = 0; m < 256; ++m) {
    int expected = 0;
    for (int bit = 0; bit < 6; ++bit) {
      const int axis = bit / 2;
      const int side = bit % 2 == 0 ? 1 : 0;
      int above = 0, corners = 0;
      for (int c = 0; c < 8; ++c) {
        if (METABALL_CORNERS[c][axis] != side) continue;
        ++corners;
        above += (m >> c) & 1;
      }
      ASSERT_EQ(corners, 4);
      // A face is crossed when its four corners are neither all above nor all below the level.
      // With a single corner set, the three faces that contain that corner get bits and the other
      // three do not.
      if (above != 0 && above != 4) expected |= 1 << bit;
    }
    EXPECT_EQ(METABALL_FACE_NEIGHBOURS[m], expected) << "case " << m;
  }
}

// ---------------------------------------------------------------- surface helpers

// Welds the surface's vertices by position (cells compute a shared edge's vertex each on
// its own, so copies differ in the last bits) and checks the triangles close up.
struct Topology {
  // Number of connected pieces, where vertices are joined when they share a triangle edge.
  int components = 0;
  int euler = 0;               // V - E + F over the welded mesh
  int badly_shared_edges = 0;  // undirected edges not used by exactly two triangles
  int misoriented_edges = 0;   // directed edges used twice (neighbours disagree on winding)
  // Triangles with two corners welded into one; they are left out of the edge counts and the Euler
  // count.
  int degenerate_triangles = 0;
};

// Union-find lookup with path halving: each step points a node at its grandparent, so chains get
// shorter as they are walked.
int find_root(std::vector<int>& parent, int a) {
  while (parent[a] != a) a = parent[a] = parent[parent[a]];
  return a;
}

Topology topology_of(const MetaSurface& s) {
  const int n = s.vertex_count;
  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  // Sorting by x lets each vertex be compared only with later ones within eps in x, instead of
  // with every other vertex.
  std::sort(order.begin(), order.end(),
            [&](int a, int b) { return s.vertices[a].x < s.vertices[b].x; });
  std::vector<int> weld(n);
  std::iota(weld.begin(), weld.end(), 0);
  constexpr float eps = 1e-5f;
  for (int a = 0; a < n; ++a) {
    const MetaVertex& va = s.vertices[order[a]];
    for (int b = a + 1; b < n && s.vertices[order[b]].x - va.x < eps; ++b) {
      const MetaVertex& vb = s.vertices[order[b]];
      if (std::fabs(va.y - vb.y) < eps && std::fabs(va.z - vb.z) < eps) {
        // The roots are merged rather than the two indices, so a chain of near copies all ends up
        // in one set.
        weld[find_root(weld, order[b])] = find_root(weld, order[a]);
      }
    }
  }
  Topology t;
  // Counts each directed edge; in a closed, consistently wound surface every edge appears once in
  // each direction.
  std::map<std::pair<int, int>, int> directed;
  std::vector<int> parent(n);
  std::iota(parent.begin(), parent.end(), 0);
  std::set<int> used;
  for (int i = 0; i < s.triangle_count; ++i) {
    int c[3];
    for (int k = 0; k < 3; ++k) c[k] = find_root(weld, s.triangles[i].v[k]);
    if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) {
      ++t.degenerate_triangles;
      continue;
    }
    for (int k = 0; k < 3; ++k) {
      ++directed[{c[k], c[(k + 1) % 3]}];
      // This second union-find, kept apart from the weld, links a triangle's corners so that
      // connected pieces can be counted.
      parent[find_root(parent, c[k])] = find_root(parent, c[(k + 1) % 3]);
      used.insert(c[k]);
    }
  }
  std::set<std::pair<int, int>> undirected;
  for (const auto& [edge, count] : directed) {
    // A directed edge seen twice means two neighbouring triangles run along it the same way, so
    // their windings disagree.
    if (count != 1) ++t.misoriented_edges;
    const auto reverse = directed.find({edge.second, edge.first});
    // The two directions of an edge must add up to 2; an edge on a hole adds up to 1. A bad edge
    // is counted once for each direction present.
    const int shared = count + (reverse == directed.end() ? 0 : reverse->second);
    if (shared != 2) ++t.badly_shared_edges;
    undirected.insert(std::minmax(edge.first, edge.second));
  }
  std::set<int> roots;
  for (int v : used) roots.insert(find_root(parent, v));
  t.components = static_cast<int>(roots.size());
  // V - E + F over the used welded vertices and the non-degenerate triangles; a closed sphere-like
  // piece gives 2, as a tetrahedron does with 4 - 6 + 4.
  t.euler = static_cast<int>(used.size()) - static_cast<int>(undirected.size()) + s.triangle_count -
            t.degenerate_triangles;
  return t;
}

// Balls that take part get strength 1; the rest have strength 0 and sit outside the box.
class MetaballSurface : public testing::Test {
 protected:
  // Later calls read and write balls_ itself, as the motion tests show by inspecting it
  // afterwards, so both calls must come before place, polygonise or any update.
  void SetUp() override {
    metaballs_init_grid(DEMO_GRID);
    metaballs_set_balls(balls_);
  }

  void place(std::initializer_list<Vec3> positions) {
    for (MetaBall& b : balls_) b = MetaBall{Vec3{5, 5, 5}, {}, {}, 0, 0, 0, 0, 0, 0.0f, 1.0f};
    int i = 0;
    for (const Vec3& p : positions) {
      balls_[i].position = p;
      balls_[i++].strength = 1.0f;
    }
    // count_ is the number of balls that polygonise passes on; the reset slots after them still
    // sit in the array.
    count_ = i;
  }

  MetaSurface polygonise() {
    metaballs_polygonise(count_);
    return metaballs_surface();
  }

  // The motion of the demo: seeded balls stepped at 60 frames a second for `seconds`.
  void run_demo_motion(uint32_t seed, float seconds) {
    // Seeding first makes the drawn targets and timers repeatable; the initialiser prints a trace,
    // which is captured only to keep it out of the test output.
    srand15(seed);
    testing::internal::CaptureStdout();
    metaballs_init_balls();
    testing::internal::GetCapturedStdout();
    for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
      // Each frame steps by 6.5 / 60, so 9 seconds gives 540 steps.
      metaballs_update(6.5f / 60.0f);
    }
    count_ = METABALL_COUNT;
  }

  MetaBall balls_[METABALL_COUNT];
  int count_ = 0;
};

// This requires at least one triangle, so an empty surface cannot pass as closed.
void expect_closed(const MetaSurface& s, int components) {
  ASSERT_GT(s.triangle_count, 0);
  const Topology t = topology_of(s);
  EXPECT_EQ(t.degenerate_triangles, 0);
  EXPECT_EQ(t.badly_shared_edges, 0);
  EXPECT_EQ(t.misoriented_edges, 0);
  EXPECT_EQ(t.components, components);
  EXPECT_EQ(t.euler, 2 * components) << "each piece should be a sphere";
}

// ---------------------------------------------------------------- polygonise

TEST_F(MetaballSurface, ClosedSurfacesOnePerSeparateGroupOfBalls) {
  // One cell inside the walls: with DEMO_GRID 42 this is 1 - 2/42, about 0.952.
  const float wall = 1.0f - 2.0f / DEMO_GRID;
  struct Case {
    const char* name;
    std::initializer_list<Vec3> balls;
    int components;
  };
  const Case cases[] = {
      // The centre cell is wholly inside, so the walk first steps down to the surface.
      {"one ball", {{0.013f, -0.027f, 0.031f}}, 1},
      {"one ball pressed into a corner", {{wall, wall, -wall}}, 1},
      {"two far balls", {{-0.6f, 0.05f, 0.02f}, {0.6f, -0.03f, 0.04f}}, 2},
      // The second ball's walk stops at the first cell of the shared surface.
      {"two merged balls", {{-0.1f, 0.02f, 0.01f}, {0.1f, -0.01f, 0.03f}}, 1},
      {"a ball inside another's surface", {{0.0f, 0.01f, 0.02f}, {0.05f, 0.01f, 0.02f}}, 1},
      {"three apart", {{-0.6f, -0.6f, 0.6f}, {0.6f, 0.0f, 0.0f}, {-0.6f, 0.6f, -0.6f}}, 3},
  };
  // The fixture's ball array is reused across cases; place resets every slot, so a case keeps no
  // balls from the one before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    place(c.balls);
    expect_closed(polygonise(), c.components);
  }
}

TEST_F(MetaballSurface, DemoMotionGivesClosedSortedSurfaces) {
  // Piece counts and Euler numbers are not checked here, because they depend on where the seeded
  // motion leaves the balls; only fitting within the lists and sharing edges correctly are
  // required.
  for (uint32_t seed : {1u, 2024u, 777777u}) {
    run_demo_motion(seed, 9.0f);
    SCOPED_TRACE("seed " + std::to_string(seed));
    const MetaSurface s = polygonise();
    ASSERT_FALSE(s.full);
    const Topology t = topology_of(s);
    EXPECT_EQ(t.badly_shared_edges, 0);
    EXPECT_EQ(t.misoriented_edges, 0);
    for (int i = 0; i < s.triangle_count; ++i) {
      const MetaTriangle& tri = s.triangles[i];
      if (i > 0) {
        // Triangles come out sorted by ascending depth.
        ASSERT_LE(s.triangles[i - 1].depth, tri.depth) << "triangle " << i;
      }
      // The sort moves whole entries: each depth still belongs to its corners.
      const float sum = s.vertices[tri.v[0]].z + s.vertices[tri.v[1]].z + s.vertices[tri.v[2]].z;
      // The comparison is exact, so depth must be the sum of the three corner z values, added in
      // this order, times the float nearest to 1/3.
      EXPECT_EQ(tri.depth, sum * 0.33333334f) << "triangle " << i;
      EXPECT_EQ(tri.material, 0);
    }
  }
}

TEST_F(MetaballSurface, VerticesLieOnTheLevelWithOutwardUnitNormals) {
  const Vec3 centre{0.013f, -0.027f, 0.031f};
  place({centre});
  const MetaSurface s = polygonise();
  // With strength 1 the level is crossed at d = sqrt(1 / ISO_LEVEL); the tolerance is a tenth of a
  // cell, about 0.0048 here.
  const float radius = std::sqrt(1.0f / ISO_LEVEL);  // where 1 / d^2 = 30
  const float h = 2.0f / DEMO_GRID;
  ASSERT_GT(s.vertex_count, 0);
  for (int i = 0; i < s.vertex_count; ++i) {
    const MetaVertex& v = s.vertices[i];
    const float dx = v.x - centre.x, dy = v.y - centre.y, dz = v.z - centre.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    EXPECT_NEAR(d, radius, h * 0.1f) << "vertex " << i;
    EXPECT_NEAR(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz, 1.0f, 1e-5f);
    // For a single ball the normal points straight out from its centre.
    EXPECT_NEAR(v.nx, dx / d, 1e-5f);
    EXPECT_NEAR(v.ny, dy / d, 1e-5f);
    EXPECT_NEAR(v.nz, dz / d, 1e-5f);
    // Texture coordinates map normal x and y from -1..1 onto 0..1, and they are compared exactly.
    EXPECT_EQ(v.tu, (v.nx + 1.0f) * 0.5f);
    EXPECT_EQ(v.tv, (v.ny + 1.0f) * 0.5f);
  }
}

TEST_F(MetaballSurface, WindingFollowsTheOutwardNormal) {
  place({{0.013f, -0.027f, 0.031f}, {0.2f, 0.1f, 0.0f}});
  const MetaSurface s = polygonise();
  for (int i = 0; i < s.triangle_count; ++i) {
    const MetaVertex& a = s.vertices[s.triangles[i].v[0]];
    const MetaVertex& b = s.vertices[s.triangles[i].v[1]];
    const MetaVertex& c = s.vertices[s.triangles[i].v[2]];
    const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const float wx = c.x - a.x, wy = c.y - a.y, wz = c.z - a.z;
    // g is (b - a) x (c - a); its dot product with the summed corner normals is positive when the
    // corners run counterclockwise as seen from outside.
    const float gx = uy * wz - uz * wy, gy = uz * wx - ux * wz, gz = ux * wy - uy * wx;
    const float along =
        gx * (a.nx + b.nx + c.nx) + gy * (a.ny + b.ny + c.ny) + gz * (a.nz + b.nz + c.nz);
    EXPECT_GT(along, 0.0f) << "triangle " << i;
  }
}

TEST_F(MetaballSurface, BallsOutsideTheBoxOrNotANumberLeaveTheOthersIntact) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    Vec3 odd;
  };
  const Case cases[] = {
      {"far outside", {7.0f, -9.0f, 3.0f}},
      {"just outside a wall", {1.05f, 0.0f, 0.0f}},
      {"not a number", {nan, 0.0f, 0.0f}},
  };
  // Each odd first ball must leave exactly one closed sphere, the one around the ordinary ball.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    place({c.odd, {-0.4f, 0.01f, 0.02f}});
    balls_[0].strength = 0.0f;  // takes part in the walks but adds no field
    expect_closed(polygonise(), 1);
  }
}

TEST_F(MetaballSurface, ABallWithoutSurfaceStartsNoWalk) {
  // With no strength, the field never reaches the level, so no cell changes sign and the surface
  // stays empty.
  place({{0.5f, 0.5f, 0.5f}});
  balls_[0].strength = 0.0f;
  const MetaSurface s = polygonise();
  EXPECT_EQ(s.vertex_count, 0);
  EXPECT_EQ(s.triangle_count, 0);
}

TEST(MetaballCapacity, AnOutgrownSurfaceKeepsWhatFits) {
  // At 150 cells the seven separate spheres need far more than the lists hold.
  metaballs_init_grid(150);
  MetaBall balls[METABALL_COUNT];
  const float spots[METABALL_COUNT][3] = {
      {-0.6f, -0.6f, -0.6f}, {0.6f, -0.6f, -0.6f}, {-0.6f, 0.6f, -0.6f}, {0.6f, 0.6f, 0.6f},
      {-0.6f, -0.6f, 0.6f},  {0.6f, -0.6f, 0.6f},  {0.0f, 0.0f, 0.0f}};
  for (int b = 0; b < METABALL_COUNT; ++b) {
    balls[b].position = Vec3{spots[b][0], spots[b][1], spots[b][2]};
  }
  metaballs_set_balls(balls);
  metaballs_polygonise(METABALL_COUNT);
  const MetaSurface s = metaballs_surface();
  EXPECT_TRUE(s.full);
  EXPECT_LE(s.vertex_count, METABALL_MAX_VERTICES);
  // Filling stops within 12 vertices of the limit, which is at most one cell's twelve edges short.
  EXPECT_GT(s.vertex_count, METABALL_MAX_VERTICES - 12);
  EXPECT_LE(s.triangle_count, METABALL_MAX_TRIANGLES);
  for (int i = 0; i < s.triangle_count; ++i) {
    for (uint16_t v : s.triangles[i].v) {
      // Every triangle kept after the overflow must refer only to vertices that were stored.
      ASSERT_LT(v, s.vertex_count);
    }
    if (i > 0) {
      ASSERT_LE(s.triangles[i - 1].depth, s.triangles[i].depth);
    }
  }
  // The next frame at the demo's grid starts from empty lists again.
  metaballs_init_grid(DEMO_GRID);
  metaballs_polygonise(METABALL_COUNT);
  EXPECT_FALSE(metaballs_surface().full);
}

TEST(MetaballGrid, SizeOutsideTheRangeEndsWithAMessage) {
  // The accepted range is 1..160; a size outside it ends the process with status 1 and this
  // message, which EXPECT_EXIT checks in a child process.
  EXPECT_EXIT(metaballs_init_grid(0), testing::ExitedWithCode(1),
              "metaballs_init_grid: grid of 0 cells is outside 1..160");
  EXPECT_EXIT(metaballs_init_grid(100000), testing::ExitedWithCode(1), "outside 1..160");
}

// ---------------------------------------------------------------- balls

class MetaballMotion : public testing::Test {
 protected:
  void SetUp() override {
    metaballs_init_grid(DEMO_GRID);
    metaballs_set_balls(balls_);
  }
  MetaBall balls_[METABALL_COUNT];
};

TEST_F(MetaballMotion, InitialisationDrawsTargetsAndTimersAndTraces) {
  // Positions and velocities start nonzero so the test can see that initialisation sets them back
  // to zero.
  for (MetaBall& b : balls_) b.position = b.velocity = Vec3{1, 2, 3};
  srand15(99);
  testing::internal::CaptureStdout();
  metaballs_init_balls();
  const std::string out = testing::internal::GetCapturedStdout();
  std::string expected;
  for (const MetaBall& b : balls_) {
    EXPECT_EQ(b.position.x, 0.0f);
    EXPECT_EQ(b.velocity.z, 0.0f);
    EXPECT_EQ(b.strength, 1.0f);
    for (float c : {b.target.x, b.target.y, b.target.z}) {
      EXPECT_GE(c, -0.5f);
      EXPECT_LE(c, 0.5f);
    }
    EXPECT_GE(b.timer, 0.0f);
    EXPECT_LE(b.timer, 1.0f);
    char line[200];
    // Rebuilds each expected trace line with the same %f formatting from the ball's drawn values,
    // so the output is compared byte for byte.
    std::snprintf(line, sizeof line,
                  "Sphere[1] p(0.000000,0.000000,0.000000) v(0.000000,0.000000,0.000000) "
                  "a(%f,%f,%f) t(%f) m(1.000000)\n",
                  b.target.x, b.target.y, b.target.z, b.timer);
    expected += line;
  }
  EXPECT_EQ(out, expected);
  // Different targets for two balls show that each ball draws its own numbers.
  EXPECT_NE(balls_[0].target.x, balls_[1].target.x);
}

TEST_F(MetaballMotion, ABallAtAWallStopsThereWithThatVelocityZero) {
  // Worked values: lo = 2/42 - 1, about -0.952, and hi is about 0.952.
  const float lo = 2.0f / DEMO_GRID - 1.0f;
  const float hi = 1.0f - 2.0f / DEMO_GRID;
  for (int axis = 0; axis < 3; ++axis) {
    for (float wall : {lo, hi}) {
      SCOPED_TRACE("axis " + std::to_string(axis) + " wall " + std::to_string(wall));
      MetaBall& b = balls_[0];
      b = MetaBall{};
      b.timer = 100.0f;
      // Position, velocity and target are each read as three consecutive floats, so the same loop
      // covers x, y and z.
      float* p = &b.position.x;
      float* v = &b.velocity.x;
      float* target = &b.target.x;
      // Starting 1% inside the wall and moving toward it at speed 0.15, one step of 1 would carry
      // the ball past the wall. It must stop exactly on the wall with that velocity component
      // zeroed, while the sideways component survives.
      p[axis] = wall * 0.99f;
      v[axis] = wall > 0 ? 0.15f : -0.15f;
      v[(axis + 1) % 3] = 0.05f;
      target[axis] = wall * 2.0f;  // keeps pulling into the wall
      metaballs_update(1.0f);
      EXPECT_EQ(p[axis], wall);
      EXPECT_EQ(v[axis], 0.0f);
      EXPECT_NE(v[(axis + 1) % 3], 0.0f);
      // Steering keeps pushing; every step that would cross the wall ends on it again.
      for (int step = 0; step < 5; ++step) {
        metaballs_update(1.0f);
        EXPECT_EQ(p[axis], wall);
      }
    }
  }
}

TEST_F(MetaballMotion, SteersTowardTheTargetWithinTheSpeedLimit) {
  MetaBall& b = balls_[0];
  b = MetaBall{};
  b.timer = 100.0f;
  // The large timer keeps a new target from being drawn during these steps.
  b.target = Vec3{0.3f, 0.0f, 0.0f};
  metaballs_update(0.5f);
  EXPECT_FLOAT_EQ(b.velocity.x, 0.05f);  // 0.5 * 0.1 toward +x
  EXPECT_EQ(b.position.x, 0.0f);         // moved with the old velocity
  b.velocity = Vec3{3.0f, 4.0f, 0.0f};
  metaballs_update(0.01f);
  const Vec3& v = b.velocity;
  // A speed of 5 is cut to 0.2 while keeping the 3:4 direction, and the timer falls by the total
  // time stepped: 100 - 0.5 - 0.01 = 99.49.
  EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 0.2f, 1e-6f);
  EXPECT_NEAR(v.y / v.x, 4.0f / 3.0f, 0.01f);
  EXPECT_FLOAT_EQ(b.timer, 99.49f);
}

TEST_F(MetaballMotion, ATimerRunningOutDrawsANewTarget) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A NaN timer must also count as run out, producing a fresh target within ±0.5 and a timer in
  // 0..1.
  for (float timer : {0.05f, nan}) {
    MetaBall& b = balls_[0];
    b = MetaBall{};
    b.timer = timer;
    b.target = Vec3{9.0f, 9.0f, 9.0f};
    srand15(5);
    metaballs_update(0.1f);
    EXPECT_GE(b.timer, 0.0f);
    EXPECT_LE(b.timer, 1.0f);
    EXPECT_LE(std::fabs(b.target.x), 0.5f);
    EXPECT_LE(std::fabs(b.target.z), 0.5f);
  }
}

TEST_F(MetaballMotion, ABallOnItsTargetStaysFinite) {
  MetaBall& b = balls_[0];
  b = MetaBall{};
  b.timer = 100.0f;
  // A zero distance to the target must not give a NaN direction; the velocity stays zero and the
  // ball stays where it is.
  b.position = b.target = Vec3{0.25f, -0.125f, 0.5f};
  metaballs_update(0.1f);
  EXPECT_EQ(b.velocity.x, 0.0f);
  EXPECT_EQ(b.velocity.y, 0.0f);
  EXPECT_EQ(b.velocity.z, 0.0f);
  EXPECT_EQ(b.position.x, 0.25f);
}

}  // namespace
