#pragma once
// An expected screen built from the rows, columns, texts and colours a screen is described
// with, compared cell by cell with what the program drew.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/cp437.h"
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
  // A row as a picture: `text` in UTF-8 from column 1 and, one letter per character, `inks`,
  // which `colours(letter)` turns into {foreground, background}.
  template <typename Colours>
  void paint(int row, std::string_view text, std::string_view inks, Colours colours) {
    size_t col = 0;
    for (size_t i = 0; i < text.size(); ++col) {
      const auto b = static_cast<unsigned char>(text[i]);
      const size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      uint32_t cp = len == 1 ? b : b & (0x7Fu >> len);
      for (size_t k = 1; k < len && i + k < text.size(); ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
      i += len;
      const auto ch = unicodeToCp437(cp);
      if (!ch || col >= inks.size()) {
        ADD_FAILURE() << "row " << row << " column " << col + 1 << ": no PC character or no ink";
        return;
      }
      const auto [fg, bg] = colours(inks[col]);
      cell(row, static_cast<int>(col) + 1, *ch, textAttribute(fg, bg));
    }
    if (col != inks.size()) ADD_FAILURE() << "row " << row << ": " << col << " characters, " << inks.size() << " inks";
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
