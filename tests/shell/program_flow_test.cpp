// The whole program in-process, from start-up, on the headless console.
#include <gtest/gtest.h>

#include "datafile/datafile.h"
#include "support/flow.h"

namespace kobr {
namespace {

// Title key, the first category set named and loaded, drive C: and a new data file 89HOME,
// then Esc from the register.
const std::string kToMenuWithNewFile =
    "x"
    "HOME<Enter>"
    "C"
    "89HOME<Enter>"
    "<Esc>";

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
  f.run(
      "x"
      "HOME<Enter>"
      "<Esc>");
  ASSERT_TRUE(onMainMenu(f)) << f.screen();
  EXPECT_EQ(f.text(25, 28, 23), "READY TO LOAD DATA FILE");
  EXPECT_EQ(f.text(1, 30, 22), "BALANCE: $       0.00 ");
}

TEST(ProgramFlow, ChoicesNeedingAFileReportItUntilOneIsOpen) {
  for (const char* choice : {"1", "4"}) {
    test::Flow f;
    f.run(std::string("x"
                      "HOME<Enter>"
                      "<Esc>") +
          choice);
    SCOPED_TRACE(choice);
    ASSERT_TRUE(onMainMenu(f)) << f.screen();  // back after the notice
    EXPECT_EQ(f.console.beeps(), 1);
    EXPECT_EQ(f.console.fakeClock().ticksSlept(), 2u * 18u);
  }
}

TEST(ProgramFlow, ConfirmedRestoreClosesTheFileAndStartsOver) {
  test::Flow f;
  f.run(kToMenuWithNewFile +
        "ry"
        "<Esc>"
        "1");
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
  f.run(kToMenuWithNewFile +
        "5"
        "<Esc>");
  ASSERT_TRUE(onMainMenu(f)) << f.screen();
  EXPECT_EQ(f.text(25, 28, 27), "C:89HOME.DAT = CURRENT FILE");
}

TEST(ProgramFlow, BackupAndPrinterSetUpRunTheirCommandsAndComeBack) {
  test::Flow f;
  f.run(kToMenuWithNewFile + "b7B");
  EXPECT_EQ(f.commands.lines, (std::vector<std::string>{"KOBRBKUP", "EPSON", "KOBRBKUP"}));
  ASSERT_TRUE(onMainMenu(f)) << f.screen();
}

// Opening 100, a deposit of 50 and checks of 20 and 30.
std::string fourRecords() {
  std::string bytes;
  const TransactionRecord recs[] = {
      {101, 0, 100, "", 100}, {102, 0, 50, "A-PAY", 150}, {103, 101, 20, "B-FOOD", 130}, {104, 102, 30, "C-GAS", 100}};
  for (const TransactionRecord& r : recs) {
    const RecordBytes b = packRecord(r);
    bytes.append(b.begin(), b.end());
  }
  return bytes;
}

// Alt-C in the register shows the category editor; leaving it resumes the register on the
// same transaction, and the next visit from the menu still sees every transaction.
TEST(ProgramFlow, CategoryListFromTheRegisterAndBack) {
  const std::string toRegister =
      "x"
      "HOME<Enter>"
      "C<Enter>";
  {
    test::Flow f;
    f.write("89HOME.DAT", fourRecords());
    f.run(toRegister + "<Up><Up><A-C>");
    EXPECT_NE(f.text(1, 1, 40).find("CATEGORIES"), std::string::npos) << f.screen();
  }
  {
    test::Flow f;
    f.write("89HOME.DAT", fourRecords());
    f.run(toRegister + "<Up><Up><A-C><Esc>");
    EXPECT_NE(f.text(1, 1, 80).find("YOUR BALANCE: $     100.00"), std::string::npos) << f.screen();
    EXPECT_EQ(f.text(21, 2, 1), "1") << f.screen();  // the transaction it stopped on
  }
  {
    test::Flow f;
    f.write("89HOME.DAT", fourRecords());
    f.run(toRegister + "<Up><Up><A-C><Esc><Esc>");
    ASSERT_TRUE(onMainMenu(f)) << f.screen();
    EXPECT_EQ(f.text(1, 30, 22), "BALANCE: $     100.00 ");
  }
  {
    test::Flow f;
    f.write("89HOME.DAT", fourRecords());
    f.run(toRegister +
          "<Up><Up><A-C><Esc><Esc>"
          "1");
    EXPECT_EQ(f.text(21, 2, 1), "3") << f.screen();  // a fresh visit starts on the last one
    EXPECT_EQ(f.text(19, 2, 1), "2") << f.screen();
  }
}

}  // namespace
}  // namespace kobr
