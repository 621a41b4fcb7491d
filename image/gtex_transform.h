// Pixel-moving transforms: wrap-around scrolls, random jitter, vertical flip, grey noise and
// a rectangle stretched over a whole image. Images by value, destination first; the caller
// keeps the sizes consistent (the scrolls and jitters step both images by one width), and
// dst and src are distinct images unless a routine works in place.
#pragma once

#include "image/gtex.h"

// Moves the picture up by r = max(0, trunc(fmod(offset, src.height))) rows with wrap-around:
// dst row y = src row (r + y) mod src.height, dst.width pixels each. A negative offset does
// not scroll the other way; it leaves the picture unmoved. Does nothing when src has no rows.
void gtex_scroll_v(Image dst, Image src, int offset);

// As gtex_scroll_v for a narrow strip: dst(x + i, y) = src(i, (r + y) mod src.height) for
// i < src.width. Columns that would fall outside dst are not written.
void gtex_scroll_v_strip(Image dst, Image src, int x, int offset);

// Moves every row right by r = max(0, trunc(fmod(offset, dst.width))) columns with
// wrap-around. Both images must have dst's width. Does nothing when dst has no columns.
void gtex_scroll_h(Image dst, Image src, int offset);

// Shakes rows sideways: each pixel but the last row and column takes src at
// x + amount - (rand15() mod (2 amount + 1)), raised to 0; positions outside the work area
// leave dst as it was. One draw per pixel, row by row. amount >= 0.
void gtex_jitter_x(Image dst, Image src, int amount);

// As gtex_jitter_x in both directions: two draws per pixel, the row offset first, then the
// column offset; a sample outside the work area leaves the dst pixel unchanged.
void gtex_jitter_xy(Image dst, Image src, int amount);

// Turns img upside down through gtex_scratch_image. img holds at most 512 x 288 pixels;
// a larger image is left as it is.
void gtex_flip_v(Image img);

// Grey noise: one draw c = rand15() mod range per four pixels, written as the grey levels
// c, c - 64, c + 32 and c + 159 (each mod 256, alpha 0). When count is not a multiple of 4
// the last draw fills only the pixels that remain. A range of 0 gives c = 0 (still drawing,
// so the random sequence stays the same).
void gtex_noise(Image dst, int range);

// Maps src's rectangle [x0, x1) x [y0, y1) onto all of dst by nearest sample, stepping the
// source position with 32-bit float sums and truncating. The rectangle must lie inside src.
void gtex_stretch(Image dst, Image src, int x0, int y0, int x1, int y1);
