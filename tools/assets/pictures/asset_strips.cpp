// The strips and sprites of spritebuffer/: the rising title plate, the rolling night sky,
// film grain, the additive light, and the narrow text columns that scroll at fixed columns
// (their heights repeat seamlessly, since the scrolls wrap).
#include <algorithm>
#include <cmath>
#include <string>

#include "core/rand15.h"
#include "tools/assets/paint/asset_text.h"
#include "tools/assets/pictures/asset_kit.h"

namespace {

// Words for the desk's note columns.
constexpr const char* NOTES[16] = {
    "sketch", "loop",  "morph",  "again",   "ink",    "page",  "hand",   "line",
    "curve",  "erase", "redraw", "measure", "circle", "trace", "return", "rest",
};

// Left-aligned text into a canvas (the strips are too narrow to centre by eye).
void paint_text_at(Canvas& c, const std::string& text, FontWeight weight, int size, int x, int y,
                   Color col) {
  paint_mask(c, text_line(text, weight, size), x, y, col);
}

// The title plate, 512 x 640 on black, rising 30 rows a second from row 200: the title comes
// up first, then the lines under it; the vignette subtracted over it keeps the edges dark.
Canvas paint_scrolly() {
  Canvas c = canvas_make(512, 640, hex(0x000000));
  paint_glow(c, 256, 120, 120, hex(0x24305A), 0.7f);
  paint_text_centred(c, "tolvek", FontWeight::Bold, 96, 256, 50, hex(0xF4F6FF),
                     hex(0x7A90FF, 0.55f), 12, 14);
  paint_line(c, 136, 190, 376, 190, 1.5f, hex(0x9AAAE0));
  const char* lines[] = {"a show drawn in software",
                         "every pixel by hand",
                         "every beat by the clock",
                         "",
                         "two hundred and forty-three seconds",
                         "of light, noise and wire",
                         "",
                         "sit back"};
  int y = 220;
  for (const char* line : lines) {
    if (line[0] != 0) {
      paint_text_centred(c, line, FontWeight::Regular, 22, 256, y, hex(0xC8D0EC), hex(0, 0), 0, 2);
    }
    y += 44;
  }
  for (int i = 0; i < 5; ++i) paint_disc(c, 232.0f + i * 12.0f, 600.0f, 2.0f, hex(0x8090C0));
  return c;
}

// The night sky the moon scene rolls through, 512 x 1024: high stars and the moon at the top,
// clouds lower down and a glowing horizon with a line of hills and trees at the bottom.
Canvas paint_moon() {
  Canvas c = canvas_make(512, 1024, hex(0));
  paint_gradient_v(c, {{0.0f, hex(0x01020A)},
                       {0.45f, hex(0x07123A)},
                       {0.8f, hex(0x1C2E6A)},
                       {0.94f, hex(0x5A4A80)},
                       {1.0f, hex(0x8A6A88)}});
  for (int i = 0; i < 1800; ++i) {
    const float x = rand_unit() * 512.0f;
    const float y = rand_unit() * rand_unit() * 900.0f;
    const float b = rand_unit();
    add_light(c, static_cast<int>(x), static_cast<int>(y), hex(0xE0E8FF), 0.2f + 0.7f * b * b);
    if (b > 0.96f) paint_glow(c, x, y, 1.8f, hex(0xCFE0FF), 0.6f);
  }
  // The moon: a lit disc with soft maria and a wide halo.
  const float mx = 340.0f;
  const float my = 150.0f;
  const float mr = 58.0f;
  paint_glow(c, mx, my, 150.0f, hex(0x3050A0), 0.35f);
  paint_glow(c, mx, my, 75.0f, hex(0xA0B8FF), 0.3f);
  for (int y = static_cast<int>(my - mr - 2); y < my + mr + 2; ++y) {
    for (int x = static_cast<int>(mx - mr - 2); x < mx + mr + 2; ++x) {
      const float d = std::hypot(x + 0.5f - mx, y + 0.5f - my);
      const float cover = std::clamp(mr - d + 0.5f, 0.0f, 1.0f);
      if (cover <= 0.0f) continue;
      const float maria = tile_fbm(x / 24.0f, y / 24.0f, 32, 4, 131);
      const float limb = std::sqrt(std::max(0.0f, 1.0f - (d / mr) * (d / mr)));
      const Color surface =
          mix(hex(0xB8B6AE), hex(0xFFFCF0), std::clamp(maria * 1.6f - 0.3f, 0.0f, 1.0f));
      blend(c, x, y, scaled(surface, 0.55f + 0.45f * limb), cover);
    }
  }
  // Thin clouds drifting in the lower half.
  for (int y = 450; y < 940; ++y) {
    for (int x = 0; x < 512; ++x) {
      const float n = tile_fbm(x / 96.0f, y / 24.0f, 8, 5, 132);
      const float band = std::exp(-std::pow((y - 700.0f) / 160.0f, 2.0f));
      add_light(c, x, y, hex(0x6C7CB0), std::max(0.0f, n - 0.5f) * 1.2f * band);
    }
  }
  // Hills and a tree line as black silhouettes against the horizon glow.
  for (int x = 0; x < 512; ++x) {
    const float hill = 960.0f - 26.0f * tile_noise(x / 90.0f, 0.5f, 8, 133) -
                       10.0f * tile_noise(x / 20.0f, 0.5f, 32, 134);
    const float tree = std::max(0.0f, tile_noise(x / 5.0f, 3.5f, 128, 135) - 0.45f) * 60.0f;
    const float top = hill - tree;
    for (int y = static_cast<int>(top); y < 1024; ++y) {
      blend(c, x, y, hex(0x02030A), std::min(1.0f, y + 1.0f - top));
    }
  }
  return c;
}

// Film grain, 512 x 1024: black with sparse faint specks, small clumps and a few hair-thin
// scratches; it is added (and in one scene subtracted) over whole frames.
Canvas paint_grain() {
  Canvas c = canvas_make(512, 1024, hex(0));
  for (int i = 0; i < 5200; ++i) {
    const int x = rand15() % 512;
    const int y = rand15() % 1024;
    const float level = 0.08f + 0.3f * rand_unit() * rand_unit();
    add_light(c, x, y, hex(0xFFFFFF), level);
    if (rand15() % 8 == 0) {
      add_light(c, x + 1, y, hex(0xFFFFFF), level * 0.6f);
      add_light(c, x, y + 1, hex(0xFFFFFF), level * 0.5f);
    }
  }
  for (int i = 0; i < 6; ++i) {
    const float x = rand_unit() * 512.0f;
    const float y0 = rand_unit() * 800.0f;
    const float len = 60.0f + rand_unit() * 160.0f;
    const float drift = (rand_unit() - 0.5f) * 6.0f;
    for (int y = static_cast<int>(y0); y < y0 + len; ++y) {
      const float t = (y - y0) / len;
      add_light(c, static_cast<int>(x + drift * t), y, hex(0xFFFFFF),
                0.12f * std::sin(t * 3.14159f));
    }
  }
  return c;
}

// A warm glow sprite, 128 x 128, with a faint four-point star; black at its edges, as it is
// added. The sprite blit swaps red and blue, so the file holds the glow with them swapped.
Canvas paint_light() {
  Canvas c = canvas_make(128, 128, hex(0));
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      const float dx = (x + 0.5f - 64.0f) / 64.0f;
      const float dy = (y + 0.5f - 64.0f) / 64.0f;
      const float d = std::hypot(dx, dy);
      const float edge = std::clamp(1.0f - d, 0.0f, 1.0f);
      const float core = std::exp(-d * d * 18.0f);
      const float halo = std::exp(-d * d * 4.0f) * 0.5f;
      const float star = std::exp(-std::fabs(dx) * 40.0f) * std::exp(-std::fabs(dy) * 2.5f) +
                         std::exp(-std::fabs(dy) * 40.0f) * std::exp(-std::fabs(dx) * 2.5f);
      const float v = (core + halo + 0.35f * star) * edge;
      c.at(x, y) = Color{std::min(1.0f, v * 0.66f), std::min(1.0f, v * 0.88f),
                         std::min(1.0f, v * 1.0f), 1.0f};
    }
  }
  return c;
}

// The desk's opaque note column, 115 x 640: index cards of typed words on a cream strip.
Canvas paint_eraser() {
  Canvas c = canvas_make(115, 640, hex(0xE9E1CC));
  for (int card = 0; card < 8; ++card) {
    const float top = card * 80.0f;
    paint_line(c, 0, top + 1.0f, 115, top + 1.0f, 2.0f, hex(0xB4A888));
    paint_line(c, 0, top + 20.0f, 115, top + 20.0f, 1.0f, hex(0xD9534F, 0.7f));
    paint_text_at(c, NOTES[card * 2], FontWeight::Bold, 13, 8, static_cast<int>(top) + 3,
                  hex(0x2A2620));
    for (int k = 0; k < 3; ++k) {
      const float y = top + 36.0f + k * 14.0f;
      paint_line(c, 8, y, 108, y, 1.0f, hex(0x9FB8D8, 0.7f));
    }
    paint_text_at(c, NOTES[card * 2 + 1], FontWeight::Regular, 12, 10, static_cast<int>(top) + 38,
                  hex(0x3A3A60));
  }
  return c;
}

// The second note column, 117 x 640: blue pencil words on white. White is its hole (every
// channel of the ink stays below 255), and it is drawn upside down because the scene flips
// it before keying it over the desk.
Canvas paint_eraser2() {
  Canvas c = canvas_make(117, 640, hex(0xFFFFFF));
  for (int k = 0; k < 16; ++k) {
    paint_text_at(c, NOTES[(k * 7 + 3) % 16], FontWeight::Regular, 15, 12 + (k * 29) % 40,
                  k * 40 + 10, hex(0x243C9A));
    paint_line(c, 8, k * 40 + 34.0f, 60 + (k * 37) % 50, k * 40 + 35.0f, 1.4f, hex(0x243C9A, 0.7f));
  }
  Canvas flipped = c;
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) flipped.at(x, y) = c.at(x, c.height - 1 - y);
  }
  // The faintest edge pixels become paper (a hole); all other ink keeps every channel below
  // a full 255, so anti-aliased edges do not punch holes into the letters.
  for (Color& p : flipped.px) {
    if (std::min({p.r, p.g, p.b}) >= 0.96f) {
      p = hex(0xFFFFFF);
    } else {
      p.r = std::min(p.r, 0.97f);
      p.g = std::min(p.g, 0.97f);
      p.b = std::min(p.b, 0.97f);
    }
  }
  return flipped;
}

// The rotozoom's ticker, 112 x 512 on black: glowing level bars and readings, added twice.
Canvas paint_scrolly2() {
  Canvas c = canvas_make(112, 512, hex(0));
  for (int k = 0; k < 16; ++k) {
    const float y = k * 32.0f + 16.0f;
    const float level = 12.0f + static_cast<float>(rand15() % 40);
    const Color tint = k % 3 == 0 ? hex(0xFF4FD8) : hex(0x3FE0FF);
    paint_line(c, 8, y, 8 + level, y, 5.0f, scaled(tint, 0.8f));
    paint_glow(c, 8 + level, y, 4.0f, tint, 0.6f);
    char reading[8];
    const int value = rand15() % 1000;
    reading[0] = static_cast<char>('0' + value / 100);
    reading[1] = '.';
    reading[2] = static_cast<char>('0' + value / 10 % 10);
    reading[3] = static_cast<char>('0' + value % 10);
    reading[4] = 0;
    paint_text_at(c, reading, FontWeight::Bold, 11, 74, static_cast<int>(y) - 8,
                  scaled(tint, 0.9f));
  }
  return c;
}

}  // namespace

std::string write_strips(const std::string& root) {
  static constexpr PictureJob STRIPS[] = {
      {"spritebuffer/eraser.png", paint_eraser},     {"spritebuffer/eraser2.png", paint_eraser2},
      {"spritebuffer/scrolly.png", paint_scrolly},   {"spritebuffer/moon.png", paint_moon},
      {"spritebuffer/grain.png", paint_grain},       {"spritebuffer/light.png", paint_light},
      {"spritebuffer/scrolly2.png", paint_scrolly2},
  };
  return save_pictures(root, STRIPS, 4000);
}
