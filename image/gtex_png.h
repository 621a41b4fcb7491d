// PNG pictures into Images of 0xAARRGGBB pixels, through libpng.
//
// Every colour type and bit depth is brought to 8-bit RGB or RGBA: palettes and grey below
// 8 bits are expanded, a transparency chunk becomes an alpha channel, 16-bit samples keep
// their high byte, grey becomes RGB. RGB pictures load with alpha 0, RGBA ones keep alpha
// in the top byte.
#pragma once

#include <string>

#include "image/gtex.h"

// An Image on success (error empty), or why the file could not be loaded (image empty).
struct PngResult {
  Image image;
  std::string error;
};

// Decodes one PNG file without printing or exiting. On failure nothing stays allocated and
// `error` is one line: the path, a colon and the reason.
PngResult gtex_decode_png(const char* path);

// Writes the picture as an 8-bit RGB PNG (the alpha byte is left out). Returns "" or one line:
// the path, a colon and the reason.
std::string gtex_save_png(const char* path, Image image);

// Start-up loader: prints "gtex_load_png(<path>)" before opening the file and "file loaded"
// after decoding it; on failure prints the error line on standard error and exits with code 1.
Image gtex_load_png(const char* path);
