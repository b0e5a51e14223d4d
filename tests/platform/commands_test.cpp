#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/commands.h"
#include "platform/console.h"
#include "support/command.h"
#include "support/fakes.h"
#include "support/machine_fixture.h"

namespace kobr {
namespace {

TEST(CommandRunner, StatusOfTheCommandWithTheTerminalHandedOver) {
  test::TempDir dir;
  HeadlessConsole con;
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
  HeadlessConsole con;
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
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &old);
  HeadlessConsole con;
  ShellCommandRunner runner(con);
  EXPECT_EQ(runner.run("kill -PIPE $$; exit 0"), 128 + SIGPIPE);
  sigaction(SIGPIPE, &old, nullptr);
}

// EPSON as kobr runs it for main-menu choice 7, its printer a named pipe: opening the pipe must
// not wait for a reader, or kobr waits with it while the keys typed meanwhile echo on the
// screen. `timeout` ends a command that hangs anyway, with status 124.
struct EpsonOnAPipe {
  test::TempDir dir;
  std::string pipe = (dir.path() / "LPT1").string();
  EpsonOnAPipe() { EXPECT_EQ(::mkfifo(pipe.c_str(), 0600), 0); }
  int run() {
    HeadlessConsole con;
    ShellCommandRunner runner(con);
    const std::string d = "'" + dir.str() + "'";
    return runner.run("cd " + d + " && PATH='" + std::string(KOBR_SOURCE_DIR) + "/scripts':$PATH KOBR_PRINTER=" + d +
                      "/LPT1 timeout 5 EPSON > out 2>&1");
  }
  std::string said() const { return test::runCommand("cat '" + dir.str() + "/out'").out; }
};

TEST(EpsonOnAPipe, NobodyReadingIsThePrinterOffLine) {
  EpsonOnAPipe p;
  EXPECT_EQ(p.run(), 1) << p.said();  // not 124: it did not wait
  const std::string said = p.said();
  EXPECT_EQ(said.rfind("EPSON: the printer is off line", 0), 0u) << said;
  EXPECT_NE(said.find("LPT1"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

TEST(EpsonOnAPipe, AReaderGetsTheSetUp) {
  EpsonOnAPipe p;
  // The reader is there before EPSON runs; it takes what came once EPSON is done.
  const int reader = ::open(p.pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(p.run(), 0) << p.said();
  EXPECT_NE(p.said().find("Epson set-up sent"), std::string::npos) << p.said();
  char buf[64];
  const ssize_t n = ::read(reader, buf, sizeof buf);
  ::close(reader);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), std::string("\x1b@\x1bP\x1b"
                                                                  "2\x1b"
                                                                  "C\0\x0b\x1bx\0",
                                                                  13));
}

}  // namespace
}  // namespace kobr
