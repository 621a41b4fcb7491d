// Neighbourhood filters: the horizontal box blur, the in-place radial zoom that drags the
// picture outward into streaks of light, and the round magnifying lens with its table.
#pragma once

#include <cstdint>

#include "core/fixed16.h"
#include "image/gtex.h"

// Horizontal box blur of src into dst (same size), 2 radius + 1 pixels wide, in running sums
// so the cost does not depend on the radius. The window is cut at the row ends while the
// divisor stays, so the first and last radius pixels of a row come out darker. Alpha
// becomes 0. A negative radius blurs as radius 0. dst may be src: pixels are read and
// written in pixel order, so the trailing edge of the window then reads blurred pixels.
void gtex_blur_h(Image dst, Image src, int radius);

// The blur with the scalar reference sums and with SSE2 sums that give the same pixels when
// dst is not src; gtex_blur_h picks one once, and the scalar one for a blur in place.
void gtex_blur_h_scalar(Image dst, Image src, int radius);
void gtex_blur_h_sse2(Image dst, Image src, int radius);

// One quarter of the radial zoom: walks rows from y0 towards y1 and, within each row,
// columns from x0 towards x1 (a target at or below the start is included, one above is not),
// replacing each pixel of the 512x288 work area it meets by a bilinear sample of the image
// at (x + (x - x0) s, y + (y - y0) s), s = scale / 65536. Coordinates outside the area are
// not visited, and a sample outside it repeats the most recently fetched position (the
// pass starts from its start point, held inside the area).
void gtex_zoom_quadrant(Image img, int x0, int y0, int x1, int y1, fixed16 scale);

// The same pass with the scalar reference mix and with an SSE2 mix that gives the same
// pixels; gtex_zoom_quadrant picks one once.
void gtex_zoom_quadrant_scalar(Image img, int x0, int y0, int x1, int y1, fixed16 scale);
void gtex_zoom_quadrant_sse2(Image img, int x0, int y0, int x1, int y1, fixed16 scale);

// In-place radial zoom of a 512-wide image about (cx, cy): four quadrant passes, each from
// the centre outward, so a negative scale smears the picture outward into radial streaks.
// Alpha becomes 0. Centres outside the work area are safe.
void gtex_radial_zoom(Image img, int cx, int cy, double scale);

// The lens is a 100 x 100 box; table entries are the displacement each box pixel samples.
inline constexpr int LENS_SIZE = 100;
inline constexpr int LENS_RADIUS = 50;

struct LensOffset {
  int32_t dx = 0;
  int32_t dy = 0;
};

// Row-major by (row, column) of the box, filled by lens_table_init.
extern LensOffset lens_table[LENS_SIZE * LENS_SIZE];

// Fills lens_table once at start-up: zero at distance 50 and beyond, otherwise the offset
// pulls each pixel's sample toward the centre in proportion to its nearness to the rim.
void lens_table_init();

// Magnifying lens centred on (cx, cy): dst's 100 x 100 box around the centre takes src
// displaced by lens_table, then src receives all of dst (dst and src of the same size).
// Box pixels whose target or source falls outside the image are skipped.
void gtex_lens(Image dst, Image src, int cx, int cy);
