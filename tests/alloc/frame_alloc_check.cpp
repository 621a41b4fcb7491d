// The frame loop allocates nothing: every heap allocation made while the show plays is counted
// (operator new of any caller, malloc and its kin when called from this program's own code,
// not from the shared libraries it uses, such as the video codecs) and charged to the blocks
// that drew in that frame. A separate program, as it replaces the process's allocator.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <new>
#include <vector>

#include "driver/hand_on.h"
#include "driver/render_show.h"
#include "script/timeline.h"

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void __libc_free(void* pointer);
// The bounds of this program's code, from the linker.
extern char __executable_start;
extern char etext;
}

namespace {

bool counting = false;
long allocations = 0;

bool from_this_program(const void* caller) {
  return caller >= &__executable_start && caller < &etext;
}

void count(const void* caller) {
  if (counting && from_this_program(caller)) ++allocations;
}

}  // namespace

extern "C" void* malloc(size_t size) {
  count(__builtin_return_address(0));
  return __libc_malloc(size);
}
extern "C" void* calloc(size_t n, size_t size) {
  count(__builtin_return_address(0));
  return __libc_calloc(n, size);
}
extern "C" void* realloc(void* pointer, size_t size) {
  count(__builtin_return_address(0));
  return __libc_realloc(pointer, size);
}
extern "C" void free(void* pointer) { __libc_free(pointer); }

// Every operator new counts: only C++ code (ours, or the standard library on its behalf)
// calls it.
void* operator new(size_t size) {
  if (counting) ++allocations;
  void* pointer = __libc_malloc(size == 0 ? 1 : size);
  if (pointer == nullptr) throw std::bad_alloc();
  return pointer;
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  if (counting) ++allocations;
  return __libc_malloc(size == 0 ? 1 : size);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* pointer) noexcept { __libc_free(pointer); }
void operator delete[](void* pointer) noexcept { __libc_free(pointer); }
void operator delete(void* pointer, size_t) noexcept { __libc_free(pointer); }
void operator delete[](void* pointer, size_t) noexcept { __libc_free(pointer); }

namespace {

// The counter sees what our code allocates, by either route.
TEST(FrameLoop, CounterSeesAllocationsOfOurCode) {
  allocations = 0;
  counting = true;
  std::vector<int> numbers(100);
  void* block = std::malloc(64);
  counting = false;
  std::free(block);
  EXPECT_EQ(allocations, 2);
  EXPECT_EQ(numbers.size(), 100u);
}

// The whole show at 10 frames a second after the start-up, each frame handed on through the
// flash limiter of --calm; per block, the allocations made in the frames it drew.
TEST(FrameLoop, NoBlockAllocates) {
  if (!std::filesystem::is_directory(TOLVEK_TEST_TREE)) GTEST_SKIP() << "no data tree";
  calm_start();
  render_start(TOLVEK_TEST_TREE, RENDER_DEFAULT_SEED, false);
  const auto blocks = timeline_blocks();
  std::vector<long> per_block(blocks.size(), 0);
  std::vector<int> frames(blocks.size(), 0);
  constexpr int FPS = 10;
  for (int k = 0; k < 243 * FPS; ++k) {
    const double time = k / double(FPS);
    allocations = 0;
    counting = true;
    render_frame(time);
    counting = false;
    for (size_t b = 0; b < blocks.size(); ++b) {
      if (!block_holds(blocks[b], static_cast<float>(time))) continue;
      per_block[b] += allocations;
      ++frames[b];
    }
  }
  for (size_t b = 0; b < blocks.size(); ++b) {
    EXPECT_GT(frames[b], 0) << "block " << blocks[b].number;
    EXPECT_EQ(per_block[b], 0) << "block " << blocks[b].number << " (" << blocks[b].name
                               << ") allocated over " << frames[b] << " frames";
  }
}

}  // namespace
