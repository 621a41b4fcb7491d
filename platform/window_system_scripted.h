// The scripted window system: a window that exists only as a record, fed with messages posted
// by tests, and that records what the display layers asked of it.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "platform/window_system.h"

struct ScriptedWindow {
  // Configuration: the screen and the frame a framed window adds around its client area.
  int screen_width = 1024;
  int screen_height = 768;
  int frame_width = 0;   // left + right border
  int frame_height = 0;  // title bar + top + bottom border

  // What happened.
  bool exists = false;
  bool shown = false;
  bool zoom_commands = false;
  bool cursor_visible = true;
  bool screen_saver = true;
  bool fullscreen = false;
  std::string title;
  uint32_t style = 0;
  int x = 0, y = 0, width = 0, height = 0;  // outer placement
  DisplayRect normal;                       // the outer placement to come back to from full screen
  int sleeps_1ms = 0;
  int sleeps_0ms = 0;

  std::deque<WindowMessage> pending;
};

// Installs the scripted window system with a fresh record and returns it.
ScriptedWindow& scripted_window_reset(const ScriptedWindow& config = {});

ScriptedWindow& scripted_window();

void scripted_window_post(uint32_t message, uint32_t wparam = 0);
