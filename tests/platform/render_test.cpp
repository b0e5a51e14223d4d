#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/cp437.h"
#include "platform/render.h"

#include "platform/emulator.h"

namespace kobr {
namespace {

struct BlankScreen {
  ScreenImage cells{};
  BlankScreen() {
    for (size_t i = 0; i < cells.size(); i += 2) {
      cells[i] = ' ';
      cells[i + 1] = 7;
    }
  }
  void put(int row, int col, uint8_t ch, uint8_t attr) {
    cells[static_cast<size_t>(cellOffset(row, col))] = ch;
    cells[static_cast<size_t>(cellOffset(row, col)) + 1] = attr;
  }
};

TEST(Renderer, SendsOnlyWhatChanged) {
  BlankScreen s;
  s.put(5, 13, '.', 0x1E);
  ScreenRenderer r(true);
  Cursor hidden;
  std::string out;
  r.render(s.cells, hidden, out);
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[2J", 0), 0u) << "a first paint starts from a cleared terminal";

  out.clear();
  r.render(s.cells, hidden, out);
  EXPECT_EQ(out, "") << "nothing changed, nothing sent";

  s.put(5, 10, 'X', 0x1E);  // yellow on blue; the terminal is in white on black
  out.clear();
  r.render(s.cells, hidden, out);
  EXPECT_EQ(out, "\x1b[5;10H\x1b[93;44mX");

  // Along one row: a jump over a cell in other colours, but a short gap in the colours in
  // force is cheaper to send again than a jump.
  s.put(5, 12, 'Y', 0x1E);
  s.put(5, 14, 'Z', 0x1E);
  out.clear();
  r.render(s.cells, hidden, out);
  EXPECT_EQ(out, "\x1b[12GY.Z");

  // The cursor: shape, place and visibility are sent once, and only when they change.
  Cursor shown{6, 1, true, 6, 7};
  out.clear();
  r.render(s.cells, shown, out);
  EXPECT_EQ(out, "\x1b[3 q\x1b[6H\x1b[?25h");
  out.clear();
  r.render(s.cells, shown, out);
  EXPECT_EQ(out, "");
  shown.firstLine = 1;
  out.clear();
  r.render(s.cells, shown, out);
  EXPECT_EQ(out, "\x1b[1 q");
  out.clear();
  r.render(s.cells, hidden, out);
  EXPECT_EQ(out, "\x1b[?25l");
}

TEST(Renderer, ColourAttributesAsSgr) {
  const struct {
    uint8_t attr;
    const char* fresh;  // from a terminal in an unknown state
  } cases[] = {
      {0x07, "\x1b[0;37;40m"},   {0x0F, "\x1b[0;97;40m"},  {0x1F, "\x1b[0;97;44m"},
      {0x1E, "\x1b[0;93;44m"},   {0x4E, "\x1b[0;93;41m"},  {0x08, "\x1b[0;90;40m"},
      {0x2A, "\x1b[0;92;42m"},   {0x36, "\x1b[0;33;46m"},  {0x53, "\x1b[0;36;45m"},
      {0x9F, "\x1b[0;5;97;44m"}, {0x70, "\x1b[0;30;47m"},
  };
  for (const auto& c : cases) {
    ScreenRenderer r(true);
    std::string out;
    r.appendAttribute(c.attr, out);
    EXPECT_EQ(out, c.fresh) << int(c.attr);
  }
  // Changes against the colours in force: only the parts that differ.
  const struct {
    uint8_t from, to;
    const char* delta;
  } deltas[] = {
      {0x9F, 0x1F, "\x1b[25m"}, {0x1F, 0x9F, "\x1b[5m"}, {0x1F, 0x1E, "\x1b[93m"},
      {0x1F, 0x4F, "\x1b[41m"}, {0x1F, 0x1F, ""},        {0x07, 0xCE, "\x1b[5;93;41m"},
  };
  for (const auto& d : deltas) {
    ScreenRenderer r(true);
    std::string out;
    r.appendAttribute(d.from, out);
    out.clear();
    r.appendAttribute(d.to, out);
    EXPECT_EQ(out, d.delta) << int(d.from) << " -> " << int(d.to);
  }
}

TEST(Renderer, MonochromeAttributesAsTheAdapterShowsThem) {
  const struct {
    uint8_t attr;
    const char* sgr;
  } cases[] = {
      {0x07, "\x1b[0m"},     {0x0F, "\x1b[0;1m"},  {0x01, "\x1b[0;4m"},   {0x09, "\x1b[0;1;4m"},
      {0x70, "\x1b[0;7m"},   {0x87, "\x1b[0;5m"},  {0x8F, "\x1b[0;1;5m"}, {0x02, "\x1b[0m"},
      {0x1E, "\x1b[0;1m"},   {0x7F, "\x1b[0;1;7m"},
  };
  for (const auto& c : cases) {
    ScreenRenderer r(false);
    std::string out;
    r.appendAttribute(c.attr, out);
    EXPECT_EQ(out, c.sgr) << int(c.attr);
  }
  // Black on black shows nothing, whatever the character.
  BlankScreen s;
  s.put(1, 1, 'A', 0x00);
  ScreenRenderer r(false);
  std::string out;
  r.render(s.cells, Cursor{}, out);
  EXPECT_EQ(out.find('A'), std::string::npos);
}

TEST(Renderer, CursorShapeFromScanLines) {
  const struct {
    int first, last;
    bool color;
    int style;
  } cases[] = {
      {6, 7, true, 3},    {1, 7, true, 1},    {3, 4, true, 5},    {0, 7, true, 1},
      {11, 12, false, 3}, {1, 12, false, 1},  {6, 7, false, 5},   {0x20, 0, true, 0},
      {7, 0, true, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ScreenRenderer::cursorStyle(c.first, c.last, c.color), c.style) << c.first << "-" << c.last;

  // The same shapes on the Linux console, which has a sequence of its own for them.
  BlankScreen s;
  ScreenRenderer linux(true, true);
  std::string out;
  linux.render(s.cells, Cursor{}, out);
  const struct {
    int first, last;
    const char* sequence;
  } shapes[] = {{1, 7, "\x1b[?6c"}, {6, 7, "\x1b[?2c"}, {3, 4, "\x1b[?4c"}};
  for (const auto& sh : shapes) {
    out.clear();
    linux.render(s.cells, Cursor{1, 1, true, sh.first, sh.last}, out);
    EXPECT_EQ(out.rfind(sh.sequence, 0), 0u) << sh.first << "-" << sh.last << ": " << testing::PrintToString(out);
    EXPECT_EQ(out.find(" q"), std::string::npos);
  }
}

#ifdef KOBR_HAVE_VTERM_HEADER

using test::Emulator;

uint32_t codePoint(uint8_t ch) {
  const std::string_view s = cp437ToUtf8(ch);
  const unsigned char c = static_cast<unsigned char>(s[0]);
  if (s.size() == 1) return c;
  uint32_t cp = s.size() == 2 ? (c & 0x1Fu) : (c & 0x0Fu);
  for (size_t i = 1; i < s.size(); ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3Fu);
  return cp;
}

void expectSameAsEmulator(const Emulator& vt, const ScreenImage& cells, const Cursor& cur, bool color, int frame) {
  static const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  int wrong = 0;
  for (int r = 1; r <= kRows && wrong < 5; ++r)
    for (int c = 1; c <= kCols && wrong < 5; ++c) {
      const uint8_t ch = cells[static_cast<size_t>(cellOffset(r, c))];
      const uint8_t attr = cells[static_cast<size_t>(cellOffset(r, c)) + 1];
      const VTermScreenCell got = vt.cell(r, c);
      const bool invisible = !color && (attr & 0x77) == 0;
      const uint32_t want = invisible ? ' ' : codePoint(ch);
      const uint32_t shown = got.chars[0] == 0 ? ' ' : got.chars[0];
      bool same = shown == want && (invisible || got.attrs.blink == ((attr & 0x80) != 0));
      if (color) {
        const int fg = attr & 15, bg = (attr >> 4) & 7;
        same = same && vt.sameColour(got.fg, ansi[fg & 7] + (fg & 8)) && vt.sameColour(got.bg, ansi[bg]) &&
               !got.attrs.bold && !got.attrs.reverse && !got.attrs.underline;
      } else if (!invisible) {
        const int fg = attr & 15;
        same = same && vt.isDefault(got.fg, true) && vt.isDefault(got.bg, false) &&
               got.attrs.bold == ((fg & 8) != 0) && (got.attrs.underline != 0) == ((fg & 7) == 1) &&
               got.attrs.reverse == (((attr >> 4) & 7) == 7);
      }
      if (!same) {
        ++wrong;
        ADD_FAILURE() << "frame " << frame << " cell " << r << "," << c << ": char " << int(ch) << " attr "
                      << int(attr) << " shows U+" << std::hex << shown;
      }
    }
  const int style = ScreenRenderer::cursorStyle(cur.firstLine, cur.lastLine, color);
  EXPECT_EQ(vt.cursorVisible, cur.visible && style != 0) << "frame " << frame;
  if (cur.visible && style != 0) {
    EXPECT_EQ(vt.cursor().row, cur.row - 1) << "frame " << frame;
    EXPECT_EQ(vt.cursor().col, cur.col - 1) << "frame " << frame;
    const int shape = style == 1 ? VTERM_PROP_CURSORSHAPE_BLOCK
                      : style == 3 ? VTERM_PROP_CURSORSHAPE_UNDERLINE
                                   : VTERM_PROP_CURSORSHAPE_BAR_LEFT;
    EXPECT_EQ(vt.cursorShape, shape) << "frame " << frame;
  }
}

TEST(Renderer, TerminalEmulatorShowsTheBuffer) {
  for (const bool color : {true, false}) {
    Emulator vt;
    if (!vt.ok()) GTEST_SKIP() << "libvterm is not installed";
    std::mt19937 rng(color ? 1234 : 4321);
    auto byte = [&] { return static_cast<uint8_t>(rng() & 0xFF); };
    ScreenImage cells{};
    for (auto& b : cells) b = byte();
    ScreenRenderer r(color);
    Cursor cur;
    for (int frame = 0; frame < 40; ++frame) {
      switch (frame % 5) {
        case 0: cells[static_cast<size_t>(rng() % 2000) * 2] = byte(); break;                 // one cell
        case 1: for (int i = 0; i < 6; ++i) cells[rng() % cells.size()] = byte(); break;     // a few
        case 2: {                                                                             // a row
          const size_t row = rng() % kRows;
          for (size_t i = row * 160; i < row * 160 + 160; ++i) cells[i] = byte();
          break;
        }
        case 3: for (auto& b : cells) b = byte(); break;                                      // all
        case 4: r.invalidate(); break;                                                        // repaint
      }
      cur.row = static_cast<int>(rng() % kRows) + 1;
      cur.col = static_cast<int>(rng() % kCols) + 1;
      cur.visible = rng() % 3 != 0;
      static const int shapes[][2] = {{6, 7}, {1, 7}, {3, 4}, {11, 12}, {1, 12}, {6, 7}};
      const auto& sh = shapes[rng() % 6];
      cur.firstLine = sh[0];
      cur.lastLine = sh[1];
      std::string out;
      r.render(cells, cur, out);
      vt.feed(out);
      expectSameAsEmulator(vt, cells, cur, color, frame);
    }
  }
}

#endif

}  // namespace
}  // namespace kobr
