#pragma once
// An expected screen built from the rows, columns, texts and colours a screen is described
// with, compared cell by cell with what the program drew.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "screen/screen.h"

namespace kobr::test {

class Canvas {
 public:
  // A cleared screen: blanks in the given colours.
  explicit Canvas(int foreground = 7, int background = 0) { fill(1, 1, kRows, kCols, ' ', foreground, background); }

  void put(int row, int col, std::string_view text, int foreground, int background = 0) {
    for (size_t i = 0; i < text.size(); ++i)
      cell(row, col + static_cast<int>(i), static_cast<uint8_t>(text[i]), textAttribute(foreground, background));
  }
  void fill(int top, int left, int bottom, int right, uint8_t ch, int foreground, int background = 0) {
    for (int r = top; r <= bottom; ++r)
      for (int c = left; c <= right; ++c) cell(r, c, ch, textAttribute(foreground, background));
  }
  // A framed window with inside rows top..bottom and columns left..right, blank inside:
  // style 1 single line, 2 double line, 3 double sides with single top and bottom.
  void window(int left, int top, int right, int bottom, int style, int foreground, int background = 0) {
    struct F {
      uint8_t tl, h, tr, v, bl, br;
    };
    const F f = style == 1   ? F{0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9}
                : style == 2 ? F{0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC}
                             : F{0xD6, 0xC4, 0xB7, 0xBA, 0xD3, 0xBD};
    fill(top - 1, left - 1, bottom + 1, right + 1, ' ', foreground, background);
    fill(top - 1, left, top - 1, right, f.h, foreground, background);
    fill(bottom + 1, left, bottom + 1, right, f.h, foreground, background);
    fill(top, left - 1, bottom, left - 1, f.v, foreground, background);
    fill(top, right + 1, bottom, right + 1, f.v, foreground, background);
    fill(top - 1, left - 1, top - 1, left - 1, f.tl, foreground, background);
    fill(top - 1, right + 1, top - 1, right + 1, f.tr, foreground, background);
    fill(bottom + 1, left - 1, bottom + 1, left - 1, f.bl, foreground, background);
    fill(bottom + 1, right + 1, bottom + 1, right + 1, f.br, foreground, background);
  }
  const ScreenImage& image() const { return img_; }

 private:
  void cell(int row, int col, uint8_t ch, uint8_t attr) {
    if (row < 1 || row > kRows || col < 1 || col > kCols) return;
    img_[static_cast<size_t>(cellOffset(row, col))] = ch;
    img_[static_cast<size_t>(cellOffset(row, col)) + 1] = attr;
  }
  ScreenImage img_{};
};

// Every cell of `got` against `want`; reports the first few differences by row and column.
inline ::testing::AssertionResult sameScreen(const ScreenImage& want, const ScreenImage& got) {
  int bad = 0;
  std::string msg;
  for (int row = 1; row <= kRows; ++row)
    for (int col = 1; col <= kCols; ++col) {
      const size_t o = static_cast<size_t>(cellOffset(row, col));
      if (want[o] == got[o] && want[o + 1] == got[o + 1]) continue;
      if (++bad <= 8)
        msg += "\n  row " + std::to_string(row) + " col " + std::to_string(col) + ": want '" +
               std::string(1, static_cast<char>(want[o])) + "'/" + std::to_string(want[o + 1]) + " got '" +
               std::string(1, static_cast<char>(got[o])) + "'/" + std::to_string(got[o + 1]);
    }
  if (bad == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << bad << " cells differ:" << msg;
}

}  // namespace kobr::test
