// The material-browser icons of a class: three 11 x 11 icons side by side (inactive, active, disabled), drawn from
// one picture of characters in three palettes, and their mask, as 24-bit bitmap resources.
#pragma once

#include <windows.h>

#include <array>

namespace icon_strip {

constexpr int kIconSize = 11;
constexpr int kIconCount = 3;
constexpr int kStripWidth = kIconSize * kIconCount;
using Strip = std::array<BYTE, kStripWidth * kIconSize * 3>;
// A picture: one row of characters per pixel row; ' ' is transparent.
using Picture = const char* const[kIconSize];

// The colour of each picture character in one icon.
struct Palette {
  char cells[4];
  BYTE colours[4][3];
};

// The three icons, rows top to bottom, red, green, blue per pixel; a character the palette lacks is black.
constexpr Strip makeIcons(Picture picture, const Palette (&palettes)[kIconCount]) {
  Strip pixels{};
  for (int icon = 0; icon < kIconCount; ++icon) {
    for (int y = 0; y < kIconSize; ++y) {
      for (int x = 0; x < kIconSize; ++x) {
        const int at = (y * kStripWidth + icon * kIconSize + x) * 3;
        for (int k = 0; k < 4; ++k) {
          if (palettes[icon].cells[k] != picture[y][x]) continue;
          for (int c = 0; c < 3; ++c) pixels[at + c] = palettes[icon].colours[k][c];
        }
      }
    }
  }
  return pixels;
}

// The mask: white outside the picture (transparent), black on it.
constexpr Strip makeMask(Picture picture) {
  Strip pixels{};
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kStripWidth; ++x) {
      const BYTE value = picture[y][x % kIconSize] == ' ' ? 255 : 0;
      for (int c = 0; c < 3; ++c) pixels[(y * kStripWidth + x) * 3 + c] = value;
    }
  }
  return pixels;
}

}  // namespace icon_strip
