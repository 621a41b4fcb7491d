/*
 * Creates, fills and frees images, and builds the shared row-offset table and scratch image, which
 * gtex_init must set up before any image routine runs.
 */
#include "image/gtex.h"

#include <cstdio>
#include <cstdlib>
#include <new>

int32_t gtex_row_offset[FRAME_HEIGHT];
Image gtex_scratch_image;

Image gtex_create(int width, int height, uint32_t fill) {
  Image image;
  image.width = width;
  image.height = height;
  image.count = width * height;
  image.byteCount = image.count * 4;
  // At least one pixel is allocated, so a zero or negative size still yields a deletable buffer
  // that fill leaves untouched.
  image.pixels = new (std::nothrow) uint32_t[image.count > 0 ? image.count : 1];
  if (image.pixels == nullptr) {
    std::fprintf(stderr, "gtex_create: out of memory for a %dx%d image\n", width, height);
    std::exit(1);
  }
  image.bytes = reinterpret_cast<uint8_t*>(image.pixels);
  gtex_fill(image, fill);
  return image;
}

void gtex_free(Image& image) {
  delete[] image.pixels;
  image = Image{};
}

void gtex_fill(Image image, uint32_t value) {
  for (int32_t i = 0; i < image.count; ++i) image.pixels[i] = value;
}

void gtex_init() {
  // For example, row 2 starts at 1024 in a 512-wide frame.
  for (int y = 0; y < FRAME_HEIGHT; ++y) gtex_row_offset[y] = y * FRAME_WIDTH;
  gtex_scratch_image = gtex_create(FRAME_WIDTH, FRAME_HEIGHT, 0);
}
