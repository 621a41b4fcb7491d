// The contact sheet: one frame from the middle of each block of the timeline, half size,
// labelled with the block's number and demo time.
#pragma once

#include <string>

// Plays the show at `fps` up to the last block's frame and writes the sheet as a PNG at
// `path`. Returns "" or one line: the path and the reason.
std::string render_sheet(const std::string& path, int fps);

// The frame of the sheet for the block [start, end): its middle, moved onto the fps grid.
double sheet_time(double start, double end, int fps);
