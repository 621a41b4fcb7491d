// The show's pictures, addressed by their place in the load order. Groups (greetings,
// captions, text plates, credits) are stored one after the other, so a scene walks a group
// from its first index.
#pragma once

#include "image/gtex.h"

inline constexpr int GREETING_COUNT = 11;    // text/greets/greets01..11
inline constexpr int CAPTION_COUNT = 13;     // text/beforenature/text01..13
inline constexpr int TUNNEL_TEXT_COUNT = 7;  // text/beforetunnel/text03..09
inline constexpr int LIGHTBALL_TEXT_COUNT = 2;
inline constexpr int ALIEN_TEXT_COUNT = 4;
inline constexpr int CREDITS_COUNT = 4;

// In load order: the same order as the pictures of the asset manifest.
enum Picture : int {
  PIC_BG4,
  PIC_METABALLS,
  PIC_EMERGENCY,
  PIC_DOMINO,
  PIC_DESK,
  PIC_ANSI,
  PIC_ANSI2,
  PIC_PEACE,
  PIC_MICROPHONE,
  PIC_INTROSCREEN,
  PIC_BLEND1,
  PIC_INDIAN,
  PIC_GREETINGS,
  PIC_CAPTIONS = PIC_GREETINGS + GREETING_COUNT,
  PIC_TUNNEL_TEXTS = PIC_CAPTIONS + CAPTION_COUNT,
  PIC_LIGHTBALL_TEXTS = PIC_TUNNEL_TEXTS + TUNNEL_TEXT_COUNT,
  PIC_ALIEN_TEXTS = PIC_LIGHTBALL_TEXTS + LIGHTBALL_TEXT_COUNT,
  PIC_CREDITS = PIC_ALIEN_TEXTS + ALIEN_TEXT_COUNT,
  PIC_B19 = PIC_CREDITS + CREDITS_COUNT,
  PIC_TEXTURE_1,
  PIC_TEXTURE_2,
  PIC_TEXTURE,
  PIC_ZIGZAG_MATRIX2,
  PIC_BLUE,
  PIC_EXPANDING_ENERGY,
  PIC_ERASER,
  PIC_ERASER2,
  PIC_SCROLLY,
  PIC_MOON,
  PIC_GRAIN,
  PIC_LIGHT,
  PIC_SCROLLY2,
  PICTURE_COUNT
};

extern Image pictures[PICTURE_COUNT];
