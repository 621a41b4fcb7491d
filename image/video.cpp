#include "image/video.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "core/error_report.h"

VideoState video_state;

namespace {

// Milliseconds of the monotonic clock, wrapping at 2^32 like a tick count.
uint32_t tick_count() {
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

TickReader tick_reader = tick_count;

// Shows the failure's box and its reason, one line on standard error.
void report(const char* message, const std::string& reason) {
  report_error("Error", message);
  std::fprintf(stderr, "%s\n", reason.c_str());
}

}  // namespace

Image video_open(const char* path) {
  video_decoder_close(video_state.decoder);
  video_stream_close(video_state.stream);
  video_state = VideoState{};

  std::string error;
  video_state.stream = video_stream_open(path, error);
  if (video_state.stream == nullptr) {
    report("Failed to open avi stream", error);
    return gtex_create(VIDEO_FALLBACK_WIDTH, VIDEO_FALLBACK_HEIGHT, 0);
  }
  video_state.info = video_stream_info(video_state.stream);
  video_state.width = video_state.info.right - video_state.info.left;
  video_state.height = video_state.info.bottom - video_state.info.top;
  Image image = gtex_create(video_state.width, video_state.height, 0);

  video_state.frameCount = video_state.info.length;
  if (video_state.frameCount > 0) {
    video_state.msPerFrame =
        video_stream_sample_to_time(video_state.stream, video_state.frameCount) /
        video_state.frameCount;
  }
  video_state.decoder = video_decoder_open(video_state.stream, error);
  if (video_state.decoder == nullptr) report("Failed to open AVI frame", error);
  return image;
}

void video_frame(Image dst, int frame) {
  if (video_state.decoder == nullptr) return;
  const BitmapInfoHeader* bitmap = video_decoder_frame(video_state.decoder, frame);
  if (bitmap != nullptr) video_convert_frame(dst, bitmap);
}

// The pixel rows follow the header and its colour table. Reading the rows as one packed run
// would shear every row whose length is not a multiple of 4 bytes, so each row starts at its
// padded offset; the write order is the packed reading's: last pixel of dst first.
void video_convert_frame(Image dst, const BitmapInfoHeader* bitmap) {
  if (bitmap->width != dst.width || bitmap->height != dst.height) return;
  const uint8_t* rows =
      reinterpret_cast<const uint8_t*>(bitmap) + bitmap->size + bitmap->colorsUsed * 4;
  const int32_t row_bytes = bitmap_row_bytes(dst.width);
  uint32_t* out = dst.pixels + dst.count - 1;
  for (int32_t y = 0; y < dst.height; ++y) {
    const uint8_t* src = rows + y * row_bytes;
    for (int32_t x = 0; x < dst.width; ++x, src += 3) {
      *out-- = uint32_t(src[2]) << 16 | uint32_t(src[1]) << 8 | src[0];
    }
  }
}

// The clock sums in 64 bits: the first update adds a whole tick reading, which may pass the
// 32-bit range, and must then wrap the clip to frame 0 rather than give a negative frame.
int video_clock_advance(VideoClock& clock, uint32_t now, uint32_t again, int32_t frameCount,
                        int32_t msPerFrame) {
  int64_t played = int64_t(clock.clock) + uint32_t(now - clock.previousTick);
  clock.previousTick = again;
  // Without a frame duration (no clip) the clock stays at frame 0.
  int64_t frame = msPerFrame > 0 ? played / msPerFrame : frameCount;
  if (frame >= frameCount) {
    frame = 0;
    played = 0;
  }
  clock.clock = static_cast<int32_t>(played);
  return static_cast<int>(frame);
}

int video_clock_next(VideoClock& clock) {
  const uint32_t now = tick_reader();
  return video_clock_advance(clock, now, tick_reader(), video_state.frameCount,
                             video_state.msPerFrame);
}

void video_install_tick_reader(TickReader reader) {
  tick_reader = reader != nullptr ? reader : tick_count;
}
