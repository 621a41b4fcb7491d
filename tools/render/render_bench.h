// Frame times per block of the timeline on a fixed-step run, beside the time of copying one
// frame with memcpy measured in the same run.
#pragma once

#include <vector>

#include "driver/render_show.h"

// Plays the range without writing pictures and prints, per block, the frames it drew and the
// median, 99th percentile and maximum time of those frames' scene steps, and the 99th
// percentile of the processor time they took (which leaves out the moments a shared machine
// gave the processor to others); a frame where several blocks draw counts in each. Beside
// them, the median and 99th percentile time of handing each frame on (a copy, or the flash
// limiter under calm). `csv` prints comma-separated values instead of a table.
void render_bench(const FrameRange& range, bool csv);

// The value below which `fraction` of the sorted, non-empty times lie (nearest rank).
double percentile(const std::vector<double>& sorted, double fraction);
