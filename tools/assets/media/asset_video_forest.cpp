// The forest clip's pictures: layers of trees drifting past at different speeds (the camera pans
// slowly to the right), swaying in the wind, with sun shafts, dappled light and dust in the air.
#include "tools/assets/media/asset_video_forest.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/rand15.h"
#include "tools/assets/paint/asset_paint.h"

namespace {

constexpr float TAU = 6.2831853f;
constexpr int W = FOREST_WIDTH;
constexpr int H = FOREST_HEIGHT;
// Row of the horizon, where the far trees stand in the haze.
constexpr float HORIZON = 96.0f;
// Camera pan, pixels per second at parallax 1.
constexpr float PAN = 9.0f;

// The clip's pictures are opaque: a pixel is covered by a plain mix, and light adds without a
// ceiling until the frame is written out.
void overlay(Canvas& c, int x, int y, Color col, float a) {
  if (x < 0 || x >= W || y < 0 || y >= H || a <= 0.0f) return;
  Color& p = c.at(x, y);
  p = mix(p, col, std::min(a, 1.0f));
}

void shine(Canvas& c, int x, int y, Color col, float a) {
  if (x < 0 || x >= W || y < 0 || y >= H || a <= 0.0f) return;
  Color& p = c.at(x, y);
  p = {p.r + col.r * a, p.g + col.g * a, p.b + col.b * a, p.a};
}

// The air colour at a row: warm and bright high up toward the sun, green haze at the horizon.
Color haze_at(float y) {
  const Color high = {1.0f, 0.92f, 0.70f};
  const Color low = {0.60f, 0.72f, 0.58f};
  return mix(high, low, std::clamp(y / HORIZON, 0.0f, 1.0f));
}

float frac(float v) { return v - std::floor(v); }

// Wind at time t for a tree of the given phase: two slow swings and a gust shared by all trees.
float wind(float t, float phase) {
  return 0.6f * std::sin(TAU * 0.21f * t + phase) +
         0.3f * std::sin(TAU * 0.47f * t + 2.3f * phase) + 0.35f * std::sin(TAU * 0.09f * t);
}

// Screen x of something at x on a layer looping every `period` pixels, `shift` pixels panned;
// it leaves on the left `margin` pixels before it comes back on the right.
float on_screen(float x, float shift, float period, float margin) {
  const float v = x - shift + margin;
  return v - period * std::floor(v / period) - margin;
}

// Paints one row span centred at cx with half-width hw, anti-aliased at both ends.
template <typename Shade>
void span(Canvas& c, int y, float cx, float hw, Shade shade) {
  const int x0 = static_cast<int>(std::floor(cx - hw - 1.0f));
  const int x1 = static_cast<int>(std::ceil(cx + hw + 1.0f));
  for (int x = std::max(0, x0); x <= std::min(W - 1, x1); ++x) {
    const float d = std::fabs(static_cast<float>(x) + 0.5f - cx);
    const float cover = std::clamp(hw - d + 0.5f, 0.0f, 1.0f);
    if (cover > 0.0f) overlay(c, x, y, shade(x, (static_cast<float>(x) + 0.5f - cx) / hw), cover);
  }
}

// A disc painted over the canvas (anti-aliased edge), or with `light` a soft glow added to it.
void disc(Canvas& c, float cx, float cy, float r, Color col, float alpha, bool light) {
  const int x0 = static_cast<int>(std::floor(cx - r - 1.0f));
  const int x1 = static_cast<int>(std::ceil(cx + r + 1.0f));
  const int y0 = static_cast<int>(std::floor(cy - r - 1.0f));
  const int y1 = static_cast<int>(std::ceil(cy + r + 1.0f));
  for (int y = std::max(0, y0); y <= std::min(H - 1, y1); ++y)
    for (int x = std::max(0, x0); x <= std::min(W - 1, x1); ++x) {
      const float dx = static_cast<float>(x) + 0.5f - cx;
      const float dy = static_cast<float>(y) + 0.5f - cy;
      const float d = std::sqrt(dx * dx + dy * dy);
      if (light) {
        const float k = std::clamp(1.0f - d / r, 0.0f, 1.0f);
        shine(c, x, y, col, alpha * k * k);
      } else {
        // Lit from above: the lower half of a disc a little darker.
        overlay(c, x, y, scaled(col, 1.1f - 0.14f * (dy / r + 1.0f)),
                alpha * std::clamp(r - d + 0.5f, 0.0f, 1.0f));
      }
    }
}

// A leaf: an ellipse of half-length a and half-width b turned by `angle`, anti-aliased.
void leaf(Canvas& c, float cx, float cy, float a, float b, float angle, Color col) {
  const float ca = std::cos(angle), sa = std::sin(angle);
  const int r = static_cast<int>(a) + 2;
  for (int y = static_cast<int>(cy) - r; y <= static_cast<int>(cy) + r; ++y)
    for (int x = static_cast<int>(cx) - r; x <= static_cast<int>(cx) + r; ++x) {
      const float dx = static_cast<float>(x) + 0.5f - cx;
      const float dy = static_cast<float>(y) + 0.5f - cy;
      const float u = (dx * ca + dy * sa) / a;
      const float v = (dy * ca - dx * sa) / b;
      const float d = std::sqrt(u * u + v * v);
      overlay(c, x, y, col, std::clamp((1.0f - d) * b + 0.5f, 0.0f, 1.0f));
    }
}

// The sun shafts across the picture, as a table over q = x - 0.45 y (they fall down and to the
// right): five beams whose strength flickers as the leaves above them move.
struct Rays {
  static constexpr float Q0 = -80.0f;
  static constexpr int STEPS = 4;  // entries per pixel of q
  std::array<float, 440 * STEPS> table{};

  Rays(float t, float shift) {
    constexpr std::array<float, 5> centre = {10.0f, 60.0f, 105.0f, 150.0f, 210.0f};
    constexpr std::array<float, 5> width = {9.0f, 16.0f, 6.0f, 12.0f, 8.0f};
    constexpr std::array<float, 5> power = {0.35f, 0.45f, 0.30f, 0.40f, 0.25f};
    for (size_t i = 0; i < table.size(); ++i) {
      const float q = Q0 + static_cast<float>(i) / STEPS;
      float sum = 0.0f;
      for (size_t k = 0; k < centre.size(); ++k) {
        const float d = (q - on_screen(centre[k], shift, 320.0f, 40.0f)) / width[k];
        const float flicker = 0.65f + 0.35f * std::sin(TAU * (0.3f + 0.1f * k) * t + 1.7f * k);
        sum += power[k] * flicker * std::exp(-d * d);
      }
      table[i] = sum;
    }
  }
  // Light at (x, y): the beam table, fading toward the ground.
  float at(float x, float y) const {
    const float q = (x - 0.45f * y - Q0) * STEPS;
    const auto i = std::clamp(static_cast<int>(q), 0, static_cast<int>(table.size()) - 1);
    return table[static_cast<size_t>(i)] * (1.0f - 0.55f * std::clamp(y / H, 0.0f, 1.0f));
  }
};

// The moss texture at (u, v) in texels, wrapped and bilinearly filtered.
float moss_at(const std::vector<float>& moss, float u, float v) {
  const float fu = std::floor(u), fv = std::floor(v);
  const auto wrap = [](float i) {
    return static_cast<size_t>(static_cast<int>(i) & (FOREST_MOSS - 1));
  };
  const size_t x0 = wrap(fu), x1 = wrap(fu + 1.0f), y0 = wrap(fv), y1 = wrap(fv + 1.0f);
  const float a = u - fu, b = v - fv;
  const float top = moss[y0 * FOREST_MOSS + x0] * (1 - a) + moss[y0 * FOREST_MOSS + x1] * a;
  const float bottom = moss[y1 * FOREST_MOSS + x0] * (1 - a) + moss[y1 * FOREST_MOSS + x1] * a;
  return top * (1 - b) + bottom * b;
}

// Sky, haze and the forest floor. The floor is a plane in perspective: row y lies at depth
// z = 40 / (y - horizon + 2), and its moss drifts past at a speed falling off as 1 / z, which
// matches the parallax of the layers standing on it.
void paint_backdrop(Canvas& c, const std::vector<float>& moss, float t) {
  const Color ground_near = {0.09f, 0.12f, 0.05f};
  const Color ground_far = {0.36f, 0.44f, 0.26f};
  for (int y = 0; y < H; ++y) {
    const auto fy = static_cast<float>(y);
    const float z = 40.0f / (fy - HORIZON + 2.0f);
    for (int x = 0; x < W; ++x) {
      Color p;
      if (fy < HORIZON) {
        // A glow around the sun above the top-left corner.
        const float dx = static_cast<float>(x) - 50.0f, dy = fy + 30.0f;
        const float glow = std::exp(-(dx * dx + dy * dy) / (2.0f * 70.0f * 70.0f));
        p = mix(haze_at(fy), {1.0f, 0.97f, 0.85f}, glow);
      } else {
        const float k = (fy - HORIZON) / (H - HORIZON);
        p = mix(mix(haze_at(fy), ground_far, std::min(1.0f, k * 6.0f)), ground_near, k);
        // Far rows fade to the plain colour before the texture would shimmer.
        const float u = ((static_cast<float>(x) - W * 0.5f) * z + PAN * 1.6f * t) * 0.35f;
        const float grain = moss_at(moss, u, z * 6.0f) - 0.5f;
        p = scaled(p, 1.0f + 0.7f * grain * std::min(1.0f, 1.2f / z));
      }
      c.at(x, y) = p;
    }
  }
}

// Conifers standing in the haze: tiers of branches, narrowing to the tip, tops swaying.
void paint_pines(Canvas& c, const std::vector<ForestTree>& trees, float t, float shift, Color col,
                 float fog, float sway) {
  for (const ForestTree& tree : trees) {
    const float x = on_screen(tree.x, shift, 384.0f, 64.0f);
    const float top = tree.base - tree.height;
    const float bend = sway * wind(t, tree.phase);
    const float tiers = 6.0f + std::floor(tree.phase * 0.5f);  // 6 to 8 tiers of branches
    for (int y = std::max(0, static_cast<int>(top)); y < std::min(H, static_cast<int>(tree.base));
         ++y) {
      const float u = (static_cast<float>(y) - top) / tree.height;  // 0 at the tip, 1 at the foot
      const float cx = x + bend * (1.0f - u) * (1.0f - u);
      const Color shade = mix(col, haze_at(static_cast<float>(y)), fog * (1.0f - 0.3f * u));
      const float hw = u > 0.9f ? 1.0f
                                : tree.width * (0.1f + 0.9f * u) *
                                      (0.6f + 0.4f * std::pow(frac(u * tiers), 0.7f));
      span(c, y, cx, hw, [&](int, float) { return shade; });
    }
  }
}

// Broadleaf trunks rising out of the frame, lit on the sun's side, with their leaf clumps on top.
void paint_trunks(Canvas& c, const std::vector<ForestTree>& trees,
                  const std::vector<ForestClump>& clumps, float t, float shift, float period,
                  Color bark, Color lit, Color foliage, float fog, float sway) {
  std::vector<float> top_x(trees.size());
  for (size_t i = 0; i < trees.size(); ++i) {
    const ForestTree& tree = trees[i];
    const float x = on_screen(tree.x, shift, period, 70.0f);
    const float lean = (tree.phase - 3.0f) * 3.0f;
    const float bend = sway * wind(t, tree.phase);
    top_x[i] = x + lean + bend;
    for (int y = 0; y < std::min(H, static_cast<int>(tree.base)); ++y) {
      const float up = 1.0f - static_cast<float>(y) / tree.base;  // 0 at the foot, 1 at the top
      const float cx = x + lean * up + bend * up * up;
      const float hw = tree.width * (0.55f + 0.45f * (1.0f - up));
      const Color air = haze_at(static_cast<float>(y));
      span(c, y, cx, hw, [&](int px, float s) {
        const float side = std::clamp(-s, 0.0f, 1.0f);
        const float grain =
            0.88f + 0.12f * std::sin(static_cast<float>(px) * 1.9f + tree.phase * 7.0f +
                                     static_cast<float>(y) * 0.05f);
        return mix(scaled(mix(bark, lit, side * side), grain), air, fog);
      });
    }
  }
  // Each clump is five overlapping discs, lighter toward the sun.
  constexpr std::array<std::array<float, 4>, 5> lobes = {{{-0.5f, -0.4f, 0.62f, 1.15f},
                                                          {0.45f, -0.3f, 0.58f, 0.95f},
                                                          {0.0f, 0.1f, 0.7f, 0.85f},
                                                          {-0.55f, 0.45f, 0.5f, 0.75f},
                                                          {0.5f, 0.5f, 0.52f, 0.7f}}};
  for (const ForestClump& clump : clumps) {
    const float sway_top = sway * 0.4f * wind(t * 1.3f, clump.dx);
    const float cx = top_x[static_cast<size_t>(clump.tree)] + clump.dx + sway_top;
    for (const auto& lobe : lobes) {
      const float y = clump.dy + lobe[1] * clump.radius;
      const Color col = mix(scaled(foliage, lobe[3]), haze_at(y), fog);
      disc(c, cx + lobe[0] * clump.radius, y, lobe[2] * clump.radius, col, 1.0f, false);
    }
  }
}

// Light: the shafts, sparkles where the sun shows through the leaves, motes in the air.
void paint_light(Canvas& c, const ForestScene& scene, const Rays& rays, float t) {
  const Color sun = {1.0f, 0.86f, 0.58f};
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      shine(c, x, y, sun, rays.at(static_cast<float>(x), static_cast<float>(y)));
  for (const ForestSpeck& s : scene.sparkles) {
    const float twinkle = std::pow(std::max(0.0f, std::sin(TAU * 0.7f * t + s.phase)), 6.0f);
    disc(c, on_screen(s.x, PAN * 0.75f * t, 448.0f, 8.0f), s.y, s.size, {1.0f, 0.95f, 0.8f},
         1.4f * twinkle, true);
  }
  for (const ForestSpeck& m : scene.motes) {
    const float x =
        on_screen(m.x + 4.0f * std::sin(0.4f * t + m.phase), PAN * 1.1f * t, 288.0f, 4.0f);
    const float y = m.y + 3.0f * std::sin(0.3f * t + 2.0f * m.phase) - 1.2f * t;
    const float wrapped = y - H * std::floor(y / H);
    disc(c, x, wrapped, m.size, sun, 0.25f + 2.0f * rays.at(x, wrapped), true);
  }
}

// Pools of sun on the forest floor, flat ellipses breathing with the wind.
void paint_dapples(Canvas& c, const std::vector<ForestSpeck>& pools, float t) {
  for (const ForestSpeck& p : pools) {
    const float cx = on_screen(p.x, PAN * 1.0f * t, 448.0f, 20.0f);
    const float k = 0.5f + 0.5f * std::sin(TAU * 0.21f * t + p.phase);
    const int x0 = static_cast<int>(cx - p.size) - 1, x1 = static_cast<int>(cx + p.size) + 1;
    for (int y = static_cast<int>(p.y - p.size * 0.3f) - 1;
         y <= static_cast<int>(p.y + p.size * 0.3f) + 1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const float dx = (static_cast<float>(x) + 0.5f - cx) / p.size;
        const float dy = (static_cast<float>(y) + 0.5f - p.y) / (p.size * 0.3f);
        const float d = std::clamp(1.0f - (dx * dx + dy * dy), 0.0f, 1.0f);
        shine(c, x, y, {0.9f, 0.78f, 0.45f}, 0.35f * k * d);
      }
  }
}

// Foliage close to the camera (twice the pan speed): dark, glowing where the sun shines through.
Color near_leaf(const Rays& rays, float x, float y) {
  return mix({0.04f, 0.08f, 0.02f}, {0.45f, 0.55f, 0.12f}, std::min(1.0f, 1.5f * rays.at(x, y)));
}

// Twigs hanging into the top of the picture, drooping to the left, leaves on both sides.
void paint_twigs(Canvas& c, const ForestScene& scene, const Rays& rays, float t) {
  const auto point = [&](const ForestSpeck& twig, float s, float& x, float& y) {
    const float sway = 4.0f * wind(t * 1.4f, twig.phase) * s * s;
    x = on_screen(twig.x, PAN * 2.2f * t, 600.0f, 90.0f) - twig.size * s * 0.94f + sway;
    y = twig.y + twig.size * s * 0.34f + 14.0f * s * s + 0.4f * sway;
  };
  for (const ForestSpeck& twig : scene.twigs)
    for (float s = 0.0f; s <= 1.0f; s += 0.5f / twig.size) {
      float x, y;
      point(twig, s, x, y);
      disc(c, x, y, 1.3f - 0.7f * s, {0.05f, 0.05f, 0.03f}, 1.0f, false);
    }
  for (const ForestLeaf& l : scene.leaves) {
    const ForestSpeck& twig = scene.twigs[static_cast<size_t>(l.twig)];
    float x, y, x2, y2;
    point(twig, l.along, x, y);
    point(twig, l.along + 0.02f, x2, y2);
    const float along = std::atan2(y2 - y, x2 - x);
    const float side = l.left ? -1.0f : 1.0f;
    const float angle =
        along + side * (0.9f + 0.2f * std::sin(TAU * 0.5f * t + l.tilt)) + l.tilt * 0.1f;
    const float cx = x + std::cos(angle) * l.size * 0.9f, cy = y + std::sin(angle) * l.size * 0.9f;
    leaf(c, cx, cy, l.size, l.size * 0.4f, angle, near_leaf(rays, cx, cy));
  }
}

// Ferns rising from below the frame: fronds of leaflets that shrink toward their tips.
void paint_ferns(Canvas& c, const ForestScene& scene, const Rays& rays, float t) {
  for (const ForestSpeck& fern : scene.ferns) {
    const float bx = on_screen(fern.x, PAN * 2.2f * t, 600.0f, 60.0f);
    for (int f = 0; f < 7; ++f) {
      const float sway = 0.06f * wind(t * 1.2f, fern.phase + 0.3f * f);
      const float dir = -2.55f + 0.33f * static_cast<float>(f) + sway;
      const float len = fern.size * (0.75f + 0.25f * std::sin(1.7f * f + fern.phase));
      for (float u = 0.08f; u < 1.0f; u += 0.075f) {
        // The frond bends down toward its tip.
        const float bend = dir + (dir < -1.57f ? -0.5f : 0.5f) * u * u;
        const float x = bx + std::cos(bend) * len * u;
        const float y = fern.y + std::sin(bend) * len * u;
        const float size = 5.0f * (1.0f - u) + 1.5f;
        const Color col = near_leaf(rays, x, y);
        leaf(c, x + std::cos(bend + 1.2f) * size, y + std::sin(bend + 1.2f) * size, size,
             size * 0.35f, bend + 1.2f, col);
        leaf(c, x + std::cos(bend - 1.2f) * size, y + std::sin(bend - 1.2f) * size, size,
             size * 0.35f, bend - 1.2f, col);
      }
    }
  }
}

float uniform(float lo, float hi) {
  return lo + (hi - lo) * static_cast<float>(rand15()) / static_cast<float>(RAND15_MAX);
}

// Trees spread evenly along a loop of `period` pixels, each nudged at random.
std::vector<ForestTree> place_trees(int count, float period, float base0, float base1, float h0,
                                    float h1, float w0, float w1) {
  std::vector<ForestTree> trees;
  for (int i = 0; i < count; ++i) {
    const float x = (static_cast<float>(i) + uniform(0.1f, 0.9f)) * period / count;
    trees.push_back(
        {x, uniform(base0, base1), uniform(h0, h1), uniform(w0, w1), uniform(0.0f, 6.0f)});
  }
  return trees;
}

std::vector<ForestClump> place_clumps(int trees, int per_tree, float spread, float r0, float r1) {
  std::vector<ForestClump> clumps;
  for (int i = 0; i < trees; ++i)
    for (int k = 0; k < per_tree; ++k)
      clumps.push_back(
          {i, uniform(-spread, spread), uniform(-12.0f, spread * 0.6f), uniform(r0, r1)});
  return clumps;
}

std::vector<ForestSpeck> place_specks(int count, float x1, float y0, float y1, float s0, float s1) {
  std::vector<ForestSpeck> specks;
  for (int i = 0; i < count; ++i)
    specks.push_back({uniform(0.0f, x1), uniform(y0, y1), uniform(s0, s1), uniform(0.0f, 6.28f)});
  return specks;
}

}  // namespace

ForestScene forest_scene() {
  srand15(0xF0357);
  ForestScene s;
  s.far_pines = place_trees(22, 384.0f, HORIZON + 2.0f, HORIZON + 6.0f, 45.0f, 75.0f, 7.0f, 11.0f);
  s.near_pines =
      place_trees(12, 384.0f, HORIZON + 8.0f, HORIZON + 14.0f, 70.0f, 105.0f, 11.0f, 16.0f);
  s.trunks = place_trees(7, 448.0f, 112.0f, 120.0f, 0.0f, 0.0f, 2.5f, 4.0f);
  s.big_trunks = place_trees(3, 512.0f, 150.0f, 170.0f, 0.0f, 0.0f, 8.0f, 13.0f);
  s.clumps = place_clumps(7, 6, 26.0f, 8.0f, 14.0f);
  s.big_clumps = place_clumps(3, 5, 34.0f, 13.0f, 20.0f);
  s.sparkles = place_specks(24, 448.0f, 4.0f, 40.0f, 1.5f, 3.5f);
  s.motes = place_specks(70, 288.0f, 0.0f, static_cast<float>(H), 0.7f, 1.3f);
  s.pools = place_specks(14, 448.0f, HORIZON + 8.0f, static_cast<float>(H) - 6.0f, 6.0f, 16.0f);
  // Moss: blurred random values (two passes of a 3 x 3 box, wrapped), so it tiles.
  s.moss.resize(FOREST_MOSS * FOREST_MOSS);
  for (float& v : s.moss) v = uniform(0.0f, 1.0f);
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<float> soft(s.moss.size());
    for (int y = 0; y < FOREST_MOSS; ++y)
      for (int x = 0; x < FOREST_MOSS; ++x) {
        float sum = 0.0f;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            sum += s.moss[static_cast<size_t>(((y + dy) & (FOREST_MOSS - 1)) * FOREST_MOSS +
                                              ((x + dx) & (FOREST_MOSS - 1)))];
        soft[static_cast<size_t>(y * FOREST_MOSS + x)] = sum / 9.0f;
      }
    s.moss = soft;
  }
  // The blur narrows the spread around 0.5; stretch it back.
  for (float& v : s.moss) v = std::clamp(0.5f + (v - 0.5f) * 3.0f, 0.0f, 1.0f);
  s.twigs = {{150.0f, -6.0f, 110.0f, 1.0f}, {470.0f, -10.0f, 90.0f, 4.0f}};
  for (int twig = 0; twig < 2; ++twig)
    for (int i = 0; i < 18; ++i)
      s.leaves.push_back({twig, 0.12f + 0.05f * static_cast<float>(i), uniform(5.0f, 8.5f),
                          uniform(-1.0f, 1.0f), (i & 1) != 0});
  s.ferns = place_specks(4, 600.0f, static_cast<float>(H) + 4.0f, static_cast<float>(H) + 10.0f,
                         34.0f, 48.0f);
  return s;
}

void forest_frame(const ForestScene& scene, int index, std::vector<uint8_t>& rgb) {
  Canvas c = canvas_make(W, H, Color{0, 0, 0, 1});
  const float t = static_cast<float>(index) / FOREST_FPS;
  const Rays rays(t, PAN * 0.6f * t);
  paint_backdrop(c, scene.moss, t);
  paint_pines(c, scene.far_pines, t, PAN * 0.2f * t, {0.36f, 0.48f, 0.40f}, 0.62f, 0.6f);
  paint_pines(c, scene.near_pines, t, PAN * 0.45f * t, {0.17f, 0.27f, 0.19f}, 0.35f, 1.2f);
  // Mist lying over the horizon.
  for (int y = 0; y < H; ++y) {
    const float m =
        0.35f * std::exp(-std::pow((static_cast<float>(y) - HORIZON + 6.0f) / 14.0f, 2.0f));
    for (int x = 0; x < W; ++x) overlay(c, x, y, haze_at(static_cast<float>(y)), m);
  }
  paint_trunks(c, scene.trunks, scene.clumps, t, PAN * 0.75f * t, 448.0f, {0.17f, 0.16f, 0.11f},
               {0.45f, 0.40f, 0.26f}, {0.16f, 0.27f, 0.10f}, 0.22f, 2.5f);
  paint_dapples(c, scene.pools, t);
  paint_light(c, scene, rays, t);
  paint_trunks(c, scene.big_trunks, scene.big_clumps, t, PAN * 1.4f * t, 512.0f,
               {0.08f, 0.07f, 0.05f}, {0.50f, 0.38f, 0.20f}, {0.06f, 0.12f, 0.04f}, 0.0f, 4.0f);
  paint_ferns(c, scene, rays, t);
  paint_twigs(c, scene, rays, t);
  rgb.resize(static_cast<size_t>(W * H * 3));
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // A soft vignette, then 8 bits per channel.
      const float dx = (static_cast<float>(x) - W * 0.5f) / W,
                  dy = (static_cast<float>(y) - H * 0.5f) / H;
      const float v = 1.0f - 0.55f * (dx * dx + dy * dy);
      const Color p = scaled(c.at(x, y), v);
      uint8_t* out = &rgb[static_cast<size_t>((y * W + x) * 3)];
      out[0] = static_cast<uint8_t>(std::clamp(p.r, 0.0f, 1.0f) * 255.0f + 0.5f);
      out[1] = static_cast<uint8_t>(std::clamp(p.g, 0.0f, 1.0f) * 255.0f + 0.5f);
      out[2] = static_cast<uint8_t>(std::clamp(p.b, 0.0f, 1.0f) * 255.0f + 0.5f);
    }
}
