// PNG fixtures for the loader tests: small pictures of every colour type and bit depth
// written with libpng's write API, whose 8-bit RGBA pixels are known in advance, and helpers
// that damage PNG bytes chunk by chunk.
#pragma once

#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace png_fixture {

// One picture to write: colour type and depth as in IHDR, optional tRNS, Adam7 or not.
struct Layout {
  const char* name;
  int color_type;
  int bit_depth;
  bool trns;
  bool interlaced;
  int width;
  int height;
};

// Samples per pixel in the file for each colour type.
inline int file_channels(int color_type) {
  switch (color_type) {
    case PNG_COLOR_TYPE_GRAY:
      return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return 2;
    case PNG_COLOR_TYPE_RGB:
      return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return 4;
    default:
      return 1;  // palette index
  }
}

// A scrambled sample for pixel (x, y), channel c, in 0 .. 2^bits - 1. For 16 bits the low
// byte differs from the high byte, so stripping and rounding give different results.
inline unsigned sample(int x, int y, int c, int bits) {
  uint32_t h =
      (uint32_t(x) * 4099u + uint32_t(y) * 7919u + uint32_t(c) * 104729u + 17u) * 2654435761u;
  return (h >> 13) & ((1u << bits) - 1);
}

inline int palette_size(const Layout& layout) { return 1 << layout.bit_depth; }

// Palette entry i: every entry a different colour.
inline png_color palette_entry(int i) {
  return png_color{png_byte(i * 7 + 1), png_byte(255 - i), png_byte(i * 3)};
}

// Palette alpha for the first half of the entries (at least one); the rest stay opaque.
inline int palette_trans_count(const Layout& layout) {
  return palette_size(layout) / 2 > 0 ? palette_size(layout) / 2 : 1;
}
inline png_byte palette_alpha(int i) { return png_byte(i * 37 + 5); }

// The grey or RGB colour marked transparent by tRNS: the colour of pixel (1, 1), so that
// it occurs in the picture.
inline unsigned trns_sample(const Layout& layout, int c) {
  return sample(1, 1, c, layout.bit_depth);
}

// A sample of `bits` bits widened to 8 bits as the loader does: high byte of 16, replicated
// bits below 8.
inline uint32_t to8(unsigned value, int bits) {
  if (bits == 16) return value >> 8;
  return value * 255 / ((1u << bits) - 1);
}

// The 0xAARRGGBB pixel the loader must produce at (x, y).
inline uint32_t expected_pixel(const Layout& layout, int x, int y) {
  int bits = layout.bit_depth;
  if (layout.color_type == PNG_COLOR_TYPE_PALETTE) {
    int index = int(sample(x, y, 0, bits));
    png_color colour = palette_entry(index);
    uint32_t alpha = 0;
    if (layout.trns) alpha = index < palette_trans_count(layout) ? palette_alpha(index) : 255;
    return (alpha << 24) | (uint32_t(colour.red) << 16) | (uint32_t(colour.green) << 8) |
           colour.blue;
  }
  bool grey = !(layout.color_type & PNG_COLOR_MASK_COLOR);
  int colours = grey ? 1 : 3;
  unsigned r = sample(x, y, 0, bits);
  unsigned g = grey ? r : sample(x, y, 1, bits);
  unsigned b = grey ? r : sample(x, y, 2, bits);
  uint32_t alpha = 0;
  if (layout.color_type & PNG_COLOR_MASK_ALPHA) {
    alpha = to8(sample(x, y, colours, bits), bits);
  } else if (layout.trns) {
    bool clear = r == trns_sample(layout, 0) &&
                 (grey || (g == trns_sample(layout, 1) && b == trns_sample(layout, 2)));
    alpha = clear ? 0 : 255;
  }
  return (alpha << 24) | (to8(r, bits) << 16) | (to8(g, bits) << 8) | to8(b, bits);
}

// Packs the samples of row y into PNG row bytes (big-endian 16-bit, MSB-first below 8).
inline std::vector<png_byte> row_bytes(const Layout& layout, int y) {
  int samples = layout.width * file_channels(layout.color_type);
  int bits = layout.bit_depth;
  std::vector<png_byte> row((size_t(samples) * bits + 7) / 8, 0);
  for (int i = 0; i < samples; ++i) {
    int channels = file_channels(layout.color_type);
    unsigned value = sample(i / channels, y, i % channels, bits);
    if (bits == 16) {
      row[size_t(i) * 2] = png_byte(value >> 8);
      row[size_t(i) * 2 + 1] = png_byte(value);
    } else {
      size_t bit = size_t(i) * bits;
      row[bit / 8] |= png_byte(value << (8 - bits - bit % 8));
    }
  }
  return row;
}

// The libpng part of write_png; libpng errors long-jump back here, so only plain values live
// in this frame.
inline bool write_chunks(png_structp png, png_infop info, FILE* file, const Layout& layout,
                         png_bytepp rows, const std::vector<png_color>& palette,
                         const std::vector<png_byte>& trans, png_color_16* trans_colour) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, layout.width, layout.height, layout.bit_depth, layout.color_type,
               layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
  if (layout.trns) {
    png_set_tRNS(png, info, trans.empty() ? nullptr : trans.data(), int(trans.size()),
                 trans.empty() ? trans_colour : nullptr);
  }
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  return true;
}

// Writes the layout's picture with libpng; false when libpng reports an error.
inline bool write_png(const std::string& path, const Layout& layout) {
  std::vector<std::vector<png_byte>> rows;
  for (int y = 0; y < layout.height; ++y) rows.push_back(row_bytes(layout, y));
  std::vector<png_bytep> row_pointers;
  for (auto& row : rows) row_pointers.push_back(row.data());
  std::vector<png_color> palette;
  std::vector<png_byte> trans;
  if (layout.color_type == PNG_COLOR_TYPE_PALETTE) {
    for (int i = 0; i < palette_size(layout); ++i) palette.push_back(palette_entry(i));
    for (int i = 0; i < palette_trans_count(layout); ++i) trans.push_back(palette_alpha(i));
  }
  png_color_16 trans_colour{};
  trans_colour.gray = png_uint_16(trns_sample(layout, 0));
  trans_colour.red = png_uint_16(trns_sample(layout, 0));
  trans_colour.green = png_uint_16(trns_sample(layout, 1));
  trans_colour.blue = png_uint_16(trns_sample(layout, 2));

  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  bool written =
      write_chunks(png, info, file, layout, row_pointers.data(), palette, trans, &trans_colour);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  return written;
}

inline std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline uint32_t get32(const std::vector<uint8_t>& bytes, size_t at) {
  return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
         bytes[at + 3];
}

inline void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(value >> (24 - 8 * i));
}

// Offset of the first chunk of the given type (its length field), or 0 when absent.
inline size_t find_chunk(const std::vector<uint8_t>& bytes, const char* type) {
  for (size_t at = 8; at + 8 <= bytes.size(); at += 12 + get32(bytes, at)) {
    if (std::string(bytes.begin() + long(at) + 4, bytes.begin() + long(at) + 8) == type) {
      return at;
    }
  }
  return 0;
}

// Recomputes the CRC of the chunk at `at` after its data was changed on purpose.
inline void fix_crc(std::vector<uint8_t>& bytes, size_t at) {
  uint32_t length = get32(bytes, at);
  put32(bytes, at + 8 + length, uint32_t(crc32(0, bytes.data() + at + 4, length + 4)));
}

}  // namespace png_fixture
