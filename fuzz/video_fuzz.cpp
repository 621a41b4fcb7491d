// The video-file layer on arbitrary bytes: open the first video stream, open its decoder, and
// ask for the first frames, a frame far on and the last one, each converted into a picture of
// the clip's size as the video scene does.
#include <cstdlib>

extern "C" {
#include <libavutil/log.h>
}

#include "fuzz/fuzz_input.h"
#include "image/video.h"
#include "image/video_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  av_log_set_level(AV_LOG_QUIET);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FuzzFile file(data, size);
  std::string error;
  VideoStream* stream = video_stream_open(file.path(), error);
  if (stream == nullptr) return 0;
  const VideoStreamInfo info = video_stream_info(stream);
  FrameDecoder* decoder = video_decoder_open(stream, error);
  if (decoder != nullptr) {
    const int width = info.right - info.left, height = info.bottom - info.top;
    Image picture = gtex_create(width, height, 0);
    for (const int32_t index : {0, 1, 2, info.length / 2, info.length - 1, 0}) {
      const BitmapInfoHeader* bitmap = video_decoder_frame(decoder, index);
      if (bitmap != nullptr) video_convert_frame(picture, bitmap);
    }
    gtex_free(picture);
    video_decoder_close(decoder);
  }
  video_stream_close(stream);
  return 0;
}
