// The display library in the browser: the primary surface is the page's canvas, the off-screen
// surface is memory in the canvas's own byte order (red, green, blue, then a byte the canvas
// reads as alpha), and a blit puts its pixels onto the canvas, opaque. A page has no display
// modes and no flipping chains: only the windowed layer's calls succeed. The canvas keeps the
// client area's size, and the page scales it to the browser's window.
#include <emscripten.h>

#include <cstdint>
#include <vector>

#include "platform/display_library.h"

namespace {

// Puts `height` rows of `width` RGBA pixels onto the page's canvas at (x, y).
EM_JS(void, web_canvas_put, (const uint8_t* rgba, int x, int y, int width, int height), {
  const canvas = Module['canvas'];
  const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
  canvas.getContext('2d').putImageData(new ImageData(pixels, width, height), x, y);
});

EM_JS(int, web_canvas_width, (), { return Module['canvas'] ? Module['canvas'].width : 0; });

constexpr SurfaceId PRIMARY = 1;
constexpr SurfaceId OFFSCREEN = 2;

struct WebDisplay {
  bool created = false;
  bool primary = false;
  bool offscreen = false;
  bool locked = false;
  int width = 0;  // the off-screen surface's size
  int height = 0;
  std::vector<uint32_t> pixels;  // the off-screen surface, one word per pixel
  std::vector<uint32_t> opaque;  // its pixels as the canvas gets them
};

WebDisplay display;

bool exists(SurfaceId id) {
  return (id == PRIMARY && display.primary) || (id == OFFSCREEN && display.offscreen);
}

int fail(const char* reason) {
  display_failure_set(reason);
  return DISPLAY_FAILED;
}

int web_create() {
  if (web_canvas_width() <= 0) return fail("the page has no canvas to draw on");
  display = WebDisplay{};
  display.created = true;
  return DISPLAY_OK;
}

int web_set_cooperative_level(uint32_t flags) {
  if (flags != COOP_NORMAL) return fail("a page cannot take the whole screen");
  return DISPLAY_OK;
}

int web_set_display_mode(int, int, int) { return fail("a page cannot change the display mode"); }
int web_restore_display_mode() { return DISPLAY_OK; }

// The primary surface once, and one off-screen surface of any size.
int web_create_surface(const SurfaceDesc& desc, SurfaceId* surface) {
  if (!display.created) return DISPLAY_FAILED;
  if (desc.caps & SURFACE_OFFSCREEN) {
    const bool sized = (desc.flags & SURFACE_DESC_WIDTH) && (desc.flags & SURFACE_DESC_HEIGHT);
    if (display.offscreen || !sized || desc.width <= 0 || desc.height <= 0) return DISPLAY_FAILED;
    display.offscreen = true;
    display.width = desc.width;
    display.height = desc.height;
    const size_t count = static_cast<size_t>(desc.width) * desc.height;
    display.pixels.assign(count, 0);
    display.opaque.assign(count, 0);
    *surface = OFFSCREEN;
    return DISPLAY_OK;
  }
  if ((desc.caps & SURFACE_PRIMARY) && !(desc.caps & SURFACE_FLIP) && !display.primary) {
    display.primary = true;
    *surface = PRIMARY;
    return DISPLAY_OK;
  }
  return DISPLAY_FAILED;
}

int web_get_attached_surface(SurfaceId, uint32_t, SurfaceId*) { return DISPLAY_FAILED; }

int web_get_pixel_format(SurfaceId id, PixelFormat* format) {
  if (!exists(id)) return DISPLAY_FAILED;
  *format = {PIXEL_FORMAT_RGB, 32, 0x0000FF, 0x00FF00, 0xFF0000};
  return DISPLAY_OK;
}

int web_lock(SurfaceId id, LockedSurface* locked) {
  if (id != OFFSCREEN || !display.offscreen || display.locked) return DISPLAY_FAILED;
  display.locked = true;
  *locked = {reinterpret_cast<uint8_t*>(display.pixels.data()), display.width * 4};
  return DISPLAY_OK;
}

int web_unlock(SurfaceId id, uint8_t* pixels) {
  if (id != OFFSCREEN || !display.locked ||
      pixels != reinterpret_cast<uint8_t*>(display.pixels.data())) {
    return DISPLAY_FAILED;
  }
  display.locked = false;
  return DISPLAY_OK;
}

int web_flip(SurfaceId) { return DISPLAY_FAILED; }

int web_restore(SurfaceId id) { return exists(id) ? DISPLAY_OK : DISPLAY_FAILED; }

// The whole off-screen surface onto the canvas at the same size, every alpha byte set, since
// the canvas would blend a pixel of alpha 0 away.
int web_blit(SurfaceId primary, DisplayRect dst_rect, SurfaceId source, DisplayRect src_rect) {
  if (primary != PRIMARY || !display.primary || source != OFFSCREEN || !display.offscreen ||
      display.locked) {
    return DISPLAY_FAILED;
  }
  const DisplayRect whole = {0, 0, display.width, display.height};
  const bool same_size = dst_rect.right - dst_rect.left == display.width &&
                         dst_rect.bottom - dst_rect.top == display.height;
  if (src_rect.left != whole.left || src_rect.top != whole.top || src_rect.right != whole.right ||
      src_rect.bottom != whole.bottom || !same_size) {
    return DISPLAY_FAILED;
  }
  for (size_t i = 0; i < display.pixels.size(); ++i) {
    display.opaque[i] = display.pixels[i] | 0xFF000000u;
  }
  web_canvas_put(reinterpret_cast<const uint8_t*>(display.opaque.data()), dst_rect.left,
                 dst_rect.top, display.width, display.height);
  return DISPLAY_OK;
}

int web_set_window_clipper(SurfaceId primary) {
  return primary == PRIMARY && display.primary ? DISPLAY_OK : DISPLAY_FAILED;
}

void web_release_surface(SurfaceId id) {
  if (id == PRIMARY) display.primary = false;
  if (id != OFFSCREEN) return;
  display.offscreen = false;
  display.locked = false;
}

void web_release() { display.created = false; }

}  // namespace

const DisplayLibrary display_library_web = {
    "web",
    web_create,
    web_set_cooperative_level,
    web_set_display_mode,
    web_restore_display_mode,
    web_create_surface,
    web_get_attached_surface,
    web_get_pixel_format,
    web_lock,
    web_unlock,
    web_flip,
    web_restore,
    web_blit,
    web_set_window_clipper,
    web_release_surface,
    web_release,
};
