// The real binary in a real terminal (tmux): from start-up through a new data file to the
// main menu, a backup, and the exit picture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/command.h"
#include "support/tmux.h"
#include "support/flow.h"

namespace kobr {
namespace {

namespace fs = std::filesystem;
using testing::runCommand;

TEST(RealTerminal, StartUpToMainMenuWithANewDataFileThenBackupAndExit) {
  if (!testing::haveCommand("tmux")) GTEST_SKIP() << "tmux is not installed";
  test::TempDir tmp;
  const fs::path work = tmp.path() / "work", backup = tmp.path() / "backup";
  testing::prepareWorkingDirectory(work);
  const std::string scripts = (fs::path(KOBR_SOURCE_DIR) / "scripts").string();
  testing::TmuxSession t("shell", "cd " + work.string() + " && env -u NO_COLOR TERM=xterm-256color PATH=" + scripts +
         ":/usr/bin:/bin KOBR_BACKUP_DIR=" + backup.string() + " " + KOBR_BINARY +
         "; echo PROGRAM ENDED $?; sleep 60");

  ASSERT_TRUE(t.waitFor("Press Any Key to Continue.....")) << t.pane();
  EXPECT_NE(t.pane().find("K.O.B.R.  Household Checkbook"), std::string::npos);
  t.keys("x");
  const int next = t.waitForAny({"ENTER DRIVE", "CATEGORY SELECTION MENU"});
  ASSERT_GE(next, 0) << t.pane();
  if (next == 1) {  // the first set is named and loaded before the data files come up
    t.keys("H O M E Enter");
    ASSERT_TRUE(t.waitFor("ENTER DRIVE")) << t.pane();
  }
  t.keys("C");
  ASSERT_TRUE(t.waitFor("Select")) << t.pane();
  t.keys("8 9 H O M E Enter");
  ASSERT_TRUE(t.waitFor("YOUR BALANCE")) << t.pane();
  EXPECT_EQ(fs::file_size(work / "89HOME.DAT"), 50u);
  t.keys("Escape");
  ASSERT_TRUE(t.waitFor("C:89HOME.DAT = CURRENT FILE")) << t.pane();
  const std::string menu = t.pane();
  EXPECT_NE(menu.find("BALANCE: $       0.00"), std::string::npos) << menu;
  EXPECT_NE(menu.find("MAIN MENU"), std::string::npos);
  EXPECT_NE(menu.find("Enter Choice (1-7/B,R) or (E)nd:"), std::string::npos);

  t.keys("b");
  for (int i = 0; i < 200 && (!fs::exists(backup) || fs::is_empty(backup)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(fs::exists(backup) && !fs::is_empty(backup)) << t.pane();
  ASSERT_TRUE(t.waitFor("Enter Choice")) << t.pane();

  t.keys("e");
  ASSERT_TRUE(t.waitFor("Thank you for using K.O.B.R.")) << t.pane();
  ASSERT_TRUE(t.waitFor("PROGRAM ENDED 0")) << t.pane();
  const std::string last = t.pane();
  EXPECT_NE(last.find("Thank you for using K.O.B.R."), std::string::npos) << last;
}

}  // namespace
}  // namespace kobr
