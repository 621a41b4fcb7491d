#include "image/gtex_filter.h"

#include <algorithm>
#include <cmath>

#include "image/gtex_copy.h"

LensOffset lens_table[LENS_SIZE * LENS_SIZE];

namespace {

// Channel c (shift 16 red, 8 green, 0 blue) of a 0xAARRGGBB pixel.
int channel(uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 255); }

// a + floor((b - a) w / 256) per channel, for w in 0..256: written as
// (a (256 - w) + b w) >> 8, whose terms are never negative and stay below 2^16 per channel,
// so red and blue share one multiply and green takes another. Alpha becomes 0.
uint32_t lerp_channels(uint32_t a, uint32_t b, uint32_t w) {
  const uint32_t rb = (((a & 0x00FF00FF) * (256 - w) + (b & 0x00FF00FF) * w) >> 8) & 0x00FF00FF;
  const uint32_t g = (((a & 0x0000FF00) * (256 - w) + (b & 0x0000FF00) * w) >> 8) & 0x0000FF00;
  return rb | g;
}

// The coordinates one quadrant walk visits, clipped to [0, limit): inclusive first and last,
// stepped by step; count is 0 when nothing lies inside. A walk toward a target at or below
// its start steps down and includes the target; one toward a larger target stops before it.
// Counting start == target as a downward walk lets the passes toward 0 take column or row 0
// when the centre is at 1, so the four passes still cover every pixel exactly once.
struct Walk {
  int first;
  int step;
  int count;
};

Walk clipped_walk(int from, int to, int limit) {
  if (to <= from) {
    const int first = std::min(from, limit - 1);
    const int last = std::max(to, 0);
    return {first, -1, std::max(0, first - last + 1)};
  }
  const int first = std::max(from, 0);
  const int last = std::min(to - 1, limit - 1);
  return {first, 1, std::max(0, last - first + 1)};
}

// A coordinate difference as 16.16, wrapping as the 32-bit shift does for huge distances.
fixed16 to_fixed16(int value) { return static_cast<fixed16>(static_cast<uint32_t>(value) << 16); }

// Where one column (or row) of a quadrant walk samples: the sample coordinate t, whose
// neighbour t - 1 is read too, and the 8-bit weight between the two.
struct ZoomTap {
  int32_t at;
  uint32_t weight;
  bool inside;  // t - 1 and t both lie in [0, limit)
};

// The taps of a walk from `start`: the offset (start - coordinate) scaled in 16.16, whose
// floor moves the sample and whose next 8 bits weigh the two neighbours.
void zoom_taps(const Walk& walk, int start, fixed16 scale, int limit, ZoomTap* taps) {
  for (int n = 0, c = walk.first; n < walk.count; ++n, c += walk.step) {
    const fixed16 m = mul16(to_fixed16(start - c), scale);
    const int at = c - (m >> 16);  // arithmetic shift: floor
    taps[n] = {at, static_cast<uint32_t>((m >> 8) & 255), at >= 1 && at < limit};
  }
}

}  // namespace

void gtex_blur_h(Image dst, Image src, int radius) {
  radius = std::max(radius, 0);
  const uint32_t weight = 65536 / (2 * radius + 1);  // fixed16 reciprocal of the window
  const int width = src.width;
  // Pixels are read and written one by one in pixel order, so dst may be src: the sums then
  // take back pixels already blurred, as the in-place filter always did.
  for (int y = 0; y < src.height; ++y) {
    const uint32_t* in = src.pixels + y * width;
    uint32_t* out = dst.pixels + y * width;
    uint32_t red = 0, green = 0, blue = 0;
    const int preload = std::min(radius, width);
    for (int i = 0; i < preload; ++i) {
      red += channel(in[i], 16);
      green += channel(in[i], 8);
      blue += channel(in[i], 0);
    }
    for (int x = 0; x < width; ++x) {
      if (x > radius) {
        const uint32_t leaving = in[x - radius - 1];
        red -= channel(leaving, 16);
        green -= channel(leaving, 8);
        blue -= channel(leaving, 0);
      }
      if (x + radius < width) {
        const uint32_t entering = in[x + radius];
        red += channel(entering, 16);
        green += channel(entering, 8);
        blue += channel(entering, 0);
      }
      out[x] = (((red * weight) >> 16) << 16) | (((green * weight) >> 16) << 8) |
               ((blue * weight) >> 16);
    }
  }
}

void gtex_zoom_quadrant(Image img, int x0, int y0, int x1, int y1, fixed16 scale) {
  const Walk rows = clipped_walk(y0, y1, FRAME_HEIGHT);
  const Walk columns = clipped_walk(x0, x1, FRAME_WIDTH);
  // The offsets depend on the column alone or the row alone: computed once per pass.
  ZoomTap column_taps[FRAME_WIDTH], row_taps[FRAME_HEIGHT];
  zoom_taps(columns, x0, scale, FRAME_WIDTH, column_taps);
  zoom_taps(rows, y0, scale, FRAME_HEIGHT, row_taps);
  // Samples outside the area repeat the last fetched position; before the first fetch that
  // is the pass's start point, held inside the area (in every scene use the first sample is
  // that point itself, fetched fresh).
  int32_t last =
      gtex_row_offset[std::clamp(y0, 0, FRAME_HEIGHT - 1)] + std::clamp(x0, 0, FRAME_WIDTH - 1);
  const auto fetch = [&](int column, int row) {
    if (in_view(column, row)) last = gtex_row_offset[row] + column;
    return img.pixels[last];
  };
  uint32_t* const pixels = img.pixels;
  for (int ny = 0, y = rows.first; ny < rows.count; ++ny, y += rows.step) {
    const ZoomTap row = row_taps[ny];
    const int u = row.at;
    uint32_t* const out = pixels + gtex_row_offset[y];
    for (int nx = 0, x = columns.first; nx < columns.count; ++nx, x += columns.step) {
      const ZoomTap column = column_taps[nx];
      const int t = column.at;
      // The samples lie nearer the start than (x, y) and may have been written earlier in this
      // pass: reading them back drags the picture into streaks, so the walk stays sequential.
      // Inside the area the four samples are plain reads; at its edges they go through fetch.
      uint32_t p, q, r, s;
      if (row.inside && column.inside) {
        const uint32_t* below = pixels + gtex_row_offset[u] + t;
        const uint32_t* above = below - FRAME_WIDTH;
        p = below[0], q = below[-1], r = above[0], s = above[-1];
        last = gtex_row_offset[u - 1] + t - 1;
      } else {
        p = fetch(t, u), q = fetch(t - 1, u), r = fetch(t, u - 1), s = fetch(t - 1, u - 1);
      }
      out[x] = lerp_channels(lerp_channels(p, q, column.weight), lerp_channels(r, s, column.weight),
                             row.weight);
    }
  }
}

void gtex_radial_zoom(Image img, int cx, int cy, double scale) {
  const fixed16 s = static_cast<fixed16>(std::trunc(scale * 65536 + 0.5));  // to 16.16
  // The order of the passes shapes the streaks: each reads pixels the earlier ones moved.
  gtex_zoom_quadrant(img, cx, cy - 1, FRAME_WIDTH, 0, s);
  gtex_zoom_quadrant(img, cx - 1, cy - 1, 0, 0, s);
  gtex_zoom_quadrant(img, cx, cy, FRAME_WIDTH, FRAME_HEIGHT, s);
  gtex_zoom_quadrant(img, cx - 1, cy, 0, FRAME_HEIGHT, s);
}

void lens_table_init() {
  for (int i = 0; i < LENS_SIZE; ++i) {
    const int dy0 = i - LENS_RADIUS;
    for (int k = 0; k < LENS_SIZE; ++k) {
      const int dx0 = k - LENS_RADIUS;
      const int d = static_cast<int>(std::trunc(std::sqrt(dx0 * dx0 + dy0 * dy0)));
      LensOffset entry;
      if (d < LENS_RADIUS) {
        // 1 at the centre falling to 0 at the rim, negated: samples lie toward the centre.
        const double f = (1 - d * 0.02) * -1;
        entry.dx = static_cast<int32_t>(std::trunc(dx0 * f));
        entry.dy = static_cast<int32_t>(std::trunc(dy0 * f));
      }
      lens_table[i * LENS_SIZE + k] = entry;
    }
  }
}

void gtex_lens(Image dst, Image src, int cx, int cy) {
  const int width = src.width;
  const int height = src.height;
  for (int row = 0; row < LENS_SIZE; ++row) {
    const int y = cy - LENS_RADIUS + row;
    if (y < 0 || y >= height) continue;
    for (int column = 0; column < LENS_SIZE; ++column) {
      const int x = cx - LENS_RADIUS + column;
      const LensOffset offset = lens_table[row * LENS_SIZE + column];
      const int sx = x + offset.dx;
      const int sy = y + offset.dy;
      // A centre too near an edge would reach outside the images; those pixels are skipped.
      if (x < 0 || x >= width || sx < 0 || sx >= width || sy < 0 || sy >= height) continue;
      dst.pixels[y * width + x] = src.pixels[sy * width + sx];
    }
  }
  gtex_copy(src, dst);
}
