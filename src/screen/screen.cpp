/*
 * Draws text, windows and banners into the console's cells, two bytes each (character, then
 * attribute), and reads its keys. The cursor belongs to the console while the colours are kept
 * here, so a colour has to be set before the text that should carry it. Printed text moves the
 * cursor, wraps and scrolls; window drawing places cells directly, clips at the edges and leaves
 * the cursor alone. The key readers share one pending scan code, which is handed out before the
 * console is asked again.
 */
#include "screen/screen.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace kobr {

// Keeps four background bits, so the sum can pass one byte: foreground 31 on background 15 gives
// 240 + 15 + 128 = 383.
int makeAttribute(int foreground, int background) {
  return (background & 15) * 16 + (foreground & 15) + ((foreground & 16) ? 128 : 0);
}

// Only three background bits are kept, which leaves bit 7 to the blink flag of foregrounds from 16
// up: 30 on 1 gives 16 + 14 + 128 = 158.
uint8_t textAttribute(int foreground, int background) {
  return static_cast<uint8_t>((background & 7) * 16 + (foreground & 15) + (foreground >= 16 ? 128 : 0));
}

std::string numberText(long long value) {
  std::string s = value < 0 ? "-" : " ";
  // Negating as unsigned also handles the smallest long long, whose magnitude does not fit the
  // signed type.
  s += std::to_string(value < 0 ? -static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value));
  s += ' ';
  return s;
}

std::string numberText(double value) {
  // The finite test comes first because casting an infinity or a NaN to long long is undefined.
  // Whole values below 1e15 print as integers; the rest get up to 15 significant digits, so 2.50
  // becomes " 2.5 ".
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
  // Going from the top down, each row is read before it is overwritten.
  for (int r = 1; r < 24; ++r)
    for (int k = 0; k < kCols * 2; ++k) c[cellOffset(r, 1) + k] = c[cellOffset(r + 1, 1) + k];
  for (int col = 1; col <= kCols; ++col) writeCell(24, col, ' ', attribute());
}

// The wrap is delayed: a character in the last column leaves the cursor just past it, and the row
// changes only when another character arrives. Filling row 24 therefore does not scroll by itself.
// On the bottom row the wrap returns to column 1 of the same row.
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

namespace {

// Character and attribute pairs for a run of text: a report writes thousands of rows. Each
// pair is built as one 16-bit value (character in the low byte, as the cells lie in memory on
// a little-endian machine), which the compiler turns into wide stores.
void putRun(uint8_t* cells, const char* text, size_t n, uint8_t attribute) {
  if constexpr (std::endian::native == std::endian::little) {
    const auto high = static_cast<uint16_t>(attribute << 8);
    for (size_t k = 0; k < n; ++k) {
      const auto pair = static_cast<uint16_t>(high | static_cast<uint8_t>(text[k]));
      std::memcpy(cells + 2 * k, &pair, 2);
    }
  } else {
    for (size_t k = 0; k < n; ++k) {
      cells[2 * k] = static_cast<uint8_t>(text[k]);
      cells[2 * k + 1] = attribute;
    }
  }
}

}  // namespace

void Screen::printText(std::string_view text) {
  // A run that stays on one row of the screen goes into the cells directly; wrapping,
  // scrolling and a cursor off the screen take the character-by-character way.
  Cursor& cur = con_.cursor();
  const uint8_t a = attribute();
  size_t i = 0;
  while (i < text.size()) {
    // After a full row the column is kCols + 1, so the next character goes through putChar, which
    // wraps, and the direct way resumes. Five characters from column 79 of 80 go out as two
    // directly, one through putChar, then two directly.
    if (cur.row < 1 || cur.row > kRows || cur.col < 1 || cur.col > kCols) {
      putChar(static_cast<uint8_t>(text[i++]));
      continue;
    }
    const size_t n = std::min(text.size() - i, static_cast<size_t>(kCols - cur.col + 1));
    putRun(con_.cells().data() + cellOffset(cur.row, cur.col), text.data() + i, n, a);
    cur.col += static_cast<int>(n);
    i += n;
  }
}

// A text that exactly fills the row advances one row, not two, because resetting the column drops
// the delayed wrap.
void Screen::printLine(std::string_view text) {
  printText(text);
  Cursor& cur = con_.cursor();
  cur.col = 1;
  if (cur.row == 24) scrollUp();
  else if (cur.row < kRows) ++cur.row;
}

void Screen::printNumber(double value) { printText(numberText(value)); }
void Screen::printNumber(long long value) { printText(numberText(value)); }

void Screen::put(int row, int col, int foreground, int background, std::string_view text) {
  locate(row, col);
  setColor(foreground, background);
  printText(text);
}

void Screen::clearScreen() {
  const uint8_t a = attribute();
  ScreenImage& cells = con_.cells();
  for (size_t i = 0; i < kCols * 2; i += 2) {
    cells[i] = ' ';
    cells[i + 1] = a;
  }
  for (size_t row = 1; row < kRows; ++row) std::memcpy(cells.data() + row * kCols * 2, cells.data(), kCols * 2);
  locate(1, 1);
}

// A scan code left by readChar goes out first, so a later key cannot overtake the second half of
// an extended one.
std::optional<DosKey> Screen::takeWaitingKey() {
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

// An extended key takes two calls: the first returns 0, the second its scan code. The up arrow
// gives 0, then 72.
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

// Positions off the screen are dropped here, which lets borders and shadows hang over an edge.
void Screen::writeCell(int row, int col, uint8_t ch, uint8_t attr) {
  if (row < 1 || row > kRows || col < 1 || col > kCols) return;
  ScreenImage& c = con_.cells();
  c[cellOffset(row, col)] = ch;
  c[cellOffset(row, col) + 1] = attr;
}

void Screen::writeCells(int row, int col, std::string_view text, uint8_t attr) {
  for (size_t i = 0; i < text.size(); ++i) writeCell(row, col + static_cast<int>(i), static_cast<uint8_t>(text[i]), attr);
}

namespace {
struct FrameChars {
  uint8_t tl, h, tr, v, bl, br;
};
FrameChars frameFor(Border border) {
  switch (border) {
    case Border::Blank: return {0x20, 0x20, 0x20, 0x20, 0x20, 0x20};
    case Border::Single: return {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9};
    case Border::Double: return {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC};
    case Border::DoubleSides: return {0xD6, 0xC4, 0xB7, 0xBA, 0xD3, 0xBD};
    // This border, and a value outside the enumerators, takes the return after the switch.
    case Border::DoubleTopBottom: break;
  }
  return {0xD5, 0xCD, 0xB8, 0xB3, 0xD4, 0xBE};
}
}  // namespace

// The four bounds describe the interior; the border lies one cell outside, so left 10 and right 20
// put it in columns 9 and 21. An odd windowEffect makes the window grow from its middle, and a
// value above 1 adds a shadow, so 3 does both.
void Screen::drawWindow(int left, int top, int right, int bottom, std::string_view title, Border border, int windowEffect,
                        int foreground, int background, int /*page*/) {
  const uint8_t attr = textAttribute(foreground, background);
  const uint8_t shadow = textAttribute(foreground & 15, 0);
  const FrameChars f = frameFor(border);

  auto frame = [&](int l, int t, int r, int b) {
    const int w = r - l + 1;
    if (w < 1 || w + 2 > kCols) return;
    std::string topLine(static_cast<size_t>(w + 2), static_cast<char>(f.h));
    topLine.front() = static_cast<char>(f.tl);
    topLine.back() = static_cast<char>(f.tr);
    // A title that does not fit with its brackets is left out, not cut: an interior 11 wide takes
    // at most 8 characters.
    if (!title.empty() && static_cast<int>(title.size()) + 2 < w) {
      const std::string t2 = '[' + std::string(title) + ']';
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
      // The shadow falls to the left and below, as blanks on background 0.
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
  // The body runs before the test, so a window too small to grow is still drawn once. Each larger
  // frame blanks the border of the one before. From left 10 and right 30, the left edge starts at
  // 20 and goes 17, 14, 11, 10.
  do {
    if (l != left) l = std::max(left, l - 3);
    if (r != right) r = std::min(right, r + 3);
    if (t != top) --t;
    if (b != bottom) ++b;
    frame(l, t, r, b);
  } while (l != left || r != right || t != top || b != bottom);
}

// The whole screen is copied whatever the two numbers say; cursor and colours are not part of the
// image.
void Screen::saveScreen(ScreenImage& image, int, int) const { image = con_.cells(); }

void Screen::restoreScreen(const ScreenImage& image, int, int) { con_.cells() = image; }

void Screen::writeBanner(std::string_view text, std::string_view fillText, int row, int col, int attribute) {
  const uint8_t fill = fillText.empty() ? 0xDB : static_cast<uint8_t>(fillText[0]);
  for (int pr = 0; pr < 8; ++pr) {
    for (size_t i = 0; i < text.size(); ++i) {
      const uint8_t bits = kBannerFont[static_cast<uint8_t>(text[i]) & 127][pr];
      for (int bit = 0; bit < 8; ++bit) {
        // The high bit is the leftmost cell of an 8 by 8 character, so with col 10 the second
        // character starts at column 18. Clear bits leave what is already on the screen.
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
  // The PC timer ticks about 18.2 times a second, so the wait runs slightly short: 10 gives 180
  // ticks, about 9.9 seconds.
  con_.clock().sleepTicks(static_cast<uint32_t>(n) * 18u);
}

}  // namespace kobr
