// The real binary in tmux: three transactions typed into a new data file, the balances read
// off the screen and off the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "datafile/datafile.h"
#include "support/command.h"
#include "support/flow.h"
#include "support/tmux.h"

namespace kobr {
namespace {

namespace fs = std::filesystem;
using test::runCommand;

TEST(RegisterTerminal, ThreeTransactionsTypedIntoANewFile) {
  if (!test::haveCommand("tmux")) GTEST_SKIP() << "tmux is not installed";
  test::TempDir tmp;
  const fs::path work = tmp.path() / "work";
  test::prepareWorkingDirectory(work);
  test::TmuxSession t("register",
                      "cd " + work.string() + " && env -u NO_COLOR TERM=xterm-256color " + KOBR_BINARY + "; sleep 60");

  ASSERT_TRUE(t.waitFor("Press Any Key to Continue.....")) << t.pane();
  t.keys("x");
  // No set exists yet: the first one is named and loaded before the data files come up.
  ASSERT_TRUE(t.waitFor("CATEGORY SELECTION MENU")) << t.pane();
  EXPECT_EQ(t.pane().find("ENTER DRIVE"), std::string::npos) << t.pane();
  ASSERT_NO_FATAL_FAILURE(test::nameHomeAndOpenANewFile(t));

  // a deposit of 100.00, a check 7 of 25.50, then check 8 (proposed) of 10.00
  t.keys("Down 0 1 0 5 Enter 1 0 0 0 0 Enter a - s a l a r y Enter");
  ASSERT_TRUE(t.waitFor("A-SALARY")) << t.pane();
  t.keys("0 1 1 0 C-y 7 Enter 2 5 5 0 Enter b - f o o d Enter");
  ASSERT_TRUE(t.waitFor("B-FOOD")) << t.pane();
  t.keys("0 1 1 2 Enter 1 0 0 0 Enter c - g a s Enter");
  ASSERT_TRUE(t.waitFor("C-GAS")) << t.pane();
  ASSERT_TRUE(t.waitFor("YOUR BALANCE: $      64.50")) << t.pane();
  const std::string p = t.pane();
  EXPECT_NE(p.find(" 1      1/5/89   DEPOSIT   $   100.00   A-SALARY                     $   100.00"), std::string::npos)
      << p;
  EXPECT_NE(p.find(" 2      1/10/89  7         $    25.50   B-FOOD                       $    74.50"), std::string::npos)
      << p;
  EXPECT_NE(p.find(" 3      1/12/89  8         $    10.00   C-GAS                        $    64.50"), std::string::npos)
      << p;

  // the file holds the opening entry and the three, with their running balances
  std::string bytes;
  for (int i = 0; i < 100 && bytes.size() != 200; ++i) {
    std::ifstream in(work / "89HOME.DAT", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (bytes.size() != 200) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(bytes.size(), 200u);
  const auto rec = [&](int k) { return unpackRecord(reinterpret_cast<const uint8_t*>(bytes.data()) + k * 50); };
  EXPECT_EQ(rec(1).date, 105);
  EXPECT_DOUBLE_EQ(rec(1).balance, 100.00);
  EXPECT_EQ(rec(2).checkNo, 7);
  EXPECT_DOUBLE_EQ(rec(2).balance, 74.50);
  EXPECT_EQ(rec(3).checkNo, 8);
  EXPECT_DOUBLE_EQ(rec(3).balance, 64.50);
  EXPECT_EQ(rec(3).payee, "C-GAS" + std::string(23, ' '));

  t.keys("Escape");
  ASSERT_TRUE(t.waitFor("C:89HOME.DAT = CURRENT FILE")) << t.pane();
  EXPECT_NE(t.pane().find("BALANCE: $      64.50"), std::string::npos) << t.pane();
}

}  // namespace
}  // namespace kobr
