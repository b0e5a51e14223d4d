// Whole-program flows through the category sets and the data-file selection.
#include <gtest/gtest.h>

#include "support/flow.h"

namespace kobr {
namespace {

TEST(FirstStart, FromNothingToANewDataFile) {
  test::Flow f;
  // Title screen, name place 1 and load it, drive C:, a new data file.
  const auto r = f.run(
      " "
      "house<Enter>"
      "c"
      "89check<Enter>");
  EXPECT_FALSE(r.ended);
  EXPECT_EQ(f.read("CATEGORY.MNU"), "HOUSE     \r\n");
  EXPECT_TRUE(f.exists("1.CF1"));
  EXPECT_TRUE(f.exists("1.CF2"));
  ASSERT_TRUE(f.exists("89CHECK.DAT"));
  EXPECT_EQ(f.read("89CHECK.DAT").size(), 50u);  // the opening record, written on opening

  // The next start finds the set and the file.
  test::Flow g;
  g.write("CATEGORY.MNU", "HOUSE     \r\n");
  g.write("89CHECK.DAT", f.read("89CHECK.DAT"));
  g.run(
      " "
      "<Esc><Enter>"
      "c");
  EXPECT_EQ(g.text(4, 3, 12), "89CHECK  DAT");
}

TEST(FirstStart, TheEditorFromTheMainMenuSavesIntoTheLoadedSet) {
  test::Flow f;
  f.write("CATEGORY.MNU", "HOME\r\nWORK\r\n");
  // Load WORK, leave the file selection, choice 6, type a line, Esc, then exit.
  const auto r = f.run(
      " "
      "<Down><Enter>"
      "<Esc>"
      "6"
      "a-food<Down>"
      "<Esc>"
      "E");
  EXPECT_EQ(f.read("2.CF1"), std::string("A-FOOD") + std::string(30, ' ') + "\r\n");
  EXPECT_EQ(f.read("2.CF2"), "");
  EXPECT_FALSE(f.exists("1.CF1"));
  (void)r;
}

}  // namespace
}  // namespace kobr

namespace kobr {
namespace {

// Alt-C in the register opens the editor; Esc there resumes the register exactly where it was.
TEST(FirstStart, AltCFromTheRegisterAndBack) {
  const std::string toRegister =
      " "
      "house<Enter>"
      "c"
      "89check<Enter>";
  for (const std::string& inRegister : {std::string("<Down>0105<Tab>"), std::string("<Down>0105<Tab>12<Tab>")}) {
    test::Flow before;
    before.run(toRegister + inRegister);
    const ScreenImage shown = before.console.cells();
    const Cursor cursor = before.console.cursor();

    test::Flow f;
    f.run(toRegister + inRegister + "<A-c>");
    EXPECT_EQ(f.text(1, 2, 20), "[HOUSE - CATEGORIES]") << inRegister;
    test::Flow g;
    g.run(toRegister + inRegister +
          "<A-c>"
          "<Esc>");
    EXPECT_TRUE(g.console.cells() == shown) << inRegister << "\n" << g.screen() << "\n" << before.screen();
    EXPECT_EQ(g.console.cursor().row, cursor.row) << inRegister;
    EXPECT_EQ(g.console.cursor().col, cursor.col) << inRegister;
  }
}

}  // namespace
}  // namespace kobr
