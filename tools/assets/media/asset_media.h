// The asset kit's two media files: the forest clip and the soundtrack.
#pragma once

#include <string>

// Each writes one file and returns "" on success, else a one-line reason (no path prefix).
std::string write_forest_clip(const std::string& path);  // data/forest.avi
std::string write_soundtrack(const std::string& path);   // data/music/final.mp3
