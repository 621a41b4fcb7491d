// The reference every frame routine is read against: memcpy of one 512x288 work-area frame
// (576 KiB), run in the same process so that ratios to it hold on a noisy machine.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "image/gtex.h"

namespace {

void BM_memcpy_frame(benchmark::State& state) {
  std::vector<uint32_t> source(FRAME_WIDTH * FRAME_HEIGHT, 0x00123456);
  std::vector<uint32_t> target(source.size());
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), source.size() * 4);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size() * 4));
}
BENCHMARK(BM_memcpy_frame);

}  // namespace
