#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/commands.h"
#include "platform/console.h"
#include "support/fakes.h"
#include "support/machine_fixture.h"

namespace kobr {
namespace {

TEST(CommandRunner, StatusOfTheCommandWithTheTerminalHandedOver) {
  test::TempDir dir;
  test::ScriptConsole con;
  ShellCommandRunner runner(con);
  const std::string d = '\'' + dir.str() + '\'';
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
    con.handOvers.clear();
    EXPECT_EQ(runner.run(c.line), c.status) << c.line;
    EXPECT_EQ(con.handOvers, "suspend resume ") << c.line;
  }
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "DAT.DIR"));
}

TEST(CommandRunner, InterruptAtTheTerminalIsForTheCommandNotForThisProgram) {
  test::ScriptConsole con;
  ShellCommandRunner runner(con);
  // Ctrl+C reaches the whole foreground group: here the command sends it to us as well.
  EXPECT_EQ(runner.run("kill -INT $PPID; kill -QUIT $PPID; exit 5"), 5);
  struct sigaction now {};
  sigaction(SIGINT, nullptr, &now);
  EXPECT_NE(now.sa_handler, SIG_IGN) << "the program's own handling comes back afterwards";
}

TEST(CommandRunner, CommandsGetSigpipeWithItsDefaultEffect) {
  // The program ignores SIGPIPE for its printer; a command's pipeline must still end quietly
  // when its reader stops.
  struct sigaction ignore {}, old{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &old);
  test::ScriptConsole con;
  ShellCommandRunner runner(con);
  EXPECT_EQ(runner.run("kill -PIPE $$; exit 0"), 128 + SIGPIPE);
  sigaction(SIGPIPE, &old, nullptr);
}

}  // namespace
}  // namespace kobr
