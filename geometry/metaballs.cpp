#include "geometry/metaballs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "core/rand15.h"

namespace {

constexpr int MAX_GRID_CELLS = 160;  // per axis; keeps the caches near 50 MB
constexpr float MIN_SQUARED_DISTANCE = 0.0001f;
constexpr float STEERING_GAIN = 0.1f;
constexpr float SPEED_LIMIT = 0.2f;
constexpr float SQUARED_SPEED_LIMIT = 0.04f;
constexpr float MEAN_FACTOR = 0.33333334f;

enum CellState : uint8_t { CELL_UNTOUCHED = 0, CELL_POLYGONISED = 1, CELL_QUEUED = 2 };

struct CellIndex {
  int16_t i, j, k;
};

// The grid and its per-frame caches, allocated once by metaballs_init_grid.
struct MetaGrid {
  int n = 0;
  float h = 0;                       // cell size 2/n
  int row = 0, plane = 0;            // corner index strides: n + 1 and (n + 1)^2
  std::vector<float> corner_values;  // (n + 1)^3, index c * plane + b * row + a
  std::vector<uint8_t> corner_done;  // 1 = corner_values holds this frame's value
  std::vector<uint8_t> cell_states;  // n^3 CellState, index i + j * n + k * n^2
  std::vector<CellIndex> stack;      // every cell is queued at most once a frame
};

// The balls as the field reads them, copied once per polygonise; the eighth lane has
// strength 0 and adds nothing.
struct FieldBalls {
  float x[8], y[8], z[8], strength[8];
};

MetaGrid grid;
MetaBall* balls = nullptr;
FieldBalls field_balls;

MetaVertex vertices[METABALL_MAX_VERTICES];
MetaTriangle triangles[METABALL_MAX_TRIANGLES];
int32_t vertex_count = 0;
int32_t triangle_count = 0;
bool surface_full = false;

float random_unit() { return static_cast<float>(rand15()) / static_cast<float>(RAND15_MAX); }

// A target component in [-0.5, 0.5].
float random_target() {
  return (static_cast<float>(rand15()) * 2.0f / static_cast<float>(RAND15_MAX) - 1.0f) * 0.5f;
}

void new_target(MetaBall& ball) {
  ball.target.x = random_target();
  ball.target.y = random_target();
  ball.target.z = random_target();
}

// Holds one coordinate inside [lo, hi], stopping the motion along that axis at a wall.
void hold_in_box(float& position, float& velocity, float lo, float hi) {
  if (position < lo) {
    position = lo;
    velocity = 0;
  } else if (position > hi) {
    position = hi;
    velocity = 0;
  }
}

void load_field_balls() {
  for (int b = 0; b < 8; ++b) {
    const bool real = b < METABALL_COUNT;
    field_balls.x[b] = real ? balls[b].position.x : 0.0f;
    field_balls.y[b] = real ? balls[b].position.y : 0.0f;
    field_balls.z[b] = real ? balls[b].position.z : 0.0f;
    field_balls.strength[b] = real ? balls[b].strength : 0.0f;
  }
}

float field_at(float x, float y, float z) {
  float sum = 0;
  for (int b = 0; b < 8; ++b) {
    const float dx = x - field_balls.x[b];
    const float dy = y - field_balls.y[b];
    const float dz = z - field_balls.z[b];
    const float d2 = dx * dx + dy * dy + dz * dz;
    // The floor first, so a ball whose position is not a number counts as at the floor.
    sum += field_balls.strength[b] / std::max(MIN_SQUARED_DISTANCE, d2);
  }
  return sum;
}

// The field's value at grid corner (a, b, c), computed on first use in the frame. The outer
// shell of corners is always 0, so every surface closes inside the grid and no walk leaves it.
float corner_value(int a, int b, int c) {
  const int index = c * grid.plane + b * grid.row + a;
  if (grid.corner_done[index]) return grid.corner_values[index];
  float value = 0;
  const int n = grid.n;
  if (a > 0 && a < n && b > 0 && b < n && c > 0 && c < n) {
    value = field_at(a * grid.h - 1.0f, b * grid.h - 1.0f, c * grid.h - 1.0f);
  }
  grid.corner_values[index] = value;
  grid.corner_done[index] = 1;
  return value;
}

// Appends the vertex where the level crosses edge e of the cell whose low corner is `base`:
// its normal is the field's outward direction, 2 s (P - ball) / |P - ball|^4 summed over the
// balls, made unit length (all 0 when it has none), and its texture coordinates the normal's
// x and y moved to 0..1.
int add_vertex(int e, const float* f, const Vec3& base) {
  const int p = METABALL_EDGES[e][0];
  const int q = METABALL_EDGES[e][1];
  const float t = (ISO_LEVEL - f[p]) / (f[q] - f[p]);
  const int8_t* op = METABALL_CORNERS[p];
  const int8_t* oq = METABALL_CORNERS[q];
  MetaVertex& v = vertices[vertex_count];
  v.x = grid.h * (t * oq[0] + (1.0f - t) * op[0]) + base.x;
  v.y = grid.h * (t * oq[1] + (1.0f - t) * op[1]) + base.y;
  v.z = grid.h * (t * oq[2] + (1.0f - t) * op[2]) + base.z;
  float nx = 0, ny = 0, nz = 0;
  for (int b = 0; b < METABALL_COUNT; ++b) {
    const float dx = v.x - field_balls.x[b];
    const float dy = v.y - field_balls.y[b];
    const float dz = v.z - field_balls.z[b];
    const float d2 = dx * dx + dy * dy + dz * dz;
    const float scale = 2.0f * field_balls.strength[b] / (d2 * d2);
    nx += scale * dx;
    ny += scale * dy;
    nz += scale * dz;
  }
  const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
  // A vertex on a ball's centre would give an infinite or undefined normal: it gets none.
  if (length > 0.0f && std::isfinite(length)) {
    v.nx = nx / length;
    v.ny = ny / length;
    v.nz = nz / length;
  } else {
    v.nx = v.ny = v.nz = 0.0f;
  }
  v.tu = (v.nx + 1.0f) * 0.5f;
  v.tv = (v.ny + 1.0f) * 0.5f;
  return vertex_count++;
}

// Marks cell (i, j, k) polygonised and appends its triangles, sharing vertices only within
// the cell. A cell that might not fit the lists adds nothing and marks the surface full.
// Returns the cell's case.
int polygonise_cell(int i, int j, int k) {
  float f[8];
  int m = 0;
  for (int c = 0; c < 8; ++c) {
    const int8_t* o = METABALL_CORNERS[c];
    f[c] = corner_value(i + o[0], j + o[1], k + o[2]);
    if (f[c] > ISO_LEVEL) m |= 1 << c;
  }
  grid.cell_states[i + j * grid.n + k * grid.n * grid.n] = CELL_POLYGONISED;
  const int8_t* row = METABALL_TRIANGLES[m];
  if (row[0] < 0) return m;
  if (vertex_count + 12 > METABALL_MAX_VERTICES || triangle_count + 5 > METABALL_MAX_TRIANGLES) {
    surface_full = true;
    return m;
  }
  const Vec3 base{i * grid.h - 1.0f, j * grid.h - 1.0f, k * grid.h - 1.0f};
  int slot[12];
  std::fill(slot, slot + 12, -1);
  MetaTriangle triangle;
  int corner = 0;
  float z_sum = 0;
  for (const int8_t* e = row; *e >= 0; ++e) {
    if (slot[*e] < 0) slot[*e] = add_vertex(*e, f, base);
    triangle.v[corner] = static_cast<uint16_t>(slot[*e]);
    z_sum += vertices[slot[*e]].z;
    if (++corner == 3) {
      triangle.depth = z_sum * MEAN_FACTOR;
      triangle.material = 0;
      triangles[triangle_count++] = triangle;
      corner = 0;
      z_sum = 0;
    }
  }
  return m;
}

// Queues a cell the frame has not reached yet.
void push_cell(int i, int j, int k, int& top) {
  uint8_t& state = grid.cell_states[i + j * grid.n + k * grid.n * grid.n];
  if (state != CELL_UNTOUCHED) return;
  state = CELL_QUEUED;
  grid.stack[top++] =
      CellIndex{static_cast<int16_t>(i), static_cast<int16_t>(j), static_cast<int16_t>(k)};
}

// Walks the surface from cell (i, j, k) of case m: queues the neighbours across every crossed
// face (x+1, x-1, y+1, y-1, z+1, z-1), then polygonises the most recently queued cell.
void flood_fill(int i, int j, int k, int m) {
  int top = 0;
  for (;;) {
    const uint8_t faces = METABALL_FACE_NEIGHBOURS[m];
    if (faces & 0x01) push_cell(i + 1, j, k, top);
    if (faces & 0x02) push_cell(i - 1, j, k, top);
    if (faces & 0x04) push_cell(i, j + 1, k, top);
    if (faces & 0x08) push_cell(i, j - 1, k, top);
    if (faces & 0x10) push_cell(i, j, k + 1, top);
    if (faces & 0x20) push_cell(i, j, k - 1, top);
    if (top == 0 || surface_full) return;
    const CellIndex cell = grid.stack[--top];
    i = cell.i;
    j = cell.j;
    k = cell.k;
    m = polygonise_cell(i, j, k);
  }
}

// The cell a ball coordinate falls in (rounded to the nearest corner), held inside the grid;
// -1 for a coordinate that is not a number.
int ball_cell(float coordinate) {
  const float g = (coordinate + 1.0f) / grid.h + 0.5f;
  if (std::isnan(g)) return -1;
  return static_cast<int>(std::clamp(g, 0.0f, static_cast<float>(grid.n - 1)));
}

// Ascending quicksort on inclusive bounds with the middle entry's depth as pivot; recurses
// into the left part and loops over the right one. Not stable.
void sort_by_depth(int lo, int hi) {
  for (;;) {
    const float pivot = triangles[(lo + hi) / 2].depth;
    int i = lo;
    int j = hi;
    do {
      while (triangles[i].depth < pivot) ++i;
      while (triangles[j].depth > pivot) --j;
      if (j < i) break;
      std::swap(triangles[i], triangles[j]);
      ++i;
      --j;
    } while (i <= j);
    if (lo < j) sort_by_depth(lo, j);
    if (i >= hi) return;
    lo = i;
  }
}

}  // namespace

void metaballs_init_grid(int n) {
  if (n < 1 || n > MAX_GRID_CELLS) {
    std::fprintf(stderr, "metaballs_init_grid: grid of %d cells is outside 1..%d\n", n,
                 MAX_GRID_CELLS);
    std::exit(1);
  }
  grid.n = n;
  grid.h = 2.0f / static_cast<float>(n);
  grid.row = n + 1;
  grid.plane = (n + 1) * (n + 1);
  const size_t corners = static_cast<size_t>(grid.plane) * static_cast<size_t>(n + 1);
  const size_t cells = static_cast<size_t>(n) * n * n;
  grid.corner_values.assign(corners, 0.0f);
  grid.corner_done.assign(corners, 0);
  grid.cell_states.assign(cells, CELL_UNTOUCHED);
  grid.stack.assign(cells, CellIndex{});
  vertex_count = 0;
  triangle_count = 0;
  surface_full = false;
}

void metaballs_set_balls(MetaBall* ball_array) { balls = ball_array; }

void metaballs_init_balls() {
  if (balls == nullptr) return;
  for (int b = 0; b < METABALL_COUNT; ++b) {
    MetaBall& ball = balls[b];
    ball.position = Vec3{};
    ball.velocity = Vec3{};
    new_target(ball);
    ball.strength = 1.0f;
    ball.timer = random_unit();
    std::printf("Sphere[%i] p(%f,%f,%f) v(%f,%f,%f) a(%f,%f,%f) t(%f) m(%f)\n", 1, ball.position.x,
                ball.position.y, ball.position.z, ball.velocity.x, ball.velocity.y, ball.velocity.z,
                ball.target.x, ball.target.y, ball.target.z, ball.timer, ball.strength);
  }
}

void metaballs_update(float dt) {
  if (balls == nullptr) return;
  const float lo = grid.h - 1.0f;
  const float hi = 1.0f - grid.h;
  for (int b = 0; b < METABALL_COUNT; ++b) {
    MetaBall& ball = balls[b];
    Vec3& p = ball.position;
    Vec3& v = ball.velocity;
    p.x += dt * v.x;
    p.y += dt * v.y;
    p.z += dt * v.z;
    ball.timer -= dt;
    if (!(ball.timer >= 0.0f)) {
      ball.timer = random_unit();
      new_target(ball);
    }
    // Steer toward the target; a ball sitting exactly on it has no direction to steer in.
    const float dx = ball.target.x - p.x;
    const float dy = ball.target.y - p.y;
    const float dz = ball.target.z - p.z;
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (distance > 0.0f) {
      v.x += dt * STEERING_GAIN * (dx / distance);
      v.y += dt * STEERING_GAIN * (dy / distance);
      v.z += dt * STEERING_GAIN * (dz / distance);
    }
    const float speed2 = v.x * v.x + v.y * v.y + v.z * v.z;
    if (speed2 > SQUARED_SPEED_LIMIT) {
      const float speed = std::sqrt(speed2);
      v.x = SPEED_LIMIT * v.x / speed;
      v.y = SPEED_LIMIT * v.y / speed;
      v.z = SPEED_LIMIT * v.z / speed;
    }
    hold_in_box(p.x, v.x, lo, hi);
    hold_in_box(p.y, v.y, lo, hi);
    hold_in_box(p.z, v.z, lo, hi);
  }
}

void metaballs_polygonise(int count) {
  vertex_count = 0;
  triangle_count = 0;
  surface_full = false;
  if (balls == nullptr || grid.n == 0) return;
  std::memset(grid.corner_done.data(), 0, grid.corner_done.size());
  std::memset(grid.cell_states.data(), CELL_UNTOUCHED, grid.cell_states.size());
  load_field_balls();
  count = std::clamp(count, 0, METABALL_COUNT);
  const int n = grid.n;
  for (int b = 0; b < count && !surface_full; ++b) {
    const Vec3& p = balls[b].position;
    const int i = ball_cell(p.x);
    const int j = ball_cell(p.y);
    int k = ball_cell(p.z);
    if (i < 0 || j < 0 || k < 0) continue;
    // Walk down from a cell wholly inside until one holds the surface. Cells at k = 0 have
    // shell corners, so they are never wholly inside and k stays in the grid.
    while (grid.cell_states[i + j * n + k * n * n] != CELL_POLYGONISED) {
      const int m = polygonise_cell(i, j, k);
      if (m == 255) {
        k -= 1;
        continue;
      }
      flood_fill(i, j, k, m);
      break;
    }
  }
  if (triangle_count > 1) sort_by_depth(0, triangle_count - 1);
}

MetaSurface metaballs_surface() {
  return MetaSurface{vertices, triangles, vertex_count, triangle_count, surface_full};
}
