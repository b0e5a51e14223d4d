#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/printer.h"
#include "support/machine_fixture.h"

namespace kobr {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PrinterChannel, LineWidthRules) {
  const std::string x81(81, 'x'), x100(100, 'y');
  const struct {
    const char* what;
    std::function<void(PrinterChannel&)> job;
    std::string bytes;
  } cases[] = {
      {"a full line gets its line end from the channel, then the caller's", [&](PrinterChannel& p) { p.printLine(x81); },
       x81 + "\r\n\r\n"},
      {"a long text is broken after every 81st byte", [&](PrinterChannel& p) { p.print(x100); },
       std::string(81, 'y') + "\r\n" + std::string(19, 'y')},
      {"a text longer than the room left starts a new line",
       [&](PrinterChannel& p) {
         p.print(std::string(70, 'a'));
         p.print(std::string(20, 'b'));
       },
       std::string(70, 'a') + "\r\n" + std::string(20, 'b')},
      {"a text that fits the room left stays on the line",
       [&](PrinterChannel& p) {
         p.print(std::string(70, 'a'));
         p.print(std::string(11, 'b'));
       },
       std::string(70, 'a') + std::string(11, 'b') + "\r\n"},
      {"control bytes do not count; the bytes after ESC do",
       [&](PrinterChannel& p) {
         p.print(std::string(75, 'a'));
         p.print("\x1bW1abcd");
       },
       std::string(75, 'a') + "\x1bW1abcd" + "\r\n"},
      {"a line end inside the text starts the count again",
       [&](PrinterChannel& p) {
         p.print(std::string(80, 'a') + "\r\n" + std::string(5, 'b'));
         p.print(std::string(76, 'c'));
       },
       std::string(80, 'a') + "\r\n" + std::string(5, 'b') + std::string(76, 'c') + "\r\n"},
      {"a form feed does not count",
       [&](PrinterChannel& p) {
         p.print("\f");
         p.print(x81);
       },
       "\f" + x81 + "\r\n"},
  };
  for (const auto& c : cases) {
    auto sink = std::make_unique<MemorySink>();
    MemorySink& mem = *sink;
    PrinterChannel p(std::move(sink));
    c.job(p);
    EXPECT_EQ(mem.data(), c.bytes) << c.what;
  }
}

TEST(PrinterChannel, ErrorsComeBackAsCodes) {
  auto sink = std::make_unique<MemorySink>();
  sink->failWith(27);
  PrinterChannel p(std::move(sink));
  EXPECT_EQ(p.print("abc"), 27);
  EXPECT_EQ(p.lineEnd(), 27);
  EXPECT_EQ(p.printLine("abc"), 27);
}

TEST(PrinterSinks, FileIsAppendedAndCreated) {
  test::TempDir dir;
  const fs::path f = dir.path() / "PRINTER.PRN";
  std::ofstream(f, std::ios::binary) << "old\r\n";
  {
    PrinterChannel p(makeFileSink(f.string()));
    EXPECT_EQ(p.printLine("first job"), 0);
    EXPECT_EQ(p.endJob(), 0);
    EXPECT_EQ(p.printLine("second job"), 0);
    EXPECT_EQ(p.endJob(), 0);
  }
  EXPECT_EQ(slurp(f), "old\r\nfirst job\r\nsecond job\r\n");

  PrinterChannel missing(makeFileSink((dir.path() / "no-such-dir" / "P.PRN").string()));
  EXPECT_EQ(missing.print("x"), 24);  // printer not on line
}

// Everything a reader can take from a named pipe now.
std::string drain(int fd) {
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  return out;
}

// A named pipe as the printer file, its reader going away in the middle of a job and coming
// back. The program ignores SIGPIPE from the start; so does this test.
TEST(PrinterSinks, ANamedPipeWhoseReaderGoesAwayIsOffLine) {
  std::signal(SIGPIPE, SIG_IGN);
  test::TempDir dir;
  const std::string fifo = (dir.path() / "LPT").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  PrinterChannel p(makeFileSink(fifo));

  // No reader: off line at once, without waiting for one (a stuck job would end the test).
  ::alarm(10);
  EXPECT_EQ(p.printLine("nobody"), 24);
  ::alarm(0);

  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(p.printLine("one"), 0);
  EXPECT_EQ(drain(reader), "one\r\n");
  EXPECT_EQ(p.printLine("two"), 0);  // still in the pipe when the reader goes
  ::close(reader);
  EXPECT_EQ(p.print("three"), 24);  // not on line
  EXPECT_EQ(p.print("three"), 24);  // Retry while nobody reads: the same
  EXPECT_EQ(p.column(), 0);         // nothing of the item counted

  reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // the reader comes back
  ASSERT_GE(reader, 0);
  EXPECT_EQ(p.printLine("three"), 0);  // Retry
  EXPECT_EQ(p.endJob(), 0);
  // The line the first reader left comes next, then the retried one, each once.
  EXPECT_EQ(drain(reader), "two\r\nthree\r\n");
  ::close(reader);
}

TEST(PrinterSinks, PipeRunsTheCommandOncePerJob) {
  test::TempDir dir;
  const fs::path out = dir.path() / "jobs.txt";
  PrinterChannel p(makePipeSink("{ cat; echo '<end>'; } >> '" + out.string() + "'"));
  EXPECT_EQ(p.printLine("page one"), 0);
  EXPECT_EQ(p.print("\f"), 0);
  EXPECT_EQ(p.endJob(), 0);
  EXPECT_EQ(p.printLine("page two"), 0);
  EXPECT_EQ(p.endJob(), 0);
  EXPECT_EQ(p.endJob(), 0);  // no job open: nothing to end
  EXPECT_EQ(slurp(out), "page one\r\n\f<end>\npage two\r\n<end>\n");
}

TEST(PrinterSinks, PipeFailuresAreCodesAndTheCommandsOutputStaysOffTheScreen) {
  test::TempDir dir;
  // The command's output must not reach this program's terminal: catch stdout meanwhile.
  const fs::path caught = dir.path() / "stdout.txt";
  fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  const int fd = open(caught.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(fd, STDOUT_FILENO);
  close(fd);
  int failed, missing, quitting, chatty;
  {
    PrinterChannel p(makePipeSink("cat >/dev/null; exit 1"));
    p.print("x");
    failed = p.endJob();
  }
  {
    PrinterChannel p(makePipeSink("no-such-printer-command-here"));
    p.print("x");
    missing = p.endJob();
  }
  {
    // The command stops reading at once: a large job must fail with a code, not a signal.
    PrinterChannel p(makePipeSink("exit 0"));
    quitting = p.print(std::string(1 << 20, 'x'));
    p.endJob();
  }
  {
    PrinterChannel p(makePipeSink("cat; echo request accepted; echo warning >&2"));
    p.print("x");
    chatty = p.endJob();
  }
  fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  EXPECT_EQ(failed, 57);   // device I/O error
  EXPECT_EQ(missing, 25);  // cannot be started
  EXPECT_EQ(quitting, 25);
  EXPECT_EQ(chatty, 0);
  EXPECT_EQ(slurp(caught), "");
}

}  // namespace
}  // namespace kobr
