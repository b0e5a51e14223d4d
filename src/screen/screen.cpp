#include "screen/screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kobr {

int makeAttribute(int foreground, int background) {
  return (background & 15) * 16 + (foreground & 15) + ((foreground & 16) ? 128 : 0);
}

uint8_t textAttribute(int foreground, int background) {
  return static_cast<uint8_t>((background & 7) * 16 + (foreground & 15) + (foreground >= 16 ? 128 : 0));
}

std::string numberText(long long value) {
  std::string s = value < 0 ? "-" : " ";
  s += std::to_string(value < 0 ? -static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value));
  s += ' ';
  return s;
}

std::string numberText(double value) {
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
    return numberText(static_cast<long long>(value));
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", std::fabs(value));
  std::string s = (value < 0 ? "-" : " ");
  s += buf;
  s += ' ';
  return s;
}

void Screen::locate(int row, int col) {
  con_.cursor().row = row;
  con_.cursor().col = col;
}

void Screen::locate(int row, int col, bool visible) {
  locate(row, col);
  con_.cursor().visible = visible;
}

void Screen::locate(int row, int col, bool visible, int firstLine, int lastLine) {
  locate(row, col, visible);
  cursorShape(firstLine, lastLine);
}

void Screen::showCursor(bool visible) { con_.cursor().visible = visible; }

void Screen::cursorShape(int firstLine, int lastLine) {
  con_.cursor().firstLine = firstLine;
  con_.cursor().lastLine = lastLine;
}

void Screen::setColor(int foreground) { fg_ = foreground; }

void Screen::setColor(int foreground, int background) {
  fg_ = foreground;
  bg_ = background;
}

uint8_t Screen::attribute() const { return textAttribute(fg_, bg_); }

void Screen::scrollUp() {
  // Text output past the bottom scrolls rows 1-24; row 25 is written only by placing the cursor.
  ScreenImage& c = con_.cells();
  for (int r = 1; r < 24; ++r)
    for (int k = 0; k < kCols * 2; ++k) c[cellOffset(r, 1) + k] = c[cellOffset(r + 1, 1) + k];
  for (int col = 1; col <= kCols; ++col) writeCell(24, col, ' ', attribute());
}

void Screen::putChar(uint8_t ch) {
  Cursor& cur = con_.cursor();
  if (cur.col > kCols) {
    cur.col = 1;
    if (cur.row == 24) scrollUp();
    else if (cur.row < kRows) ++cur.row;
  }
  if (cur.row >= 1 && cur.row <= kRows && cur.col >= 1) writeCell(cur.row, cur.col, ch, attribute());
  ++cur.col;
}

void Screen::printText(std::string_view text) {
  for (char ch : text) putChar(static_cast<uint8_t>(ch));
}

void Screen::printLine(std::string_view text) {
  printText(text);
  Cursor& cur = con_.cursor();
  cur.col = 1;
  if (cur.row == 24) scrollUp();
  else if (cur.row < kRows) ++cur.row;
}

void Screen::printNumber(double value) { printText(numberText(value)); }
void Screen::printNumber(long long value) { printText(numberText(value)); }

void Screen::printSpaces(int n) {
  for (int i = 0; i < n; ++i) putChar(' ');
}

void Screen::put(int row, int col, int foreground, int background, std::string_view text) {
  locate(row, col);
  setColor(foreground, background);
  printText(text);
}

void Screen::clearScreen() {
  const uint8_t a = attribute();
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c) writeCell(r, c, ' ', a);
  locate(1, 1);
}

std::optional<DosKey> Screen::pollKey() {
  if (pendingScan_) {
    DosKey k{*pendingScan_, 0};
    pendingScan_.reset();
    return k;
  }
  return con_.pollKey();
}

DosKey Screen::waitKey() {
  if (pendingScan_) {
    DosKey k{*pendingScan_, 0};
    pendingScan_.reset();
    return k;
  }
  return con_.waitKey();
}

uint8_t Screen::readChar() {
  if (pendingScan_) {
    const uint8_t c = *pendingScan_;
    pendingScan_.reset();
    return c;
  }
  const DosKey k = con_.waitKey();
  if (k.extended()) {
    pendingScan_ = k.scan;
    return 0;
  }
  return k.ch;
}

void Screen::beep() { con_.beep(); }

void Screen::writeCell(int row, int col, uint8_t ch, uint8_t attr) {
  if (row < 1 || row > kRows || col < 1 || col > kCols) return;
  ScreenImage& c = con_.cells();
  c[cellOffset(row, col)] = ch;
  c[cellOffset(row, col) + 1] = attr;
}

void Screen::writeCells(int row, int col, std::string_view text, uint8_t attr) {
  for (size_t i = 0; i < text.size(); ++i)
    writeCell(row, col + static_cast<int>(i), static_cast<uint8_t>(text[i]), attr);
}

namespace {
struct FrameChars {
  uint8_t tl, h, tr, v, bl, br;
};
FrameChars frameFor(int style) {
  switch (style) {
    case 0: return {0x20, 0x20, 0x20, 0x20, 0x20, 0x20};
    case 1: return {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9};
    case 2: return {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC};
    case 3: return {0xD6, 0xC4, 0xB7, 0xBA, 0xD3, 0xBD};
    default: return {0xD5, 0xCD, 0xB8, 0xB3, 0xD4, 0xBE};
  }
}
}  // namespace

void Screen::drawWindow(int left, int top, int right, int bottom, std::string_view title,
                        int borderStyle, int windowEffect, int foreground, int background, int /*page*/) {
  const uint8_t attr = textAttribute(foreground, background);
  const uint8_t shadow = textAttribute(foreground & 15, 0);
  const FrameChars f = frameFor(borderStyle);

  auto frame = [&](int l, int t, int r, int b) {
    const int w = r - l + 1;
    if (w < 1 || w + 2 > kCols) return;
    std::string topLine(static_cast<size_t>(w + 2), static_cast<char>(f.h));
    topLine.front() = static_cast<char>(f.tl);
    topLine.back() = static_cast<char>(f.tr);
    if (!title.empty() && static_cast<int>(title.size()) + 2 < w) {
      const std::string t2 = "[" + std::string(title) + "]";
      topLine.replace(1, t2.size(), t2);
    }
    std::string mid(static_cast<size_t>(w + 2), ' ');
    mid.front() = static_cast<char>(f.v);
    mid.back() = static_cast<char>(f.v);
    std::string bot(static_cast<size_t>(w + 2), static_cast<char>(f.h));
    bot.front() = static_cast<char>(f.bl);
    bot.back() = static_cast<char>(f.br);
    writeCells(t - 1, l - 1, topLine, attr);
    for (int row = t; row <= b; ++row) writeCells(row, l - 1, mid, attr);
    writeCells(b + 1, l - 1, bot, attr);
    if (windowEffect > 1) {
      for (int row = t; row <= b + 1; ++row) writeCells(row, l - 3, "  ", shadow);
      writeCells(b + 2, l - 3, std::string(static_cast<size_t>(w + 2), ' '), shadow);
    }
  };

  if ((windowEffect & 1) == 0) {
    frame(left, top, right, bottom);
    return;
  }
  const int h = (right - left) / 2;
  const int v = (bottom - top) / 2;
  int l = left + h, r = right - h, t = top + v, b = bottom - v;
  do {
    if (l != left) l = std::max(left, l - 3);
    if (r != right) r = std::min(right, r + 3);
    if (t != top) --t;
    if (b != bottom) ++b;
    frame(l, t, r, b);
  } while (l != left || r != right || t != top || b != bottom);
}

void Screen::saveScreen(ScreenImage& image, int, int) const { image = con_.cells(); }

void Screen::restoreScreen(const ScreenImage& image, int, int) { con_.cells() = image; }

void Screen::writeBanner(std::string_view text, std::string_view fillText, int row, int col, int attribute) {
  const uint8_t fill = fillText.empty() ? 0xDB : static_cast<uint8_t>(fillText[0]);
  for (int pr = 0; pr < 8; ++pr) {
    for (size_t i = 0; i < text.size(); ++i) {
      const uint8_t bits = kBannerFont[static_cast<uint8_t>(text[i]) & 127][pr];
      for (int bit = 0; bit < 8; ++bit) {
        if (bits & (0x80 >> bit)) {
          const int r = row + pr;
          const int c = col + 8 * static_cast<int>(i) + bit;
          if (r < 1 || r > kRows || c < 1 || c > kCols) continue;
          locate(r, c);
          writeCell(r, c, fill, static_cast<uint8_t>(attribute));
        }
      }
    }
  }
}

void Screen::waitSeconds(int n) {
  if (n <= 0) return;
  con_.flush();
  con_.clock().sleepTicks(static_cast<uint32_t>(n) * 18u);
}

}  // namespace kobr
