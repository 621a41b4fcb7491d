#include "image/gtex_png.h"

#include <png.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Largest picture whose pixel count and byte count both fit the Image record's 32-bit fields.
constexpr size_t MAX_PIXELS = INT32_MAX / 4;

// One decode in progress. The part that libpng may leave by long jump reaches it only through
// a pointer, so its fields survive the jump, and it owns nothing with a destructor.
struct PngDecode {
  FILE* file;
  png_structp png;
  png_infop info;
  png_bytep rows;           // height * rowbytes decoded bytes, row i at i * rowbytes
  png_bytepp row_pointers;  // height pointers into rows
  png_uint_32 width;
  png_uint_32 height;
  size_t rowbytes;
  int channels;      // 3 (RGB) or 4 (RGBA) after the transformations
  char reason[256];  // why the decode failed
};

// libpng's error exit: keep its message for the error line, then jump back into read_rows.
// A short read at end of file is reported as truncation rather than libpng's "Read Error".
void png_error_exit(png_structp png, png_const_charp message) {
  PngDecode* decode = static_cast<PngDecode*>(png_get_error_ptr(png));
  if (std::feof(decode->file)) {
    std::snprintf(decode->reason, sizeof decode->reason, "truncated PNG: unexpected end of file");
  } else {
    std::snprintf(decode->reason, sizeof decode->reason, "corrupt PNG: %s", message);
  }
  png_longjmp(png, 1);
}

// Warnings (a bad ancillary chunk, an odd gamma) do not stop the load and are not printed.
void png_warning_ignore(png_structp, png_const_charp) {}

// Requests the conversions that bring every colour type and depth to 8-bit RGB or RGBA.
void request_rgb8(png_structp png, png_infop info, int bit_depth, int color_type) {
  if (color_type == PNG_COLOR_TYPE_PALETTE) png_set_expand(png);
  if (color_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) png_set_expand(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_expand(png);  // adds an alpha channel
  if (bit_depth == 16) png_set_strip_16(png);                        // keeps the high byte
  if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_gray_to_rgb(png);
  }
  png_set_interlace_handling(png);  // png_read_image then delivers whole de-interlaced rows
}

// Reads the header and all rows of the open file (its 4 signature bytes already consumed)
// into decode->rows. Returns false with decode->reason set. libpng errors arrive here by long
// jump, so this frame holds only plain values that are not used after the jump.
bool read_rows(PngDecode* decode) {
  decode->png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, decode, png_error_exit, png_warning_ignore);
  if (decode->png != nullptr) decode->info = png_create_info_struct(decode->png);
  if (decode->info == nullptr) {
    std::snprintf(decode->reason, sizeof decode->reason, "cannot create libpng structures");
    return false;
  }
  if (setjmp(png_jmpbuf(decode->png))) return false;

  png_init_io(decode->png, decode->file);
  png_set_sig_bytes(decode->png, 4);
  png_read_info(decode->png, decode->info);
  int bit_depth = 0;
  int color_type = 0;
  png_get_IHDR(decode->png, decode->info, &decode->width, &decode->height, &bit_depth, &color_type,
               nullptr, nullptr, nullptr);
  request_rgb8(decode->png, decode->info, bit_depth, color_type);
  png_read_update_info(decode->png, decode->info);
  decode->rowbytes = png_get_rowbytes(decode->png, decode->info);
  decode->channels = png_get_channels(decode->png, decode->info);

  if (decode->channels != 3 && decode->channels != 4) {
    std::snprintf(decode->reason, sizeof decode->reason,
                  "unsupported PNG: %d channels after conversion", decode->channels);
    return false;
  }
  // libpng allows up to 1,000,000 x 1,000,000; the Image record counts bytes in 32 bits.
  if (size_t{decode->width} * decode->height > MAX_PIXELS) {
    std::snprintf(decode->reason, sizeof decode->reason, "PNG too large: %ux%u pixels",
                  static_cast<unsigned>(decode->width), static_cast<unsigned>(decode->height));
    return false;
  }
  decode->rows = static_cast<png_bytep>(std::malloc(decode->rowbytes * decode->height));
  decode->row_pointers = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * decode->height));
  if (decode->rows == nullptr || decode->row_pointers == nullptr) {
    std::snprintf(decode->reason, sizeof decode->reason, "out of memory for %ux%u pixels",
                  static_cast<unsigned>(decode->width), static_cast<unsigned>(decode->height));
    return false;
  }
  for (png_uint_32 y = 0; y < decode->height; ++y) {
    decode->row_pointers[y] = decode->rows + y * decode->rowbytes;
  }
  png_read_image(decode->png, decode->row_pointers);
  return true;
}

// Packs decoded RGB or RGBA rows into 0xAARRGGBB pixels; RGB pixels get alpha 0.
void pack_pixels(const PngDecode& decode, Image image) {
  for (int y = 0; y < image.height; ++y) {
    const png_byte* source = decode.rows + y * decode.rowbytes;
    uint32_t* target = image.pixels + size_t(y) * image.width;
    for (int x = 0; x < image.width; ++x, source += decode.channels) {
      uint32_t alpha = decode.channels == 4 ? source[3] : 0;
      target[x] =
          (alpha << 24) | (uint32_t{source[0]} << 16) | (uint32_t{source[1]} << 8) | source[2];
    }
  }
}

// Checks the first 4 bytes of the file against the PNG signature; empty when they match,
// else the reason (a directory opens but cannot be read).
std::string signature_problem(FILE* file) {
  png_byte signature[4];
  size_t got = std::fread(signature, 1, sizeof signature, file);
  if (std::ferror(file)) return std::string("cannot read: ") + std::strerror(errno);
  if (got == 0) return "empty file";
  if (got < sizeof signature || png_sig_cmp(signature, 0, sizeof signature) != 0) {
    return "not a PNG file";
  }
  return {};
}

}  // namespace

PngResult gtex_decode_png(const char* path) {
  PngResult result;
  PngDecode decode{};
  decode.file = std::fopen(path, "rb");
  if (decode.file == nullptr) {
    result.error = std::string(path) + ": cannot open: " + std::strerror(errno);
    return result;
  }
  std::string problem = signature_problem(decode.file);
  if (!problem.empty()) {
    result.error = std::string(path) + ": " + problem;
  } else if (!read_rows(&decode)) {
    result.error = std::string(path) + ": " + decode.reason;
  } else {
    result.image = gtex_create(static_cast<int>(decode.width), static_cast<int>(decode.height), 0);
    pack_pixels(decode, result.image);
  }
  std::free(decode.row_pointers);
  std::free(decode.rows);
  if (decode.png != nullptr) png_destroy_read_struct(&decode.png, &decode.info, nullptr);
  std::fclose(decode.file);
  return result;
}

Image gtex_load_png(const char* path) {
  std::printf("gtex_load_png(%s)\n", path);
  PngResult result = gtex_decode_png(path);
  if (!result.error.empty()) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", result.error.c_str());
    std::exit(1);
  }
  std::printf("file loaded\n");
  return result.image;
}

// Through libpng's simplified writer, which removes a file it could not finish.
std::string gtex_save_png(const char* path, Image image) {
  std::vector<png_byte> rgb(static_cast<size_t>(image.count) * 3);
  for (int32_t i = 0; i < image.count; ++i) {
    const uint32_t pixel = image.pixels[i];
    rgb[i * 3 + 0] = static_cast<png_byte>(pixel >> 16);
    rgb[i * 3 + 1] = static_cast<png_byte>(pixel >> 8);
    rgb[i * 3 + 2] = static_cast<png_byte>(pixel);
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  if (png_image_write_to_file(&png, path, 0, rgb.data(), 0, nullptr) == 0) {
    std::string reason = std::string(path) + ": cannot write: " + png.message;
    png_image_free(&png);
    return reason;
  }
  return "";
}
