#include "image/grid.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "core/mathlib.h"

namespace {

// Degrees to radians, as the show's float constant.
constexpr float DEGREES_TO_RADIANS = 0.017453292f;

// Radius of the tunnel tube, in the units of the tunnel origin.
constexpr double TUBE_RADIUS = 512.0;

// Texels per radian around the tube: 256 / pi, as the show writes it (a hair below), so a
// half turn comes to 255.99 and truncates to 255.
constexpr double TUBE_TEXELS_PER_RADIAN = 81.4873285954589;

// Moves every node along its offset (di, dj) from the grid centre (cols / 2, rows / 2, as
// floats): u += di * k, v += dj * k with k = factor(r), r the length of the offset.
template <typename Factor>
void push_from_centre(Grid grid, Factor factor) {
  const float centre_i = static_cast<float>(grid.cols * 0.5);
  const float centre_j = static_cast<float>(grid.rows * 0.5);
  for (int j = 0; j < grid.rows; ++j) {
    MeshVertex* node = grid.nodes + j * grid.cols;
    const float dj = static_cast<float>(j) - centre_j;
    for (int i = 0; i < grid.cols; ++i, ++node) {
      const float di = static_cast<float>(i) - centre_i;
      const float k = factor(std::sqrt(di * di + dj * dj));
      node->u += di * k;
      node->v += dj * k;
    }
  }
}

}  // namespace

Grid grid_create(int width, int height) {
  if (width < 1 || height < 1) {
    std::fprintf(stderr, "grid_create: invalid grid size %dx%d\n", width, height);
    std::exit(1);
  }
  Grid grid;
  grid.cols = (width >> 3) + 1;
  grid.rows = (height >> 3) + 1;
  grid.cells = width * height;
  // The show reserves a node per pixel, far more than the lattice needs; below 8x8 pixels
  // that would be fewer nodes than the lattice has, so never reserve less than cols x rows.
  const int64_t reserved = static_cast<int64_t>(width) * height;
  const int64_t lattice = static_cast<int64_t>(grid.cols) * grid.rows;
  grid.nodes = new (std::nothrow) MeshVertex[reserved > lattice ? reserved : lattice];
  if (grid.nodes == nullptr) {
    std::fprintf(stderr, "grid_create: out of memory for a %dx%d grid\n", width, height);
    std::exit(1);
  }
  return grid;
}

void grid_set_uv(Grid grid, float u_start, float v_start) {
  const float u_step = 256.0f / static_cast<float>(grid.cols);
  const float v_step = 256.0f / static_cast<float>(grid.rows);
  for (int j = 0; j < grid.rows; ++j) {
    MeshVertex* node = grid.nodes + j * grid.cols;
    for (int i = 0; i < grid.cols; ++i, ++node) {
      node->u = static_cast<float>(i) * u_step + u_start;
      node->v = static_cast<float>(j) * v_step + v_start;
      node->z = 63.0f;
    }
  }
}

// Walks the plane by repeated addition: c, -s along a row, s, c from row to row. The
// accumulation (not a product per node) is part of the effect's exact numbers.
void grid_rotozoom(Grid grid, float scale, float angle) {
  const float c = static_cast<float>(scale * math_cos(-static_cast<double>(angle)));
  const float s = static_cast<float>(scale * math_sin(-static_cast<double>(angle)));
  float row_u = static_cast<float>(16.5 - (c + s) * 9.5);
  float row_v = static_cast<float>(9.5 - (c - s) * 16.5);
  for (int j = 0; j < grid.rows; ++j) {
    MeshVertex* node = grid.nodes + j * grid.cols;
    float u = row_u, v = row_v;
    for (int i = 0; i < grid.cols; ++i, ++node) {
      node->u = u;
      node->v = v;
      u += c;
      v -= s;
    }
    row_u += s;
    row_v += c;
  }
}

// One ray per node, columns outer: the direction through the node, turned by the viewer's
// angles, meets the tube x^2 + y^2 = 512^2 at the larger root in double precision. A ray
// that meets no wall ahead (straight down the axis, or from outside the tube past it) looks
// into the dark: shade 0, texture taken at the origin.
void grid_tunnel(Grid grid, MeshVertex origin, MeshVertex angles) {
  // The angles are the same for every node: take their sines once.
  const EulerRotation turn = euler_rotation(
      angles.x * DEGREES_TO_RADIANS, angles.y * DEGREES_TO_RADIANS, angles.z * DEGREES_TO_RADIANS);
  const double ox = origin.x, oy = origin.y;
  const double c =
      static_cast<double>(origin.x * origin.x + origin.y * origin.y) - TUBE_RADIUS * TUBE_RADIUS;
  const int half_cols = grid.cols / 2, half_rows = grid.rows / 2;
  for (int i = 0; i < grid.cols; ++i) {
    const float x = static_cast<float>(i - half_cols) / 20.0f;
    for (int j = 0; j < grid.rows; ++j) {
      const float y = static_cast<float>(j - half_rows) / 20.0f;
      Vec3 direction;
      rotate_vector(direction, Vec3{x, y, 1.0f}, turn);
      const float dx = direction.x, dy = direction.y, dz = direction.z;
      const double a = static_cast<double>(dx) * dx + static_cast<double>(dy) * dy;
      const double b = 2.0 * (dx * ox + dy * oy);
      const double d = std::sqrt(b * b - 4.0 * a * c);
      const double n = 2.0 * a + 0.000001;
      const double t1 = (d - b) / n;
      double t = t1 > 0.0 ? t1 : (-b - d) / n;
      float shade = 0.0f;
      if (t > 0.0) {
        shade = static_cast<float>(static_cast<int>(std::fmin(63.0, 20000.0 / t)));
      } else {
        t = 0.0;  // also catches the NaN of a ray that misses the tube
      }
      const float hx = static_cast<float>(dx * t + ox);
      const float hy = static_cast<float>(dy * t + oy);
      const float hz = static_cast<float>(dz * t + origin.z);
      MeshVertex& node = grid.nodes[j * grid.cols + i];
      node.u = static_cast<float>(static_cast<int>(std::fabs(hz) * 0.2));
      node.v = static_cast<float>(static_cast<int>(std::fabs(
          math_atan2(static_cast<double>(hy), static_cast<double>(hx)) * TUBE_TEXELS_PER_RADIAN)));
      node.z = shade;
    }
  }
}

void grid_scale(Grid grid, float a, float b) {
  for (int j = 0; j < grid.rows; ++j) {
    MeshVertex* node = grid.nodes + j * grid.cols;
    for (int i = 0; i < grid.cols; ++i, ++node) {
      node->u += static_cast<float>(i) * a;
      node->v += static_cast<float>(j) * b;
    }
  }
}

// k = amp * (cos(r * freq - phase) + 1) is never negative for a positive amp, so every node
// moves along its own offset from the centre, away from it.
void grid_ripple(Grid grid, float freq, float phase, float amp) {
  push_from_centre(grid, [=](float r) {
    return static_cast<float>(amp * (math_cos(static_cast<double>(r * freq - phase)) + 1.0));
  });
}

void grid_wobble(Grid grid, float fa, float fb, float pa, float pb, float amp) {
  for (int j = 0; j < grid.rows; ++j) {
    MeshVertex* node = grid.nodes + j * grid.cols;
    const double dv = amp * math_sin(static_cast<double>(static_cast<float>(j) * fb + pb));
    for (int i = 0; i < grid.cols; ++i, ++node) {
      node->u = static_cast<float>(
          node->u + amp * math_sin(static_cast<double>(static_cast<float>(i) * fa + pa)));
      node->v = static_cast<float>(node->v + dv);
    }
  }
}

// k = -strength * r / h with h half the row count: the offset from the centre is scaled by
// a factor that grows with the distance.
void grid_pinch(Grid grid, float strength) {
  const float h = static_cast<float>(grid.rows * 0.5);
  push_from_centre(grid, [=](float r) { return -strength * r / h; });
}

// Centres in grid units: pixel paths of 512x288 scaled by 1/8 across and 2/9 down, each
// computed in double and kept as a float.
void grid_vortex_centres(float t, SwirlCentre (&centres)[3]) {
  const double time = t;
  const auto centre = [time](double rate, double ax, double bx, double ay, double by) {
    return SwirlCentre{static_cast<float>((math_sin(rate * time) * ax + bx) * 0.125),
                       static_cast<float>((math_cos(rate * time) * ay + by) * 0.2222222222222222)};
  };
  centres[0] = centre(1.5, 30, 50, 60, 100);
  centres[1] = centre(1.2, 80, 150, 30, 100);
  centres[2] = centre(1.9, 50, 250, 40, 150);
}

// Each centre's pull g = 4 / distance^2 acts along the offset to the centre turned by t.
// On a centre itself the offset is zero and the pull is undefined (it would turn every
// later coordinate into NaN), so that centre is left out for that node.
void grid_swirl(Grid grid, const SwirlCentre (&centres)[3], float t) {
  const float cos_t = static_cast<float>(math_cos(static_cast<double>(t)));
  const float sin_t = static_cast<float>(math_sin(static_cast<double>(t)));
  for (int j = 0; j < grid.rows; ++j) {
    MeshVertex* node = grid.nodes + j * grid.cols;
    for (int i = 0; i < grid.cols; ++i, ++node) {
      for (const SwirlCentre& centre : centres) {
        const float dx = centre.x - static_cast<float>(i);
        const float dy = centre.y - static_cast<float>(j);
        const float distance2 = dx * dx + dy * dy;
        if (distance2 == 0.0f) continue;
        const float pull = 512.0f * (4.0f / distance2);
        node->u += pull * (dx * cos_t - dy * sin_t);
        node->v += pull * (dx * sin_t + dy * cos_t);
      }
    }
  }
}

void grid_vortex(Grid grid, float t) {
  SwirlCentre centres[3];
  grid_vortex_centres(t, centres);
  grid_swirl(grid, centres, t);
}
