// The SDL backend of the display library: the primary surface is an SDL renderer on the
// program's window, back buffers and off-screen surfaces are streaming textures in the screen's
// own pixel format, a flip draws the back buffer as large as it fits with its shape kept (where
// the screen has no mode of the requested size, or the window is not full screen), and every
// present is paced to the display's refresh.
#include <SDL.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "platform/display_library.h"
#include "platform/frame_pacer.h"
#include "platform/picture_fit.h"
#include "platform/window_system_sdl.h"

namespace {

// Surface ids: the primary surface and the one texture the program draws into.
constexpr SurfaceId PRIMARY = 1;
constexpr SurfaceId TEXTURE = 2;

struct SdlDisplay {
  bool created = false;
  uint32_t cooperative_level = 0;
  bool mode_set = false;
  int mode_width = 0;
  int mode_height = 0;
  Uint32 mode_format = SDL_PIXELFORMAT_UNKNOWN;
  SDL_Renderer* renderer = nullptr;
  bool chain = false;  // the primary is a flipping chain with the texture as back buffer
  SDL_Texture* texture = nullptr;
  int texture_width = 0;
  int texture_height = 0;
  FramePacer pacer;
};

SdlDisplay display;

// Records which SDL call failed and SDL's reason, for the message of a display that cannot open.
int sdl_failed(const char* call) {
  display_failure_set((std::string(call) + ": " + SDL_GetError()).c_str());
  return DISPLAY_FAILED;
}

// Bits each pixel takes in memory (SDL counts the padding byte of XRGB out, a surface doesn't).
int storage_bits(Uint32 format) { return SDL_BYTESPERPIXEL(format) * 8; }

// The screen's format: the mode set, or the desktop's as the window sees it.
Uint32 screen_format() {
  if (display.mode_set) return display.mode_format;
  return SDL_GetWindowPixelFormat(sdl_window());
}

int sdl_create() {
  if (!sdl_video_start()) return DISPLAY_FAILED;
  display = SdlDisplay{};
  display.created = true;
  return DISPLAY_OK;
}

int sdl_set_cooperative_level(uint32_t flags) {
  if (!display.created || sdl_window() == nullptr) return DISPLAY_FAILED;
  display.cooperative_level = flags;
  return DISPLAY_OK;
}

// A real mode of that size and depth when the screen has one; otherwise the desktop's mode,
// provided it has that depth, with the picture scaled up to it at flip time.
int sdl_set_display_mode(int width, int height, int bits) {
  SDL_Window* window = sdl_window();
  if (display.cooperative_level != COOP_EXCLUSIVE_FULLSCREEN) return DISPLAY_FAILED;
  const int index = SDL_GetWindowDisplayIndex(window);
  if (index < 0) return sdl_failed("SDL_GetWindowDisplayIndex");
  SDL_DisplayMode mode;
  bool found = false;
  for (int i = 0; i < SDL_GetNumDisplayModes(index) && !found; ++i) {
    found = SDL_GetDisplayMode(index, i, &mode) == 0 && mode.w == width && mode.h == height &&
            storage_bits(mode.format) == bits;
  }
  if (found) {
    if (SDL_SetWindowDisplayMode(window, &mode) != 0 ||
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0) {
      return sdl_failed("SDL_SetWindowFullscreen");
    }
  } else {
    if (SDL_GetDesktopDisplayMode(index, &mode) != 0)
      return sdl_failed("SDL_GetDesktopDisplayMode");
    if (storage_bits(mode.format) != bits) {
      display_failure_set(("the screen has no mode of " + std::to_string(bits) + " bits").c_str());
      return DISPLAY_FAILED;
    }
    sdl_cover_display();
    if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      return sdl_failed("SDL_SetWindowFullscreen");
    }
  }
  // Alt+Enter may take the show into a window: one the size of the picture.
  sdl_set_normal_size(width, height);
  // The exclusive mode takes the whole screen: the window appears with it and gets the focus.
  SDL_ShowWindow(window);
  SDL_RaiseWindow(window);
  display.mode_set = true;
  display.mode_width = width;
  display.mode_height = height;
  display.mode_format = mode.format;
  return DISPLAY_OK;
}

int sdl_restore_display_mode() {
  if (!display.mode_set) return DISPLAY_OK;
  display.mode_set = false;
  return SDL_SetWindowFullscreen(sdl_window(), 0) == 0 ? DISPLAY_OK : DISPLAY_FAILED;
}

bool create_texture(int width, int height) {
  // Nearest-pixel scaling keeps the picture sharp (and exact at whole-number factors).
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  display.texture = SDL_CreateTexture(display.renderer, screen_format(),
                                      SDL_TEXTUREACCESS_STREAMING, width, height);
  display.texture_width = width;
  display.texture_height = height;
  return display.texture != nullptr;
}

// Vsync counts as the display's own only where the renderer drives a GL swap interval: SDL
// imitates it elsewhere with whole-millisecond sleeps, which the pacer does better.
bool display_vsync(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_PRESENTVSYNC) == 0) {
    return false;
  }
  return std::strncmp(info.name, "opengl", 6) == 0 && SDL_GL_GetSwapInterval() != 0;
}

// The refresh rate of the window's monitor, 0 when unknown.
int refresh_rate() {
  SDL_DisplayMode mode;
  const int index = SDL_GetWindowDisplayIndex(sdl_window());
  if (index < 0 || SDL_GetCurrentDisplayMode(index, &mode) != 0) return 0;
  return mode.refresh_rate;
}

// A renderer that presents in step with the refresh: by vsync, or else by the pacer's cap.
bool create_renderer() {
  display.renderer = SDL_CreateRenderer(sdl_window(), -1, SDL_RENDERER_PRESENTVSYNC);
  if (display.renderer == nullptr) return false;
  const bool vsync = display_vsync(display.renderer);
  if (!vsync) SDL_RenderSetVSync(display.renderer, 0);
  display.pacer = frame_pacer_make(refresh_rate(), vsync);
  return true;
}

int64_t steady_nanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Shows what was drawn, then waits until the next frame is due.
void present() {
  SDL_RenderPresent(display.renderer);
  const int64_t wait = frame_pacer_after_present(display.pacer, steady_nanoseconds());
  if (wait > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
}

int sdl_create_surface(const SurfaceDesc& desc, SurfaceId* surface) {
  if (!display.created) return DISPLAY_FAILED;
  if (desc.caps & SURFACE_PRIMARY) {
    if (display.renderer != nullptr) return DISPLAY_FAILED;
    const bool chain = (desc.caps & SURFACE_FLIP) != 0;
    if (chain && (!display.mode_set || desc.back_buffer_count < 1)) return DISPLAY_FAILED;
    if (!create_renderer()) return sdl_failed("SDL_CreateRenderer");
    if (chain && !create_texture(display.mode_width, display.mode_height)) {
      return sdl_failed("SDL_CreateTexture");
    }
    display.chain = chain;
    *surface = PRIMARY;
    return DISPLAY_OK;
  }
  if ((desc.caps & SURFACE_OFFSCREEN) && display.renderer != nullptr &&
      display.texture == nullptr && desc.width > 0 && desc.height > 0) {
    if (!create_texture(desc.width, desc.height)) return sdl_failed("SDL_CreateTexture");
    *surface = TEXTURE;
    return DISPLAY_OK;
  }
  return DISPLAY_FAILED;
}

int sdl_get_attached_surface(SurfaceId surface, uint32_t caps, SurfaceId* attached) {
  if (surface != PRIMARY || caps != SURFACE_BACK_BUFFER || !display.chain) return DISPLAY_FAILED;
  *attached = TEXTURE;
  return DISPLAY_OK;
}

// Indexed formats have no RGB flag and no masks; direct-colour ones report SDL's masks.
int sdl_get_pixel_format(SurfaceId surface, PixelFormat* format) {
  if (surface != PRIMARY && surface != TEXTURE) return DISPLAY_FAILED;
  const Uint32 pixel_format = screen_format();
  if (pixel_format == SDL_PIXELFORMAT_UNKNOWN) return sdl_failed("SDL_GetWindowPixelFormat");
  *format = PixelFormat{};
  format->bits = storage_bits(pixel_format);
  if (SDL_ISPIXELFORMAT_INDEXED(pixel_format) || SDL_ISPIXELFORMAT_FOURCC(pixel_format)) {
    return DISPLAY_OK;
  }
  int bpp = 0;
  Uint32 alpha_mask = 0;
  SDL_PixelFormatEnumToMasks(pixel_format, &bpp, &format->red_mask, &format->green_mask,
                             &format->blue_mask, &alpha_mask);
  format->flags = PIXEL_FORMAT_RGB;
  return DISPLAY_OK;
}

int sdl_lock(SurfaceId surface, LockedSurface* locked) {
  if (surface != TEXTURE || display.texture == nullptr) return DISPLAY_FAILED;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(display.texture, nullptr, &pixels, &pitch) != 0) return DISPLAY_FAILED;
  *locked = {static_cast<uint8_t*>(pixels), pitch};
  return DISPLAY_OK;
}

int sdl_unlock(SurfaceId surface, uint8_t*) {
  if (surface != TEXTURE || display.texture == nullptr) return DISPLAY_FAILED;
  SDL_UnlockTexture(display.texture);
  return DISPLAY_OK;
}

// Draws the texture into `to` on black and presents it.
int show_texture(const SDL_Rect* from, const SDL_Rect& to) {
  SDL_SetRenderDrawColor(display.renderer, 0, 0, 0, 255);
  SDL_RenderClear(display.renderer);
  if (SDL_RenderCopy(display.renderer, display.texture, from, &to) != 0) return DISPLAY_FAILED;
  present();
  return DISPLAY_OK;
}

int sdl_flip(SurfaceId primary) {
  if (primary != PRIMARY || !display.chain) return DISPLAY_FAILED;
  int width = 0, height = 0;
  if (SDL_GetRendererOutputSize(display.renderer, &width, &height) != 0) return DISPLAY_FAILED;
  const DisplayRect fit = picture_fit(display.texture_width, display.texture_height, width, height);
  return show_texture(nullptr, {fit.left, fit.top, fit.right - fit.left, fit.bottom - fit.top});
}

// Textures survive on their own; SDL restores what a lost device needs.
int sdl_restore(SurfaceId surface) {
  return surface == PRIMARY || surface == TEXTURE ? DISPLAY_OK : DISPLAY_FAILED;
}

int sdl_blit(SurfaceId primary, DisplayRect dst_rect, SurfaceId source, DisplayRect src_rect) {
  if (primary != PRIMARY || source != TEXTURE || display.texture == nullptr) {
    return DISPLAY_FAILED;
  }
  const SDL_Rect from = {src_rect.left, src_rect.top, src_rect.right - src_rect.left,
                         src_rect.bottom - src_rect.top};
  const SDL_Rect to = {dst_rect.left, dst_rect.top, dst_rect.right - dst_rect.left,
                       dst_rect.bottom - dst_rect.top};
  return show_texture(&from, to);
}

// The renderer draws only into its own window, which is what the clipper asks for.
int sdl_set_window_clipper(SurfaceId primary) {
  return primary == PRIMARY ? DISPLAY_OK : DISPLAY_FAILED;
}

void sdl_release_surface(SurfaceId surface) {
  if (display.texture != nullptr && (surface == TEXTURE || (surface == PRIMARY && display.chain))) {
    SDL_DestroyTexture(display.texture);
    display.texture = nullptr;
  }
  if (surface == PRIMARY && display.renderer != nullptr) {
    SDL_DestroyRenderer(display.renderer);
    display.renderer = nullptr;
    display.chain = false;
  }
}

void sdl_release() { display.created = false; }

}  // namespace

const DisplayLibrary display_library_sdl = {
    "sdl",
    sdl_create,
    sdl_set_cooperative_level,
    sdl_set_display_mode,
    sdl_restore_display_mode,
    sdl_create_surface,
    sdl_get_attached_surface,
    sdl_get_pixel_format,
    sdl_lock,
    sdl_unlock,
    sdl_flip,
    sdl_restore,
    sdl_blit,
    sdl_set_window_clipper,
    sdl_release_surface,
    sdl_release,
};
