// Timing of block 8 (113-129 s): the four captions over the desk.
#pragma once

// A caption and its fade level; caption -1 when none holds.
struct AlienCaption {
  int caption;  // 0..3: alien-text01..alien-text04
  int level;    // gtex_alpha_fade level, 0..255
};

// Each caption rises over two seconds and sinks over the next two, one after another from
// 113 s.
AlienCaption alien_caption(float t);
