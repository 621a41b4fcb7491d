// The start-up sequence: every object the show draws with, built once before the first frame,
// and the release of the images at the end.
#pragma once

#include <cstdint>
#include <string>

#include "image/gtex.h"

// The frame handed to presentation: 512x384, the work area letterboxed at row 48.
extern Image screen_image;

// The data folder the programs read, relative to the working directory, and its files that
// are opened by name after start-up (relative to the data folder, as the manifest lists them).
inline constexpr const char* DATA_ROOT = "data";
inline constexpr const char* INTRO_PICTURE = "images/introscreen.png";
inline constexpr const char* VIDEO_CLIP = "forest.avi";
inline constexpr const char* MUSIC_FILE = "music/final.mp3";

// Checks every file under `root` against the manifest (a missing or unfit file ends the
// process with one line on standard error and exit code 1), then, in this order: the strands
// with their traces and the seeding of the random generator with `seed`, the viewport and clip
// rectangle, the metaballs and their lights, the 2D tables, the two meshes, the four grids,
// the working images, every picture in manifest order, and the line drawings.
void build_show_data(const std::string& root, uint32_t seed);

// Frees every image build_show_data made, and the clip's picture, each once.
void release_show_images();
