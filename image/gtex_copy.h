// Whole-image copies. Images are passed by value, destination first; nothing is clipped
// unless a routine says so, and the caller guarantees the sizes.
#pragma once

#include "image/gtex.h"

// dst[i] = src[i] for src.count pixels, all four bytes.
void gtex_copy(Image dst, Image src);

// Copies the 512x288 work area into the 512x384 screen starting at row 48, leaving the
// letterbox bands above and below untouched.
void gtex_copy_letterbox(Image dst, Image src);
