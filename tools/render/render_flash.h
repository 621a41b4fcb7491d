// The flash report: the range played on the fixed-step clock, every frame as a viewer sees it
// measured against the WCAG 2.x flash thresholds.
#pragma once

#include "driver/render_show.h"

// Plays the range (after its history, of which the last second is measured too) and prints
// each stretch where at least a quarter of the picture made more than 3 flashes within one
// second: start, end, kind, the most flashes a quarter made in one second, and the largest
// share of the picture over the limit. Under calm, the stretches the limiter changed follow.
// The last line is the verdict.
void render_flash_report(const FrameRange& range);
