// Main-menu choice 4 in the whole program: the report prints and the menu comes back.
#include <gtest/gtest.h>

#include "support/flow.h"

namespace kobr {
namespace {

TEST(ReportProgramFlow, ChoiceFourPrintsAndReturnsToTheMainMenu) {
  test::Flow f;
  // Title key, a new category set, a new data file 90HOME on C:, Esc from the register, then
  // the report: the period, Y, main, short, print only, printer ready, general printer.
  f.run(
      "x"
      "HOME<Enter>"
      "C"
      "90HOME<Enter>"
      "<Esc>"
      "4"
      "01011231"
      "y"
      "msp"
      "yn");
  EXPECT_EQ(f.text(5, 13, 9), "MAIN MENU") << f.screen();
  const std::string out = f.printed();
  EXPECT_NE(out.find("FILE NAME: C:90HOME.DAT\r\n"), std::string::npos);
  EXPECT_NE(out.find("HOME EXPENDITURE REPORT\r\n"), std::string::npos);
  const std::string end = "END OF MAIN DISPERSEMENT CATEGORY REPORT FOR 1/1/90 THRU 12/31/90\f\r\n";
  ASSERT_GE(out.size(), end.size());
  EXPECT_EQ(out.substr(out.size() - end.size()), end);
  EXPECT_FALSE(f.exists("KOBRRPT.GEN"));
}

}  // namespace
}  // namespace kobr
