/*
 * Renders single lines of text into coverage masks with FreeType, using a regular and a bold face
 * loaded from fixed font files. text_open must succeed before text_line or paint_text_centred are
 * called, and text_close releases the faces and the library. The handles are file-scoped globals
 * shared by every call. paint_text_centred pads the line so a blurred shadow has room, lays the
 * shadow down offset, then the text over it.
 */
#include "tools/assets/paint/asset_text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace {

constexpr const char* FONT_PATHS[2] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                       "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};

FT_Library library = nullptr;
FT_Face faces[2] = {nullptr, nullptr};

FT_Face face_for(FontWeight weight, int pixel_size) {
  // The size is set on the shared face at each call, so it stays in force until the next call.
  FT_Face face = faces[weight == FontWeight::Bold ? 1 : 0];
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_size));
  return face;
}

// 26.6 fixed point to whole pixels, rounded up for extents.
int ceil26(FT_Pos v) { return static_cast<int>((v + 63) >> 6); }

}  // namespace

std::string text_open() {
  if (FT_Init_FreeType(&library) != 0) return "cannot start FreeType";
  for (int i = 0; i < 2; ++i) {
    if (FT_New_Face(library, FONT_PATHS[i], 0, &faces[i]) != 0) {
      return std::string(FONT_PATHS[i]) + ": cannot open the font (package fonts-dejavu-core)";
    }
  }
  return "";
}

void text_close() {
  for (FT_Face& face : faces) {
    if (face != nullptr) FT_Done_Face(face);
    // Handles are reset to null so a face that never opened is skipped and a second close does
    // nothing.
    face = nullptr;
  }
  if (library != nullptr) FT_Done_FreeType(library);
  library = nullptr;
}

// Two passes over the glyphs: the first measures the pen's travel, the second renders each
// glyph's 8-bit coverage at its bearing on the shared baseline.
Mask text_line(const std::string& text, FontWeight weight, int pixel_size, int tracking) {
  FT_Face face = face_for(weight, pixel_size);
  // Metrics are in 26.6 fixed point and the descender is negative, hence the negation; the mask
  // height is ascent plus descent.
  const int ascent = ceil26(face->size->metrics.ascender);
  const int descent = ceil26(-face->size->metrics.descender);
  const bool kerning = FT_HAS_KERNING(face);
  int width = 0;
  for (int pass = 0; pass < 2; ++pass) {
    // In the first pass width is still 0, so a 1-column mask is made and nothing is drawn into it.
    Mask mask = mask_make(std::max(width, 1), ascent + descent);
    FT_Pos pen = 0;
    FT_UInt previous = 0;
    int right = 0;
    for (unsigned char ch : text) {
      const FT_UInt glyph = FT_Get_Char_Index(face, ch);
      if (kerning && previous != 0) {
        FT_Vector delta;
        FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &delta);
        // The kerning offset moves the pen before the glyph is placed.
        pen += delta.x;
      }
      previous = glyph;
      // The first pass loads without rendering, for metrics only; a glyph that fails to load is
      // skipped and does not advance the pen.
      if (FT_Load_Glyph(face, glyph, pass == 0 ? FT_LOAD_DEFAULT : FT_LOAD_RENDER) != 0) continue;
      const FT_GlyphSlot slot = face->glyph;
      const int x0 = static_cast<int>(pen >> 6);
      if (pass == 1) {
        const FT_Bitmap& bitmap = slot->bitmap;
        for (unsigned by = 0; by < bitmap.rows; ++by) {
          for (unsigned bx = 0; bx < bitmap.width; ++bx) {
            const int x = x0 + slot->bitmap_left + static_cast<int>(bx);
            // Row ascent is the baseline, and bitmap_top is the glyph's height above it.
            const int y = ascent - slot->bitmap_top + static_cast<int>(by);
            if (x < 0 || y < 0 || x >= mask.width || y >= mask.height) continue;
            const float cover =
                bitmap.buffer[by * static_cast<unsigned>(bitmap.pitch) + bx] / 255.0f;
            // Taking the maximum keeps overlapping glyphs from adding up past 1.
            mask.at(x, y) = std::max(mask.at(x, y), cover);
          }
        }
      }
      // right tracks the ink's far edge, which can lie beyond the pen for glyphs that overhang.
      right = std::max(right, x0 + ceil26(slot->metrics.horiBearingX + slot->metrics.width));
      // tracking is in whole pixels and is converted to 26.6 before it is added.
      pen += slot->advance.x + tracking * 64;
    }
    if (pass == 1) return mask;
    // The last glyph's tracking is taken back off and one spare column added. A pen of 1000 with
    // tracking 2 gives ceil26(872) = 14, so the width is at least 15.
    width = std::max(right, ceil26(pen - tracking * 64)) + 1;
  }
  return {};
}

Mask mask_pad(const Mask& mask, int margin) {
  Mask out = mask_make(mask.width + 2 * margin, mask.height + 2 * margin);
  for (int y = 0; y < mask.height; ++y) {
    for (int x = 0; x < mask.width; ++x) out.at(x + margin, y + margin) = mask.at(x, y);
  }
  return out;
}

void paint_text_centred(Canvas& canvas, const std::string& text, FontWeight weight, int size,
                        int cx, int y, Color c, Color shadow, int blur, int tracking) {
  // The margin leaves room on every side for the blur to spread.
  const int margin = blur * 2 + 2;
  const Mask line = mask_pad(text_line(text, weight, size, tracking), margin);
  // Centring uses the padded width, so the text itself stays centred on cx.
  const int x = cx - line.width / 2;
  if (shadow.a > 0.0f) {
    Mask soft = line;
    mask_blur(soft, blur);
    // Doubling coverage after the blur thickens the shadow; it is capped at 1.
    for (float& v : soft.a) v = std::min(1.0f, v * 2.0f);
    // The shadow is offset by half the blur down and right; subtracting the margin puts the top of
    // the unpadded line at y.
    paint_mask(canvas, soft, x + blur / 2, y - margin + blur / 2, shadow);
  }
  paint_mask(canvas, line, x, y - margin, c);
}
