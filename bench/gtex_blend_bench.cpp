// The copy, blend and saturating routines on 512x288 images, each beside a peer doing the same
// work in the same run: memcpy for the copies, pixman for add/sub, crossfade and alpha blend.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>

#include "core/rand15.h"
#include "image/gtex_blend.h"
#include "image/gtex_copy.h"
#include "image/gtex_saturate.h"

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
void run_frames(benchmark::State& state, void (*operation)(const Frames&)) {
  const Frames& f = frames();
  for (auto _ : state) {
    operation(f);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * f.dst.count);
}

// Named so that each routine sorts next to its peer: BM_<routine>/gtex, BM_<routine>/<peer>.
const struct {
  const char* name;
  void (*operation)(const Frames&);
} BENCHMARKS[] = {
    {"BM_copy/gtex", [](const Frames& f) { gtex_copy(f.dst, f.a); }},
    {"BM_copy/memcpy",
     [](const Frames& f) { std::memcpy(f.dst.pixels, f.a.pixels, f.a.byteCount); }},
    {"BM_copy_letterbox/gtex", [](const Frames& f) { gtex_copy_letterbox(f.screen, f.a); }},
    {"BM_copy_letterbox/memcpy",
     [](const Frames& f) {
       std::memcpy(f.screen.pixels + 48 * FRAME_WIDTH, f.a.pixels, f.a.byteCount);
     }},
    {"BM_add/gtex", [](const Frames& f) { gtex_add(f.dst, f.a); }},
    {"BM_add/pixman",
     [](const Frames& f) { pixman_whole(PIXMAN_OP_ADD, f.pixman_a, nullptr, f.pixman_dst); }},
    {"BM_sub/gtex", [](const Frames& f) { gtex_sub(f.dst, f.a); }},
    // pixman has no saturating subtract; its in-place ADD is the same amount of work.
    {"BM_sub/pixman_add",
     [](const Frames& f) { pixman_whole(PIXMAN_OP_ADD, f.pixman_a, nullptr, f.pixman_dst); }},
    {"BM_crossfade/gtex",
     [](const Frames& f) { gtex_crossfade(f.dst, f.a, f.b, CROSSFADE_LEVEL); }},
    // dst = a, then b laid over it through a constant mask of 255 - L: a * L + b * (255 - L).
    {"BM_crossfade/pixman",
     [](const Frames& f) {
       pixman_whole(PIXMAN_OP_SRC, f.pixman_a_opaque, nullptr, f.pixman_dst);
       pixman_whole(PIXMAN_OP_OVER, f.pixman_b_opaque, f.crossfade_mask, f.pixman_dst);
     }},
    {"BM_alpha_blend/gtex", [](const Frames& f) { gtex_alpha_blend(f.dst, f.a); }},
    {"BM_alpha_blend/pixman",
     [](const Frames& f) { pixman_whole(PIXMAN_OP_OVER, f.pixman_a, nullptr, f.pixman_dst); }},
    {"BM_alpha_fade/gtex", [](const Frames& f) { gtex_alpha_fade(f.dst, f.a, 180); }},
    {"BM_fade_negative/gtex", [](const Frames& f) { gtex_fade_negative(f.dst, f.a, 90); }},
    {"BM_average/gtex", [](const Frames& f) { gtex_average(f.dst, f.b, 1); }},
    {"BM_copy_key/gtex", [](const Frames& f) { gtex_copy_key(f.dst, f.a, 0); }},
    {"BM_copy_key_rgb/gtex", [](const Frames& f) { gtex_copy_key_rgb(f.dst, f.a, 255, 255, 255); }},
};

const bool registered = [] {
  for (const auto& entry : BENCHMARKS) {
    benchmark::RegisterBenchmark(entry.name, run_frames, entry.operation);
  }
  return true;
}();

}  // namespace
