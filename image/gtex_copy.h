// Whole-image copies. Images are passed by value, destination first; nothing is clipped
// unless a routine says so, and the caller guarantees the sizes.
#pragma once

#include <cstdint>

#include "image/gtex.h"

// dst[i] = src[i] for src.count pixels, all four bytes.
void gtex_copy(Image dst, Image src);

// Copies the 512x288 work area into the 512x384 screen starting at row 48, leaving the
// letterbox bands above and below untouched.
void gtex_copy_letterbox(Image dst, Image src);

// Copies every src pixel whose whole word, alpha included, differs from `key`.
void gtex_copy_key(Image dst, Image src, uint32_t key);

// Copies a src pixel only when none of its channels equals its key byte (blue k0, green k1,
// red k2; only the low bytes count): with keys 255, 255, 255 any saturated channel is a hole.
void gtex_copy_key_rgb(Image dst, Image src, int k0, int k1, int k2);

// Places src with its top-left corner at (x, y) in dst, all four bytes; only pixels that land
// inside dst are written, so a row cut at one side never wraps onto the next row.
void gtex_blit(Image dst, Image src, int x, int y);
