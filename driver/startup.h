// The working images and pictures the show is built on at start-up, and their release.
#pragma once

#include "image/gtex.h"

// The frame handed to presentation (512x384, letterbox bands black) and the 512x288 work area
// the scenes compose into.
extern Image screen_image;
extern Image back_image;

// The picture shown once while the video and the music are opened.
extern Image intro_image;
inline constexpr const char* DATA_ROOT = "data";
inline constexpr const char* INTRO_PICTURE = "data/images/introscreen.png";
inline constexpr const char* VIDEO_CLIP = "data/forest.avi";
inline constexpr const char* MUSIC_FILE = "data/music/final.mp3";

// The video clip's picture, kept for the scenes (black when the clip could not be opened).
extern Image video_image;

// Checks every data file against the manifest, then builds every working image and loads the
// pictures; a file that is missing or does not fit ends the process with one line on standard
// error and exit code 1.
void build_show_data();

// Frees every image made by build_show_data, each once.
void release_show_images();
