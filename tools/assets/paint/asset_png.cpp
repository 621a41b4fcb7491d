/*
 * Turns painted canvases into PNG files. save_pictures reseeds rand15 before painting each job, so
 * a picture's scatter depends only on the seed and its place in the list, and it stops at the
 * first failure. save_picture looks the relative path up in the manifest to pick RGB or RGBA.
 * write_png packs the float pixels into bytes and hands them to libpng's simplified API.
 */
#include "tools/assets/paint/asset_png.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/rand15.h"
#include "driver/manifest.h"
#include "tools/assets/pictures/asset_kit.h"

namespace {

png_byte channel(float v) {
  // Values outside 0..1 are clamped before rounding to the nearest of 256 steps, so 0.5 becomes
  // 128.
  return static_cast<png_byte>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

// The simplified libpng writer: the whole picture from one packed buffer.
std::string write_png(const std::string& path, const Canvas& canvas, bool alpha) {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  if (error) return "cannot create its folder: " + error.message();
  const int channels = alpha ? 4 : 3;
  std::vector<png_byte> packed(canvas.px.size() * channels);
  for (size_t i = 0; i < canvas.px.size(); ++i) {
    const Color& c = canvas.px[i];
    png_byte* p = &packed[i * channels];
    p[0] = channel(c.r);
    p[1] = channel(c.g);
    p[2] = channel(c.b);
    if (alpha) p[3] = channel(c.a);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(canvas.width);
  image.height = static_cast<png_uint_32>(canvas.height);
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  // A row stride of 0 lets libpng work out packed rows from the width and format.
  if (png_image_write_to_file(&image, path.c_str(), 0, packed.data(), 0, nullptr) == 0) {
    // The message is copied before png_image_free releases the image's state.
    std::string reason = image.message;
    png_image_free(&image);
    return reason;
  }
  return "";
}

std::string save_picture(const std::string& root, const char* rel, const Canvas& canvas) {
  const std::string path = root + "/" + rel;
  for (const ManifestEntry& entry : manifest_entries()) {
    if (std::strcmp(entry.path, rel) != 0) continue;
    const std::string problem = write_png(path, canvas, entry.alpha);
    // A failure is prefixed with the full path so the caller can report it directly.
    return problem.empty() ? "" : path + ": " + problem;
  }
  return path + ": not a picture of the manifest";
}

std::string save_pictures(const std::string& root, std::span<const PictureJob> jobs,
                          uint32_t seed) {
  for (const PictureJob& job : jobs) {
    // The seed is incremented per job, so each picture gets its own sequence.
    srand15(seed++);
    const std::string problem = save_picture(root, job.rel, job.paint());
    if (!problem.empty()) return problem;
  }
  return "";
}
