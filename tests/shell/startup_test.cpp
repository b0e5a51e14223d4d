#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/supplier.h"
#include "shell/shell.h"
#include "support/flow.h"

namespace kobr {
namespace {

TEST(ColourScheme, FollowsTheDisplayKind) {
  struct Case {
    bool color;
    ColourScheme want;
    const char* file;
  } cases[] = {
      {true, {14, 7, 3, 4, 1, 2, 14}, "COLOR.SCR"},
      {false, {7, 0, 7, 15, 7, 7, 9}, "MONO.SCR"},
  };
  for (const Case& c : cases) {
    test::Flow f(c.color);
    test::Rig r(f);
    r.m.colours = {};
    r.k->screenFileName.clear();
    f.console.type("x");
    startUp(r.m, *r.k);
    const ColourScheme& s = r.m.colours;
    SCOPED_TRACE(c.file);
    EXPECT_EQ(s.promptColor, c.want.promptColor);
    EXPECT_EQ(s.fieldForeground, c.want.fieldForeground);
    EXPECT_EQ(s.accentColor, c.want.accentColor);
    EXPECT_EQ(s.frameColor, c.want.frameColor);
    EXPECT_EQ(s.fieldBackground, c.want.fieldBackground);
    EXPECT_EQ(s.textColor, c.want.textColor);
    EXPECT_EQ(s.markColor, c.want.markColor);
    EXPECT_EQ(r.k->colorDisplay, c.color);
    EXPECT_EQ(r.k->screenFileName, c.file);
  }
}

// The title screen as it stands while it waits for the key.
TEST(TitleScreen, BannerTitleBarAndPrompt) {
  for (bool color : {true, false}) {
    test::Flow f(color);
    test::Rig r(f);
    EXPECT_THROW(startUp(r.m, *r.k), KeysExhausted);
    const ColourScheme c = colourSchemeFor(color);
    SCOPED_TRACE(color ? "colour" : "mono");

    // Banner letters: full blocks only, the supplier's name in rows 1-8 from column 3 in the
    // frame colour, " K.O.B.R." in rows 10-17 from column 2 in the text colour.
    struct Band {
      int top, left, letters, attr;
    } bands[] = {{1, 3, static_cast<int>(supplier::kBannerName.size()), makeAttribute(c.frameColor, 0)},
                 {10, 2, 9, makeAttribute(c.textColor, 0)}};
    for (const Band& b : bands) {
      int lit = 0;
      for (int row = b.top; row < b.top + 8; ++row)
        for (int col = 1; col <= 80; ++col) {
          if (f.ch(row, col) == ' ') continue;
          ++lit;
          EXPECT_EQ(f.ch(row, col), 0xDB) << row << "," << col;
          EXPECT_EQ(f.attr(row, col), b.attr) << row << "," << col;
          EXPECT_GE(col, b.left);
          EXPECT_LT(col, b.left + 8 * b.letters);
        }
      EXPECT_GT(lit, 0) << "band at row " << b.top;
    }
    // Every other row is blank as the start-up cleared it.
    for (int row : {9, 18, 19, 20, 22, 23, 24})
      for (int col = 1; col <= 80; ++col) {
        EXPECT_EQ(f.ch(row, col), ' ') << row << "," << col;
        EXPECT_EQ(f.attr(row, col), 0x07) << row << "," << col;
      }
    for (int col = 31; col <= 80; ++col) EXPECT_EQ(f.attr(25, col), 0x07) << col;

    // Title bar: the whole of row 21 in the field colours, the program name first, then the release.
    const std::string bar = f.text(21, 1, 80);
    EXPECT_EQ(bar.find("K.O.B.R."), 1u);
    EXPECT_NE(bar.find("Rel 1.9"), std::string::npos);
    EXPECT_LT(bar.find("K.O.B.R."), bar.find("Rel 1.9"));
    for (int col = 1; col <= 80; ++col) EXPECT_EQ(f.attr(21, col), makeAttribute(c.fieldForeground, c.fieldBackground));

    EXPECT_EQ(f.text(25, 1, 31), "Press Any Key to Continue..... ");
    EXPECT_EQ(f.attr(25, 1), 0x0F);
    EXPECT_EQ(f.attr(25, 30), 0x0F);
    EXPECT_EQ(r.scr.foreground(), c.textColor);
    EXPECT_EQ(r.scr.background(), 0);
  }
}

TEST(TitleScreen, AnyKeyLeavesItWholeAndSetsThePrinterWidth) {
  for (const char* key : {"x", "<Enter>", "<F1>", "<A-E>", "<Down>"}) {
    test::Flow f;
    test::Rig r(f);
    r.m.printer.setWidth(40);
    r.k->categoryState = CategoryState::Running;
    f.console.type(key);
    startUp(r.m, *r.k);
    SCOPED_TRACE(key);
    EXPECT_EQ(f.console.keysLeft(), 0u);
    EXPECT_EQ(r.m.printer.width(), 81);
    EXPECT_EQ(r.k->categoryState, CategoryState::StartUp);
    // Nothing of an extended key is left over for the next screen to read.
    EXPECT_THROW(r.scr.readChar(), KeysExhausted);
  }
}

}  // namespace
}  // namespace kobr
