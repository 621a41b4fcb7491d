// The working images and pictures the show is built on at start-up, and their release.
#pragma once

#include <string>

#include "image/gtex.h"

// The frame handed to presentation (512x384, letterbox bands black) and the 512x288 work area
// the scenes compose into.
extern Image screen_image;
extern Image back_image;

// The picture shown once while the video and the music are opened.
extern Image intro_image;
inline constexpr const char* INTRO_PICTURE = "data/images/introscreen.png";

// Builds every working image and loads the pictures; a picture that cannot be loaded or does
// not fit ends the process with one line on standard error and exit code 1.
void build_show_data();

// Frees every image made by build_show_data, each once.
void release_show_images();

// Empty when `picture` fits the 512x288 work area it is copied into pixel for pixel, else one
// line naming the file and why it does not.
std::string intro_picture_error(const char* path, Image picture);
