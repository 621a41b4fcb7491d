#include "driver/manifest.h"

#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "driver/startup.h"
#include "geometry/mesh_load.h"
#include "script/show_pictures.h"

namespace {

using K = AssetKind;
using R = SizeRule;

// Full-frame pictures and plates, the same with their alpha as shape, and the mesh records.
constexpr ManifestEntry frame(const char* path) {
  return {path, K::Picture, R::Exact, 512, 288, false};
}
constexpr ManifestEntry caption(const char* path) {
  return {path, K::Picture, R::Exact, 512, 288, true};
}
constexpr ManifestEntry texture(const char* path) {
  return {path, K::Picture, R::Exact, 256, 256, false};
}
constexpr ManifestEntry greeting(const char* path) {
  return {path, K::Picture, R::Width, 256, 0, true};
}
constexpr ManifestEntry mesh(const char* path) { return {path, K::Mesh, R::Any, 0, 0, false}; }

// Load order of the start-up sequence. Sizes: the 512x288 pictures are copied and blended
// over whole work areas; greetings are blitted (clipped) into a 256x256 texture; textures
// are sampled with 8-bit wrapping coordinates; moon and grain scroll through 512-wide layers;
// the narrow strips scroll at columns 397, 395 and 400 (plus both 395 and 400 for scrolly2);
// scrolly and light are clipped where they land; the clip's top-left 256x144 is stretched.
constexpr std::array ENTRIES = {
    mesh("3d/sphere.asc"),
    mesh("3d/donut2.asc"),
    frame("images/bg4.png"),
    frame("images/metaballs.png"),
    frame("images/emergency.png"),
    frame("images/domino.png"),
    frame("images/desk.png"),
    frame("images/ansi.png"),
    frame("images/ansi2.png"),
    frame("images/peace.png"),
    caption("images/microphone.png"),
    frame(INTRO_PICTURE),
    frame("images/blend1.png"),
    caption("images/indian.png"),
    greeting("text/greets/greets01.png"),
    greeting("text/greets/greets02.png"),
    greeting("text/greets/greets03.png"),
    greeting("text/greets/greets04.png"),
    greeting("text/greets/greets05.png"),
    greeting("text/greets/greets06.png"),
    greeting("text/greets/greets07.png"),
    greeting("text/greets/greets08.png"),
    greeting("text/greets/greets09.png"),
    greeting("text/greets/greets10.png"),
    greeting("text/greets/greets11.png"),
    caption("text/beforenature/text01.png"),
    caption("text/beforenature/text02.png"),
    caption("text/beforenature/text03.png"),
    caption("text/beforenature/text04.png"),
    caption("text/beforenature/text05.png"),
    caption("text/beforenature/text06.png"),
    caption("text/beforenature/text07.png"),
    caption("text/beforenature/text08.png"),
    caption("text/beforenature/text09.png"),
    caption("text/beforenature/text10.png"),
    caption("text/beforenature/text11.png"),
    caption("text/beforenature/text12.png"),
    caption("text/beforenature/text13.png"),
    frame("text/beforetunnel/text03.png"),
    frame("text/beforetunnel/text04.png"),
    frame("text/beforetunnel/text05.png"),
    frame("text/beforetunnel/text06.png"),
    frame("text/beforetunnel/text07.png"),
    frame("text/beforetunnel/text08.png"),
    frame("text/beforetunnel/text09.png"),
    caption("text/lightball/lightball-text01.png"),
    caption("text/lightball/lightball-text02.png"),
    caption("text/alien/alien-text01.png"),
    caption("text/alien/alien-text02.png"),
    caption("text/alien/alien-text03.png"),
    caption("text/alien/alien-text04.png"),
    frame("text/credits/credits01.png"),
    frame("text/credits/credits02.png"),
    frame("text/credits/credits03.png"),
    frame("text/credits/credits04.png"),
    texture("textures/b19.png"),
    texture("textures/1.png"),
    texture("textures/2.png"),
    texture("textures/texture.png"),
    texture("textures/zigzag_matrix2.png"),
    texture("textures/blue.png"),
    texture("textures/expanding_energy.png"),
    ManifestEntry{"spritebuffer/eraser.png", K::Picture, R::MaxWidth, 115, 0, false},
    ManifestEntry{"spritebuffer/eraser2.png", K::Picture, R::MaxWidth, 117, 0, false},
    ManifestEntry{"spritebuffer/scrolly.png", K::Picture, R::Any, 0, 0, false},
    ManifestEntry{"spritebuffer/moon.png", K::Picture, R::Width, 512, 0, false},
    ManifestEntry{"spritebuffer/grain.png", K::Picture, R::Width, 512, 0, false},
    ManifestEntry{"spritebuffer/light.png", K::Picture, R::Any, 0, 0, false},
    ManifestEntry{"spritebuffer/scrolly2.png", K::Picture, R::MaxWidth, 112, 0, false},
    ManifestEntry{VIDEO_CLIP, K::Video, R::AtLeast, 256, 144, false},
    ManifestEntry{MUSIC_FILE, K::Music, R::Any, 0, 0, false},
};

// The place of the picture `path` among the pictures of the load order, or -1.
constexpr int picture_place(std::string_view path) {
  int place = 0;
  for (const ManifestEntry& entry : ENTRIES) {
    if (entry.kind != K::Picture) continue;
    if (path == entry.path) return place;
    ++place;
  }
  return -1;
}

// The scenes address the pictures through the Picture enum (script/show_pictures.h): each name,
// and the first picture of each group, must stand at its place above, or the build stops here.
static_assert(picture_place("images/bg4.png") == PIC_BG4);
static_assert(picture_place("images/metaballs.png") == PIC_METABALLS);
static_assert(picture_place("images/emergency.png") == PIC_EMERGENCY);
static_assert(picture_place("images/domino.png") == PIC_DOMINO);
static_assert(picture_place("images/desk.png") == PIC_DESK);
static_assert(picture_place("images/ansi.png") == PIC_ANSI);
static_assert(picture_place("images/ansi2.png") == PIC_ANSI2);
static_assert(picture_place("images/peace.png") == PIC_PEACE);
static_assert(picture_place("images/microphone.png") == PIC_MICROPHONE);
static_assert(picture_place(INTRO_PICTURE) == PIC_INTROSCREEN);
static_assert(picture_place("images/blend1.png") == PIC_BLEND1);
static_assert(picture_place("images/indian.png") == PIC_INDIAN);
static_assert(picture_place("text/greets/greets01.png") == PIC_GREETINGS);
static_assert(picture_place("text/beforenature/text01.png") == PIC_CAPTIONS);
static_assert(picture_place("text/beforetunnel/text03.png") == PIC_TUNNEL_TEXTS);
static_assert(picture_place("text/lightball/lightball-text01.png") == PIC_LIGHTBALL_TEXTS);
static_assert(picture_place("text/alien/alien-text01.png") == PIC_ALIEN_TEXTS);
static_assert(picture_place("text/credits/credits01.png") == PIC_CREDITS);
static_assert(picture_place("textures/b19.png") == PIC_B19);
static_assert(picture_place("textures/1.png") == PIC_TEXTURE_1);
static_assert(picture_place("textures/2.png") == PIC_TEXTURE_2);
static_assert(picture_place("textures/texture.png") == PIC_TEXTURE);
static_assert(picture_place("textures/zigzag_matrix2.png") == PIC_ZIGZAG_MATRIX2);
static_assert(picture_place("textures/blue.png") == PIC_BLUE);
static_assert(picture_place("textures/expanding_energy.png") == PIC_EXPANDING_ENERGY);
static_assert(picture_place("spritebuffer/eraser.png") == PIC_ERASER);
static_assert(picture_place("spritebuffer/eraser2.png") == PIC_ERASER2);
static_assert(picture_place("spritebuffer/scrolly.png") == PIC_SCROLLY);
static_assert(picture_place("spritebuffer/moon.png") == PIC_MOON);
static_assert(picture_place("spritebuffer/grain.png") == PIC_GRAIN);
static_assert(picture_place("spritebuffer/light.png") == PIC_LIGHT);
static_assert(picture_place("spritebuffer/scrolly2.png") == PIC_SCROLLY2);
static_assert(std::count_if(ENTRIES.begin(), ENTRIES.end(), [](const ManifestEntry& entry) {
                return entry.kind == K::Picture;
              }) == PICTURE_COUNT);

// "" when a width x height picture or frame satisfies the entry's rule, else the reason.
std::string size_problem(const ManifestEntry& entry, int width, int height) {
  const std::string is = "is " + std::to_string(width) + "x" + std::to_string(height) + ", ";
  const std::string w = std::to_string(entry.width);
  const std::string h = std::to_string(entry.height);
  switch (entry.rule) {
    case R::Exact:
      if (width == entry.width && height == entry.height) return "";
      return is + "needs " + w + "x" + h;
    case R::Width:
      if (width == entry.width) return "";
      return is + "needs " + w + " columns";
    case R::MaxWidth:
      if (width <= entry.width) return "";
      return is + "needs at most " + w + " columns";
    case R::AtLeast:
      if (width >= entry.width && height >= entry.height) return "";
      return is + "needs at least " + w + "x" + h;
    case R::Any:
      break;
  }
  return "";
}

// Reads up to `count` bytes from the start of the file; "" or why it could not be read.
std::string read_head(const std::string& path, unsigned char* head, size_t count, size_t& got) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::string("cannot open: ") + std::strerror(errno);
  got = std::fread(head, 1, count, file);
  std::fclose(file);
  return "";
}

uint32_t le32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A picture: the PNG signature, then the header (size, and whether the decoded picture has
// alpha: an alpha channel or a transparency chunk, as the picture loader decides). The pixel
// data is left to the loader, which refuses a damaged body with its own message.
void check_picture(const ManifestEntry& entry, const std::string& path, ManifestCheck& out) {
  unsigned char head[8] = {};
  size_t got = 0;
  std::string problem = read_head(path, head, sizeof head, got);
  if (problem.empty() && (got < sizeof head || png_sig_cmp(head, 0, sizeof head) != 0)) {
    problem = "not a PNG file";
  }
  if (!problem.empty()) {
    out.error = path + ": " + problem;
    return;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    out.error = path + ": damaged PNG: " + image.message;
    png_image_free(&image);
    return;
  }
  const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  problem = size_problem(entry, static_cast<int>(image.width), static_cast<int>(image.height));
  png_image_free(&image);
  if (!problem.empty()) {
    out.error = path + ": " + problem;
  } else if (entry.alpha && !alpha) {
    out.warning =
        path + ": has no alpha channel; its scene blends it by alpha, so it would not show";
  }
}

// A mesh: the loader itself, with texture coordinates on as the show loads it.
void check_mesh(const std::string& path, ManifestCheck& out) {
  auto mesh = std::make_unique<Mesh>();
  mesh->has_uv = 1;
  const std::string problem = mesh_load_asc_file(path.c_str(), *mesh);
  if (!problem.empty()) out.error = path + ": " + problem;
}

// The clip: a RIFF AVI file whose main header (the first chunk of its header list) gives a
// frame of at least the entry's size.
void check_video(const ManifestEntry& entry, const std::string& path, ManifestCheck& out) {
  unsigned char head[72] = {};
  size_t got = 0;
  std::string problem = read_head(path, head, sizeof head, got);
  if (problem.empty()) {
    if (got < 12 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "AVI ", 4) != 0) {
      problem = "not an AVI file";
    } else if (got < sizeof head || std::memcmp(head + 12, "LIST", 4) != 0 ||
               std::memcmp(head + 20, "hdrl", 4) != 0 || std::memcmp(head + 24, "avih", 4) != 0) {
      problem = "no AVI main header";
    } else {
      // The main header's 32-bit width and height follow eight other 32-bit fields.
      const uint32_t width = le32(head + 64);
      const uint32_t height = le32(head + 68);
      problem = width > 65535 || height > 65535
                    ? "frame size out of range"
                    : size_problem(entry, static_cast<int>(width), static_cast<int>(height));
    }
  }
  if (!problem.empty()) out.error = path + ": " + problem;
}

// The music: an ID3 tag or an MPEG audio frame sync (11 set bits) at the start.
void check_music(const std::string& path, ManifestCheck& out) {
  unsigned char head[3] = {};
  size_t got = 0;
  std::string problem = read_head(path, head, sizeof head, got);
  const bool id3 = got == 3 && std::memcmp(head, "ID3", 3) == 0;
  const bool sync = got >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0;
  if (problem.empty() && !id3 && !sync) problem = "not an MP3 file";
  if (!problem.empty()) out.error = path + ": " + problem;
}

}  // namespace

std::span<const ManifestEntry> manifest_entries() { return ENTRIES; }

std::string manifest_path(const std::string& root, const ManifestEntry& entry) {
  return root + "/" + entry.path;
}

ManifestCheck manifest_check_file(const ManifestEntry& entry, const std::string& root) {
  ManifestCheck out;
  const std::string path = manifest_path(root, entry);
  switch (entry.kind) {
    case K::Picture:
      check_picture(entry, path, out);
      break;
    case K::Mesh:
      check_mesh(path, out);
      break;
    case K::Video:
      check_video(entry, path, out);
      break;
    case K::Music:
      check_music(path, out);
      break;
  }
  return out;
}

ManifestReport manifest_check_all(const std::string& root) {
  ManifestReport report;
  struct stat info {};
  if (stat(root.c_str(), &info) != 0) {
    report.errors.push_back(root + ": no such folder (demo_assets " + root + " makes it)");
    return report;
  }
  if (!S_ISDIR(info.st_mode)) {
    report.errors.push_back(root + ": not a folder");
    return report;
  }
  for (const ManifestEntry& entry : ENTRIES) {
    ManifestCheck check = manifest_check_file(entry, root);
    if (!check.error.empty()) report.errors.push_back(std::move(check.error));
    if (!check.warning.empty()) report.warnings.push_back(std::move(check.warning));
  }
  return report;
}

void manifest_require(const std::string& root) {
  const ManifestReport report = manifest_check_all(root);
  for (const std::string& warning : report.warnings)
    std::fprintf(stderr, "warning: %s\n", warning.c_str());
  if (report.errors.empty()) return;
  std::fprintf(stderr, "%s", report.errors.front().c_str());
  if (report.errors.size() > 1) {
    std::fprintf(stderr, " (and %zu more: demo_assets --check %s lists them)",
                 report.errors.size() - 1, root.c_str());
  }
  std::fprintf(stderr, "\n");
  std::exit(1);
}
