#include "raster/viewport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

FrameGeometry viewport;
ZBuffer zbuffer;

// A second call (tests resize the frame) releases the previous depth buffer first. A size that
// is not positive or whose pixel count does not fit 32 bits ends the process, as an allocation
// failure does: nothing could be drawn into such a frame.
int set_viewport(int width, int height) {
  const int64_t count = static_cast<int64_t>(width) * height;
  if (width <= 0 || height <= 0 || count > INT32_MAX) {
    std::fprintf(stderr, "set_viewport: invalid frame size %dx%d\n", width, height);
    std::exit(1);
  }
  int32_t* cells = new (std::nothrow) int32_t[count];
  if (cells == nullptr) {
    std::fprintf(stderr, "set_viewport: out of memory for a %dx%d depth buffer\n", width, height);
    std::exit(1);
  }
  // Every cell starts empty, so the first depth test at each pixel passes.
  for (int64_t i = 0; i < count; ++i) cells[i] = ZBUFFER_EMPTY;
  delete[] zbuffer.cells;
  zbuffer.cells = cells;
  viewport.width = width;
  viewport.height = height;
  viewport.half_width = width / 2;
  viewport.half_height = height / 2;
  viewport.pixel_count = static_cast<int32_t>(count);
  return 0;
}
