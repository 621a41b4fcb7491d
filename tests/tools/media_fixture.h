// Reads a video file back as a player does, through libavformat and libavcodec: what each
// stream is, and its decoded pictures (as 0x00RRGGBB pixels) or sound (stereo floats).
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct MediaStream {
  AVMediaType type = AVMEDIA_TYPE_UNKNOWN;
  std::string codec;  // the decoder's name: "h264", "ffv1", "aac", "flac"
  AVPixelFormat pixels = AV_PIX_FMT_NONE;
  int width = 0;
  int height = 0;
  int rate = 0;              // audio: samples per second
  double start = 0;          // the stream's start time in seconds
  double duration = 0;       // the stream's duration in seconds, or the container's
  int frames = 0;            // pictures decoded
  double first_time = 0;     // time of the first decoded picture or sound, seconds
  std::vector<float> sound;  // audio: left, right, left, ...
};

struct MediaFile {
  bool opened = false;
  std::vector<MediaStream> streams;

  const MediaStream* first(AVMediaType type) const {
    for (const MediaStream& s : streams)
      if (s.type == type) return &s;
    return nullptr;
  }
};

// Called for each decoded picture with its pixels (rows packed), size and time in seconds.
using PictureVisitor = std::function<void(const uint32_t*, int, int, double)>;

namespace media_fixture {

// Turns a timestamp into seconds; an unset timestamp reads as 0. Example: t = 900 in base 1/90000
// gives 0.01 s.
inline double seconds(int64_t t, AVRational base) {
  return t == AV_NOPTS_VALUE ? 0 : static_cast<double>(t) * av_q2d(base);
}

// Decoding state for one stream. `out` points into MediaFile::streams, so that vector must not be
// resized once these are set. The two converters are made on the first frame that needs them.
struct Decoding {
  MediaStream* out = nullptr;
  AVStream* stream = nullptr;
  AVCodecContext* codec = nullptr;
  SwsContext* to_rgb = nullptr;
  SwrContext* to_float = nullptr;
  std::vector<uint32_t> rgb;
};

inline void take_frame(Decoding& d, AVFrame* frame, const PictureVisitor& visit) {
  // This uses the stream's time base, which matches because decode_media sets pkt_timebase on the
  // codec context.
  const double time = seconds(frame->best_effort_timestamp, d.stream->time_base);
  MediaStream& out = *d.out;
  // Audio never bumps `frames`, so an empty `sound` is what marks its first frame.
  if (out.frames == 0 && out.sound.empty()) out.first_time = time;
  if (out.type == AVMEDIA_TYPE_VIDEO) {
    ++out.frames;
    // Without a visitor, pictures are counted but never converted.
    if (!visit) return;
    d.to_rgb = sws_getCachedContext(
        d.to_rgb, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
        frame->width, frame->height, AV_PIX_FMT_BGR0, SWS_POINT, nullptr, nullptr, nullptr);
    d.rgb.resize(static_cast<size_t>(frame->width) * frame->height);
    uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(d.rgb.data())};
    // A stride of width × 4 packs the rows with no padding, as PictureVisitor expects.
    const int strides[1] = {frame->width * 4};
    sws_scale(d.to_rgb, frame->data, frame->linesize, 0, frame->height, planes, strides);
    // The fourth byte is padding with no set value; masking it leaves 0x00RRGGBB.
    for (uint32_t& p : d.rgb) p &= 0xFFFFFF;
    visit(d.rgb.data(), frame->width, frame->height, time);
    return;
  }
  // The resampler is set up from the first audio frame alone. Input and output rates are equal, so
  // only the sample format and layout change.
  if (!d.to_float) {
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    swr_alloc_set_opts2(&d.to_float, &stereo, AV_SAMPLE_FMT_FLT, frame->sample_rate,
                        &frame->ch_layout, static_cast<AVSampleFormat>(frame->format),
                        frame->sample_rate, 0, nullptr);
    swr_init(d.to_float);
  }
  const size_t at = out.sound.size();
  // Room is made for two floats per sample. Example: a 1024-sample frame grows `sound` by 2048.
  out.sound.resize(at + 2 * static_cast<size_t>(frame->nb_samples));
  uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(out.sound.data() + at)};
  swr_convert(d.to_float, planes, frame->nb_samples,
              const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
}

// Pulls frames until the decoder has none ready (it wants more input, or it is drained).
inline void drain(Decoding& d, AVFrame* frame, const PictureVisitor& visit) {
  while (avcodec_receive_frame(d.codec, frame) == 0) take_frame(d, frame, visit);
}

}  // namespace media_fixture

// Decodes every stream of the file at `path`; `visit` sees each picture in order.
inline MediaFile decode_media(const std::string& path, const PictureVisitor& visit = nullptr) {
  using namespace media_fixture;
  MediaFile file;
  AVFormatContext* format = nullptr;
  // On failure `opened` stays false and `streams` stays empty.
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return file;
  avformat_find_stream_info(format, nullptr);
  file.opened = true;
  // Both vectors are sized before the loop, so the `d.out` pointers stay valid.
  file.streams.resize(format->nb_streams);
  std::vector<Decoding> decodings(format->nb_streams);
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    AVStream* stream = format->streams[i];
    const AVCodecParameters* par = stream->codecpar;
    MediaStream& out = file.streams[i];
    out.type = par->codec_type;
    out.pixels = static_cast<AVPixelFormat>(par->format);
    out.width = par->width;
    out.height = par->height;
    out.rate = par->sample_rate;
    out.start = seconds(stream->start_time, stream->time_base);
    // With no stream duration, the container's duration is used, in AV_TIME_BASE units.
    out.duration = stream->duration != AV_NOPTS_VALUE ? seconds(stream->duration, stream->time_base)
                                                      : seconds(format->duration, AV_TIME_BASE_Q);
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    // A stream with no decoder keeps an empty codec name.
    out.codec = codec ? codec->name : "";
    Decoding& d = decodings[i];
    d.out = &out;
    d.stream = stream;
    d.codec = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(d.codec, par);
    // This lets the decoder's best_effort_timestamp come out in the stream's time base.
    d.codec->pkt_timebase = stream->time_base;
    avcodec_open2(d.codec, codec, nullptr);
  }
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  while (av_read_frame(format, packet) >= 0) {
    Decoding& d = decodings[static_cast<size_t>(packet->stream_index)];
    avcodec_send_packet(d.codec, packet);
    // The packet is emptied so av_read_frame can refill it next time round.
    av_packet_unref(packet);
    drain(d, frame, visit);
  }
  for (Decoding& d : decodings) {
    // A null packet starts draining, so delayed frames (such as reordered ones) still reach
    // take_frame.
    avcodec_send_packet(d.codec, nullptr);
    drain(d, frame, visit);
    // The converters are freed only after the flush, since flushed frames still use them.
    sws_freeContext(d.to_rgb);
    swr_free(&d.to_float);
    avcodec_free_context(&d.codec);
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avformat_close_input(&format);
  return file;
}
