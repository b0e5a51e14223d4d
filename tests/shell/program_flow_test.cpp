// The whole program in-process, from start-up, on the headless console.
#include <gtest/gtest.h>

#include "support/flow.h"

namespace kobr {
namespace {

// Title key, the first category set named and loaded, drive C: and a new data file 89HOME,
// then Esc from the register.
const std::string kToMenuWithNewFile = "x" "HOME<Enter>" "C" "89HOME<Enter>" "<Esc>";

bool onMainMenu(const test::Flow& f) { return f.text(5, 13, 9) == "MAIN MENU" && f.text(18, 20, 12) == "Enter Choice"; }

TEST(ProgramFlow, StartUpThroughANewDataFileToTheMainMenu) {
  test::Flow f;
  const test::FlowResult r = f.run(kToMenuWithNewFile);
  EXPECT_FALSE(r.ended);
  ASSERT_TRUE(onMainMenu(f)) << f.screen();
  EXPECT_EQ(f.text(1, 30, 22), "BALANCE: $       0.00 ");
  EXPECT_EQ(f.text(25, 28, 27), "C:89HOME.DAT = CURRENT FILE");
  EXPECT_EQ(f.read("89HOME.DAT").size(), 50u);  // the opening record, written once
  EXPECT_TRUE(f.exists("CATEGORY.MNU"));
}

TEST(ProgramFlow, ExitFromTheMainMenuEndsWithThePicture) {
  test::Flow f;
  const test::FlowResult r = f.run(kToMenuWithNewFile + "e");
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(f.text(13, 38, 28), "Thank you for using K.O.B.R.");
  EXPECT_EQ(f.console.keysLeft(), 0u);
}

TEST(ProgramFlow, LeavingTheFileSelectionAtStartShowsTheMenuReadyToLoad) {
  test::Flow f;
  f.run("x" "HOME<Enter>" "<Esc>");
  ASSERT_TRUE(onMainMenu(f)) << f.screen();
  EXPECT_EQ(f.text(25, 28, 23), "READY TO LOAD DATA FILE");
  EXPECT_EQ(f.text(1, 30, 22), "BALANCE: $       0.00 ");
}

TEST(ProgramFlow, ChoicesNeedingAFileReportItUntilOneIsOpen) {
  for (const char* choice : {"1", "4"}) {
    test::Flow f;
    f.run(std::string("x" "HOME<Enter>" "<Esc>") + choice);
    SCOPED_TRACE(choice);
    ASSERT_TRUE(onMainMenu(f)) << f.screen();  // back after the notice
    EXPECT_EQ(f.console.beeps(), 1);
    EXPECT_EQ(f.console.fakeClock().ticksSlept(), 2u * 18u);
  }
}

TEST(ProgramFlow, ConfirmedRestoreClosesTheFileAndStartsOver) {
  test::Flow f;
  f.run(kToMenuWithNewFile + "ry" "<Esc>" "1");
  ASSERT_EQ(f.commands.lines, std::vector<std::string>{"KOBRRSTR"});
  ASSERT_TRUE(onMainMenu(f)) << f.screen();
  EXPECT_EQ(f.text(25, 28, 23), "READY TO LOAD DATA FILE");
  EXPECT_EQ(f.console.beeps(), 2);  // the restore question, then FILE HAS NOT BEEN LOADED
}

TEST(ProgramFlow, RestoreAnsweredNoKeepsTheFile) {
  test::Flow f;
  f.run(kToMenuWithNewFile + "rn");
  EXPECT_TRUE(f.commands.lines.empty());
  ASSERT_TRUE(onMainMenu(f)) << f.screen();
  EXPECT_EQ(f.text(25, 28, 27), "C:89HOME.DAT = CURRENT FILE");
}

TEST(ProgramFlow, CategorySetChosenAgainReturnsToTheMenuWithTheFileOpen) {
  test::Flow f;
  f.run(kToMenuWithNewFile + "5" "<Esc>");
  ASSERT_TRUE(onMainMenu(f)) << f.screen();
  EXPECT_EQ(f.text(25, 28, 27), "C:89HOME.DAT = CURRENT FILE");
}

TEST(ProgramFlow, BackupAndPrinterSetUpRunTheirCommandsAndComeBack) {
  test::Flow f;
  f.run(kToMenuWithNewFile + "b7B");
  EXPECT_EQ(f.commands.lines, (std::vector<std::string>{"KOBRBKUP", "EPSON", "KOBRBKUP"}));
  ASSERT_TRUE(onMainMenu(f)) << f.screen();
}

}  // namespace
}  // namespace kobr
