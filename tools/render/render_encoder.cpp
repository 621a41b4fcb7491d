#include "tools/render/render_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <cstring>
#include <vector>

#include "image/video_file.h"
#include "tools/render/render_soundtrack.h"

namespace {

// What each format is made of, with the encoder settings that are not the library's defaults.
struct FormatParts {
  const char* muxer;
  const char* video_encoder;
  const char* video_name;
  const char* audio_encoder;
  const char* audio_name;
  AVPixelFormat pixels;
  AVSampleFormat samples;
  const char* video_options;  // "key=value:key=value" for the video encoder
  int64_t audio_bit_rate;     // 0: the encoder's own choice (lossless)
};

// H.264 at a constant quality that video sites keep as it is (CRF 18 is close to transparent),
// a key frame every two seconds for seeking; AAC at 192 kbit/s. The film grain of the show
// decides the size, not the preset: slower presets than veryfast cost 1.5-2.3 times the time
// for files within 1% of the same size.
constexpr FormatParts MP4_PARTS = {
    .muxer = "mp4",
    .video_encoder = "libx264",
    .video_name = "H.264",
    .audio_encoder = "aac",
    .audio_name = "AAC",
    .pixels = AV_PIX_FMT_YUV420P,
    .samples = AV_SAMPLE_FMT_FLTP,
    .video_options = "preset=veryfast:crf=18:profile=high",
    .audio_bit_rate = 192000,
};
// FFV1 version 3 codes the RGB frames losslessly, every frame a key frame and every slice with a
// checksum, so that an editor can cut anywhere. Its slices are coded on two threads: on one it
// is the slowest stage of a capture (6 ms a frame on film grain). FLAC keeps the decoded music
// as it is.
constexpr FormatParts MKV_PARTS = {
    .muxer = "matroska",
    .video_encoder = "ffv1",
    .video_name = "FFV1",
    .audio_encoder = "flac",
    .audio_name = "FLAC",
    .pixels = AV_PIX_FMT_BGR0,
    .samples = AV_SAMPLE_FMT_S16,
    .video_options = "level=3:slicecrc=1:threads=2",
    .audio_bit_rate = 0,
};

const FormatParts& parts_of(VideoFormat format) {
  return format == VideoFormat::Mp4 ? MP4_PARTS : MKV_PARTS;
}

}  // namespace

struct VideoEncoder {
  VideoSettings settings;
  const FormatParts* parts = nullptr;
  std::string part_path;  // the file while it is written
  AVFormatContext* muxer = nullptr;
  AVPacket* packet = nullptr;
  AVCodecContext* video = nullptr;
  AVStream* video_stream = nullptr;  // owned by `muxer`
  AVFrame* picture = nullptr;
  SwsContext* to_yuv = nullptr;    // H.264 only
  std::vector<uint32_t> enlarged;  // H.264 with scale > 1: the enlarged frame before conversion
  AVCodecContext* audio = nullptr;
  AVStream* audio_stream = nullptr;
  AVFrame* sound = nullptr;
  AVAudioFifo* fifo = nullptr;
  Soundtrack* track = nullptr;
  int frames = 0;
  int64_t samples = 0;  // audio samples encoded
  bool file_created = false;
  bool finished = false;
};

namespace {

std::string failure(const VideoEncoder& encoder, const std::string& reason) {
  return encoder.settings.path + ": " + reason;
}

std::string open_codec(VideoEncoder& encoder, AVCodecContext* codec, const char* options) {
  AVDictionary* dictionary = nullptr;
  if (options) av_dict_parse_string(&dictionary, options, "=", ":", 0);
  if (encoder.muxer->oformat->flags & AVFMT_GLOBALHEADER)
    codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  const int err = avcodec_open2(codec, codec->codec, &dictionary);
  av_dict_free(&dictionary);
  if (err < 0)
    return failure(encoder, std::string("cannot start the ") + codec->codec->name +
                                " encoder: " + av_error(err));
  return "";
}

AVStream* add_stream(VideoEncoder& encoder, const AVCodecContext* codec) {
  AVStream* stream = avformat_new_stream(encoder.muxer, nullptr);
  if (!stream || avcodec_parameters_from_context(stream->codecpar, codec) < 0) return nullptr;
  stream->time_base = codec->time_base;
  return stream;
}

// The picture encoder, its frame and, for H.264, the conversion to BT.709 4:2:0.
std::string open_video(VideoEncoder& encoder) {
  const VideoSettings& s = encoder.settings;
  const FormatParts& parts = *encoder.parts;
  const AVCodec* codec = avcodec_find_encoder_by_name(parts.video_encoder);
  AVCodecContext* video = encoder.video = codec ? avcodec_alloc_context3(codec) : nullptr;
  if (!video) return failure(encoder, "out of memory");
  video->width = s.width * s.scale;
  video->height = s.height * s.scale;
  video->pix_fmt = parts.pixels;
  video->time_base = {1, s.fps};
  video->framerate = {s.fps, 1};
  video->sample_aspect_ratio = {1, 1};
  if (encoder.settings.format == VideoFormat::Mp4) {
    video->gop_size = 2 * s.fps;
    video->color_range = AVCOL_RANGE_MPEG;
    video->colorspace = AVCOL_SPC_BT709;
    video->color_primaries = AVCOL_PRI_BT709;
    video->color_trc = AVCOL_TRC_BT709;
  } else {
    video->gop_size = 1;
  }
  if (std::string error = open_codec(encoder, video, parts.video_options); !error.empty())
    return error;
  encoder.video_stream = add_stream(encoder, video);
  encoder.picture = av_frame_alloc();
  if (!encoder.video_stream || !encoder.picture) return failure(encoder, "out of memory");
  encoder.video_stream->avg_frame_rate = video->framerate;
  encoder.picture->format = video->pix_fmt;
  encoder.picture->width = video->width;
  encoder.picture->height = video->height;
  if (av_frame_get_buffer(encoder.picture, 0) < 0) return failure(encoder, "out of memory");
  if (encoder.settings.format != VideoFormat::Mp4) return "";

  if (s.scale > 1) encoder.enlarged.resize(static_cast<size_t>(video->width) * video->height);
  encoder.to_yuv =
      sws_getContext(video->width, video->height, AV_PIX_FMT_BGR0, video->width, video->height,
                     AV_PIX_FMT_YUV420P, SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
  if (!encoder.to_yuv) return failure(encoder, "cannot set up the colour conversion");
  const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
  sws_setColorspaceDetails(encoder.to_yuv, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
  return "";
}

// The music, the sound encoder at the music's rate, its frame and the queue of samples.
std::string open_audio(VideoEncoder& encoder) {
  const VideoSettings& s = encoder.settings;
  const FormatParts& parts = *encoder.parts;
  if (std::string error = soundtrack_open(encoder.track, s.music, s.start, parts.samples);
      !error.empty())
    return error;
  const AVCodec* codec = avcodec_find_encoder_by_name(parts.audio_encoder);
  AVCodecContext* audio = encoder.audio = codec ? avcodec_alloc_context3(codec) : nullptr;
  if (!audio) return failure(encoder, "out of memory");
  audio->sample_rate = soundtrack_rate(*encoder.track);
  audio->sample_fmt = parts.samples;
  audio->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
  audio->time_base = {1, audio->sample_rate};
  audio->bit_rate = parts.audio_bit_rate;
  if (std::string error = open_codec(encoder, audio, nullptr); !error.empty()) return error;
  encoder.audio_stream = add_stream(encoder, audio);
  encoder.sound = av_frame_alloc();
  encoder.fifo = av_audio_fifo_alloc(audio->sample_fmt, 2, audio->frame_size);
  if (!encoder.audio_stream || !encoder.sound || !encoder.fifo)
    return failure(encoder, "out of memory");
  encoder.sound->format = audio->sample_fmt;
  encoder.sound->ch_layout = audio->ch_layout;
  encoder.sound->sample_rate = audio->sample_rate;
  encoder.sound->nb_samples = audio->frame_size;
  if (av_frame_get_buffer(encoder.sound, 0) < 0) return failure(encoder, "out of memory");
  return "";
}

// Creates PATH.part and writes the container's header.
std::string start_file(VideoEncoder& encoder) {
  const int err = avio_open(&encoder.muxer->pb, encoder.part_path.c_str(), AVIO_FLAG_WRITE);
  if (err < 0) return failure(encoder, "cannot create " + encoder.part_path + ": " + av_error(err));
  encoder.file_created = true;
  AVDictionary* options = nullptr;
  // The index goes to the front when the file is finished, so players start before it is all
  // downloaded.
  if (encoder.settings.format == VideoFormat::Mp4)
    av_dict_set(&options, "movflags", "+faststart", 0);
  const int written = avformat_write_header(encoder.muxer, &options);
  av_dict_free(&options);
  if (written < 0) return failure(encoder, "cannot write: " + av_error(written));
  return "";
}

// Hands `frame` (null: the end) to `codec` and writes the packets it gives back.
std::string encode(VideoEncoder& encoder, AVCodecContext* codec, AVStream* stream,
                   const AVFrame* frame) {
  if (const int err = avcodec_send_frame(codec, frame); err < 0)
    return failure(encoder, "cannot encode: " + av_error(err));
  for (;;) {
    const int got = avcodec_receive_packet(codec, encoder.packet);
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return "";
    if (got < 0) return failure(encoder, "cannot encode: " + av_error(got));
    av_packet_rescale_ts(encoder.packet, codec->time_base, stream->time_base);
    encoder.packet->stream_index = stream->index;
    if (const int err = av_interleaved_write_frame(encoder.muxer, encoder.packet); err < 0)
      return failure(encoder, "cannot write: " + av_error(err));
  }
}

// Encodes the music up to sample `end` of the cut, in whole encoder frames; with `last`, the
// remainder too as a short final frame.
std::string encode_audio_until(VideoEncoder& encoder, int64_t end, bool last) {
  const int frame_size = encoder.audio->frame_size;
  while (end - encoder.samples >= frame_size || (last && end > encoder.samples)) {
    const int count = static_cast<int>(std::min<int64_t>(frame_size, end - encoder.samples));
    std::string error = soundtrack_fill(*encoder.track, encoder.fifo, count);
    if (!error.empty()) return error;
    if (av_frame_make_writable(encoder.sound) < 0) return failure(encoder, "out of memory");
    encoder.sound->nb_samples = count;
    av_audio_fifo_read(encoder.fifo, reinterpret_cast<void**>(encoder.sound->data), count);
    encoder.sound->pts = encoder.samples;
    encoder.samples += count;
    error = encode(encoder, encoder.audio, encoder.audio_stream, encoder.sound);
    if (!error.empty()) return error;
  }
  return "";
}

// The sample of the cut at which frame `frame` begins.
int64_t frame_sample(const VideoEncoder& encoder, int64_t frame) {
  return av_rescale(frame, encoder.audio->sample_rate, encoder.settings.fps);
}

// The frame's pixels into the encoder's picture: enlarged, and for H.264 converted.
void fill_picture(VideoEncoder& encoder, const uint32_t* pixels) {
  const VideoSettings& s = encoder.settings;
  AVFrame* picture = encoder.picture;
  if (encoder.settings.format == VideoFormat::Mkv) {
    enlarge_nearest(reinterpret_cast<uint32_t*>(picture->data[0]), picture->linesize[0] / 4, pixels,
                    s.width, s.height, s.scale);
    return;
  }
  const uint32_t* source = pixels;
  if (s.scale > 1) {
    enlarge_nearest(encoder.enlarged.data(), s.width * s.scale, pixels, s.width, s.height, s.scale);
    source = encoder.enlarged.data();
  }
  const uint8_t* planes[1] = {reinterpret_cast<const uint8_t*>(source)};
  const int strides[1] = {s.width * s.scale * 4};
  sws_scale(encoder.to_yuv, planes, strides, 0, s.height * s.scale, picture->data,
            picture->linesize);
}

}  // namespace

VideoFormat video_format_of(const std::string& path) {
  const auto ends_with = [&](const char* suffix) {
    const size_t n = std::strlen(suffix);
    return path.size() > n && path.compare(path.size() - n, n, suffix) == 0;
  };
  if (ends_with(".mp4")) return VideoFormat::Mp4;
  if (ends_with(".mkv")) return VideoFormat::Mkv;
  return VideoFormat::None;
}

std::string video_encoders_missing(VideoFormat format) {
  const FormatParts& parts = parts_of(format);
  for (const auto& [name, what] : {std::pair{parts.video_encoder, parts.video_name},
                                   std::pair{parts.audio_encoder, parts.audio_name}}) {
    if (!avcodec_find_encoder_by_name(name))
      return std::string("this FFmpeg has no ") + what + " encoder (" + name + ")";
  }
  return "";
}

std::string encoder_open(VideoEncoder*& encoder, const VideoSettings& settings) {
  encoder = new VideoEncoder;
  VideoEncoder& e = *encoder;
  e.settings = settings;
  e.parts = &parts_of(settings.format);
  e.part_path = settings.path + ".part";
  std::string error = video_encoders_missing(settings.format);
  if (error.empty()) {
    avformat_alloc_output_context2(&e.muxer, nullptr, e.parts->muxer, e.part_path.c_str());
    e.packet = av_packet_alloc();
    if (!e.muxer || !e.packet) error = failure(e, "out of memory");
  }
  if (error.empty()) error = open_video(e);
  if (error.empty()) error = open_audio(e);
  if (error.empty()) error = start_file(e);
  if (!error.empty()) encoder_close(encoder);
  return error;
}

std::string encoder_write(VideoEncoder& encoder, const uint32_t* pixels) {
  if (av_frame_make_writable(encoder.picture) < 0) return failure(encoder, "out of memory");
  fill_picture(encoder, pixels);
  encoder.picture->pts = encoder.frames;
  std::string error = encode(encoder, encoder.video, encoder.video_stream, encoder.picture);
  if (!error.empty()) return error;
  ++encoder.frames;
  return encode_audio_until(encoder, frame_sample(encoder, encoder.frames), false);
}

std::string encoder_finish(VideoEncoder& encoder) {
  std::string error = encode_audio_until(encoder, frame_sample(encoder, encoder.frames), true);
  if (error.empty()) error = encode(encoder, encoder.video, encoder.video_stream, nullptr);
  if (error.empty()) error = encode(encoder, encoder.audio, encoder.audio_stream, nullptr);
  if (!error.empty()) return error;
  if (const int err = av_write_trailer(encoder.muxer); err < 0)
    return failure(encoder, "cannot write: " + av_error(err));
  if (const int err = avio_closep(&encoder.muxer->pb); err < 0)
    return failure(encoder, "cannot write: " + av_error(err));
  if (std::rename(encoder.part_path.c_str(), encoder.settings.path.c_str()) != 0)
    return failure(encoder, "cannot rename " + encoder.part_path + ": " + std::strerror(errno));
  encoder.finished = true;
  return "";
}

int encoder_frames(const VideoEncoder& encoder) { return encoder.frames; }

void encoder_close(VideoEncoder*& encoder) {
  if (!encoder) return;
  VideoEncoder& e = *encoder;
  if (e.muxer) avio_closep(&e.muxer->pb);
  if (e.file_created && !e.finished) std::remove(e.part_path.c_str());
  soundtrack_close(e.track);
  av_audio_fifo_free(e.fifo);
  av_frame_free(&e.sound);
  avcodec_free_context(&e.audio);
  sws_freeContext(e.to_yuv);
  av_frame_free(&e.picture);
  avcodec_free_context(&e.video);
  av_packet_free(&e.packet);
  avformat_free_context(e.muxer);
  delete encoder;
  encoder = nullptr;
}

void enlarge_nearest(uint32_t* dst, int dst_stride, const uint32_t* src, int width, int height,
                     int k) {
  const size_t row_bytes = static_cast<size_t>(width) * k * sizeof *dst;
  if (k == 1) {
    for (int y = 0; y < height; ++y, src += width, dst += dst_stride)
      std::memcpy(dst, src, row_bytes);
    return;
  }
  for (int y = 0; y < height; ++y, src += width) {
    uint32_t* row = dst + static_cast<ptrdiff_t>(y) * k * dst_stride;
    for (int x = 0; x < width; ++x) {
      for (int i = 0; i < k; ++i) row[x * k + i] = src[x];
    }
    for (int i = 1; i < k; ++i) std::memcpy(row + i * dst_stride, row, row_bytes);
  }
}
