// The video texture: one clip opened at start-up whose frames are decoded on request into an
// Image, and the clock the video scene chooses frames with.
#pragma once

#include <cstdint>

#include "image/gtex.h"
#include "image/video_file.h"

// The open clip, process-wide, set by video_open. Stream or decoder stay null when they
// failed to open; frameCount and msPerFrame are 0 without a stream.
struct VideoState {
  VideoStream* stream = nullptr;
  FrameDecoder* decoder = nullptr;
  VideoStreamInfo info{};
  int32_t width = 0;
  int32_t height = 0;
  int32_t frameCount = 0;
  int32_t msPerFrame = 0;  // duration of the stream in ms / frameCount, integer division
};

extern VideoState video_state;

// Size of the black picture handed out when the clip cannot be opened: the part of a frame
// the video scene shows.
inline constexpr int VIDEO_FALLBACK_WIDTH = 256;
inline constexpr int VIDEO_FALLBACK_HEIGHT = 144;

// Opens the clip and its frame decoder and returns a black Image of the frame size for
// video_frame to draw into. A clip that cannot be opened shows the box "Failed to open avi
// stream" and yields a black 256x144 Image; a decoder that cannot be created shows "Failed to
// open AVI frame". Either way the reason goes to standard error and the show goes on. Opening
// again releases the previous clip.
Image video_open(const char* path);

// Decodes frame `frame` (0-based) into dst, the Image video_open returned. Without a decoder,
// or for a frame that cannot be decoded, dst is left as it was.
void video_frame(Image dst, int frame);

// Writes a packed 24-bit bitmap into dst: pixel k of the rows, read bottom row first, goes to
// dst pixel count - 1 - k, so bottom-up rows come out upright and mirrored left to right.
// Each row's padding to 4 bytes is skipped. A bitmap of another size than dst is ignored.
void video_convert_frame(Image dst, const BitmapInfoHeader* bitmap);

// The video scene's clock: milliseconds of clip played and the tick reading of the previous
// update (0 at start, so the first update starts the clip at frame 0).
struct VideoClock {
  int32_t clock = 0;
  uint32_t previousTick = 0;
};

// Adds the ticks (ms) elapsed from the previous update to `now`, keeps `again` as the new
// previous reading, and returns the frame the clock stands on. At or past the last frame both
// the frame and the clock restart at 0; the time left over is dropped.
int video_clock_advance(VideoClock& clock, uint32_t now, uint32_t again, int32_t frameCount,
                        int32_t msPerFrame);

// The scene's step: advances the clock by the ticks since its previous update and returns the
// frame of the open clip to show.
int video_clock_next(VideoClock& clock);

// Where video_clock_next reads its ticks (milliseconds, wrapping at 2^32): the monotonic clock
// unless a reader is installed (a fixed-step run feeds the demo time); nullptr brings the
// monotonic clock back.
using TickReader = uint32_t (*)();
void video_install_tick_reader(TickReader reader);
