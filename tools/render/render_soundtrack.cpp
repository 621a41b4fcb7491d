#include "tools/render/render_soundtrack.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>

#include "image/video_file.h"

struct Soundtrack {
  std::string path;
  AVSampleFormat format = AV_SAMPLE_FMT_NONE;  // what the encoder takes
  AVFormatContext* demuxer = nullptr;
  AVCodecContext* decoder = nullptr;
  SwrContext* converter = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* decoded = nullptr;
  int stream = -1;
  int rate = 0;
  int64_t skip = 0;          // samples still to drop before the cut begins
  int64_t pass_samples = 0;  // samples decoded since the file was last opened
  // Converted samples of one decoded frame; grows to the largest frame and stays.
  uint8_t** converted = nullptr;
  int converted_capacity = 0;
};

namespace {

std::string failure(const Soundtrack& track, const std::string& reason) {
  return track.path + ": " + reason;
}

void close_file(Soundtrack& track) {
  swr_free(&track.converter);
  avcodec_free_context(&track.decoder);
  avformat_close_input(&track.demuxer);
  track.stream = -1;
  track.pass_samples = 0;
}

// Opens the file's audio stream, its decoder and the conversion to stereo in `format`.
std::string open_file(Soundtrack& track) {
  int err = avformat_open_input(&track.demuxer, track.path.c_str(), nullptr, nullptr);
  if (err < 0) return failure(track, "cannot open: " + av_error(err));
  if ((err = avformat_find_stream_info(track.demuxer, nullptr)) < 0)
    return failure(track, "cannot read: " + av_error(err));
  const AVCodec* codec = nullptr;
  track.stream = av_find_best_stream(track.demuxer, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (track.stream < 0 || !codec) return failure(track, "no sound the decoder knows");
  track.decoder = avcodec_alloc_context3(codec);
  if (!track.decoder) return failure(track, "out of memory");
  avcodec_parameters_to_context(track.decoder, track.demuxer->streams[track.stream]->codecpar);
  if ((err = avcodec_open2(track.decoder, codec, nullptr)) < 0)
    return failure(track, "cannot decode: " + av_error(err));
  if (track.rate != 0 && track.decoder->sample_rate != track.rate)
    return failure(track, "the sample rate changed while reading");
  track.rate = track.decoder->sample_rate;
  if (track.rate <= 0) return failure(track, "no sample rate");
  // Same rate in and out: the conversion adds no delay, so samples keep their positions.
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  err = swr_alloc_set_opts2(&track.converter, &stereo, track.format, track.rate,
                            &track.decoder->ch_layout, track.decoder->sample_fmt, track.rate, 0,
                            nullptr);
  if (err < 0 || (err = swr_init(track.converter)) < 0)
    return failure(track, "cannot convert the sound: " + av_error(err));
  return "";
}

// The next decoded frame into track.decoded: true, or false at the end of one pass through
// the file (with `error` set when reading failed).
bool decode_frame(Soundtrack& track, std::string& error) {
  for (;;) {
    int err = avcodec_receive_frame(track.decoder, track.decoded);
    if (err == 0) return true;
    if (err == AVERROR_EOF) return false;
    if (err != AVERROR(EAGAIN)) {
      error = failure(track, "cannot decode: " + av_error(err));
      return false;
    }
    err = av_read_frame(track.demuxer, track.packet);
    if (err == AVERROR_EOF) {
      avcodec_send_packet(track.decoder, nullptr);
      continue;
    }
    if (err < 0) {
      error = failure(track, "cannot read: " + av_error(err));
      return false;
    }
    // A damaged frame costs its samples, as in the live player; it does not end the cut.
    if (track.packet->stream_index == track.stream)
      avcodec_send_packet(track.decoder, track.packet);
    av_packet_unref(track.packet);
  }
}

// Converts the decoded frame and appends it to `fifo`, less the samples still to skip.
std::string append_converted(Soundtrack& track, AVAudioFifo* fifo) {
  const int count = track.decoded->nb_samples;
  if (count > track.converted_capacity) {
    if (track.converted) av_freep(&track.converted[0]);
    av_freep(&track.converted);
    if (av_samples_alloc_array_and_samples(&track.converted, nullptr, 2, count, track.format, 0) <
        0)
      return failure(track, "out of memory");
    track.converted_capacity = count;
  }
  const int got = swr_convert(track.converter, track.converted, count,
                              const_cast<const uint8_t**>(track.decoded->extended_data), count);
  if (got < 0) return failure(track, "cannot convert the sound: " + av_error(got));
  track.pass_samples += got;
  const int skipped = static_cast<int>(std::min<int64_t>(track.skip, got));
  track.skip -= skipped;
  if (skipped == got) return "";
  // Planar formats hold one plane per channel, packed ones both channels in one.
  const bool planar = av_sample_fmt_is_planar(track.format);
  const int step = av_get_bytes_per_sample(track.format) * (planar ? 1 : 2);
  void* from[2] = {track.converted[0] + skipped * step,
                   planar ? track.converted[1] + skipped * step : nullptr};
  if (av_audio_fifo_write(fifo, from, got - skipped) < got - skipped)
    return failure(track, "out of memory");
  return "";
}

}  // namespace

std::string soundtrack_open(Soundtrack*& track, const std::string& path, double start,
                            AVSampleFormat format) {
  track = new Soundtrack;
  track->path = path;
  track->format = format;
  track->packet = av_packet_alloc();
  track->decoded = av_frame_alloc();
  std::string error =
      track->packet && track->decoded ? open_file(*track) : failure(*track, "out of memory");
  if (!error.empty()) {
    soundtrack_close(track);
    return error;
  }
  track->skip = std::llround(start * track->rate);
  return "";
}

void soundtrack_close(Soundtrack*& track) {
  if (!track) return;
  close_file(*track);
  if (track->converted) av_freep(&track->converted[0]);
  av_freep(&track->converted);
  av_frame_free(&track->decoded);
  av_packet_free(&track->packet);
  delete track;
  track = nullptr;
}

int soundtrack_rate(const Soundtrack& track) { return track.rate; }

std::string soundtrack_fill(Soundtrack& track, AVAudioFifo* fifo, int samples) {
  std::string error;
  while (av_audio_fifo_size(fifo) < samples) {
    if (decode_frame(track, error)) {
      error = append_converted(track, fifo);
    } else if (error.empty()) {
      // The end of the file: loop, unless the whole pass gave nothing.
      if (track.pass_samples == 0) return failure(track, "no sound in the file");
      close_file(track);
      error = open_file(track);
    }
    if (!error.empty()) return error;
  }
  return "";
}
