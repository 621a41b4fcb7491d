// Contact sheets: half-size frames of the show, four to a row, each labelled with the number of
// the block on top and the demo time. Either one frame of each block's main content, or one
// frame every so many seconds of the whole show.
#pragma once

#include <string>

// The shortest step of a sheet of the whole show: 486 frames, a picture of about 86 MB.
inline constexpr double SHEET_MIN_STEP = 0.5;

// Plays the show at `fps` up to the sheet's last frame and writes the sheet as a PNG at `path`:
// one frame per block when `every` is 0, else the frames at 0, every, 2 every, ... below the
// show's end. Returns "" or one line: the path and the reason.
std::string render_sheet(const std::string& path, int fps, double every);

// The demo time of the frame that shows block `number`'s main content: inside its interval,
// clear of its fades, not black.
double sheet_time(int number);

// The number of the last block in testing order that draws at `time` (the one on top), or 0.
int top_block(double time);
