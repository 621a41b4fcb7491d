// The forest clip: the painted frames converted to full-range YUV with swscale and encoded as
// Motion JPEG in an AVI file through libavcodec and libavformat.
extern "C" {
#include <libswscale/swscale.h>
}

#include <string>
#include <vector>

#include "tools/assets/media/asset_avi.h"
#include "tools/assets/media/asset_media.h"
#include "tools/assets/media/asset_video_forest.h"

namespace {

// JPEG quantiser scale of every frame: 3 keeps leaves and light shafts crisp at ~10 KB a frame.
constexpr int CLIP_QUALITY = 3;

// The forest's frames converted for the encoder, over one AVI writer.
struct ClipWriter {
  AviWriter avi;
  SwsContext* scaler = nullptr;

  ~ClipWriter() { sws_freeContext(scaler); }

  // Sets up the AVI muxer, the MJPEG encoder and the colour conversion; no file is touched yet.
  std::string open(const std::string& path) {
    if (std::string error = avi_open(avi, path, FOREST_FPS); !error.empty()) return error;
    const AviEncoding mjpeg = {.codec = AV_CODEC_ID_MJPEG,
                               .format = AV_PIX_FMT_YUVJ420P,
                               .width = FOREST_WIDTH,
                               .height = FOREST_HEIGHT,
                               .fps = FOREST_FPS,
                               .quality = CLIP_QUALITY};
    if (std::string error = avi_open_encoder(avi, mjpeg); !error.empty()) return error;
    // Full-range BT.601, as JPEG has it. The scaler is asked for plain 4:2:0 with the range set
    // here, which is the same memory layout as the encoder's full-range format.
    scaler =
        sws_getContext(FOREST_WIDTH, FOREST_HEIGHT, AV_PIX_FMT_RGB24, FOREST_WIDTH, FOREST_HEIGHT,
                       AV_PIX_FMT_YUV420P, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr,
                       nullptr, nullptr);
    if (!scaler) return "cannot set up the colour conversion";
    const int* bt601 = sws_getCoefficients(SWS_CS_ITU601);
    sws_setColorspaceDetails(scaler, bt601, 1, bt601, 1, 0, 1 << 16, 1 << 16);
    return "";
  }

  std::string write(const std::string& path) {
    if (std::string error = open(path); !error.empty()) return error;
    if (std::string error = avi_begin(avi, path); !error.empty()) return error;
    const ForestScene scene = forest_scene();
    std::vector<uint8_t> rgb;
    AVFrame* frame = avi.frame;
    for (int i = 0; i < FOREST_FRAMES; ++i) {
      forest_frame(scene, i, rgb);
      if (av_frame_make_writable(frame) < 0) return "out of memory";
      const uint8_t* planes[1] = {rgb.data()};
      const int strides[1] = {FOREST_WIDTH * 3};
      sws_scale(scaler, planes, strides, 0, FOREST_HEIGHT, frame->data, frame->linesize);
      frame->pts = i;
      frame->quality = avi.encoder->global_quality;
      if (std::string error = avi_encode(avi, frame); !error.empty()) return error;
    }
    if (std::string error = avi_encode(avi, nullptr); !error.empty()) return error;
    return avi_finish(avi);
  }
};

}  // namespace

std::string write_forest_clip(const std::string& path) {
  ClipWriter writer;
  return writer.write(path);
}
