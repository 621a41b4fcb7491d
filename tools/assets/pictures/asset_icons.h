// The program's icon as PNG files for the desktop's icon theme, drawn by the same routine that
// gives the window its icon, so the menu and the window show the same picture.
#pragma once

#include <string>

// The sizes an icon theme looks for, in pixels.
inline constexpr int ICON_SIZES[] = {16, 22, 24, 32, 48, 64, 128, 256};

// Writes root/<N>x<N>/apps/tolvek.png (RGBA) for every size; "" or "<path>: <reason>".
std::string write_icons(const std::string& root);
