// Decoding the video texture: one 256x144 frame of a Motion JPEG clip through video_frame, in
// order as the video scene plays it (with the seek back to frame 0 at each loop) and in random
// order, beside its peer, libavcodec's bare decode of the same packets held in memory, which
// is the least any layer over the codec can cost. The uncompressed clip shows the layer's own
// work: demuxing, the conversion to bottom-up 24-bit rows and the pixel reversal.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/rand15.h"
#include "image/video.h"
#include "tests/image/video_fixture.h"

namespace {

using video_fixture::Clip;
using video_fixture::Codec;

constexpr int CLIP_FRAMES = 50;
const Clip mjpeg_clip = {"mjpeg", Codec::mjpeg, 256, 144, 25, CLIP_FRAMES};
const Clip bgr24_clip = {"bgr24", Codec::bgr24, 256, 144, 25, CLIP_FRAMES};

// A picture with detail at every scale, like foliage: gradients under seeded hash noise
// that drifts from frame to frame, so the JPEG frames are of realistic size.
uint32_t foliage(const Clip&, int x, int y, int frame) {
  uint32_t h = (uint32_t(x + 3 * frame) * 73856093u) ^ (uint32_t(y + frame) * 19349663u);
  h = (h ^ (h >> 13)) * 0x5bd1e995u;
  const uint32_t noise = (h >> 24) & 63;
  const uint32_t red = (x + noise) & 255;
  const uint32_t green = (96 + y / 2 + noise * 2) & 255;
  const uint32_t blue = (frame * 4 + noise) & 255;
  return red << 16 | green << 8 | blue;
}

std::string clip_path(const Clip& clip) {
  return (std::filesystem::temp_directory_path() /
          ("tolvek_video_bench_" + std::to_string(getpid()) + "_" + clip.name + ".avi"))
      .string();
}

// Writes the clip and opens it as the show does; the file goes once it is open.
Image open_clip(const Clip& clip) {
  const std::string path = clip_path(clip);
  if (!video_fixture::write_clip(path, clip, foliage))
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
  Image image = video_open(path.c_str());
  std::filesystem::remove(path);
  return image;
}

void bench_in_order(benchmark::State& state, const Clip* clip) {
  Image image = open_clip(*clip);
  int frame = 0;
  for (auto _ : state) {
    video_frame(image, frame);
    frame = frame + 1 < CLIP_FRAMES ? frame + 1 : 0;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  gtex_free(image);
}

void bench_random(benchmark::State& state, const Clip* clip) {
  Image image = open_clip(*clip);
  srand15(7);
  for (auto _ : state) {
    video_frame(image, rand15() % CLIP_FRAMES);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  gtex_free(image);
}

// The peer: every packet of the clip read into memory first, then only the codec's decode.
void bench_avcodec(benchmark::State& state, const Clip* clip) {
  const std::string path = clip_path(*clip);
  video_fixture::write_clip(path, *clip, foliage);
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
    state.SkipWithError("cannot open the clip");
    return;
  }
  std::vector<AVPacket*> packets;
  for (AVPacket* packet = av_packet_alloc(); av_read_frame(format, packet) >= 0;
       packet = av_packet_alloc()) {
    packets.push_back(packet);
  }
  const AVCodec* codec = avcodec_find_decoder(format->streams[0]->codecpar->codec_id);
  AVCodecContext* context = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(context, format->streams[0]->codecpar);
  avcodec_open2(context, codec, nullptr);
  AVFrame* frame = av_frame_alloc();
  size_t next = 0;
  for (auto _ : state) {
    avcodec_send_packet(context, packets[next]);
    avcodec_receive_frame(context, frame);
    av_frame_unref(frame);
    next = next + 1 < packets.size() ? next + 1 : 0;
  }
  state.SetItemsProcessed(state.iterations());
  av_frame_free(&frame);
  avcodec_free_context(&context);
  for (AVPacket* packet : packets) av_packet_free(&packet);
  avformat_close_input(&format);
  std::filesystem::remove(path);
}

const bool registered = [] {
  benchmark::RegisterBenchmark("video_frame/mjpeg_256x144/in_order", bench_in_order, &mjpeg_clip);
  benchmark::RegisterBenchmark("video_frame/mjpeg_256x144/random", bench_random, &mjpeg_clip);
  benchmark::RegisterBenchmark("video_frame/mjpeg_256x144/avcodec_decode", bench_avcodec,
                               &mjpeg_clip);
  benchmark::RegisterBenchmark("video_frame/bgr24_256x144/in_order", bench_in_order, &bgr24_clip);
  return true;
}();

}  // namespace
