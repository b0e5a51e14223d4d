// The real binary in a real terminal (tmux): from start-up through a new data file to the
// main menu, a backup, and the exit picture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/command.h"
#include "support/flow.h"
#include "support/tmux.h"

namespace kobr {
namespace {

namespace fs = std::filesystem;
using test::runCommand;

TEST(RealTerminal, StartUpToMainMenuWithANewDataFileThenBackupAndExit) {
  if (!test::haveCommand("tmux")) GTEST_SKIP() << "tmux is not installed";
  test::TempDir tmp;
  const fs::path work = tmp.path() / "work", backup = tmp.path() / "backup";
  test::prepareWorkingDirectory(work);
  const std::string scripts = (fs::path(KOBR_SOURCE_DIR) / "scripts").string();
  test::TmuxSession t("shell", "cd " + work.string() + " && env -u NO_COLOR TERM=xterm-256color PATH=" + scripts +
                                   ":/usr/bin:/bin KOBR_BACKUP_DIR=" + backup.string() + " " + KOBR_BINARY +
                                   "; echo PROGRAM ENDED $?; sleep 60");

  ASSERT_TRUE(t.waitFor("Press Any Key to Continue.....")) << t.pane();
  EXPECT_NE(t.pane().find("K.O.B.R.  Household Checkbook"), std::string::npos);
  t.keys("x");
  // No set exists yet: the first one is named and loaded before the data files come up.
  ASSERT_TRUE(t.waitFor("CATEGORY SELECTION MENU")) << t.pane();
  EXPECT_EQ(t.pane().find("ENTER DRIVE"), std::string::npos) << t.pane();
  ASSERT_NO_FATAL_FAILURE(test::nameHomeAndOpenANewFile(t));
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

// A newcomer: an empty directory and a home without a kobr folder. The program makes the
// folder, fills it and reaches the title screen; the start directory stays empty.
TEST(RealTerminal, FromAnEmptyDirectoryInAFreshHomeToTheTitleScreen) {
  if (!test::haveCommand("tmux")) GTEST_SKIP() << "tmux is not installed";
  test::TempDir tmp;
  const fs::path start = tmp.path() / "empty", home = tmp.path() / "home";
  fs::create_directories(start);
  fs::create_directories(home);
  test::TmuxSession t("newcomer", "cd " + start.string() + " && env -i HOME=" + home.string() +
                                      " TERM=xterm-256color PATH=/usr/bin:/bin LANG=C.UTF-8 " + KOBR_BINARY +
                                      "; echo PROGRAM ENDED $?; sleep 60");
  ASSERT_TRUE(t.waitFor("Press Any Key to Continue.....")) << t.pane();
  EXPECT_NE(t.pane().find("K.O.B.R.  Household Checkbook"), std::string::npos);
  const fs::path work = home / ".local/share/kobr";
  for (const char* f : {"COLOR.SCR", "MONO.SCR", "ERRORMES.HLP"}) EXPECT_TRUE(fs::exists(work / f)) << f;
  EXPECT_TRUE(fs::is_directory(work / "A"));
  EXPECT_TRUE(fs::is_directory(work / "B"));
  EXPECT_TRUE(fs::is_empty(start));
  t.keys("x");
  ASSERT_TRUE(t.waitFor("CATEGORY SELECTION MENU")) << t.pane();
}

}  // namespace
}  // namespace kobr
