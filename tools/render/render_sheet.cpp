#include "tools/render/render_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "driver/demo_main.h"
#include "driver/hand_on.h"
#include "driver/render_show.h"
#include "image/gtex_png.h"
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

// One cell of the sheet: the frame k / fps it shows and the block named in its label.
struct Cell {
  long frame;
  int block;
};

// Main content of each block, indexed by block number (1 to 21): a moment away from the fades in
// and out, where the block's picture is whole (a greeting crossing, a caption at full strength, the
// tunnel between its pulses). Blocks 6 and 12 are fades through and through: an early frame of
// each.
// clang-format off
constexpr double MAIN_CONTENT[] = {
    0,
    9.0,   25.5,  41.0,  73.0,  91.35, 79.4,  121.0, 119.0, 128.433, 137.1, 142.5,
    144.1, 152.1, 160.1, 169.0, 170.7, 184.0, 193.5, 211.0, 225.0,   235.5,
};
// clang-format on

long frame_of(double time, int fps) { return std::lround(time * fps); }

std::vector<Cell> block_cells(int fps) {
  std::vector<Cell> cells;
  for (const TimelineBlock& block : timeline_blocks()) {
    cells.push_back({frame_of(sheet_time(block.number), fps), block.number});
  }
  return cells;
}

std::vector<Cell> every_cells(double every, int fps) {
  std::vector<Cell> cells;
  for (long k = 0; k * every < SHOW_LENGTH; ++k) {
    const long frame = frame_of(k * every, fps);
    if (frame / double(fps) < SHOW_LENGTH) cells.push_back({frame, top_block(frame / double(fps))});
  }
  return cells;
}

}  // namespace

double sheet_time(int number) { return MAIN_CONTENT[number]; }

int top_block(double time) {
  int top = 0;
  for (const TimelineBlock& block : timeline_blocks()) {
    if (block_holds(block, static_cast<float>(time))) top = block.number;
  }
  return top;
}

std::string render_sheet(const std::string& path, int fps, double every) {
  const std::vector<Cell> cells = every > 0 ? every_cells(every, fps) : block_cells(fps);
  const int count = static_cast<int>(cells.size());
  const int rows = (count + COLUMNS - 1) / COLUMNS;
  Image sheet = gtex_create(COLUMNS * CELL_WIDTH + GAP, rows * CELL_HEIGHT + GAP, BACKGROUND);

  // All cells on one run of the show, in the order of their frames.
  long last = 0;
  for (const Cell& cell : cells) last = std::max(last, cell.frame);
  for (long k = 0; k <= last; ++k) {
    render_frame(k / double(fps));
    for (int c = 0; c < count; ++c) {
      if (cells[c].frame != k) continue;
      const int x = GAP + (c % COLUMNS) * CELL_WIDTH;
      const int y = GAP + (c / COLUMNS) * CELL_HEIGHT;
      draw_thumbnail(sheet, x, y, shown_picture());
      char label[48];
      std::snprintf(label, sizeof label, "#%d  %.3f s", cells[c].block, k / double(fps));
      draw_label(sheet, x + 2, y + THUMB_HEIGHT + 3, label);
    }
  }
  std::string problem = gtex_save_png(path.c_str(), sheet);
  gtex_free(sheet);
  return problem;
}
