// The forest clip: the painted frames converted to full-range YUV with swscale and encoded as
// Motion JPEG in an AVI file through libavcodec and libavformat.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <string>
#include <vector>

#include "image/video_file.h"
#include "tools/assets/media/asset_media.h"
#include "tools/assets/media/asset_video_forest.h"

namespace {

// JPEG quantiser scale of every frame: 3 keeps leaves and light shafts crisp at ~10 KB a frame.
constexpr int CLIP_QUALITY = 3;

// The FFmpeg objects of one clip, released together on every path out.
struct ClipWriter {
  AVFormatContext* format = nullptr;
  AVCodecContext* encoder = nullptr;
  AVStream* stream = nullptr;
  SwsContext* scaler = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;

  ~ClipWriter() {
    av_packet_free(&packet);
    av_frame_free(&frame);
    sws_freeContext(scaler);
    avcodec_free_context(&encoder);
    if (format) avio_closep(&format->pb);
    avformat_free_context(format);
  }

  // Sets up the AVI muxer and the MJPEG encoder; no file is touched yet.
  std::string open_encoder(const std::string& path) {
    if (avformat_alloc_output_context2(&format, nullptr, "avi", path.c_str()) < 0 || !format)
      return "cannot set up the AVI writer";
    // No library versions or times in the file: the same bytes on every run.
    format->flags |= AVFMT_FLAG_BITEXACT;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (!codec) return "no Motion JPEG encoder in this FFmpeg";
    encoder = avcodec_alloc_context3(codec);
    stream = avformat_new_stream(format, nullptr);
    frame = av_frame_alloc();
    packet = av_packet_alloc();
    if (!encoder || !stream || !frame || !packet) return "out of memory";
    encoder->width = FOREST_WIDTH;
    encoder->height = FOREST_HEIGHT;
    encoder->pix_fmt = AV_PIX_FMT_YUVJ420P;
    encoder->time_base = {1, FOREST_FPS};
    encoder->framerate = {FOREST_FPS, 1};
    encoder->flags |= AV_CODEC_FLAG_BITEXACT | AV_CODEC_FLAG_QSCALE;
    encoder->global_quality = FF_QP2LAMBDA * CLIP_QUALITY;
    if (format->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (const int err = avcodec_open2(encoder, codec, nullptr); err < 0)
      return "cannot open the Motion JPEG encoder: " + av_error(err);
    if (avcodec_parameters_from_context(stream->codecpar, encoder) < 0) return "out of memory";
    stream->time_base = encoder->time_base;
    stream->avg_frame_rate = encoder->framerate;

    frame->format = encoder->pix_fmt;
    frame->width = FOREST_WIDTH;
    frame->height = FOREST_HEIGHT;
    if (av_frame_get_buffer(frame, 0) < 0) return "out of memory";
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

  // Hands one frame (or, with null, the end of the clip) to the encoder and writes its packets.
  std::string encode(AVFrame* input) {
    if (const int err = avcodec_send_frame(encoder, input); err < 0)
      return "cannot encode a frame: " + av_error(err);
    for (;;) {
      const int got = avcodec_receive_packet(encoder, packet);
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return "";
      if (got < 0) return "cannot encode a frame: " + av_error(got);
      av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if (const int err = av_interleaved_write_frame(format, packet); err < 0)
        return "cannot write file: " + av_error(err);
    }
  }

  std::string write(const std::string& path) {
    if (std::string error = open_encoder(path); !error.empty()) return error;
    if (const int err = avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE); err < 0)
      return "cannot create file: " + av_error(err);
    if (const int err = avformat_write_header(format, nullptr); err < 0)
      return "cannot write file: " + av_error(err);
    const ForestScene scene = forest_scene();
    std::vector<uint8_t> rgb;
    for (int i = 0; i < FOREST_FRAMES; ++i) {
      forest_frame(scene, i, rgb);
      if (av_frame_make_writable(frame) < 0) return "out of memory";
      const uint8_t* planes[1] = {rgb.data()};
      const int strides[1] = {FOREST_WIDTH * 3};
      sws_scale(scaler, planes, strides, 0, FOREST_HEIGHT, frame->data, frame->linesize);
      frame->pts = i;
      frame->quality = encoder->global_quality;
      if (std::string error = encode(frame); !error.empty()) return error;
    }
    if (std::string error = encode(nullptr); !error.empty()) return error;
    if (const int err = av_write_trailer(format); err < 0)
      return "cannot write file: " + av_error(err);
    if (const int err = avio_closep(&format->pb); err < 0)
      return "cannot write file: " + av_error(err);
    return "";
  }
};

}  // namespace

std::string write_forest_clip(const std::string& path) {
  ClipWriter writer;
  return writer.write(path);
}
