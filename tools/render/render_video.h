// Capture of a range of the show to a video file with its music. The renderer plays the frames
// on the calling thread while the encoder works on a second one; the two meet in a small queue
// of preallocated frames. Ctrl+C (SIGINT) or SIGTERM stops the run cleanly: the frames written
// so far, with their music, become a playable file.
#pragma once

#include <string>

#include "driver/render_show.h"
#include "tools/render/render_encoder.h"

struct CaptureResult {
  std::string error;         // "" or one line; no file is left behind then
  int frames = 0;            // frames in the file
  bool interrupted = false;  // a stop signal ended the run early
};

// Plays the history of `range`, then its frames into the file of `settings` (whose fps and
// start are the range's), with a progress bar when standard error is a terminal.
CaptureResult capture_video(const FrameRange& range, const VideoSettings& settings);
