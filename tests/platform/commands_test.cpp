#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/commands.h"
#include "platform/console.h"
#include "support/machine_fixture.h"

namespace kobr {
namespace {

// A console that only notes when the terminal is handed over and taken back.
class HandOverConsole final : public Console {
 public:
  bool isColorDisplay() const override { return true; }
  void flush() override {}
  std::optional<DosKey> pollKey() override { return std::nullopt; }
  DosKey waitKey() override { throw KeysExhausted{}; }
  void beep() override {}
  Clock& clock() override { return clock_; }
  void suspend() override { log += "suspend "; }
  void resume() override { log += "resume "; }
  std::string log;

 private:
  FakeClock clock_;
};

TEST(CommandRunner, StatusOfTheCommandWithTheTerminalHandedOver) {
  test::TempDir dir;
  HandOverConsole con;
  ShellCommandRunner runner(con);
  const std::string d = "'" + dir.str() + "'";
  const struct {
    std::string line;
    int status;
  } cases[] = {
      {"exit 0", 0},
      {"exit 3", 3},
      {"echo listed > " + d + "/DAT.DIR", 0},
      {"no-such-command-kobr", 127},
      {"kill -TERM $$", 128 + SIGTERM},
      {"kill -INT $$", 128 + SIGINT},  // the command gets Ctrl+C with its default effect
  };
  for (const auto& c : cases) {
    con.log.clear();
    EXPECT_EQ(runner.run(c.line), c.status) << c.line;
    EXPECT_EQ(con.log, "suspend resume ") << c.line;
  }
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "DAT.DIR"));
}

TEST(CommandRunner, InterruptAtTheTerminalIsForTheCommandNotForThisProgram) {
  HandOverConsole con;
  ShellCommandRunner runner(con);
  // Ctrl+C reaches the whole foreground group: here the command sends it to us as well.
  EXPECT_EQ(runner.run("kill -INT $PPID; kill -QUIT $PPID; exit 5"), 5);
  struct sigaction now {};
  sigaction(SIGINT, nullptr, &now);
  EXPECT_NE(now.sa_handler, SIG_IGN) << "the program's own handling comes back afterwards";
}

}  // namespace
}  // namespace kobr
