// The text pictures of text/: greetings for the scrolling strip, the poem's captions, the
// flash words before the tunnel, the captions of the light-ball and desk scenes, and the
// credits that are blurred and added over the forest clip.
#include <algorithm>
#include <cmath>
#include <string>

#include "tools/assets/paint/asset_text.h"
#include "tools/assets/pictures/asset_kit.h"

namespace {

constexpr int W = 512;
constexpr int H = 288;

// The path of picture `n` (1-based, two digits) of a group: "text/greets/greets" + "07.png".
std::string numbered(const char* stem, int n) {
  char digits[4];
  digits[0] = static_cast<char>('0' + n / 10);
  digits[1] = static_cast<char>('0' + n % 10);
  digits[2] = 0;
  return std::string(stem) + digits + ".png";
}

// Greetings to groups that exist only here, one per picture of the strip. The grid shows the
// strip magnified about 2.3 times across and 1.5 times down when its ripple zooms out, which it
// does every pi seconds, and folds it where the wobble outruns a weaker zoom; four lenses
// wander over the middle of the frame. So each name is short, squeezed across to undo the
// stretch, and placed in its picture (`left`, the column of its left edge, and `middle`, the
// row it is centred on) where it crosses the screen during one of those wide moments clear of
// the lenses and the microphone, with room to the next name.
struct Greeting {
  const char* name;
  int left;
  int middle;
};
constexpr Greeting GREETINGS[11] = {
    {"orbit", 189, 80}, {"kite", 17, 72},   {"glass", 5, 72},     {"magnet", 85, 48},
    {"tide", 97, 80},   {"hertz", 173, 72}, {"velvet", 5, 72},    {"marsh", 13, 80},
    {"ferry", 29, 72},  {"nine", 69, 80},   {"and you", 185, 72},
};
constexpr int GREETING_HEIGHT = 112;
constexpr float GREETING_SQUEEZE = 0.55f;
constexpr int GREETING_MAX_WIDTH = 56;  // columns of the squeezed name

int squeezed_width(const Mask& mask) {
  return static_cast<int>(std::lround(mask.width * GREETING_SQUEEZE));
}

// Aqua, which stands out from the wood and the white dominoes, with a dark rim, both set at
// their natural shape and then squeezed across.
Canvas paint_greeting(const Greeting& g) {
  Canvas c = canvas_make(256, GREETING_HEIGHT, hex(0x000000, 0.0f));
  int size = 30;
  while (size > 14 &&
         squeezed_width(text_line(g.name, FontWeight::Bold, size)) > GREETING_MAX_WIDTH)
    --size;
  constexpr int margin = 8;
  const Mask text = mask_pad(text_line(g.name, FontWeight::Bold, size), margin);
  Mask rim = text;
  mask_blur(rim, 3);
  for (float& v : rim.a) v = std::min(1.0f, v * 4.0f);
  const int width = squeezed_width(text);
  const int x = g.left - static_cast<int>(std::lround(margin * GREETING_SQUEEZE));
  const int y = g.middle - text.height / 2;
  paint_mask(c, mask_squeeze(rim, width), x, y, hex(0x0C0614, 0.92f));
  paint_mask(c, mask_squeeze(text, width), x, y, hex(0x7CF4FF));
  return c;
}

// The poem, one line per caption. Lines 1-10 come up over the bright grid layers of the moon
// scene (white with a dark shadow, lower third); 11-13 fade in on the white page of the
// hanging strands (dark ink, low on the page).
constexpr const char* POEM[13] = {
    "a pale moon rolls",
    "over the wires",
    "numbers dream",
    "of rivers",
    "pixels remember",
    "the rain",
    "every beat",
    "a small light",
    "carried home",
    "through the noise",
    "roots in the air",
    "threads in the wind",
    "and before nature, the signal",
};

Canvas paint_caption(int k) {
  Canvas c = canvas_make(W, H, hex(0x000000, 0.0f));
  if (k < 10) {
    paint_text_centred(c, POEM[k], FontWeight::Bold, 30, 256, 200, hex(0xFFFFFF),
                       hex(0x05030C, 0.9f), 4, 2);
  } else {
    paint_text_centred(c, POEM[k], FontWeight::Regular, 24, 256, 236, hex(0x2B3330),
                       hex(0x000000, 0.0f), 0, 3);
  }
  return c;
}

// The flash words before the tunnel: one huge word each, alternating white on black and black
// on white so the sequence strobes.
constexpr const char* FLASH_WORDS[7] = {"close", "your", "eyes", "and", "fall", "right", "in"};

Canvas paint_flash(int k) {
  const bool light = k % 2 == 1;
  Canvas c = canvas_make(W, H, light ? hex(0xF4F4F0) : hex(0x000000));
  paint_text_centred(c, FLASH_WORDS[k], FontWeight::Bold, 120, 256, 66,
                     light ? hex(0x000000) : hex(0xFFFFFF), hex(0, 0), 0, -2);
  return c;
}

// Captions of the light-ball scene: pale gold with a soft glow, at the top of the frame, above
// most of the sphere's path (its top comes within 20 rows of the edge).
constexpr const char* LIGHTBALL[2] = {"the light we carry", "grows when we give it away"};

Canvas paint_lightball(int k) {
  Canvas c = canvas_make(W, H, hex(0x000000, 0.0f));
  paint_text_centred(c, LIGHTBALL[k], FontWeight::Bold, 24, 256, 6, hex(0xFFE9B8),
                     hex(0x2A1030, 0.75f), 5, 2);
  return c;
}

// Captions over the desk page: blue ink, low on the sheet. The morphing drawing reaches
// everywhere on the page, so each caption sits on a halo of paper that keeps the lines out of
// its letters.
constexpr const char* ALIEN[4] = {"we drew you a map", "of where we have been", "it has no end",
                                  "it only loops"};

Canvas paint_alien(int k) {
  Canvas c = canvas_make(W, H, hex(0x000000, 0.0f));
  paint_text_centred(c, ALIEN[k], FontWeight::Bold, 22, 238, 214, hex(0x1F2F7A),
                     hex(0xF3EFE4, 0.95f), 4, 1);
  return c;
}

// Credits: white on black, big and bold, since they are smeared sideways by up to 33 pixels
// and added over the clip.
struct Credit {
  const char* title;
  const char* line1;
  const char* line2;
};
constexpr Credit CREDITS[4] = {
    {"tolvek", "a software show", "made by its own toolkit"},
    {"code", "the tolvek developers", "C++ drawn one pixel at a time"},
    {"music", "synthesised by the kit", "every beat on the glitch tables"},
    {"pictures", "painted by demo_assets", "gradients, noise and DejaVu Sans"},
};

Canvas paint_credit(int k) {
  Canvas c = canvas_make(W, H, hex(0x000000));
  paint_text_centred(c, CREDITS[k].title, FontWeight::Bold, 64, 256, 58, hex(0xFFFFFF), hex(0, 0),
                     0, 4);
  paint_text_centred(c, CREDITS[k].line1, FontWeight::Bold, 24, 256, 154, hex(0xD8E4FF), hex(0, 0),
                     0, 1);
  paint_text_centred(c, CREDITS[k].line2, FontWeight::Regular, 18, 256, 192, hex(0xA8B4D0),
                     hex(0, 0), 0, 1);
  return c;
}

// Writes `count` numbered pictures of one group.
template <typename Paint>
std::string write_group(const std::string& root, const char* stem, int first, int count,
                        Paint paint) {
  for (int k = 0; k < count; ++k) {
    const std::string rel = numbered(stem, first + k);
    const std::string problem = save_picture(root, rel.c_str(), paint(k));
    if (!problem.empty()) return problem;
  }
  return "";
}

}  // namespace

std::string write_text_plates(const std::string& root) {
  std::string problem = write_group(root, "text/greets/greets", 1, 11,
                                    [](int k) { return paint_greeting(GREETINGS[k]); });
  if (problem.empty()) problem = write_group(root, "text/beforenature/text", 1, 13, paint_caption);
  if (problem.empty()) problem = write_group(root, "text/beforetunnel/text", 3, 7, paint_flash);
  if (problem.empty()) {
    problem = write_group(root, "text/lightball/lightball-text", 1, 2, paint_lightball);
  }
  if (problem.empty()) problem = write_group(root, "text/alien/alien-text", 1, 4, paint_alien);
  if (problem.empty()) problem = write_group(root, "text/credits/credits", 1, 4, paint_credit);
  return problem;
}
