// The full-frame pictures of images/: backgrounds, the title card, the vignette mask that is
// subtracted from the title plate, the two text-mode closing pictures, and the two alpha
// pictures laid over scenes (the dreamcatcher and the microphone).
#include <algorithm>
#include <cmath>
#include <string>

#include "tools/assets/paint/asset_text.h"
#include "tools/assets/pictures/asset_kit.h"

namespace {

constexpr int W = 512;
constexpr int H = 288;
constexpr float PI = 3.14159265f;

// Scatters `count` stars: mostly faint points, a few brighter ones with a small glow.
void paint_stars(Canvas& canvas, int count, float max_y) {
  for (int i = 0; i < count; ++i) {
    const float x = rand_unit() * canvas.width;
    const float y = rand_unit() * max_y;
    const float b = rand_unit();
    const Color tint = mix(hex(0xBFD4FF), hex(0xFFF1D6), rand_unit());
    add_light(canvas, static_cast<int>(x), static_cast<int>(y), tint, 0.25f + 0.6f * b * b);
    if (b > 0.93f) paint_glow(canvas, x, y, 1.6f, tint, 0.5f);
  }
}

// Deep space: a violet nebula over navy, stars and the glowing rim of a planet at the bottom.
Canvas paint_bg4() {
  Canvas c = canvas_make(W, H, hex(0));
  paint_gradient_v(c, {{0.0f, hex(0x05061A)}, {0.6f, hex(0x140C33)}, {1.0f, hex(0x231040)}});
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const float n = tile_fbm(x / 64.0f, y / 64.0f, 8, 5, 41);
      const float m = tile_fbm(x / 48.0f + 3.0f, y / 48.0f, 16, 4, 42);
      const float cloud = std::max(0.0f, n - 0.42f) * 2.2f;
      add_light(c, x, y, mix(hex(0x7A2E8C), hex(0x1E6F8C), m), cloud * 0.55f);
    }
  }
  paint_stars(c, 700, H);
  const float cx = 256.0f;
  const float cy = 288.0f + 900.0f;
  paint_disc(c, cx, cy, 960.0f, hex(0x04030C), 3.0f);
  for (int y = 180; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const float d = std::hypot(x - cx, y - cy) - 960.0f;
      if (d > 0.0f) add_light(c, x, y, hex(0x6FA8FF), 0.8f * std::exp(-d / 7.0f));
      if (d < 0.0f) add_light(c, x, y, hex(0x3A5BC0), 0.35f * std::exp(d / 5.0f));
    }
  }
  return c;
}

// The metaballs' stage: a dark teal backdrop with a glowing floor grid in perspective.
Canvas paint_metaballs() {
  Canvas c = paint_each(W, H, [](float x, float y) {
    const float d = std::hypot((x - 256.0f) / 300.0f, (y - 120.0f) / 220.0f);
    return mix(hex(0x0F3A44), hex(0x020809), std::min(1.0f, d));
  });
  const float horizon = 190.0f;
  for (int k = -14; k <= 14; ++k) {
    paint_line(c, 256.0f + k * 6.0f, horizon, 256.0f + k * 70.0f, H + 10.0f, 1.2f,
               hex(0x2FD0C8, 0.35f));
  }
  for (int k = 0; k < 9; ++k) {
    const float y = horizon + 100.0f / (9.0f - k) * 1.1f;
    paint_line(c, 0, y, W, y, 1.2f, hex(0x2FD0C8, 0.2f + 0.03f * k));
  }
  paint_glow(c, 256.0f, horizon, 90.0f, hex(0x2A8C8C), 0.35f);
  paint_vignette(c, 0.6f, 2.0f);
  return c;
}

// An alarm: deep red with pulse rings, a hazard band top and bottom and stencilled calls.
Canvas paint_emergency() {
  Canvas c = canvas_make(W, H, hex(0));
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const float d = std::hypot(x - 256.0f, y - 144.0f);
      const float ring = 0.5f + 0.5f * std::cos(d / 9.0f);
      const float fade = std::exp(-d / 260.0f);
      c.at(x, y) = mix(hex(0x1A0204), hex(0xA0141A), fade * (0.55f + 0.45f * ring * ring));
    }
  }
  for (int y = 0; y < H; ++y) {
    if (y >= 26 && y < H - 26) continue;
    for (int x = 0; x < W; ++x) {
      const bool yellow = ((x + (y % 288)) / 22) % 2 == 0;
      c.at(x, y) = yellow ? hex(0xF2B705) : hex(0x141414);
    }
  }
  for (float y : {26.0f, H - 26.0f}) paint_line(c, 0, y, W, y, 3.0f, hex(0x000000, 0.8f));
  // The swirled panel covers one half at a time and the bars run down the middle, so each
  // half carries a whole call of its own: the right one is seen first, then the left one.
  paint_text_centred(c, "STAND", FontWeight::Bold, 50, 386, 78, hex(0xFFE9D6), hex(0x000000, 0.8f),
                     6, 4);
  paint_text_centred(c, "BY", FontWeight::Bold, 50, 386, 140, hex(0xFFE9D6), hex(0x000000, 0.8f), 6,
                     4);
  paint_text_centred(c, "all systems", FontWeight::Bold, 26, 124, 110, hex(0xFFB3A0),
                     hex(0x000000, 0.8f), 4, 2);
  paint_text_centred(c, "dreaming", FontWeight::Bold, 26, 124, 146, hex(0xFFB3A0),
                     hex(0x000000, 0.8f), 4, 2);
  return c;
}

// Rotated rectangle with rounded corners, anti-aliased: a domino tile and its pips.
void paint_tile(Canvas& c, float cx, float cy, float angle, int top, int bottom) {
  const float ca = std::cos(angle);
  const float sa = std::sin(angle);
  const float hw = 17.0f;
  const float hh = 34.0f;
  for (int y = static_cast<int>(cy - 45); y < cy + 45; ++y) {
    for (int x = static_cast<int>(cx - 45); x < cx + 45; ++x) {
      // Tile coordinates of the pixel centre; the shadow falls 5 pixels down and right.
      for (int pass = 0; pass < 2; ++pass) {
        const float ox = pass == 0 ? 5.0f : 0.0f;
        const float dx = x + 0.5f - cx - ox;
        const float dy = y + 0.5f - cy - ox;
        const float u = dx * ca + dy * sa;
        const float v = -dx * sa + dy * ca;
        const float qx = std::max(std::fabs(u) - hw + 5.0f, 0.0f);
        const float qy = std::max(std::fabs(v) - hh + 5.0f, 0.0f);
        const float cover = std::clamp(5.0f - std::hypot(qx, qy) + 0.5f, 0.0f, 1.0f);
        if (pass == 0) {
          blend(c, x, y, hex(0x000000, 0.45f), cover);
          continue;
        }
        Color face = mix(hex(0xF4EEDF), hex(0xC9BFA8), (u + hw) / (2 * hw) * 0.6f);
        if (std::fabs(v) < 1.0f) face = hex(0x3A3226);
        // Pips on a 3 x 3 lattice in each half.
        const int pips = v < 0 ? top : bottom;
        const float hv = v < 0 ? v + hh / 2 : v - hh / 2;
        static const int layout[7][9] = {{0},
                                         {0, 0, 0, 0, 1},
                                         {1, 0, 0, 0, 0, 0, 0, 0, 1},
                                         {1, 0, 0, 0, 1, 0, 0, 0, 1},
                                         {1, 0, 1, 0, 0, 0, 1, 0, 1},
                                         {1, 0, 1, 0, 1, 0, 1, 0, 1},
                                         {1, 0, 1, 1, 0, 1, 1, 0, 1}};
        for (int k = 0; k < 9; ++k) {
          if (layout[pips][k] == 0) continue;
          const float px = (k % 3 - 1) * 9.0f;
          const float py = (k / 3 - 1) * 9.0f;
          const float d = 3.2f - std::hypot(u - px, hv - py);
          face = mix(face, hex(0x1C1812), std::clamp(d + 0.5f, 0.0f, 1.0f));
        }
        blend(c, x, y, face, cover);
      }
    }
  }
}

// A falling row of domino tiles on a dark walnut table.
Canvas paint_domino() {
  Canvas c = canvas_make(W, H, hex(0));
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const float grain = tile_fbm(x / 128.0f, y / 8.0f, 4, 4, 51);
      const float streak = 0.5f + 0.5f * std::sin(y / 3.0f + grain * 9.0f);
      c.at(x, y) = mix(hex(0x1E100A), hex(0x5A3320), 0.35f * streak + 0.5f * grain);
    }
  }
  for (int i = 0; i < 11; ++i) {
    const float x = 34.0f + i * 44.0f;
    const float y = 150.0f + 60.0f * std::sin(i * 0.55f);
    const float lean = std::min(1.2f, std::max(0.0f, (i - 5) * 0.25f));
    paint_tile(c, x, y, lean, (i * 3 + 1) % 7, (i * 5 + 2) % 7);
  }
  paint_glow(c, 380.0f, 60.0f, 180.0f, hex(0xFFB070), 0.18f);
  paint_vignette(c, 0.75f, 2.2f);
  return c;
}

// A sheet of ruled paper on a desk, lit from the left; the line drawing is inked on the page.
Canvas paint_desk() {
  Canvas c = canvas_make(W, H, hex(0));
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const float grain = tile_fbm(x / 6.0f, y / 96.0f, 8, 3, 61);
      c.at(x, y) = mix(hex(0x3B2A1E), hex(0x6E5036), grain);
    }
  }
  paint_round_rect(c, 62, 18, 392, 284, 3, hex(0x000000, 0.5f));
  paint_round_rect(c, 56, 12, 386, 278, 2, hex(0xF3EFE4));
  for (int y = 12; y < 278; ++y) {
    for (int x = 56; x < 386; ++x) {
      const float n = tile_fbm(x / 16.0f, y / 16.0f, 32, 3, 62);
      Color& p = c.at(x, y);
      p = scaled(p, 0.93f + 0.07f * n - 0.08f * (x - 56) / 330.0f);
    }
  }
  for (int k = 0; k < 12; ++k) {
    const float y = 40.0f + k * 20.0f;
    paint_line(c, 56, y, 386, y, 1.0f, hex(0x7FA6D6, 0.55f));
  }
  paint_line(c, 92, 12, 92, 278, 1.2f, hex(0xD9534F, 0.6f));
  for (float y : {60.0f, 144.0f, 228.0f}) paint_disc(c, 72.0f, y, 5.5f, hex(0x3B2A1E));
  paint_glow(c, 90.0f, 40.0f, 260.0f, hex(0xFFE6B0), 0.12f);
  return c;
}

// Text-mode art: the picture is a grid of 8 x 16 cells, each one of the classic sixteen
// colours and a shade (blank, light, medium, dark, full block) drawn as an ordered pattern.
struct Cells {
  static constexpr int COLUMNS = 64;
  static constexpr int ROWS = 18;
  Color fg[ROWS][COLUMNS];
  Color bg[ROWS][COLUMNS];
  int shade[ROWS][COLUMNS];  // 0..4
};

Canvas render_cells(const Cells& cells) {
  Canvas c = canvas_make(W, H, hex(0));
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const int row = y / 16;
      const int col = x / 8;
      const int s = cells.shade[row][col];
      // Shade patterns: light 1 in 4, medium a checker, dark 3 in 4.
      const int cx = x % 8;
      const int cy = y % 16;
      const bool checker = (cx + cy) % 2 == 0;
      const bool lit = s == 4 || (s == 3 && !(cx % 2 == 0 && cy % 2 == 0)) || (s == 2 && checker) ||
                       (s == 1 && cx % 2 == 0 && cy % 2 == 0);
      c.at(x, y) = lit ? cells.fg[row][col] : cells.bg[row][col];
    }
  }
  return c;
}

// The sixteen colours of the old text screens.
Color cga(int i) {
  static const uint32_t palette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                       0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                       0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  return hex(palette[i]);
}

// A word set at cell resolution: the glyph coverage of each cell picks its shade.
void cells_word(Cells& cells, const std::string& word, int size, int row0, const int* ramp) {
  const Mask m = text_line(word, FontWeight::Bold, size, 1);
  const int col0 = (Cells::COLUMNS - m.width) / 2;
  for (int y = 0; y < m.height; ++y) {
    for (int x = 0; x < m.width; ++x) {
      const int row = row0 + y;
      const int col = col0 + x;
      if (row < 0 || row >= Cells::ROWS || col < 0 || col >= Cells::COLUMNS) continue;
      const int s = static_cast<int>(m.at(x, y) * 4.0f + 0.5f);
      if (s == 0) continue;
      cells.shade[row][col] = s;
      cells.fg[row][col] = cga(ramp[std::min(y * 4 / m.height, 3)]);
    }
  }
}

// A night of sparse light shades in colour `tint` on black.
Cells cells_sky(int tint) {
  Cells cells;
  for (int row = 0; row < Cells::ROWS; ++row) {
    for (int col = 0; col < Cells::COLUMNS; ++col) {
      cells.bg[row][col] = cga(0);
      cells.fg[row][col] = cga(tint);
      const float n = tile_noise(col / 3.0f, row / 2.0f, 32, 71 + tint);
      cells.shade[row][col] = n > 0.86f ? 1 : (n > 0.8f && (row + col) % 3 == 0 ? 2 : 0);
    }
  }
  return cells;
}

// Closing picture one: the title in shaded blocks over a bar, a line of small text under it.
Canvas paint_ansi() {
  Cells cells = cells_sky(1);
  const int ramp[4] = {11, 3, 9, 1};
  cells_word(cells, "tolvek", 10, 1, ramp);
  for (int col = 8; col < 56; ++col) {
    cells.shade[13][col] = col % 8 == 0 ? 4 : 2;
    cells.fg[13][col] = cga(col < 32 ? 5 : 13);
  }
  Canvas c = render_cells(cells);
  paint_text_centred(c, "drawn in software, one pixel at a time", FontWeight::Bold, 14, 256, 236,
                     cga(7), hex(0, 0), 0, 1);
  return c;
}

// Closing picture two: a striped sun of blocks setting over the water, and the farewell.
Canvas paint_ansi2() {
  Cells cells = cells_sky(4);
  for (int row = 0; row < 12; ++row) {
    for (int col = 0; col < Cells::COLUMNS; ++col) {
      const float d = std::hypot((col - 31.5f) / 2.0f, row - 11.5f);
      if (d > 9.5f || (row >= 7 && row % 2 == 0)) continue;
      cells.shade[row][col] = d > 8.8f ? 2 : 4;
      cells.fg[row][col] = cga(row < 4 ? 14 : (row < 8 ? 12 : 4));
    }
  }
  for (int row = 12; row < Cells::ROWS; ++row) {
    for (int col = 0; col < Cells::COLUMNS; ++col) {
      const bool glint = std::fabs(col - 31.5f) < 12.0f - (row - 12) * 1.5f && (col + row) % 3 != 0;
      cells.shade[row][col] = row == 12 ? 4 : (glint ? 1 : 0);
      cells.fg[row][col] = cga(row == 12 ? 6 : 14);
    }
  }
  Canvas c = render_cells(cells);
  paint_text_centred(c, "thank you for watching", FontWeight::Bold, 26, 256, 222, cga(15), cga(4),
                     2, 2);
  return c;
}

// A calm dawn: a pale sun with halos over soft hills.
Canvas paint_peace() {
  Canvas c = canvas_make(W, H, hex(0));
  paint_gradient_v(c, {{0.0f, hex(0x9DB8E0)}, {0.55f, hex(0xF2D3C4)}, {1.0f, hex(0xF7E6D0)}});
  for (int k = 5; k >= 1; --k) paint_disc(c, 256, 150, 40.0f + k * 18.0f, hex(0xFFF8EC, 0.12f), 8);
  paint_disc(c, 256, 150, 40.0f, hex(0xFFFDF6), 1.5f);
  const Color hills[3] = {hex(0xB7A6C9), hex(0x9484AE), hex(0x6F6190)};
  for (int layer = 0; layer < 3; ++layer) {
    for (int x = 0; x < W; ++x) {
      const float top = 200.0f + layer * 22.0f +
                        18.0f * std::sin(x / (70.0f - layer * 12) + layer * 2) +
                        10.0f * tile_noise(x / 40.0f, layer, 16, 81);
      for (int y = static_cast<int>(top); y < H; ++y) {
        blend(c, x, y, hills[layer], std::min(1.0f, y + 1.0f - top));
      }
    }
  }
  return c;
}

// The intro card shown while the show loads.
Canvas paint_introscreen() {
  Canvas c = canvas_make(W, H, hex(0x050508));
  paint_glow(c, 256, 130, 150, hex(0x2B3A6B), 0.6f);
  paint_text_centred(c, "tolvek", FontWeight::Bold, 72, 256, 78, hex(0xF2F4FF), hex(0x6F8CFF, 0.6f),
                     10, 10);
  paint_line(c, 156, 178, 356, 178, 1.0f, hex(0x8CA0D8, 0.8f));
  paint_text_centred(c, "a software show in 243 seconds", FontWeight::Regular, 15, 256, 192,
                     hex(0xAAB4D0), hex(0, 0), 0, 2);
  return c;
}

// Subtracted from the title plate: black in the middle, rising towards the edges and in
// faint scan bands, so the plate fades into the dark around it.
Canvas paint_blend1() {
  return paint_each(W, H, [](float x, float y) {
    const float d = std::hypot((x - 256.0f) / 256.0f, (y - 144.0f) / 144.0f);
    const float edge = std::clamp((d - 0.45f) / 0.75f, 0.0f, 1.0f);
    const float band = static_cast<int>(y) % 4 == 0 ? 0.06f : 0.0f;
    const float v = std::min(1.0f, edge * edge * 1.1f + band);
    return Color{v * 0.95f, v * 0.9f, v * 0.8f, 1.0f};
  });
}

// A dreamcatcher on the left of the moon scene: ring, web, beads and three feathers. Alpha
// is its shape.
Canvas paint_indian() {
  Canvas c = canvas_make(W, H, hex(0xFFFFFF, 0.0f));
  const float cx = 130.0f;
  const float cy = 96.0f;
  const float r = 70.0f;
  // The web: a spiral of straight chords, each round a little smaller.
  float px = cx + r;
  float py = cy;
  for (int k = 1; k < 60; ++k) {
    const float rr = r * (1.0f - k / 66.0f);
    const float a = k * (2.0f * PI / 9.0f);
    const float x = cx + rr * std::cos(a);
    const float y = cy + rr * std::sin(a);
    paint_line(c, px, py, x, y, 1.1f, hex(0xE8DCC0, 0.9f));
    px = x;
    py = y;
  }
  paint_ring(c, cx, cy, r, 7.0f, hex(0x8A5A2B));
  paint_ring(c, cx, cy, r, 2.0f, hex(0xC28A4A));
  paint_disc(c, cx, cy, 6.0f, hex(0x2E8C8C));
  for (int i = 0; i < 3; ++i) {
    const float sx = cx + (i - 1) * 46.0f;
    const float sy = cy + std::sqrt(r * r - ((i - 1) * 46.0f) * ((i - 1) * 46.0f));
    const float len = 24.0f + 18.0f * (i == 1);
    paint_line(c, sx, sy, sx, sy + len, 1.5f, hex(0xB08D5A));
    paint_disc(c, sx, sy + len * 0.5f, 4.0f, hex(0xC0392B));
    // The feather: a vane narrowing to its tip, dark towards the end, and its shaft.
    const float top = sy + len;
    for (float t = 0.0f; t < 1.0f; t += 0.01f) {
      const float y = top + t * 56.0f;
      const float half = 11.0f * std::sin(PI * std::min(1.0f, t * 1.15f));
      const Color col = mix(hex(0xF5F0E6), hex(0x3A2A20), std::max(0.0f, t - 0.6f) * 2.2f);
      paint_line(c, sx - half, y - 4.0f, sx, y, 1.6f, col);
      paint_line(c, sx + half, y - 4.0f, sx, y, 1.6f, col);
    }
    paint_line(c, sx, top, sx, top + 60.0f, 1.2f, hex(0x5C4630));
  }
  return c;
}

// A studio microphone on a stand at the right. Alpha is its shape.
Canvas paint_microphone() {
  Canvas c = canvas_make(W, H, hex(0x000000, 0.0f));
  const float cx = 430.0f;
  paint_line(c, cx, 150, cx, 300, 7.0f, hex(0x2A2A2E));
  paint_line(c, cx - 1.5f, 150, cx - 1.5f, 300, 1.5f, hex(0x8A8A94));
  paint_round_rect(c, cx - 20, 130, cx + 20, 158, 6, hex(0x1E1E22));
  paint_round_rect(c, cx - 34, 30, cx + 34, 140, 34, hex(0x9EA4AE));
  // The grille: a lattice of dark holes inside a slightly smaller capsule, lit from the left.
  for (int y = 36; y < 136; ++y) {
    for (int x = static_cast<int>(cx - 30); x < cx + 30; ++x) {
      const float qx = std::max(std::fabs(x + 0.5f - cx) - 0.0f, 0.0f);
      const float qy = std::max(std::fabs(y + 0.5f - 85.0f) - 19.0f, 0.0f);
      if (std::hypot(qx, qy) > 29.0f) continue;
      const float light = 0.55f + 0.45f * std::cos((x - cx + 12.0f) / 28.0f);
      const bool hole = (x % 4 < 2) && ((y + (x / 4) % 2 * 2) % 4 < 2);
      const Color metal = mix(hex(0x3A3E46), hex(0xE6EAF0), light);
      c.at(x, y) = hole ? scaled(metal, 0.35f) : metal;
    }
  }
  paint_round_rect(c, cx - 36, 80, cx + 36, 90, 3, hex(0x2C2C32));
  paint_line(c, cx - 20, 50, cx - 14, 120, 3.0f, hex(0xFFFFFF, 0.35f));
  return c;
}

}  // namespace

std::string write_images(const std::string& root) {
  static constexpr PictureJob PICTURES[] = {
      {"images/bg4.png", paint_bg4},
      {"images/metaballs.png", paint_metaballs},
      {"images/emergency.png", paint_emergency},
      {"images/domino.png", paint_domino},
      {"images/desk.png", paint_desk},
      {"images/ansi.png", paint_ansi},
      {"images/ansi2.png", paint_ansi2},
      {"images/peace.png", paint_peace},
      {"images/microphone.png", paint_microphone},
      {"images/introscreen.png", paint_introscreen},
      {"images/blend1.png", paint_blend1},
      {"images/indian.png", paint_indian},
  };
  return save_pictures(root, PICTURES, 1000);
}
