// The asset kit's groups: each writes its files under the data folder `root` and returns ""
// or one line "<path>: <reason>". Every group seeds its own random draws, so a group's bytes
// do not depend on which groups ran before it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "tools/assets/paint/asset_paint.h"

std::string write_meshes(const std::string& root);
std::string write_images(const std::string& root);       // images/: full-frame pictures
std::string write_text_plates(const std::string& root);  // text/: greetings, captions, credits
std::string write_textures(const std::string& root);     // textures/: 256x256 tiles
std::string write_strips(const std::string& root);       // spritebuffer/: strips and sprites

// Writes one picture of the manifest (`rel` as listed there, "images/bg4.png"), with an alpha
// channel exactly when the manifest says its scene blends it by alpha. Returns "" or
// "<path>: <reason>".
std::string save_picture(const std::string& root, const char* rel, const Canvas& canvas);

// One picture of a group: where it goes and what paints it.
struct PictureJob {
  const char* rel;
  Canvas (*paint)();
};

// Paints and saves each job in order; job k draws its random numbers from rand15 seeded with
// seed + k. Returns "" or the first problem.
std::string save_pictures(const std::string& root, std::span<const PictureJob> jobs, uint32_t seed);
