#include "tools/render/render_sheet.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "driver/render_show.h"
#include "image/gtex_png.h"
#include "script/show_data.h"
#include "script/timeline.h"

namespace {

constexpr int COLUMNS = 4;
constexpr int THUMB_WIDTH = FRAME_WIDTH / 2;
constexpr int THUMB_HEIGHT = FRAME_HEIGHT / 2;
constexpr int LABEL_HEIGHT = 20;
constexpr int GAP = 4;
constexpr int CELL_WIDTH = THUMB_WIDTH + GAP;
constexpr int CELL_HEIGHT = THUMB_HEIGHT + LABEL_HEIGHT + GAP;
constexpr uint32_t BACKGROUND = 0x202020;
constexpr uint32_t INK = 0xE0E0E0;

// A 5x7 pixel font for the labels: each glyph is seven rows of five bits, high bit left.
struct Glyph {
  char c;
  uint8_t rows[7];
};
constexpr Glyph FONT[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {'s', {0x00, 0x00, 0x0E, 0x10, 0x0E, 0x01, 0x1E}},
    {'#', {0x0A, 0x0A, 0x1F, 0x0A, 0x1F, 0x0A, 0x0A}},
};

// Draws `text` at twice the font's size with its top-left corner at (x, y); characters the
// font lacks are left blank.
void draw_label(Image sheet, int x, int y, const char* text) {
  for (; *text != '\0'; ++text, x += 12) {
    for (const Glyph& glyph : FONT) {
      if (glyph.c != *text) continue;
      for (int row = 0; row < 14; ++row) {
        for (int col = 0; col < 10; ++col) {
          if ((glyph.rows[row / 2] >> (4 - col / 2) & 1) == 0) continue;
          sheet.pixels[(y + row) * sheet.width + x + col] = INK;
        }
      }
    }
  }
}

// The frame at half size, each pixel the mean of a 2x2 box, with (x, y) its top-left corner.
void draw_thumbnail(Image sheet, int x, int y, Image frame) {
  for (int ty = 0; ty < THUMB_HEIGHT; ++ty) {
    const uint32_t* top = frame.pixels + 2 * ty * frame.width;
    const uint32_t* bottom = top + frame.width;
    uint32_t* out = sheet.pixels + (y + ty) * sheet.width + x;
    for (int tx = 0; tx < THUMB_WIDTH; ++tx) {
      uint32_t pixel = 0;
      for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t sum = (top[2 * tx] >> shift & 0xFF) + (top[2 * tx + 1] >> shift & 0xFF) +
                             (bottom[2 * tx] >> shift & 0xFF) +
                             (bottom[2 * tx + 1] >> shift & 0xFF);
        pixel |= (sum / 4) << shift;
      }
      out[tx] = pixel;
    }
  }
}

}  // namespace

double sheet_time(double start, double end, int fps) {
  return std::round((start + end) / 2 * fps) / fps;
}

std::string render_sheet(const std::string& path, int fps) {
  const auto blocks = timeline_blocks();
  const int count = static_cast<int>(blocks.size());
  const int rows = (count + COLUMNS - 1) / COLUMNS;
  Image sheet = gtex_create(COLUMNS * CELL_WIDTH + GAP, rows * CELL_HEIGHT + GAP, BACKGROUND);

  // The blocks' frames in the order of their times, all on one run of the show.
  std::vector<long> frames(count);
  long last = 0;
  for (int b = 0; b < count; ++b) {
    frames[b] = std::lround(sheet_time(blocks[b].start, blocks[b].end, fps) * fps);
    if (frames[b] > last) last = frames[b];
  }
  for (long k = 0; k <= last; ++k) {
    const double time = k / double(fps);
    render_frame(time);
    for (int b = 0; b < count; ++b) {
      if (frames[b] != k) continue;
      const int x = GAP + (b % COLUMNS) * CELL_WIDTH;
      const int y = GAP + (b / COLUMNS) * CELL_HEIGHT;
      draw_thumbnail(sheet, x, y, back_image);
      char label[48];
      std::snprintf(label, sizeof label, "#%d  %.3f s", blocks[b].number, time);
      draw_label(sheet, x + 2, y + THUMB_HEIGHT + 3, label);
    }
  }
  std::string problem = gtex_save_png(path.c_str(), sheet);
  gtex_free(sheet);
  return problem;
}
