// The 256 x 256 textures of textures/. Every one tiles without a seam, because the grids,
// the tunnel and the meshes sample them with 8-bit wrapping coordinates: noise repeats with
// the tile, and shapes are placed on lattices that divide 256.
#include <algorithm>
#include <cmath>
#include <string>

#include "tools/assets/pictures/asset_kit.h"

namespace {

constexpr int S = 256;
constexpr float TAU = 6.2831853f;

// Shortest offset from a to b on a circle of length S.
float wrap_delta(float a, float b) {
  float d = std::fmod(b - a + 1.5f * S, static_cast<float>(S)) - 0.5f * S;
  return d;
}

// Hammered bronze in 64-pixel plates with rivets at their corners (the torus).
Canvas paint_b19() {
  Canvas c = paint_each(S, S, [](float x, float y) {
    const float n = tile_fbm(x / 32.0f, y / 32.0f, 8, 5, 91);
    const float dents = tile_noise(x / 8.0f, y / 8.0f, 32, 92);
    const float px = std::fmod(x, 64.0f);
    const float py = std::fmod(y, 64.0f);
    const float seam = std::min(std::min(px, 64.0f - px), std::min(py, 64.0f - py));
    Color col = mix(hex(0x4A2A12), hex(0xE0A050), 0.25f + 0.6f * n + 0.25f * (dents - 0.5f));
    if (seam < 2.0f) col = scaled(col, 0.45f + 0.25f * seam);
    return col;
  });
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      paint_disc(c, i * 64.0f + 7.0f, j * 64.0f + 7.0f, 3.0f, hex(0xFFD9A0), 1.0f);
      paint_disc(c, i * 64.0f + 6.0f, j * 64.0f + 6.0f, 1.2f, hex(0xFFF5E0), 1.0f);
    }
  }
  return c;
}

// Brass hull plates (the tunnel and the light ball). The tunnel's filler subtracts at least
// 192 from every channel, more with distance, so all that should show there lies near the
// top: red and green close to 255, seams dark enough to show as black lines, bevels, rivets
// and light strips running along the tube. Blue stays low on the gold plates, so that the
// ball's added glow, weakest in blue, leaves them gold instead of washing them to white.
Canvas paint_hull() {
  return paint_each(S, S, [](float x, float y) {
    const int column = static_cast<int>(x) / 64;
    const float shifted = std::fmod(y + (column % 2 == 0 ? 0.0f : 32.0f), static_cast<float>(S));
    const int row = static_cast<int>(shifted) / 64;
    const float px = std::fmod(x, 64.0f);
    const float py = std::fmod(shifted, 64.0f);
    const float plate = tile_noise(static_cast<float>(column), static_cast<float>(row), 4, 131);
    const float grime = tile_fbm(x / 32.0f, y / 32.0f, 8, 4, 132);
    Color col = mix(hex(0xFFF06C), hex(0xFFFA98), plate);
    col.g *= 1.0f - 0.02f * grime;
    // Bevels: the plate's top and left edges catch the light, its bottom and right fall away.
    const float top = std::min(px, py);
    const float bottom = std::min(64.0f - px, 64.0f - py);
    if (top < 5.0f) col = mix(col, hex(0xFFFFD0), (5.0f - top) / 5.0f);
    if (bottom < 5.0f) col = mix(col, hex(0xFFE07C), (5.0f - bottom) / 5.0f);
    // A light strip along the tube across every plate.
    const float strip = std::fabs(py - 32.0f);
    col = mix(col, hex(0xFFFFF4), std::clamp(1.0f - (strip - 2.0f) / 5.0f, 0.0f, 1.0f));
    // Rivets near the corners: a bright head with its shadow below and to the right.
    for (const float cx : {9.0f, 55.0f}) {
      for (const float cy : {9.0f, 55.0f}) {
        const float shadow = std::hypot(px - cx - 1.0f, py - cy - 1.0f);
        if (shadow < 2.5f) col = mix(col, hex(0xB08840), std::clamp(2.5f - shadow, 0.0f, 1.0f));
        const float head = std::hypot(px - cx, py - cy);
        if (head < 2.0f) col = mix(col, hex(0xFFFFF0), std::clamp(2.0f - head, 0.0f, 1.0f));
      }
    }
    const float seam = std::min(std::min(px, 64.0f - px), std::min(py, 64.0f - py));
    if (seam < 1.0f) col = hex(0x5A4028);
    return col;
  });
}

// Warm plasma bands (the sphere's glowing copy and the rotozoom).
Canvas paint_plasma() {
  return paint_each(S, S, [](float x, float y) {
    const float u = x / S * TAU;
    const float v = y / S * TAU;
    const float p = std::sin(2 * u + std::sin(v) * 1.5f) + std::sin(3 * v + std::cos(u) * 1.2f) +
                    std::sin(u + v) + 0.8f * std::sin(4 * u - 2 * v);
    const float t = 0.5f + 0.5f * std::sin(p * 1.4f);
    return gradient_at({{0.0f, hex(0x14021E)},
                        {0.35f, hex(0x8A1450)},
                        {0.7f, hex(0xF06A1E)},
                        {1.0f, hex(0xFFE6A0)}},
                       t);
  });
}

// Violet cells with bright rims (added over the bronze grid layer).
Canvas paint_cells() {
  float px[24];
  float py[24];
  for (int i = 0; i < 24; ++i) {
    px[i] = rand_unit() * S;
    py[i] = rand_unit() * S;
  }
  return paint_each(S, S, [&](float x, float y) {
    float d1 = 1e9f;
    float d2 = 1e9f;
    for (int i = 0; i < 24; ++i) {
      const float d = std::hypot(wrap_delta(x, px[i]), wrap_delta(y, py[i]));
      if (d < d1) {
        d2 = d1;
        d1 = d;
      } else if (d < d2) {
        d2 = d;
      }
    }
    const float rim = std::exp(-(d2 - d1) / 3.0f);
    const float body = std::min(1.0f, d1 / 40.0f);
    return mix(mix(hex(0x2A0E5A), hex(0x0A0418), body), hex(0xC89CFF), rim);
  });
}

// Bright chevrons on black (planar-mapped onto the torus and added).
Canvas paint_zigzag() {
  return paint_each(S, S, [](float x, float y) {
    const float zig = std::fabs(std::fmod(x, 32.0f) - 16.0f);
    const float phase = std::fmod(y + zig, 16.0f);
    const float line = std::clamp(1.6f - std::fabs(phase - 8.0f), 0.0f, 1.0f);
    const int band = static_cast<int>((y + zig) / 16.0f) % 4;
    const Color tint = band == 0 ? hex(0x36FF9A) : band == 2 ? hex(0x2AD8FF) : hex(0x1A7A60);
    return scaled(tint, line);
  });
}

// Deep water with caustic ridges (the swirled panel of the alarm scene).
Canvas paint_blue() {
  return paint_each(S, S, [](float x, float y) {
    const float n = tile_fbm(x / 32.0f, y / 32.0f, 8, 4, 111);
    const float m = tile_fbm(x / 32.0f + 5.0f, y / 32.0f + 2.0f, 8, 4, 112);
    const float ridge = 1.0f - std::fabs(n - m) * 5.0f;
    const float light = std::pow(std::clamp(ridge, 0.0f, 1.0f), 3.0f);
    return mix(mix(hex(0x02123A), hex(0x0A4C8C), n), hex(0xBDF2FF), light * 0.85f);
  });
}

// Fire rings expanding from the tile's centre and its neighbours' (the metaballs' skin, the
// energy grid and the turning texture before the tunnel's end).
Canvas paint_energy() {
  return paint_each(S, S, [](float x, float y) {
    const float d = std::hypot(wrap_delta(128.0f, x), wrap_delta(128.0f, y));
    const float warp = tile_fbm(x / 32.0f, y / 32.0f, 8, 4, 121);
    const float rings = 0.5f + 0.5f * std::cos(d / 6.0f - warp * 9.0f);
    const float heat = std::clamp(1.1f - d / 180.0f, 0.0f, 1.0f) * 0.5f + 0.5f * rings * rings;
    return gradient_at({{0.0f, hex(0x1A0400)},
                        {0.4f, hex(0xA02A04)},
                        {0.75f, hex(0xF5A020)},
                        {1.0f, hex(0xFFF4C8)}},
                       heat);
  });
}

}  // namespace

std::string write_textures(const std::string& root) {
  static constexpr PictureJob TEXTURES[] = {
      {"textures/b19.png", paint_b19},
      {"textures/1.png", paint_hull},
      {"textures/2.png", paint_plasma},
      {"textures/texture.png", paint_cells},
      {"textures/zigzag_matrix2.png", paint_zigzag},
      {"textures/blue.png", paint_blue},
      {"textures/expanding_energy.png", paint_energy},
  };
  return save_pictures(root, TEXTURES, 3000);
}
