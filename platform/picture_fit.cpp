/*
 * Places a picture in a screen area at the largest size that keeps its shape, centred in the area.
 */
#include "platform/picture_fit.h"

#include <algorithm>
#include <cstdint>

DisplayRect picture_fit(int width, int height, int area_width, int area_height) {
  // Any size of zero or below gives the default DisplayRect, which also keeps the divisions below
  // from dividing by zero.
  if (width <= 0 || height <= 0 || area_width <= 0 || area_height <= 0) return {};
  int fit_width = width, fit_height = height;
  // Whole-number scale first. A 512x384 picture in 1920x1080 gives min(3, 2) = 2, so it becomes
  // 1024x768 at left 448, top 156.
  const int factor = std::min(area_width / width, area_height / height);
  if (factor >= 1) {
    fit_width *= factor;
    fit_height *= factor;
  } else if (int64_t(area_width) * height <= int64_t(area_height) * width) {
    // Narrower than the picture's shape: full width, height in proportion (64-bit product).
    fit_width = area_width;
    fit_height = static_cast<int>(int64_t(area_width) * height / width);
  } else {
    fit_height = area_height;
    fit_width = static_cast<int>(int64_t(area_height) * width / height);
  }
  const int left = (area_width - fit_width) / 2, top = (area_height - fit_height) / 2;
  return {left, top, left + fit_width, top + fit_height};
}
