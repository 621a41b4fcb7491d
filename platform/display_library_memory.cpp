/*
 * Stands in for a display library by keeping up to eight surfaces in memory, all inside one
 * file-level MemoryDisplay that memory_display_reset wipes, configures and installs. The config
 * sets the desktop, the accepted depths and the faults to inject, and the record gathers what a
 * test checks. A surface's size comes from the mode set or from the desktop, and its bytes per
 * pixel from the format current when it is made. Flip presents a chain's back buffer and blit
 * presents its source; both go through record_presented, which copies the rows without their
 * padding into the record.
 */
#include "platform/display_library_memory.h"

#include <algorithm>
#include <cstring>

namespace {

// Surface ids 1..MAX_SURFACES index this table.
constexpr int MAX_SURFACES = 8;

// One slot of the surface table; a default-constructed value marks the slot free, and release
// writes one back.
struct MemorySurface {
  bool live = false;
  uint32_t caps = 0;
  int width = 0;
  int height = 0;
  int pitch = 0;
  SurfaceId back_buffer = 0;  // of a flipping chain's primary
  std::vector<uint8_t> pixels;
  bool locked = false;
};

struct MemoryDisplay {
  MemoryDisplayConfig config;
  MemoryDisplayRecord record;
  bool created = false;
  int mode_width = 0;
  int mode_height = 0;
  // Slot i holds surface id i + 1, so id 0 never names a surface and add_surface can return it for
  // a full table.
  MemorySurface surfaces[MAX_SURFACES];
};

MemoryDisplay display;

// The format the screen has in a mode of `bits` per pixel: red high, 5-6-5 at 16 bits.
PixelFormat mode_format(int bits) {
  if (bits == 16) return {PIXEL_FORMAT_RGB, 16, 0xF800, 0x07E0, 0x001F};
  return {PIXEL_FORMAT_RGB, bits, 0xFF0000, 0x00FF00, 0x0000FF};
}

PixelFormat current_format() {
  // A forced format comes first, then the mode set, then the desktop's; restore_display_mode
  // zeroes mode_bits and so falls back to the desktop.
  if (display.config.forced_format) return *display.config.forced_format;
  if (display.record.mode_bits != 0) return mode_format(display.record.mode_bits);
  return display.config.desktop_format;
}

MemorySurface* find(SurfaceId id) {
  // Ids outside 1..8 and freed slots both give nullptr, which each caller turns into
  // DISPLAY_FAILED, or into doing nothing in release.
  if (id < 1 || id > MAX_SURFACES || !display.surfaces[id - 1].live) return nullptr;
  return &display.surfaces[id - 1];
}

// A new surface of width x height in the current format, or 0 when the table is full.
SurfaceId add_surface(uint32_t caps, int width, int height) {
  for (int i = 0; i < MAX_SURFACES; ++i) {
    MemorySurface& surface = display.surfaces[i];
    if (surface.live) continue;
    // Bytes per pixel, rounded down and at least 1: 32 bits give 4, 16 give 2, and a forced 8 or 4
    // bits give 1.
    const int bytes = std::max(current_format().bits / 8, 1);
    surface = MemorySurface{};
    surface.live = true;
    surface.caps = caps;
    surface.width = width;
    surface.height = height;
    // With the default padding of 64, a 640-wide 32-bit surface gets a pitch of 640 * 4 + 64 =
    // 2624 bytes, so code that steps rows by width * 4 lands in the wrong place.
    surface.pitch = width * bytes + display.config.row_padding;
    // The fill is not zero, so bytes that a frame never wrote show up in last_frame.
    surface.pixels.assign(static_cast<size_t>(surface.pitch) * height, 0xCD);
    ++display.record.live_surfaces;
    return i + 1;
  }
  return 0;
}

// Records the rows of `surface` as the frame now on the screen.
void record_presented(const MemorySurface& surface) {
  MemoryDisplayRecord& record = display.record;
  record.format = current_format();
  record.width = surface.width;
  record.height = surface.height;
  // The row length uses the format at present time; for the 2624-pitch surface above, 2560 bytes
  // go from offset 2624 * y to 2560 * y.
  const size_t row = static_cast<size_t>(surface.width) * std::max(record.format.bits / 8, 1);
  record.last_frame.resize(row * surface.height);
  for (int y = 0; y < surface.height; ++y) {
    std::memcpy(&record.last_frame[row * y],
                &surface.pixels[static_cast<size_t>(surface.pitch) * y], row);
  }
  ++record.presented;
}

int memory_create() {
  if (display.config.create_fails) return DISPLAY_FAILED;
  display.created = true;
  return DISPLAY_OK;
}

int memory_set_cooperative_level(uint32_t flags) {
  display.record.cooperative_level = flags;
  return DISPLAY_OK;
}

int memory_set_display_mode(int width, int height, int bits) {
  const std::vector<int>& depths = display.config.depths;
  // A mode needs the exclusive full-screen level set first and a depth listed in config.depths;
  // width and height are taken as given.
  if (display.record.cooperative_level != COOP_EXCLUSIVE_FULLSCREEN ||
      std::find(depths.begin(), depths.end(), bits) == depths.end()) {
    return DISPLAY_FAILED;
  }
  display.record.mode_bits = bits;
  display.mode_width = width;
  display.mode_height = height;
  return DISPLAY_OK;
}

int memory_restore_display_mode() {
  display.record.mode_bits = 0;
  return DISPLAY_OK;
}

int memory_create_surface(const SurfaceDesc& desc, SurfaceId* surface) {
  // Offscreen caps are checked first, then flip, then primary, so caps that name both primary and
  // flip build a chain.
  const bool sized = (desc.flags & SURFACE_DESC_WIDTH) && (desc.flags & SURFACE_DESC_HEIGHT);
  const bool mode_set = display.record.mode_bits != 0;
  const int screen_width = mode_set ? display.mode_width : display.config.desktop_width;
  const int screen_height = mode_set ? display.mode_height : display.config.desktop_height;
  if (desc.caps & SURFACE_OFFSCREEN) {
    if (!sized || desc.width <= 0 || desc.height <= 0) return DISPLAY_FAILED;
    *surface = add_surface(desc.caps, desc.width, desc.height);
  } else if (desc.caps & SURFACE_FLIP) {
    // The count is only checked against 1..max_back_buffers and recorded; the chain gets one back
    // buffer whatever it is, and both surfaces take the mode's size.
    const int count = (desc.flags & SURFACE_DESC_BACK_BUFFER_COUNT) ? desc.back_buffer_count : 0;
    if (!mode_set || count < 1 || count > display.config.max_back_buffers) return DISPLAY_FAILED;
    *surface = add_surface(desc.caps, screen_width, screen_height);
    if (*surface == 0) return DISPLAY_FAILED;
    const SurfaceId back = add_surface(SURFACE_BACK_BUFFER, screen_width, screen_height);
    if (back == 0) return DISPLAY_FAILED;
    find(*surface)->back_buffer = back;
    display.record.chain_back_buffers = count;
  } else if (desc.caps & SURFACE_PRIMARY) {
    *surface = add_surface(desc.caps, screen_width, screen_height);
  } else {
    return DISPLAY_FAILED;
  }
  return *surface != 0 ? DISPLAY_OK : DISPLAY_FAILED;
}

int memory_get_attached_surface(SurfaceId id, uint32_t caps, SurfaceId* attached) {
  const MemorySurface* surface = find(id);
  // Only the back buffer can be asked for, and only a chain's primary has one.
  if (surface == nullptr || caps != SURFACE_BACK_BUFFER || surface->back_buffer == 0) {
    return DISPLAY_FAILED;
  }
  *attached = surface->back_buffer;
  return DISPLAY_OK;
}

int memory_get_pixel_format(SurfaceId id, PixelFormat* format) {
  if (find(id) == nullptr) return DISPLAY_FAILED;
  *format = current_format();
  return DISPLAY_OK;
}

int memory_lock(SurfaceId id, LockedSurface* locked) {
  MemorySurface* surface = find(id);
  if (surface == nullptr || surface->locked) return DISPLAY_FAILED;
  // Each pending failure uses up one lock call that would otherwise succeed: with failing_locks at
  // 2, the first two valid locks fail and are counted, and the third locks.
  if (display.config.failing_locks > 0) {
    --display.config.failing_locks;
    ++display.record.lock_failures;
    return DISPLAY_FAILED;
  }
  surface->locked = true;
  *locked = {surface->pixels.data(), surface->pitch};
  return DISPLAY_OK;
}

int memory_unlock(SurfaceId id, uint8_t* pixels) {
  MemorySurface* surface = find(id);
  // The pointer must be the one that lock handed out.
  if (surface == nullptr || !surface->locked || pixels != surface->pixels.data()) {
    return DISPLAY_FAILED;
  }
  surface->locked = false;
  return DISPLAY_OK;
}

int memory_flip(SurfaceId id) {
  const MemorySurface* surface = find(id);
  if (surface == nullptr) return DISPLAY_FAILED;
  const MemorySurface* back = find(surface->back_buffer);
  // The back buffer must be unlocked; the primary's own pixels are never presented.
  if (back == nullptr || back->locked) return DISPLAY_FAILED;
  record_presented(*back);
  return DISPLAY_OK;
}

int memory_restore(SurfaceId id) { return find(id) != nullptr ? DISPLAY_OK : DISPLAY_FAILED; }

int memory_blit(SurfaceId primary, DisplayRect dst_rect, SurfaceId source, DisplayRect) {
  const MemorySurface* from = find(source);
  if (find(primary) == nullptr || from == nullptr || from->locked) return DISPLAY_FAILED;
  // The source rectangle is ignored: the whole source surface is presented, and only the
  // destination is recorded.
  display.record.last_blit_dst = dst_rect;
  record_presented(*from);
  return DISPLAY_OK;
}

int memory_set_window_clipper(SurfaceId primary) {
  return find(primary) != nullptr ? DISPLAY_OK : DISPLAY_FAILED;
}

void memory_release_surface(SurfaceId id) {
  MemorySurface* surface = find(id);
  if (surface == nullptr) return;
  // A chain's back buffer is released first, so one call frees both slots and lowers live_surfaces
  // by two.
  if (surface->back_buffer != 0) memory_release_surface(surface->back_buffer);
  *surface = MemorySurface{};
  --display.record.live_surfaces;
}

void memory_release() {
  // Surfaces and the record are left as they are, for the test to inspect after release.
  display.created = false;
  display.record.released = true;
}

}  // namespace

const DisplayLibrary display_library_memory = {
    "memory",
    memory_create,
    memory_set_cooperative_level,
    memory_set_display_mode,
    memory_restore_display_mode,
    memory_create_surface,
    memory_get_attached_surface,
    memory_get_pixel_format,
    memory_lock,
    memory_unlock,
    memory_flip,
    memory_restore,
    memory_blit,
    memory_set_window_clipper,
    memory_release_surface,
    memory_release,
};

void memory_display_reset(const MemoryDisplayConfig& config) {
  // Clears the surfaces, the mode and the record, so every surface id handed out before no longer
  // resolves.
  display = MemoryDisplay{};
  display.config = config;
  display_library_install(display_library_memory);
}

// The reference stays valid, but what it holds changes with each later call and each reset.
const MemoryDisplayRecord& memory_display_record() { return display.record; }
