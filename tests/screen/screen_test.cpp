/*
 * Draws and types through the screen layer, then reads back characters, attributes, cursor and
 * clock from the console of the same test machine. Each test body builds its own machine, so no
 * colour, cursor or screen content carries over from one test to the next. The window cases are
 * table-driven: one body checks a frame, its title, its inside and the cells around it for each
 * row of the table. Several tests first fill the screen with dots, so a stray write shows up as a
 * missing dot. Rows and columns count from 1.
 */
#include "screen/screen.h"

#include <gtest/gtest.h>

#include <set>

#include "support/machine_fixture.h"

namespace kobr {
namespace {

using test::TestMachine;

// The count must not be negative: the cast to size_t would turn it into a huge length. Zero gives
// an empty string.
std::string rep(char c, int n) { return std::string(static_cast<size_t>(n), c); }

// One window and the picture expected of it. The four coordinates bound the inside; the frame lies
// one cell further out on each side. Each expected line therefore holds right - left + 3
// characters: columns 10 to 19 need 12.
struct WindowCase {
  const char* name;
  int left, top, right, bottom;
  std::string title;
  Border style;
  // Effects 1 and 3 grow the window, 2 and 3 add the shadow; the checks below rely on shadows
  // starting at 2.
  int effect, fg, bg;
  std::string topLine, midLine, bottomLine;  // from column left-1
  // Expected on the frame and the inside alike, title included.
  uint8_t attr;
};

class DrawWindowTable : public ::testing::TestWithParam<WindowCase> {};

// GoogleTest finds this by argument-dependent lookup and prints the case name on failure instead
// of the raw bytes of the struct.
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

TEST_P(DrawWindowTable, FrameTitleAndInside) {
  const WindowCase& c = GetParam();
  TestMachine t;
  t.screen.clearScreen();
  for (int r = 1; r <= kRows; ++r) t.screen.writeCells(r, 1, rep('.', kCols), 0x07);
  // The cursor position and the colours 5 on 3 occur in no table row, so finding them unchanged
  // afterwards shows that drawWindow puts them back.
  t.screen.locate(20, 33);
  t.screen.setColor(5, 3);
  t.screen.drawWindow(c.left, c.top, c.right, c.bottom, c.title, c.style, c.effect, c.fg, c.bg, 0);

  const int width = c.right - c.left + 3;
  EXPECT_EQ(t.text(c.top - 1, c.left - 1, width), c.topLine);
  for (int r = c.top; r <= c.bottom; ++r) EXPECT_EQ(t.text(r, c.left - 1, width), c.midLine) << r;
  EXPECT_EQ(t.text(c.bottom + 1, c.left - 1, width), c.bottomLine);
  for (int r = c.top - 1; r <= c.bottom + 1; ++r)
    for (int col = c.left - 1; col <= c.right + 1; ++col) ASSERT_EQ(t.attr(r, col), c.attr) << r << "," << col;
  // Nothing right of or above the frame is touched.
  if (c.right + 2 <= kCols) {
    // WholeScreen ends its frame in column 80, so there is no cell to its right to look at; the
    // guard skips it.
    EXPECT_EQ(t.text(c.top - 1, c.right + 2, 1), ".");
  }
  // Row top - 2 exists only from top 3 on.
  if (c.top >= 3) {
    EXPECT_EQ(t.text(c.top - 2, c.left - 1, width), rep('.', width));
  }
  // Cursor and current colour stay as the caller left them.
  EXPECT_EQ(t.console.cursor().row, 20);
  EXPECT_EQ(t.console.cursor().col, 33);
  EXPECT_EQ(t.screen.foreground(), 5);
  EXPECT_EQ(t.screen.background(), 3);
  // Without a shadow nothing left of or below the frame changes.
  if (c.effect < 2 && c.bottom + 2 <= kRows && c.left >= 3) {
    // Both guards keep the reads on the screen: row bottom + 2 must exist, and column left - 2
    // must be at least 1.
    EXPECT_EQ(t.text(c.bottom + 2, c.left - 1, width), rep('.', width));
    EXPECT_EQ(t.text(c.top, c.left - 2, 1), ".");
  }
}

// In the expected lines a \x escape takes in every hex digit that follows, so a letter A to F or a
// digit must not come straight after one; a bracket or another escape ends it. Attributes are
// background * 16 + foreground, with 16 in the foreground setting the blink bit: 4 on 1 is 0x14,
// while 31 on 9 keeps background 1 and gives 0x9F. Case names become part of the test names, so
// they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Screen, DrawWindowTable,
    ::testing::Values(
        WindowCase{"SingleWithTitle", 10, 5, 19, 7, "AB", Border::Single, 0, 4, 1, "\xDA[AB]" + rep('\xC4', 6) + "\xBF",
                   "\xB3" + rep(' ', 10) + "\xB3", "\xC0" + rep('\xC4', 10) + "\xD9", 0x14},
        WindowCase{"Double", 3, 3, 6, 4, "", Border::Double, 0, 15, 0, "\xC9\xCD\xCD\xCD\xCD\xBB", "\xBA    \xBA",
                   "\xC8\xCD\xCD\xCD\xCD\xBC", 0x0F},
        WindowCase{"DoubleSideSingleLine", 3, 3, 6, 4, "", Border::DoubleSides, 0, 2, 0, "\xD6\xC4\xC4\xC4\xC4\xB7",
                   "\xBA    \xBA", "\xD3\xC4\xC4\xC4\xC4\xBD", 0x02},
        // A border number outside the named ones draws as DoubleTopBottom.
        WindowCase{"OtherStyle", 3, 3, 6, 4, "", static_cast<Border>(7), 0, 2, 0, "\xD5\xCD\xCD\xCD\xCD\xB8", "\xB3    \xB3",
                   "\xD4\xCD\xCD\xCD\xCD\xBE", 0x02},
        WindowCase{"NoFrameStillShowsTitle", 3, 3, 10, 3, "HI", Border::Blank, 0, 14, 1, " [HI]     ", rep(' ', 10),
                   rep(' ', 10), 0x1E},
        // The title needs its length + 2 to be less than the inside width, else it is left out.
        WindowCase{"TitleJustFits", 3, 3, 8, 3, "ABC", Border::Single, 0, 7, 0, "\xDA[ABC]\xC4\xBF", "\xB3      \xB3",
                   "\xC0" + rep('\xC4', 6) + "\xD9", 0x07},
        WindowCase{"TitleTooLongIsNotCut", 3, 3, 6, 3, "ABC", Border::Single, 0, 7, 0, "\xDA" + rep('\xC4', 4) + "\xBF",
                   "\xB3    \xB3", "\xC0" + rep('\xC4', 4) + "\xD9", 0x07},
        WindowCase{"OneColumn", 5, 5, 5, 6, "", Border::Single, 0, 7, 0, "\xDA\xC4\xBF", "\xB3 \xB3", "\xC0\xC4\xD9", 0x07},
        WindowCase{"BlinkingForegroundAndBackgroundLimit", 5, 5, 8, 5, "", Border::Single, 0, 31, 9,
                   "\xDA\xC4\xC4\xC4\xC4\xBF", "\xB3    \xB3", "\xC0\xC4\xC4\xC4\xC4\xD9", 0x9F},
        WindowCase{"WholeScreen", 2, 2, 79, 24, "KOBR", Border::Double, 0, 4, 0, "\xC9[KOBR]" + rep('\xCD', 72) + "\xBB",
                   "\xBA" + rep(' ', 78) + "\xBA", "\xC8" + rep('\xCD', 78) + "\xBC", 0x04},
        WindowCase{"Shadowed", 6, 5, 9, 6, "", Border::Single, 2, 12, 1, "\xDA\xC4\xC4\xC4\xC4\xBF", "\xB3    \xB3",
                   "\xC0\xC4\xC4\xC4\xC4\xD9", 0x1C},
        WindowCase{"GrowAndShadow", 10, 5, 30, 12, "T", Border::Double, 3, 12, 1, "\xC9[T]" + rep('\xCD', 18) + "\xBB",
                   "\xBA" + rep(' ', 21) + "\xBA", "\xC8" + rep('\xCD', 21) + "\xBC", 0x1C}),
    [](const ::testing::TestParamInfo<WindowCase>& p) { return std::string(p.param.name); });

// The frame covers columns 5 to 10 of rows 4 to 7. Its shadow starts one row lower and two columns
// further left, so row 4 has none, and on row 8 it stops at column 8, two short of the right edge.
TEST(Screen, ShadowSitsBelowAndLeftOfTheFrame) {
  TestMachine t;
  for (int r = 1; r <= kRows; ++r) t.screen.writeCells(r, 1, rep('.', kCols), 0x07);
  t.screen.drawWindow(6, 5, 9, 6, "", Border::Single, 2, 28, 1, 0);  // foreground 28: blinking 12
  // Columns l-3, l-2 of rows t .. b+1, and w+2 cells of row b+2 from column l-3.
  for (int r = 5; r <= 7; ++r) {
    EXPECT_EQ(t.text(r, 3, 2), "  ") << r;
    EXPECT_EQ(t.attr(r, 3), 0x0C) << "foreground without blink on black";
    EXPECT_EQ(t.text(r, 2, 1), ".");
  }
  EXPECT_EQ(t.text(4, 3, 2), "..");
  EXPECT_EQ(t.text(8, 3, 6), rep(' ', 6));
  EXPECT_EQ(t.text(8, 9, 2), "..");
  EXPECT_EQ(t.attr(8, 8), 0x0C);
  EXPECT_EQ(t.text(9, 3, 6), rep('.', 6));
}

// Effect - 1 is the same window without growth: 1 becomes plain, 3 becomes shadow only. Comparing
// all cells shows that no intermediate step leaves anything behind.
TEST(Screen, GrowingEndsAsTheWindowDrawnAtOnce) {
  for (int effect : {1, 3}) {
    TestMachine grown, direct;
    grown.screen.drawWindow(10, 4, 41, 15, "GROW", Border::Double, effect, 4, 1, 0);
    direct.screen.drawWindow(10, 4, 41, 15, "GROW", Border::Double, effect - 1, 4, 1, 0);
    EXPECT_EQ(grown.console.cells(), direct.console.cells()) << effect;
  }
}

// Background 9 taken whole gives 9 * 16 + 7 = 151, or 0x97, whose top bit is the blink bit. Masked
// to 1, it gives 0x17.
TEST(Screen, Attributes) {
  EXPECT_EQ(makeAttribute(7, 9), 151);  // the background is taken whole
  EXPECT_EQ(makeAttribute(31, 1), 0x9F);
  EXPECT_EQ(makeAttribute(16, 0), 0x80);
  EXPECT_EQ(textAttribute(7, 9), 0x17);  // windows and text keep the background to 0..7
  EXPECT_EQ(textAttribute(30, 2), 0xAE);
}

TEST(Screen, PrintTextWrapsAndScrollsRowsOneToTwentyFour) {
  TestMachine t;
  t.screen.setColor(2, 0);
  t.screen.clearScreen();
  t.screen.put(25, 1, 7, 0, "STATUS");
  t.screen.put(1, 1, 7, 0, "FIRST");
  // ABC fills columns 78 to 80 and D forces the scroll, which lifts ABC to row 23. The blank row
  // takes 14 on 1 from this call, not the earlier 2 on 0.
  t.screen.put(24, 78, 14, 1, "ABCDE");  // past column 80: continues on the next line, scrolling
  EXPECT_EQ(t.text(23, 78, 3), "ABC");
  EXPECT_EQ(t.text(24, 1, 2), "DE");
  EXPECT_EQ(t.attr(24, 1), 0x1E);
  EXPECT_EQ(t.attr(24, 3), 0x1E) << "the new row is blank in the current colour";
  EXPECT_EQ(t.text(25, 1, 6), "STATUS") << "row 25 never scrolls";
  EXPECT_EQ(t.text(1, 1, 5), rep(' ', 5)) << "row 1 scrolled away";
  EXPECT_EQ(t.console.cursor().row, 24);
  EXPECT_EQ(t.console.cursor().col, 3);

  t.screen.locate(24, 1);
  t.screen.printLine("X");
  EXPECT_EQ(t.text(23, 1, 1), "X");
  EXPECT_EQ(t.console.cursor().row, 24);
  EXPECT_EQ(t.console.cursor().col, 1);
  // Writing the last cell of row 24 does not scroll by itself.
  t.screen.put(24, 80, 7, 0, "Z");
  EXPECT_EQ(t.text(24, 80, 1), "Z");
}

// A number prints with a leading space or minus sign and one trailing space, so three blanks and
// 42 make seven characters.
TEST(Screen, NumbersAndClear) {
  EXPECT_EQ(numberText(12LL), " 12 ");
  EXPECT_EQ(numberText(-12LL), "-12 ");
  EXPECT_EQ(numberText(-3.0), "-3 ");
  TestMachine t;
  t.screen.put(5, 5, 7, 0, "X");
  t.screen.setColor(14, 1);
  t.screen.clearScreen();
  EXPECT_EQ(t.text(5, 5, 1), " ");
  // Unlike scrolling, clearing does reach row 25.
  EXPECT_EQ(t.attr(25, 80), 0x1E);
  EXPECT_EQ(t.console.cursor().row, 1);
  EXPECT_EQ(t.console.cursor().col, 1);
  t.screen.printText("   ");
  t.screen.printNumber(42);
  EXPECT_EQ(t.text(1, 1, 7), "    42 ");
}

TEST(Screen, LocateVisibilityAndShape) {
  TestMachine t;
  t.screen.locate(3, 4, true, 1, 7);
  EXPECT_EQ(t.console.cursor().visible, true);
  EXPECT_EQ(t.console.cursor().firstLine, 1);
  t.screen.locate(5, 6);  // omitted values keep their settings
  EXPECT_EQ(t.console.cursor().visible, true);
  EXPECT_EQ(t.console.cursor().lastLine, 7);
  t.screen.locate(5, 6, false);
  EXPECT_FALSE(t.console.cursor().visible);
  EXPECT_EQ(t.console.cursor().firstLine, 1);
  t.screen.setColor(3);  // an omitted background stays
  EXPECT_EQ(t.screen.background(), 0);
  t.screen.setColor(3, 4);
  // A background other than 0 is needed here: with 0, keeping it and resetting it would look the
  // same.
  t.screen.setColor(9);
  EXPECT_EQ(t.screen.background(), 4);
}

// An extended key takes two reads, 0 and then its code. A caller that stops after the 0 would take
// the M of the right arrow for a typed letter.
TEST(Screen, ReadCharSplitsExtendedKeys) {
  TestMachine t;
  t.type("a<Right><F8>y");
  EXPECT_EQ(t.screen.readChar(), 'a');
  EXPECT_EQ(t.screen.readChar(), 0);
  EXPECT_EQ(t.screen.readChar(), 'M');
  EXPECT_EQ(t.screen.readChar(), 0);
  EXPECT_EQ(t.screen.readChar(), 'B');
  EXPECT_EQ(t.screen.readChar(), 'y');
}

TEST(Screen, WaitSecondsCountsEighteenTicksASecond) {
  TestMachine t;
  t.screen.waitSeconds(0);
  EXPECT_EQ(t.console.fakeClock().ticksSlept(), 0u);
  t.screen.waitSeconds(2);
  EXPECT_EQ(t.console.fakeClock().ticksSlept(), 36u);
}

// The window covers the text, and its frame reaches row 1 and column 1, so the final comparison
// also covers cells that were blank when saved.
TEST(Screen, SaveAndRestoreTheWholeScreen) {
  TestMachine t;
  t.screen.put(3, 3, 14, 1, "KEEP");
  ScreenImage saved{};
  t.screen.saveScreen(saved, 0, 0);
  t.screen.drawWindow(2, 2, 20, 6, "BOX", Border::Single, 0, 4, 0, 0);
  t.screen.restoreScreen(saved, 0, 0);
  EXPECT_EQ(t.text(3, 3, 4), "KEEP");
  EXPECT_EQ(t.attr(3, 3), 0x1E);
  EXPECT_EQ(t.console.cells(), saved);
}

TEST(Screen, BannerOverlaysLargeLetters) {
  TestMachine t;
  for (int r = 1; r <= kRows; ++r) t.screen.writeCells(r, 1, rep('.', kCols), 0x07);
  t.screen.writeBanner("HI", "", 3, 5, 0x1E);
  for (int k = 0; k < 8; ++k) {
    for (int i = 0; i < 2; ++i) {
      const uint8_t bits = kBannerFont[static_cast<int>("HI"[i])][k];
      for (int b = 0; b < 8; ++b) {
        const int col = 5 + 8 * i + b;
        const bool set = (bits & (0x80 >> b)) != 0;
        EXPECT_EQ(t.console.charAt(3 + k, col), set ? 0xDB : '.') << "clear bits leave the screen alone";
        EXPECT_EQ(t.attr(3 + k, col), set ? 0x1E : 0x07);
      }
    }
  }
  // The cursor is left on the last cell written.
  EXPECT_EQ(t.console.charAt(t.console.cursor().row, t.console.cursor().col), 0xDB);

  // A given fill character; characters above 127 use the pattern 128 below.
  TestMachine u, v;
  // 0xC1 is 193, and 193 - 128 = 65, the letter A. Only the first character of the fill text is
  // used, so "*x" must draw the same as "*".
  u.screen.writeBanner("\xC1", "*x", 1, 1, 0x07);
  v.screen.writeBanner("A", "*", 1, 1, 0x07);
  EXPECT_EQ(u.console.cells(), v.console.cells());
  // Guards against both screens matching merely because nothing was drawn.
  EXPECT_NE(v.text(1, 1, 8).find('*'), std::string::npos);
}

// Space joins the set as well, but is the one character allowed an empty pattern. Insertion fails
// on a pattern already seen, so two characters sharing a shape are caught.
TEST(Screen, BannerFontDrawsEveryPrintableCharacter) {
  std::set<std::array<uint8_t, 8>> seen;
  for (int c = 32; c < 127; ++c) {
    std::array<uint8_t, 8> g{};
    for (int k = 0; k < 8; ++k) g[static_cast<size_t>(k)] = kBannerFont[c][k];
    if (c != ' ') {
      EXPECT_NE(g, (std::array<uint8_t, 8>{})) << "character " << c;
    }
    EXPECT_TRUE(seen.insert(g).second) << "character " << c << " looks like another";
  }
}

}  // namespace
}  // namespace kobr
