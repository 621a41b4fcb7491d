// The copy, blend and saturating routines on 512x288 images, each beside a peer doing the same
// work in the same run: memcpy for the copies, pixman for add/sub, crossfade and alpha blend.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>

#include "image/gtex_blend.h"
#include "image/gtex_copy.h"
#include "image/gtex_saturate.h"
#include "platform/rand15.h"

namespace {

constexpr int CROSSFADE_LEVEL = 100;

// Seeded random images, the letterbox screen, and pixman views over the same buffers.
struct Frames {
  Image dst, a, b, screen;
  pixman_image_t* pixman_dst;
  pixman_image_t* pixman_a;         // a8r8g8b8: random alpha for OVER, any bytes for ADD
  pixman_image_t* pixman_a_opaque;  // x8r8g8b8 over a, the crossfade's first picture
  pixman_image_t* pixman_b_opaque;  // x8r8g8b8 over b, the crossfade's second picture
  pixman_image_t* crossfade_mask;   // solid alpha 255 - L
};

Image random_frame() {
  Image image = gtex_create(FRAME_WIDTH, FRAME_HEIGHT, 0);
  for (int i = 0; i < image.count; ++i) {
    image.pixels[i] = static_cast<uint32_t>(rand15()) | (static_cast<uint32_t>(rand15()) << 15) |
                      (static_cast<uint32_t>(rand15()) << 30);
  }
  return image;
}

pixman_image_t* pixman_view(pixman_format_code_t format, Image image) {
  return pixman_image_create_bits(format, image.width, image.height, image.pixels, image.width * 4);
}

const Frames& frames() {
  static const Frames f = [] {
    srand15(1);
    Frames made;
    made.dst = random_frame();
    made.a = random_frame();
    made.b = random_frame();
    made.screen = gtex_create(FRAME_WIDTH, SCREEN_HEIGHT, 0);
    made.pixman_dst = pixman_view(PIXMAN_a8r8g8b8, made.dst);
    made.pixman_a = pixman_view(PIXMAN_a8r8g8b8, made.a);
    made.pixman_a_opaque = pixman_view(PIXMAN_x8r8g8b8, made.a);
    made.pixman_b_opaque = pixman_view(PIXMAN_x8r8g8b8, made.b);
    const pixman_color_t weight = {0, 0, 0, static_cast<uint16_t>((255 - CROSSFADE_LEVEL) * 257)};
    made.crossfade_mask = pixman_image_create_solid_fill(&weight);
    return made;
  }();
  return f;
}

void pixman_whole(pixman_op_t op, pixman_image_t* src, pixman_image_t* mask, pixman_image_t* dst) {
  pixman_image_composite32(op, src, mask, dst, 0, 0, 0, 0, 0, 0, FRAME_WIDTH, FRAME_HEIGHT);
}

// Runs one whole-image operation per iteration and reports pixels per second.
template <typename Operation>
void run_frames(benchmark::State& state, Operation operation) {
  const Frames& f = frames();
  for (auto _ : state) {
    operation(f);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * f.dst.count);
}

void BM_copy_gtex(benchmark::State& state) {
  run_frames(state, [](const Frames& f) { gtex_copy(f.dst, f.a); });
}
void BM_copy_memcpy(benchmark::State& state) {
  run_frames(state, [](const Frames& f) { std::memcpy(f.dst.pixels, f.a.pixels, f.a.byteCount); });
}
void BM_copy_letterbox_gtex(benchmark::State& state) {
  run_frames(state, [](const Frames& f) { gtex_copy_letterbox(f.screen, f.a); });
}
void BM_copy_letterbox_memcpy(benchmark::State& state) {
  run_frames(state, [](const Frames& f) {
    std::memcpy(f.screen.pixels + 48 * FRAME_WIDTH, f.a.pixels, f.a.byteCount);
  });
}
void BM_add_gtex(benchmark::State& state) {
  run_frames(state, [](const Frames& f) { gtex_add(f.dst, f.a); });
}
void BM_add_pixman(benchmark::State& state) {
  run_frames(state, [](const Frames& f) {
    pixman_whole(PIXMAN_OP_ADD, f.pixman_a, nullptr, f.pixman_dst);
  });
}
void BM_sub_gtex(benchmark::State& state) {
  run_frames(state, [](const Frames& f) { gtex_sub(f.dst, f.a); });
}
// pixman has no saturating subtract; its in-place ADD is the same amount of work.
void BM_sub_pixman_add(benchmark::State& state) { BM_add_pixman(state); }
void BM_crossfade_gtex(benchmark::State& state) {
  run_frames(state, [](const Frames& f) { gtex_crossfade(f.dst, f.a, f.b, CROSSFADE_LEVEL); });
}
// dst = a, then b laid over it through a constant mask of 255 - L: a * L + b * (255 - L).
void BM_crossfade_pixman(benchmark::State& state) {
  run_frames(state, [](const Frames& f) {
    pixman_whole(PIXMAN_OP_SRC, f.pixman_a_opaque, nullptr, f.pixman_dst);
    pixman_whole(PIXMAN_OP_OVER, f.pixman_b_opaque, f.crossfade_mask, f.pixman_dst);
  });
}
void BM_alpha_blend_gtex(benchmark::State& state) {
  run_frames(state, [](const Frames& f) { gtex_alpha_blend(f.dst, f.a); });
}
void BM_alpha_blend_pixman(benchmark::State& state) {
  run_frames(state, [](const Frames& f) {
    pixman_whole(PIXMAN_OP_OVER, f.pixman_a, nullptr, f.pixman_dst);
  });
}
void BM_alpha_fade_gtex(benchmark::State& state) {
  run_frames(state, [](const Frames& f) { gtex_alpha_fade(f.dst, f.a, 180); });
}
void BM_fade_negative_gtex(benchmark::State& state) {
  run_frames(state, [](const Frames& f) { gtex_fade_negative(f.dst, f.a, 90); });
}
void BM_average_gtex(benchmark::State& state) {
  run_frames(state, [](const Frames& f) { gtex_average(f.dst, f.b, 1); });
}
void BM_copy_key_gtex(benchmark::State& state) {
  run_frames(state, [](const Frames& f) { gtex_copy_key(f.dst, f.a, 0); });
}
void BM_copy_key_rgb_gtex(benchmark::State& state) {
  run_frames(state, [](const Frames& f) { gtex_copy_key_rgb(f.dst, f.a, 255, 255, 255); });
}

}  // namespace

BENCHMARK(BM_copy_gtex)->Name("BM_copy/gtex");
BENCHMARK(BM_copy_memcpy)->Name("BM_copy/memcpy");
BENCHMARK(BM_copy_letterbox_gtex)->Name("BM_copy_letterbox/gtex");
BENCHMARK(BM_copy_letterbox_memcpy)->Name("BM_copy_letterbox/memcpy");
BENCHMARK(BM_add_gtex)->Name("BM_add/gtex");
BENCHMARK(BM_add_pixman)->Name("BM_add/pixman");
BENCHMARK(BM_sub_gtex)->Name("BM_sub/gtex");
BENCHMARK(BM_sub_pixman_add)->Name("BM_sub/pixman_add");
BENCHMARK(BM_crossfade_gtex)->Name("BM_crossfade/gtex");
BENCHMARK(BM_crossfade_pixman)->Name("BM_crossfade/pixman");
BENCHMARK(BM_alpha_blend_gtex)->Name("BM_alpha_blend/gtex");
BENCHMARK(BM_alpha_blend_pixman)->Name("BM_alpha_blend/pixman");
BENCHMARK(BM_alpha_fade_gtex)->Name("BM_alpha_fade/gtex");
BENCHMARK(BM_fade_negative_gtex)->Name("BM_fade_negative/gtex");
BENCHMARK(BM_average_gtex)->Name("BM_average/gtex");
BENCHMARK(BM_copy_key_gtex)->Name("BM_copy_key/gtex");
BENCHMARK(BM_copy_key_rgb_gtex)->Name("BM_copy_key_rgb/gtex");
