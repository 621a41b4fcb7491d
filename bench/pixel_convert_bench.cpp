// Each pixel converter over one 512x384 frame (384 calls of 512 pixels, as present_frame does)
// beside SDL_ConvertPixels doing the same conversion from XRGB8888, and memcpy for the copy.
// Names are convert/<format>/<implementation>, so sorted output puts peers together.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/rand15.h"
#include "platform/pixel_convert.h"

namespace {

constexpr int frame_width = 512;
constexpr int frame_height = 384;

struct Converter {
  const char* format;
  int bytes;
  PixelConverter scalar;
  PixelConverter sse2;
  uint32_t sdl_format;
  PixelConverter ssse3 = nullptr;
};

const Converter converters[] = {
    {"copy32", 4, nullptr, convert_copy32, SDL_PIXELFORMAT_XRGB8888},
    {"swap32", 4, convert_swap32_scalar, convert_swap32_sse2, SDL_PIXELFORMAT_XBGR8888},
    {"pack24", 3, convert_pack24_scalar, convert_pack24_sse2, SDL_PIXELFORMAT_BGR24,
     convert_pack24_ssse3},
    {"pack24_swapped", 3, convert_pack24_swapped_scalar, convert_pack24_swapped_sse2,
     SDL_PIXELFORMAT_RGB24, convert_pack24_swapped_ssse3},
    {"565", 2, convert_565_scalar, convert_565_sse2, SDL_PIXELFORMAT_RGB565},
    {"565_swapped", 2, convert_565_swapped_scalar, convert_565_swapped_sse2,
     SDL_PIXELFORMAT_BGR565},
    {"555", 2, convert_555_scalar, convert_555_sse2, SDL_PIXELFORMAT_RGB555},
    {"555_swapped", 2, convert_555_swapped_scalar, convert_555_swapped_sse2,
     SDL_PIXELFORMAT_BGR555},
};

// One random frame and a destination large enough for any format, shared by all runs.
struct Frame {
  std::vector<uint32_t> src;
  std::vector<uint8_t> dst;
  Frame() : src(frame_width * frame_height), dst(frame_width * frame_height * 4) {
    srand15(2024);
    for (uint32_t& p : src) p = uint32_t(rand15()) << 17 ^ uint32_t(rand15()) << 2 ^ rand15();
  }
};

Frame& frame() {
  static Frame shared;
  return shared;
}

void finish(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * frame_width * frame_height);
}

// Converts the frame row by row with `convert`, as present_frame does.
void bench_rows(benchmark::State& state, PixelConverter convert, int bytes) {
  Frame& f = frame();
  const int pitch = frame_width * bytes;
  for (auto _ : state) {
    for (int y = 0; y < frame_height; ++y) {
      convert(f.src.data() + y * frame_width, f.dst.data() + y * pitch, frame_width);
    }
    benchmark::ClobberMemory();
  }
  finish(state);
}

// The peer: SDL converts the whole frame in one call.
void bench_sdl(benchmark::State& state, uint32_t sdl_format, int bytes) {
  Frame& f = frame();
  for (auto _ : state) {
    SDL_ConvertPixels(frame_width, frame_height, SDL_PIXELFORMAT_XRGB8888, f.src.data(),
                      frame_width * 4, sdl_format, f.dst.data(), frame_width * bytes);
    benchmark::ClobberMemory();
  }
  finish(state);
}

// The copy's peer: the C library's memcpy, row by row.
void bench_memcpy(benchmark::State& state) {
  Frame& f = frame();
  for (auto _ : state) {
    for (int y = 0; y < frame_height; ++y) {
      std::memcpy(f.dst.data() + y * frame_width * 4, f.src.data() + y * frame_width,
                  frame_width * 4);
    }
    benchmark::ClobberMemory();
  }
  finish(state);
}

const bool registered = [] {
  for (const Converter& c : converters) {
    const std::string prefix = std::string("convert/") + c.format + "/";
    benchmark::RegisterBenchmark((prefix + "ours").c_str(), bench_rows, c.sse2, c.bytes);
    if (c.ssse3 && __builtin_cpu_supports("ssse3")) {
      benchmark::RegisterBenchmark((prefix + "ours_ssse3").c_str(), bench_rows, c.ssse3, c.bytes);
    }
    if (c.scalar) {
      benchmark::RegisterBenchmark((prefix + "scalar").c_str(), bench_rows, c.scalar, c.bytes);
    } else {
      benchmark::RegisterBenchmark((prefix + "memcpy").c_str(), bench_memcpy);
    }
    benchmark::RegisterBenchmark((prefix + "sdl").c_str(), bench_sdl, c.sdl_format, c.bytes);
  }
  return true;
}();

}  // namespace
