// AVI clips for the video tests and benchmark, written through the asset kit's AVI writer:
// uncompressed BGR24 stored as old AVIs have it (bottom-up rows padded to 4 bytes), Motion
// JPEG, and MPEG-4 part 2 (DivX/Xvid) with a key frame every few frames. Every frame is a
// known picture, so what the decoder returns can be checked pixel by pixel.
#pragma once

extern "C" {
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/assets/media/asset_avi.h"

namespace video_fixture {

enum class Codec { bgr24, mjpeg, mpeg4 };

struct Clip {
  const char* name;
  Codec codec;
  int width;
  int height;
  int fps;
  int frames;
  int gop = 1;  // frames from one key frame to the next (MPEG-4)
};

// Frame `frame`'s pixel (x, y), rows top to bottom, as 0x00RRGGBB: red rises to the right,
// green downwards, and blue steps by 18 a frame (repeating after 12), so both the orientation and
// the frame can be read back even through lossy codecs.
inline uint32_t picture(const Clip& clip, int x, int y, int frame) {
  const uint32_t red = 60 + 150 * x / (clip.width > 1 ? clip.width - 1 : 1);
  const uint32_t green = 60 + 150 * y / (clip.height > 1 ? clip.height - 1 : 1);
  const uint32_t blue = 30 + 18 * (frame % 12);
  return red << 16 | green << 8 | blue;
}

// What a clip's frames show: 0x00RRGGBB at (x, y) of frame `frame`.
using Picture = uint32_t (*)(const Clip& clip, int x, int y, int frame);

// One clip being written through the asset kit's AVI writer.
struct Writer {
  AviWriter avi;

  bool open_encoder(const Clip& clip) {
    const bool jpeg = clip.codec == Codec::mjpeg;
    const AviEncoding encoding = {.codec = jpeg ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_MPEG4,
                                  .format = jpeg ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P,
                                  .width = clip.width,
                                  .height = clip.height,
                                  .fps = clip.fps,
                                  .quality = 2,
                                  .gop = clip.gop};
    return avi_open_encoder(avi, encoding).empty();
  }

  // Uncompressed frames go to the muxer as they are: bottom row first, rows padded to 4.
  bool write_bgr24(const Clip& clip, Picture paint) {
    const int row_bytes = (clip.width * 3 + 3) & ~3;
    AVPacket* packet = avi.packet;
    for (int i = 0; i < clip.frames; ++i) {
      if (av_new_packet(packet, row_bytes * clip.height) < 0) return false;
      std::fill(packet->data, packet->data + packet->size, uint8_t(0));
      for (int y = 0; y < clip.height; ++y) {
        uint8_t* row = packet->data + (clip.height - 1 - y) * row_bytes;
        for (int x = 0; x < clip.width; ++x) {
          const uint32_t rgb = paint(clip, x, y, i);
          row[3 * x] = uint8_t(rgb);
          row[3 * x + 1] = uint8_t(rgb >> 8);
          row[3 * x + 2] = uint8_t(rgb >> 16);
        }
      }
      packet->pts = packet->dts = i;
      packet->duration = 1;
      packet->flags |= AV_PKT_FLAG_KEY;
      const bool written = avi_write_packet(avi, packet).empty();
      av_packet_unref(packet);
      if (!written) return false;
    }
    return true;
  }

  // Fills the encoder's 4:2:0 planes with BT.601 YUV of the picture, each chroma sample the
  // mean of the pixels it covers (one or two columns at an odd right edge): full range for
  // JPEG, studio range for MPEG-4.
  void fill_yuv(const Clip& clip, Picture paint, int index) {
    AVFrame* frame = avi.frame;
    const bool full = clip.codec == Codec::mjpeg;
    auto y_of = [](double r, double g, double b) { return 0.299 * r + 0.587 * g + 0.114 * b; };
    auto store = [full](double value, bool chroma) {
      const double scaled = full     ? value
                            : chroma ? 128 + (value - 128) * 224 / 255
                                     : 16 + value * 219 / 255;
      return uint8_t(std::clamp(scaled + 0.5, 0.0, 255.0));
    };
    for (int y = 0; y < clip.height; ++y) {
      for (int x = 0; x < clip.width; ++x) {
        const uint32_t p = paint(clip, x, y, index);
        frame->data[0][y * frame->linesize[0] + x] =
            store(y_of(p >> 16 & 255, p >> 8 & 255, p & 255), false);
      }
    }
    for (int cy = 0; cy < (clip.height + 1) / 2; ++cy) {
      for (int cx = 0; cx < (clip.width + 1) / 2; ++cx) {
        double r = 0, g = 0, b = 0;
        int n = 0;
        for (int y = 2 * cy; y < std::min(2 * cy + 2, clip.height); ++y) {
          for (int x = 2 * cx; x < std::min(2 * cx + 2, clip.width); ++x, ++n) {
            const uint32_t p = paint(clip, x, y, index);
            r += p >> 16 & 255;
            g += p >> 8 & 255;
            b += p & 255;
          }
        }
        r /= n;
        g /= n;
        b /= n;
        const double luma = y_of(r, g, b);
        frame->data[1][cy * frame->linesize[1] + cx] = store(128 + (b - luma) / 1.772, true);
        frame->data[2][cy * frame->linesize[2] + cx] = store(128 + (r - luma) / 1.402, true);
      }
    }
  }

  bool write_encoded(const Clip& clip, Picture paint) {
    AVFrame* frame = avi.frame;
    for (int i = 0; i < clip.frames; ++i) {
      if (av_frame_make_writable(frame) < 0) return false;
      fill_yuv(clip, paint, i);
      frame->pts = i;
      frame->quality = avi.encoder->global_quality;
      if (!avi_encode(avi, frame).empty()) return false;
    }
    return avi_encode(avi, nullptr).empty();
  }

  bool write(const std::string& path, const Clip& clip, Picture paint) {
    if (!avi_open(avi, path, clip.fps).empty()) return false;
    if (clip.codec == Codec::bgr24) {
      AVCodecParameters* par = avi.stream->codecpar;
      par->codec_type = AVMEDIA_TYPE_VIDEO;
      par->codec_id = AV_CODEC_ID_RAWVIDEO;
      par->format = AV_PIX_FMT_BGR24;
      par->width = clip.width;
      par->height = clip.height;
      par->bits_per_coded_sample = 24;
      // A positive height in the header: the rows are stored bottom-up.
      av_opt_set_int(avi.format->priv_data, "flipped_raw_rgb", 1, 0);
    } else if (!open_encoder(clip)) {
      return false;
    }
    if (!avi_begin(avi, path).empty()) return false;
    const bool frames =
        clip.codec == Codec::bgr24 ? write_bgr24(clip, paint) : write_encoded(clip, paint);
    return frames && avi_finish(avi).empty();
  }
};

// Writes the clip to `path`; false when FFmpeg refused any step.
inline bool write_clip(const std::string& path, const Clip& clip, Picture paint = picture) {
  Writer writer;
  return writer.write(path, clip, paint);
}

}  // namespace video_fixture
