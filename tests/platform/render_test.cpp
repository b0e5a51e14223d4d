#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <string>

#include "platform/cp437.h"
#include "platform/render.h"

#include "platform/emulator.h"

namespace kobr {
namespace {

// A screen buffer of blanks in attribute 7, light grey on black. Each cell is two bytes, the
// character and then its attribute, which is why the loop steps by 2.
struct BlankScreen {
  ScreenImage cells{};
  BlankScreen() {
    for (size_t i = 0; i < cells.size(); i += 2) {
      cells[i] = ' ';
      cells[i + 1] = 7;
    }
  }
  // Row and column count from 1, as cellOffset and the terminal's own cursor addressing do.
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
  // Only the colours are sent, with no reset, because the renderer knows the state it left the
  // terminal in: 14 is bright yellow, 93, and background 1 is blue, 44.
  EXPECT_EQ(out, "\x1b[5;10H\x1b[93;44mX");

  // Along one row: a jump over a cell in other colours, but a short gap in the colours in
  // force is cheaper to send again than a jump.
  s.put(5, 12, 'Y', 0x1E);
  // X left the cursor on column 11 of the same row, so a jump by column alone is enough. The
  // unchanged dot in column 13 costs one byte to send again, against five for a jump to column 14.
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
  // Only the shape differs now, so neither the place nor the visibility is sent again.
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
      {0x07, "\x1b[0;37;40m"}, {0x0F, "\x1b[0;97;40m"},   {0x1F, "\x1b[0;97;44m"}, {0x1E, "\x1b[0;93;44m"},
      {0x4E, "\x1b[0;93;41m"}, {0x08, "\x1b[0;90;40m"},   {0x2A, "\x1b[0;92;42m"}, {0x36, "\x1b[0;33;46m"},
      {0x53, "\x1b[0;36;45m"}, {0x9F, "\x1b[0;5;97;44m"}, {0x70, "\x1b[0;30;47m"},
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
      {0x07, "\x1b[0m"},   {0x0F, "\x1b[0;1m"},   {0x01, "\x1b[0;4m"}, {0x09, "\x1b[0;1;4m"}, {0x70, "\x1b[0;7m"},
      {0x87, "\x1b[0;5m"}, {0x8F, "\x1b[0;1;5m"}, {0x02, "\x1b[0m"},   {0x1E, "\x1b[0;1m"},   {0x7F, "\x1b[0;1;7m"},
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
      {6, 7, true, 3},   {1, 7, true, 1},  {3, 4, true, 5},    {0, 7, true, 1}, {11, 12, false, 3},
      {1, 12, false, 1}, {6, 7, false, 5}, {0x20, 0, true, 0}, {7, 0, true, 1},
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

// A terminal without UTF-8: what one render sends after a first paint of a blank screen.
std::string asciiUpdate(const std::vector<std::pair<int, std::string>>& rows, uint8_t attr = 0x07) {
  // The text goes from column 1 in the attribute the blank screen has, by default, so the update
  // holds a jump and characters but no colour sequence.
  BlankScreen s;
  ScreenRenderer r(true, false, TerminalCharset::Ascii);
  std::string out;
  r.render(s.cells, Cursor{}, out);
  for (const auto& [row, text] : rows)
    for (size_t i = 0; i < text.size(); ++i) s.put(row, 1 + static_cast<int>(i), static_cast<uint8_t>(text[i]), attr);
  out.clear();
  r.render(s.cells, Cursor{}, out);
  return out;
}

TEST(Renderer, WithoutUtf8FramesComeFromTheLineDrawingSet) {
  const struct {
    const char* what;
    std::string cells;
    std::string sent;
  } cases[] = {
      {"single frame", "\xda\xc4\xc4\xbf", "\x1b(0lqqk\x1b(B"},
      {"double lines become single", "\xc9\xcd\xcd\xbb\xba\xc8\xbc", "\x1b(0lqqkxmj\x1b(B"},
      {"mixed corners", "\xd6\xb7\xd3\xbd\xd5\xb8\xd4\xbe", "\x1b(0lkmjlkmj\x1b(B"},
      {"tees and crossings", "\xc3\xb4\xc2\xc1\xc5\xcc\xb9\xcb\xca\xce", "\x1b(0tuwvntuwvn\x1b(B"},
      // Some terminals draw "+ , - . 0" from the line-drawing set as arrows and a block.
      {"capitals, digits and signs in the ordinary set", "\xc9[ K.O.B.R. 2.0, -1 +]\xbb",
       "\x1b(0l\x1b(B[ K.O.B.R. 2.0, -1 +]\x1b(0k\x1b(B"},
      {"small letters do",
       "\xb3"
       "ab\xb3",
       "\x1b(0x\x1b(Bab\x1b(0x\x1b(B"},
      {"shades and blocks", "\xb0\xb1\xb2\xdb\xdc\xdf", "\x1b(0aaaaaa\x1b(B"},
      {"signs the set has", "\xf8\xf1\xf3\xf2\xe3\x9c", "\x1b(0fgyz{}\x1b(B"},
      {"letters and signs it has not", "CAF\x82 \xab \x1a \x81", "CAFe % > u"},
      {"control-code pictures are never controls", "\x01\x0d\x1b\x7f", "od<^"},
  };
  for (const auto& c : cases) EXPECT_EQ(asciiUpdate({{3, c.cells}}), "\x1b[3H" + c.sent) << c.what;
  // Unchanged cells between two changed ones are sent again only when that needs no change
  // of set; otherwise the cursor jumps over them.
  {
    BlankScreen s;
    for (int c = 1; c <= 4; ++c) s.put(3, c, "xabX"[c - 1], 0x07);
    ScreenRenderer r(true, false, TerminalCharset::Ascii);
    std::string out;
    r.render(s.cells, Cursor{}, out);
    s.put(3, 1, 0xB3, 0x07);
    s.put(3, 4, 0xB3, 0x07);
    out.clear();
    r.render(s.cells, Cursor{}, out);
    EXPECT_EQ(out, "\x1b[3H\x1b(0x\x1b[4Gx\x1b(B");
    s.put(3, 2, '0', 0x07);
    s.put(3, 3, '.', 0x07);
    s.put(3, 1, 0xC4, 0x07);
    s.put(3, 4, 0xC4, 0x07);
    out.clear();
    r.render(s.cells, Cursor{}, out);
    EXPECT_EQ(out, "\x1b[1G\x1b(0q\x1b(B0.\x1b(0q\x1b(B");
    // Nor are digits and signs, as gap fill inside a run of frames.
    s.put(3, 1, 0xB3, 0x07);
    s.put(3, 4, 0xB3, 0x07);
    out.clear();
    r.render(s.cells, Cursor{}, out);
    EXPECT_EQ(out, "\x1b[1G\x1b(0x\x1b[4Gx\x1b(B");
  }
  // The set in force carries over from row to row within one render.
  EXPECT_EQ(asciiUpdate({{3, "\xc4"}, {4, "\xc4"}}), "\x1b[3H\x1b(0q\x1b[4Hq\x1b(B");
}

TEST(Renderer, WithoutUtf8OnlySevenBitTextGoesOutAndTheOrdinarySetIsLeftInForce) {
  BlankScreen s;
  // All 256 byte values, 80 to a row, fill rows 1 to 3 and the first 16 columns of row 4.
  for (int b = 0; b < 256; ++b) s.put(1 + b / 80, 1 + b % 80, static_cast<uint8_t>(b), 0x1F);
  ScreenRenderer r(true, false, TerminalCharset::Ascii);
  std::string out;
  r.render(s.cells, Cursor{10, 10, true, 6, 7}, out);
  // This rules out control codes and line ends as well as bytes from 0x7F up: apart from ESC
  // itself, each byte must be printable ASCII.
  for (unsigned char c : out)
    ASSERT_TRUE(c == 0x1b || (c >= 0x20 && c < 0x7f)) << "byte " << int(c) << " in " << testing::PrintToString(out);
  // Whatever a flush ends with, the next write (a message, a command's output) is in ASCII.
  EXPECT_GT(out.rfind("\x1b(B"), out.rfind("\x1b(0"));
  EXPECT_NE(out.find("\x1b(0"), std::string::npos);
  // A repaint starts from the ordinary set: something else may have changed it.
  r.invalidate();
  out.clear();
  r.render(s.cells, Cursor{}, out);
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[2J\x1b(B", 0), 0u);
  // The last picture on the normal screen, too.
  out.clear();
  ScreenRenderer last(true, false, TerminalCharset::Ascii);
  // Four rows are just enough to take in all 256 values again.
  last.paintRows(s.cells, 4, out);
  EXPECT_GT(out.rfind("\x1b(B"), out.rfind("\x1b(0"));
  EXPECT_NE(out.find("\x1b(0"), std::string::npos);
}

TEST(TerminalCharsetOfTheLocale, FollowsLcAllThenLcCtypeThenLang) {
  const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  // An empty optional means the variable was not set, so that it can be unset again afterwards
  // rather than left empty.
  std::optional<std::string> saved[3];
  for (int i = 0; i < 3; ++i)
    if (const char* v = std::getenv(names[i])) saved[i] = v;
  // Asked before the environment is touched, so that skipping leaves nothing to restore.
  if (locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) freelocale(l);
  else GTEST_SKIP() << "the C.UTF-8 locale is not installed";
  // The first variable that is set decides, even when a later one names a UTF-8 locale: LC_ALL=C
  // with LANG=C.UTF-8 gives ASCII.
  const struct {
    const char* all;
    const char* ctype;
    const char* lang;
    TerminalCharset want;
  } cases[] = {
      {nullptr, nullptr, "C.UTF-8", TerminalCharset::Utf8},
      {nullptr, nullptr, "C", TerminalCharset::Ascii},
      {nullptr, nullptr, "POSIX", TerminalCharset::Ascii},
      {nullptr, nullptr, nullptr, TerminalCharset::Ascii},
      {"C", nullptr, "C.UTF-8", TerminalCharset::Ascii},
      {nullptr, "C.UTF-8", "C", TerminalCharset::Utf8},
      {nullptr, "C", "C.UTF-8", TerminalCharset::Ascii},
      {nullptr, nullptr, "xx_NOWHERE.UTF-8", TerminalCharset::Ascii},  // not installed: as "C"
  };
  for (const auto& c : cases) {
    const char* values[] = {c.all, c.ctype, c.lang};
    for (int i = 0; i < 3; ++i) {
      if (values[i]) setenv(names[i], values[i], 1);
      else unsetenv(names[i]);
    }
    // An expectation that fails here lets the loop go on, so the restoring below is reached; an
    // assertion would return and leave the changed environment to the tests that follow.
    EXPECT_EQ(localeCharset(), c.want) << (c.all ? c.all : "-") << " " << (c.ctype ? c.ctype : "-") << " "
                                       << (c.lang ? c.lang : "-");
  }
  for (int i = 0; i < 3; ++i) {
    if (saved[i]) setenv(names[i], saved[i]->c_str(), 1);
    else unsetenv(names[i]);
  }
}

using test::Emulator;

// The Unicode number of a code page 437 byte, decoded from its UTF-8 form of one to three bytes.
// For 0xC4 the bytes E2 94 80 give 2, 0x14 and 0, put together as 0x2500.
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
        same = same && vt.isDefault(got.fg, true) && vt.isDefault(got.bg, false) && got.attrs.bold == ((fg & 8) != 0) &&
               (got.attrs.underline != 0) == ((fg & 7) == 1) && got.attrs.reverse == (((attr >> 4) & 7) == 7);
      }
      if (!same) {
        ++wrong;
        ADD_FAILURE() << "frame " << frame << " cell " << r << "," << c << ": char " << int(ch) << " attr " << int(attr)
                      << " shows U+" << std::hex << shown;
      }
    }
  const int style = ScreenRenderer::cursorStyle(cur.firstLine, cur.lastLine, color);
  EXPECT_EQ(vt.cursorVisible, cur.visible && style != 0) << "frame " << frame;
  if (cur.visible && style != 0) {
    EXPECT_EQ(vt.cursor().row, cur.row - 1) << "frame " << frame;
    EXPECT_EQ(vt.cursor().col, cur.col - 1) << "frame " << frame;
    const int shape = style == 1   ? VTERM_PROP_CURSORSHAPE_BLOCK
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
        case 0: cells[static_cast<size_t>(rng() % 2000) * 2] = byte(); break;  // one cell
        case 1:
          for (int i = 0; i < 6; ++i) cells[rng() % cells.size()] = byte();
          break;   // a few
        case 2: {  // a row
          const size_t row = rng() % kRows;
          for (size_t i = row * 160; i < row * 160 + 160; ++i) cells[i] = byte();
          break;
        }
        case 3:
          for (auto& b : cells) b = byte();
          break;                        // all
        case 4: r.invalidate(); break;  // repaint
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

// How a terminal without UTF-8 shows each byte: frames with single lines, shades and blocks
// as the checkerboard, the signs the line-drawing set has; 0 means any printable ASCII
// character will do.
uint32_t asciiTerminalGlyph(uint8_t ch) {
  static const char* frames = "│┤┤┤┐┐┤│┐┘┘┘┐└┴┬├─┼├├└┌┴┬├─┼┴┴┬┬└└┌┌┼┼┘┌";  // B3 .. DA
  if (ch >= 0x20 && ch < 0x7F) return ch;
  if (ch >= 0xB3 && ch <= 0xDA) {
    const std::string_view f(frames);
    size_t at = 0;
    for (int i = 0xB3; i < ch; ++i) at += 3;  // each is three bytes of UTF-8
    const auto b = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(f[at + k])); };
    return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
  }
  switch (ch) {
    case 0xB0:
    case 0xB1:
    case 0xB2:
    case 0xDB:
    case 0xDC:
    case 0xDD:
    case 0xDE:
    case 0xDF:
    case 0xFE: return 0x2592;
    case 0x00:
    case 0xFF: return ' ';
    case 0xF8: return 0x00B0;  // °
    case 0xF1: return 0x00B1;  // ±
    case 0xF3: return 0x2A7D;  // ≤ (libvterm draws the set's two slanted)
    case 0xF2: return 0x2A7E;  // ≥
    case 0xE3: return 0x03C0;  // π
    case 0x9C: return 0x00A3;  // £
    case 0x04: return 0x25C6;  // ♦ as ◆
    case 0x07:
    case 0xF9:
    case 0xFA: return 0x00B7;  // •, ∙ and · as ·
    default: return 0;
  }
}

TEST(Renderer, TerminalEmulatorWithoutUtf8ShowsFramesAndText) {
  for (const bool color : {true, false}) {
    Emulator vt(false);
    if (!vt.ok()) GTEST_SKIP() << "libvterm is not installed";
    std::mt19937 rng(color ? 99 : 77);
    // Mostly frames and small letters, the pair that goes wrong when the set in force is
    // not what the renderer thinks.
    auto byte = [&]() -> uint8_t {
      switch (rng() % 4) {
        case 0: return static_cast<uint8_t>(0xB0 + rng() % 48);
        case 1: return static_cast<uint8_t>('a' + rng() % 32);
        case 2: return static_cast<uint8_t>(' ' + rng() % 64);
        default: return static_cast<uint8_t>(rng() & 0xFF);
      }
    };
    ScreenImage cells{};
    // Few colours, so that short runs of unchanged cells are sent again rather than jumped.
    const uint8_t colours[] = {0x07, 0x1F, 0x70};
    for (size_t i = 0; i < cells.size(); i += 2) {
      cells[i] = byte();
      cells[i + 1] = rng() % 8 == 0 ? static_cast<uint8_t>(rng() & 0xFF) : colours[rng() % 3];
    }
    ScreenRenderer r(color, false, TerminalCharset::Ascii);
    Cursor cur;
    for (int frame = 0; frame < 40; ++frame) {
      switch (frame % 5) {
        case 0: cells[static_cast<size_t>(rng() % 2000) * 2] = byte(); break;
        case 1: {  // every other cell of a row: short gaps
          const size_t row = rng() % kRows;
          for (size_t i = row * 160; i < row * 160 + 160; i += 4) cells[i] = byte();
          break;
        }
        case 2: {
          const size_t row = rng() % kRows;
          for (size_t i = row * 160; i < row * 160 + 160; i += 2) cells[i] = byte();
          break;
        }
        case 3:
          for (size_t i = 0; i < cells.size(); i += 2) cells[i] = byte();
          break;
        case 4: r.invalidate(); break;
      }
      cur.row = static_cast<int>(rng() % kRows) + 1;
      cur.col = static_cast<int>(rng() % kCols) + 1;
      cur.visible = true;
      std::string out;
      r.render(cells, cur, out);
      vt.feed(out);
      int wrong = 0;
      for (int row = 1; row <= kRows && wrong < 5; ++row)
        for (int col = 1; col <= kCols && wrong < 5; ++col) {
          if (frame > 0 && row == 25 && col <= 6) continue;
          const uint8_t ch = cells[static_cast<size_t>(cellOffset(row, col))];
          const uint8_t attr = cells[static_cast<size_t>(cellOffset(row, col)) + 1];
          const uint32_t shown = vt.cell(row, col).chars[0] == 0 ? ' ' : vt.cell(row, col).chars[0];
          const uint32_t want = !color && (attr & 0x77) == 0 ? ' ' : asciiTerminalGlyph(ch);
          const bool same = want ? shown == want : shown > ' ' && shown < 0x7F;
          if (!same) {
            ++wrong;
            ADD_FAILURE() << "frame " << frame << " cell " << row << "," << col << ": char " << int(ch) << " shows U+"
                          << std::hex << shown;
          }
        }
      // Text written after the flush comes out as typed (the cursor put back, and the six
      // cells left out of the comparison from here on).
      vt.feed(
          "\x1b"
          "7\x1b[25;1Habcxyz\x1b"
          "8");
      EXPECT_EQ(vt.rowText(25).substr(0, 6), "abcxyz") << "frame " << frame;
    }
  }
}

}  // namespace
}  // namespace kobr
