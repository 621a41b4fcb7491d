/*
 * Renders the window icon at each icon-theme size into a canvas and writes it as a PNG, stopping
 * at the first failed write.
 */
#include "tools/assets/pictures/asset_icons.h"

#include <vector>

#include "platform/window_icon.h"
#include "tools/assets/paint/asset_png.h"

namespace {

// 0xAARRGGBB with straight alpha, as the window icon is drawn, onto a canvas.
Canvas icon_canvas(int size) {
  const std::vector<uint32_t> pixels = window_icon(size);
  Canvas canvas = canvas_make(size, size, Color{});
  for (size_t i = 0; i < pixels.size(); ++i) {
    // The shift picks one byte of 0xAARRGGBB and scales it to 0..1, so 0x80FF0000 becomes red 1.0
    // and alpha 128/255, about 0.5.
    const auto channel = [&](int shift) { return float((pixels[i] >> shift) & 0xFF) / 255.0f; };
    canvas.px[i] = Color{channel(16), channel(8), channel(0), channel(24)};
  }
  return canvas;
}

}  // namespace

std::string write_icons(const std::string& root) {
  for (const int size : ICON_SIZES) {
    const std::string side = std::to_string(size);
    const std::string path = root + "/" + side + "x" + side + "/apps/tolvek.png";
    const std::string problem = write_png(path, icon_canvas(size), true);
    // Later sizes are not written once one fails.
    if (!problem.empty()) return path + ": " + problem;
  }
  return "";
}
