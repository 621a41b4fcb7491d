#include "image/video_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <climits>
#include <cstring>
#include <vector>

// Largest frame whose pixel count and 32-bit Image byte count both fit a signed 32-bit word.
constexpr int64_t MAX_FRAME_PIXELS = INT32_MAX / 4;

struct VideoStream {
  AVFormatContext* format = nullptr;
  AVStream* stream = nullptr;  // owned by `format`
  AVRational rate{};           // frames per second
  int64_t start = 0;           // timestamp of frame 0, in the stream's time base
  VideoStreamInfo info{};
};

struct FrameDecoder {
  VideoStream* stream = nullptr;
  AVCodecContext* codec = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  // The colour conversion, rebuilt when the decoded frames change size or format.
  SwsContext* scaler = nullptr;
  int scaler_width = 0;
  int scaler_height = 0;
  int scaler_format = AV_PIX_FMT_NONE;
  int scaler_full_range = 0;
  int scaler_colorspace = 0;
  // Top-down BGR rows with aligned stride as the scaler writes them, then the bitmap.
  uint8_t* rgb = nullptr;
  int rgb_stride = 0;
  std::vector<uint8_t> bitmap;
  int32_t shown = -1;     // frame held in `bitmap`
  int32_t position = -1;  // last frame the codec delivered; -1 when unknown (opened, seeked)
  bool draining = false;  // the demuxer reached the end and the codec is being emptied
  int64_t seeks = 0;
};

std::string av_error(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

namespace {

bool valid(AVRational r) { return r.num > 0 && r.den > 0; }

// Frames per second: the average rate, else the container's base rate, else one frame a tick.
AVRational stream_rate(const AVStream* stream) {
  if (valid(stream->avg_frame_rate)) return stream->avg_frame_rate;
  if (valid(stream->r_frame_rate)) return stream->r_frame_rate;
  return av_inv_q(stream->time_base);
}

// Frames in the stream: the container's count, else its duration in frames.
int32_t stream_length(const VideoStream& video) {
  const AVStream* stream = video.stream;
  int64_t frames = stream->nb_frames;
  if (frames <= 0 && stream->duration != AV_NOPTS_VALUE) {
    frames = av_rescale_q(stream->duration, stream->time_base, av_inv_q(video.rate));
  }
  if (frames <= 0 && video.format->duration != AV_NOPTS_VALUE) {
    frames = av_rescale_q(video.format->duration, AV_TIME_BASE_Q, av_inv_q(video.rate));
  }
  if (frames < 0) return 0;
  return frames > INT32_MAX ? INT32_MAX : static_cast<int32_t>(frames);
}

int64_t frame_timestamp(const VideoStream& video, int32_t index) {
  return video.start + av_rescale_q(index, av_inv_q(video.rate), video.stream->time_base);
}

// The frame a timestamp falls on, to the nearest frame.
int64_t frame_index(const VideoStream& video, int64_t timestamp) {
  return av_rescale_q(timestamp - video.start, video.stream->time_base, av_inv_q(video.rate));
}

// JPEG's full-range YUV formats as the plain formats the scaler expects, with the range apart.
AVPixelFormat plain_format(int format) {
  switch (format) {
    case AV_PIX_FMT_YUVJ420P:
      return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
      return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
      return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
      return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P:
      return AV_PIX_FMT_YUV411P;
    default:
      return static_cast<AVPixelFormat>(format);
  }
}

// Makes sure the scaler converts frames like decoder->frame to BGR at the stream's size.
bool prepare_scaler(FrameDecoder& decoder) {
  const AVFrame* frame = decoder.frame;
  const int full_range =
      plain_format(frame->format) != frame->format || frame->color_range == AVCOL_RANGE_JPEG;
  if (decoder.scaler != nullptr && decoder.scaler_width == frame->width &&
      decoder.scaler_height == frame->height && decoder.scaler_format == frame->format &&
      decoder.scaler_full_range == full_range && decoder.scaler_colorspace == frame->colorspace) {
    return true;
  }
  sws_freeContext(decoder.scaler);
  const VideoStreamInfo& info = decoder.stream->info;
  decoder.scaler =
      sws_getContext(frame->width, frame->height, plain_format(frame->format), info.right,
                     info.bottom, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (decoder.scaler == nullptr) return false;
  // RGB sources have no YUV details; the call then fails harmlessly and is not checked.
  sws_setColorspaceDetails(decoder.scaler, sws_getCoefficients(frame->colorspace), full_range,
                           sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
  decoder.scaler_width = frame->width;
  decoder.scaler_height = frame->height;
  decoder.scaler_format = frame->format;
  decoder.scaler_full_range = full_range;
  decoder.scaler_colorspace = frame->colorspace;
  return true;
}

// Converts the decoded frame into the bitmap's rows, turning top-down into bottom-up.
bool convert_frame(FrameDecoder& decoder) {
  if (!prepare_scaler(decoder)) return false;
  const int width = decoder.stream->info.right;
  const int height = decoder.stream->info.bottom;
  uint8_t* planes[4] = {decoder.rgb, nullptr, nullptr, nullptr};
  int strides[4] = {decoder.rgb_stride, 0, 0, 0};
  sws_scale(decoder.scaler, decoder.frame->data, decoder.frame->linesize, 0, decoder.frame->height,
            planes, strides);
  const int row_bytes = bitmap_row_bytes(width);
  uint8_t* rows = decoder.bitmap.data() + sizeof(BitmapInfoHeader);
  for (int y = 0; y < height; ++y) {
    std::memcpy(rows + (height - 1 - y) * row_bytes, decoder.rgb + y * decoder.rgb_stride,
                width * 3);
  }
  return true;
}

// Goes back to the key frame at or before `index`; the codec forgets what it held.
bool seek_to(FrameDecoder& decoder, int32_t index) {
  const VideoStream& video = *decoder.stream;
  ++decoder.seeks;
  decoder.position = -1;
  decoder.draining = false;
  avcodec_flush_buffers(decoder.codec);
  return av_seek_frame(video.format, video.stream->index, frame_timestamp(video, index),
                       AVSEEK_FLAG_BACKWARD) >= 0;
}

// True when decoding on from the codec's position cannot reach `index` as soon as a seek:
// the frame lies behind the position, or a key frame lies between the two.
bool must_seek(const FrameDecoder& decoder, int32_t index) {
  if (decoder.position < 0 || index <= decoder.position) return true;
  if (index == decoder.position + 1) return false;
  const VideoStream& video = *decoder.stream;
  const AVIndexEntry* key = avformat_index_get_entry_from_timestamp(
      video.stream, frame_timestamp(video, index), AVSEEK_FLAG_BACKWARD);
  return key != nullptr && frame_index(video, key->timestamp) > decoder.position;
}

// Hands the codec the next packet of the stream, or the end of the stream. False when the
// codec has been told the end already.
bool feed(FrameDecoder& decoder) {
  if (decoder.draining) return false;
  for (;;) {
    const int read = av_read_frame(decoder.stream->format, decoder.packet);
    if (read < 0) {
      decoder.draining = true;
      avcodec_send_packet(decoder.codec, nullptr);
      return true;
    }
    const bool ours = decoder.packet->stream_index == decoder.stream->stream->index;
    // A damaged packet is dropped; the codec goes on with the next one.
    if (ours) avcodec_send_packet(decoder.codec, decoder.packet);
    av_packet_unref(decoder.packet);
    if (ours) return true;
  }
}

// Decodes forward until frame `index` or a later one comes out and converts it.
bool decode_until(FrameDecoder& decoder, int32_t index) {
  const VideoStream& video = *decoder.stream;
  for (;;) {
    const int got = avcodec_receive_frame(decoder.codec, decoder.frame);
    if (got == AVERROR(EAGAIN)) {
      if (!feed(decoder)) return false;
      continue;
    }
    if (got < 0) return false;
    // Without a timestamp the frame is taken to follow the previous one.
    const int64_t timestamp = decoder.frame->best_effort_timestamp;
    const int64_t at =
        timestamp == AV_NOPTS_VALUE ? decoder.position + 1 : frame_index(video, timestamp);
    decoder.position = static_cast<int32_t>(at < INT32_MAX ? at : INT32_MAX);
    if (at >= index) {
      const bool converted = convert_frame(decoder);
      av_frame_unref(decoder.frame);
      decoder.shown = converted ? decoder.position : -1;
      return converted;
    }
    av_frame_unref(decoder.frame);
  }
}

}  // namespace

VideoStream* video_stream_open(const char* path, std::string& error) {
  auto fail = [&](VideoStream* video, const std::string& reason) -> VideoStream* {
    error = std::string(path) + ": " + reason;
    video_stream_close(video);
    return nullptr;
  };
  // Codec warnings about damaged data the decoders repair would only clutter standard error.
  av_log_set_level(AV_LOG_ERROR);
  VideoStream* video = new VideoStream;
  if (const int err = avformat_open_input(&video->format, path, nullptr, nullptr); err < 0) {
    return fail(video, "cannot open video file: " + av_error(err));
  }
  if (const int err = avformat_find_stream_info(video->format, nullptr); err < 0) {
    return fail(video, "cannot read the streams: " + av_error(err));
  }
  for (unsigned i = 0; i < video->format->nb_streams && video->stream == nullptr; ++i) {
    if (video->format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
      video->stream = video->format->streams[i];
    }
  }
  if (video->stream == nullptr) return fail(video, "no video stream");
  const int width = video->stream->codecpar->width;
  const int height = video->stream->codecpar->height;
  if (width <= 0 || height <= 0 || int64_t(width) * height > MAX_FRAME_PIXELS) {
    return fail(video,
                "unusable frame size " + std::to_string(width) + "x" + std::to_string(height));
  }
  video->rate = stream_rate(video->stream);
  video->start = video->stream->start_time == AV_NOPTS_VALUE ? 0 : video->stream->start_time;
  video->info = VideoStreamInfo{0, 0, width, height, stream_length(*video)};
  return video;
}

VideoStreamInfo video_stream_info(const VideoStream* stream) { return stream->info; }

int32_t video_stream_sample_to_time(const VideoStream* stream, int32_t sample) {
  const int64_t ms = av_rescale_q(sample, av_inv_q(stream->rate), AVRational{1, 1000});
  return ms > INT32_MAX ? INT32_MAX : static_cast<int32_t>(ms);
}

FrameDecoder* video_decoder_open(VideoStream* stream, std::string& error) {
  const char* path = stream->format->url;
  auto fail = [&](FrameDecoder* decoder, const std::string& reason) -> FrameDecoder* {
    error = std::string(path) + ": " + reason;
    video_decoder_close(decoder);
    return nullptr;
  };
  FrameDecoder* decoder = new FrameDecoder;
  decoder->stream = stream;
  const AVCodecParameters* parameters = stream->stream->codecpar;
  const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
  if (codec == nullptr) return fail(decoder, "no decoder for this video codec");
  decoder->codec = avcodec_alloc_context3(codec);
  decoder->frame = av_frame_alloc();
  decoder->packet = av_packet_alloc();
  if (!decoder->codec || !decoder->frame || !decoder->packet) return fail(decoder, "out of memory");
  if (avcodec_parameters_to_context(decoder->codec, parameters) < 0) {
    return fail(decoder, "out of memory");
  }
  decoder->codec->pkt_timebase = stream->stream->time_base;
  if (const int err = avcodec_open2(decoder->codec, codec, nullptr); err < 0) {
    return fail(decoder,
                std::string("cannot open the ") + codec->name + " decoder: " + av_error(err));
  }
  const int width = stream->info.right;
  const int height = stream->info.bottom;
  decoder->rgb_stride = FFALIGN(width * 3, 64);
  decoder->rgb = static_cast<uint8_t*>(av_malloc(size_t(decoder->rgb_stride) * height));
  const size_t image_bytes = size_t(bitmap_row_bytes(width)) * height;
  decoder->bitmap.assign(sizeof(BitmapInfoHeader) + image_bytes, 0);
  if (decoder->rgb == nullptr) return fail(decoder, "out of memory");
  const BitmapInfoHeader header{.size = sizeof(BitmapInfoHeader),
                                .width = width,
                                .height = height,
                                .planes = 1,
                                .bitCount = 24,
                                .compression = 0,
                                .sizeImage = static_cast<uint32_t>(image_bytes),
                                .xPelsPerMeter = 0,
                                .yPelsPerMeter = 0,
                                .colorsUsed = 0,
                                .colorsImportant = 0};
  std::memcpy(decoder->bitmap.data(), &header, sizeof header);
  return decoder;
}

const BitmapInfoHeader* video_decoder_frame(FrameDecoder* decoder, int32_t index) {
  if (index < 0 || index >= decoder->stream->info.length) return nullptr;
  if (index != decoder->shown) {
    decoder->shown = -1;
    if (must_seek(*decoder, index) && !seek_to(*decoder, index)) return nullptr;
    if (!decode_until(*decoder, index)) return nullptr;
  }
  return reinterpret_cast<const BitmapInfoHeader*>(decoder->bitmap.data());
}

int64_t video_decoder_seek_count(const FrameDecoder* decoder) { return decoder->seeks; }

void video_decoder_close(FrameDecoder* decoder) {
  if (decoder == nullptr) return;
  av_free(decoder->rgb);
  sws_freeContext(decoder->scaler);
  av_packet_free(&decoder->packet);
  av_frame_free(&decoder->frame);
  avcodec_free_context(&decoder->codec);
  delete decoder;
}

void video_stream_close(VideoStream* stream) {
  if (stream == nullptr) return;
  avformat_close_input(&stream->format);
  delete stream;
}
