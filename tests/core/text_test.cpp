// The marked-key text: which cells get colour 15, which the piece's ink, and the colour left.
#include <gtest/gtest.h>

#include "core/text.h"
#include "support/machine_fixture.h"

namespace kobr {
namespace {

struct MarkedCase {
  std::string_view marked;
  std::string_view shown;
  std::string_view brightCells;  // 'B' where the cell is in colour 15, '.' in the piece's ink
  int colourLeft;                // foreground current afterwards
};

TEST(ScreenText, MarkedKeyLettersAreBrightAndTheRestInTheInk) {
  const MarkedCase cases[] = {
      {"(~R~)etry or (~N~)ext", "(R)etry or (N)ext", ".B..........B....", 2},
      {"~1~ = Exit", "1 = Exit", "B.......", 2},
      {"Press <~Esc~>", "Press <Esc>", ".......BBB.", 2},
      {"(~Y/N~)", "(Y/N)", ".BBB.", 2},
      {"~Y/N~", "Y/N", "BBB", 15},
      {"plain", "plain", ".....", 2},
  };
  for (const MarkedCase& k : cases) {
    test::TestMachine t;
    const ColourScheme& c = t.m.colours;
    ASSERT_EQ(c.textColor, 2);
    printPieces(t.screen, c, {{3, 5, Ink::Text, k.marked}});
    EXPECT_EQ(t.text(3, 5, static_cast<int>(k.shown.size())), k.shown) << k.marked;
    for (size_t i = 0; i < k.brightCells.size(); ++i) {
      const int want = k.brightCells[i] == 'B' ? 15 : c.textColor;
      EXPECT_EQ(t.attr(3, 5 + static_cast<int>(i)), want) << k.marked << " cell " << i;
    }
    EXPECT_EQ(t.screen.foreground(), k.colourLeft) << k.marked;
    EXPECT_EQ(t.screen.cursorCol(), 5 + static_cast<int>(k.shown.size())) << k.marked;
  }
}

TEST(ScreenText, InksResolveAgainstTheScheme) {
  test::TestMachine t;
  const ColourScheme& c = t.m.colours;
  printPieces(t.screen, c,
              {{1, 1, Ink::Prompt, "P"}, {0, 0, Ink::Field, "F"}, {0, 0, Ink::Blink, "B"}, {2, 7, Ink::Frame, "R"}});
  EXPECT_EQ(t.attr(1, 1), textAttribute(c.promptColor, 0));
  EXPECT_EQ(t.attr(1, 2), textAttribute(c.fieldForeground, c.fieldBackground));
  EXPECT_EQ(t.attr(1, 3), textAttribute(31, 0));
  EXPECT_EQ(t.attr(2, 7), textAttribute(c.frameColor, 0));
  // A literal piece keeps its tildes.
  printPieces(t.screen, c, {{4, 1, Ink::Text, "A:"}, literal(Ink::Bright, "~1~.DAT")});
  EXPECT_EQ(t.text(4, 1, 9), "A:~1~.DAT");
  EXPECT_EQ(t.attr(4, 3), 15);
  EXPECT_EQ(t.attr(4, 4), 15);
  printPieces(t.screen, c, {{2, 8, Ink::Text, ""}});
  // An empty piece only sets its colour.
  printPieces(t.screen, c, {{0, 0, Ink::Accent, ""}});
  EXPECT_EQ(t.screen.foreground(), c.accentColor);
  EXPECT_EQ(t.screen.cursorCol(), 8);
}

}  // namespace
}  // namespace kobr
