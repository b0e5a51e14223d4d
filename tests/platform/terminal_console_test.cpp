// The terminal console on a real pseudo-terminal: a child process runs it while the test
// types into the terminal and reads what the child draws back through a terminal emulator.
#include <gtest/gtest.h>

#include "platform/emulator.h"
#include "platform/pty_child.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "platform/commands.h"
#include "platform/terminal.h"
#include "screen/screen.h"
#include "support/machine_fixture.h"

namespace kobr {
namespace {

using test::Emulator;
using test::PtyChild;

// What the child draws first: a marker the test waits for.
void drawMarker(Screen& s) {
  s.setColor(14, 1);
  s.clearScreen();
  s.put(2, 3, 15, 1, "READY");
}

// Esc-prefixed Alt keys asked for (the terminal's own setting saved first), and the terminal's
// own setting given back.
constexpr char kAltKeysOn[] = "\x1b[?1036s\x1b[?1039s\x1b[?1036h\x1b[?1039h";
constexpr char kAltKeysOff[] = "\x1b[?1036l\x1b[?1039l\x1b[?1036r\x1b[?1039r";

// The Alt-key request is in force after the last of `out` that either of them is found in.
bool altKeysAsked(const std::string& out) {
  const size_t on = out.rfind(kAltKeysOn), off = out.rfind(kAltKeysOff);
  return on != std::string::npos && (off == std::string::npos || off < on);
}
bool altKeysGivenBack(const std::string& out) {
  const size_t on = out.rfind(kAltKeysOn), off = out.rfind(kAltKeysOff);
  return on != std::string::npos && off != std::string::npos && off > on;
}

bool cookedMode(const termios& t) {
  return (t.c_lflag & ECHO) && (t.c_lflag & ICANON) && (t.c_lflag & ISIG) && (t.c_iflag & ICRNL) && (t.c_oflag & OPOST);
}

TEST(TerminalConsole, KeysFromTheTerminalAndTheLastScreenLeftOnTheNormalOne) {
  Emulator vt;
  if (!vt.ok()) GTEST_SKIP() << "libvterm is not installed";
  PtyChild child([] {
    auto con = TerminalConsole::open();
    if (!con) return 10;
    Screen s(*con);
    drawMarker(s);
    std::string seen;
    for (int i = 0; i < 7; ++i) {
      const DosKey k = con->waitKey();
      seen += std::to_string(k.ch) + "/" + std::to_string(k.scan) + " ";
    }
    s.setColor(7, 0);
    s.clearScreen();
    s.put(2, 3, 15, 1, "READY");
    s.put(3, 3, 15, 0, seen);
    s.put(23, 1, 7, 0, "LAST ROW ABOVE THE PROMPT");
    s.setColor(7, 0);
    s.locate(24, 1, true);
    con->close();
    return 0;
  });
  ASSERT_TRUE(child.started());
  const termios before = child.settings();
  ASSERT_TRUE(child.pumpUntil(vt, [&] { return vt.rowText(2).substr(2, 5) == "READY"; })) << child.output();
  EXPECT_TRUE(vt.altScreen);
  EXPECT_FALSE(cookedMode(child.settings()));
  for (const char* keys : {"\x1b[1;5D", "\x1b",
                           "\x1b"
                           "c",
                           "\xc3\xa9", "\x03", "\x1a", "\x7f"}) {
    child.type(keys);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));  // each on its own, a lone Esc too
  }
  const int status = child.finish(vt);
  ASSERT_TRUE(WIFEXITED(status)) << "Ctrl+C or Ctrl+Z must not stop the program";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(vt.altScreen);
  EXPECT_TRUE(vt.cursorVisible);
  EXPECT_TRUE(cookedMode(child.settings()));
  EXPECT_EQ(child.settings().c_lflag, before.c_lflag);
  // The last picture stays on the normal screen, rows above the cursor, the prompt below.
  EXPECT_EQ(vt.rowText(2).substr(0, 8), "  READY ");
  EXPECT_EQ(vt.rowText(3).substr(2, 36), "0/115 27/0 0/46 130/0 3/0 26/0 8/0  ");
  EXPECT_EQ(vt.rowText(23).substr(0, 25), "LAST ROW ABOVE THE PROMPT");
  EXPECT_EQ(vt.cursor().row, 23);
  EXPECT_EQ(vt.cursor().col, 0);
  EXPECT_TRUE(vt.sameColour(vt.cell(2, 3).fg, 15));
  EXPECT_TRUE(vt.sameColour(vt.cell(2, 3).bg, 4));  // PC blue
}

// Keys typed together come in one write. A loop that polls for Esc after the key that
// started it (a search, a listing) may be over long before a lone Esc byte would be decided
// on its own: the poll must settle it first, so the loop's first poll sees the Esc. A poll
// with nothing unfinished answers "no key".
TEST(TerminalConsole, APollSeesAKeyTypedTogetherWithTheOneBefore) {
  const struct {
    const char* typed;
    const char* seen;  // the key waited for, then the first key the polls found and at which poll
  } cases[] = {
      {"\r\x1b", "13/0 27/0@1"},  // Enter and Esc
      {"\x1b"
       "b\x1b",
       "0/48 27/0@1"},  // Alt+B and Esc
      {"\r\x1b"
       "f",
       "13/0 0/33@1"},              // Enter and Alt+F
      {"\r\x1b[B", "13/0 0/80@1"},  // Enter and Down
      {"\r", "13/0 none"},
  };
  for (const auto& c : cases) {
    Emulator vt;
    if (!vt.ok()) GTEST_SKIP() << "libvterm is not installed";
    PtyChild child([] {
      auto con = TerminalConsole::open();
      if (!con) return 10;
      Screen s(*con);
      drawMarker(s);
      const DosKey first = con->waitKey();
      std::string seen = std::to_string(first.ch) + "/" + std::to_string(first.scan) + " none";
      for (int i = 1; i <= 1000; ++i)  // as a search through 1000 transactions polls
        if (const auto k = con->pollKey()) {
          seen = std::to_string(first.ch) + "/" + std::to_string(first.scan) + " " + std::to_string(k->ch) + "/" +
                 std::to_string(k->scan) + "@" + std::to_string(i);
          break;
        }
      s.put(4, 3, 15, 1, seen + ".");
      while (con->waitKey().ch != 'q') {
      }
      con->close();
      return 0;
    });
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.pumpUntil(vt, [&] { return vt.rowText(2).substr(2, 5) == "READY"; }));
    child.type(c.typed);
    const std::string want = std::string(c.seen) + ".";
    EXPECT_TRUE(child.pumpUntil(vt, [&] { return vt.rowText(4).find('.') != std::string::npos; }));
    EXPECT_EQ(vt.rowText(4).substr(2, want.size()), want) << testing::PrintToString(std::string(c.typed));
    child.type("q");
    const int status = child.finish(vt);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
}

TEST(TerminalConsole, LastScreenStaysWithThePromptBelowIt) {
  const struct {
    int lastRow;    // rows 1..lastRow hold text
    int cursorRow;  // where the program left the cursor
    int promptRow;  // where the prompt comes; 26: below row 25, the screen scrolled one line
  } cases[] = {
      {23, 24, 24}, {5, 20, 20}, {0, 24, 24}, {10, 1, 11}, {24, 22, 25}, {25, 24, 26},
  };
  for (const auto& c : cases) {
    Emulator vt;
    if (!vt.ok()) GTEST_SKIP() << "libvterm is not installed";
    PtyChild child([&] {
      auto con = TerminalConsole::open();
      if (!con) return 10;
      Screen s(*con);
      s.setColor(7, 0);
      s.clearScreen();
      for (int r = 1; r <= c.lastRow; ++r) s.put(r, 1, 7, 0, "ROW " + std::to_string(r));
      s.locate(c.cursorRow, 1, true);
      con->flush();
      con->close();
      return 0;
    });
    ASSERT_TRUE(child.started());
    const int status = child.finish(vt);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const int shift = c.promptRow > kRows ? 1 : 0;
    const int prompt = c.promptRow - shift;
    for (int r = 1; r < prompt; ++r) {
      const int shown = r + shift;
      const std::string want = shown <= c.lastRow ? "ROW " + std::to_string(shown) : "";
      EXPECT_EQ(vt.rowText(r).substr(0, want.size() + 1), want + " ")
          << "case " << c.lastRow << "/" << c.cursorRow << " row " << r;
    }
    EXPECT_EQ(vt.rowText(prompt), std::string(kCols, ' ')) << "case " << c.lastRow << "/" << c.cursorRow;
    EXPECT_EQ(vt.cursor().row, prompt - 1) << "case " << c.lastRow << "/" << c.cursorRow;
    EXPECT_EQ(vt.cursor().col, 0);
    EXPECT_FALSE(vt.altScreen);
  }
}

TEST(TerminalConsole, SignalsFromOutsideGiveTheTerminalBack) {
  for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
    Emulator vt;
    if (!vt.ok()) GTEST_SKIP() << "libvterm is not installed";
    PtyChild child([] {
      auto con = TerminalConsole::open();
      if (!con) return 10;
      Screen s(*con);
      drawMarker(s);
      con->waitKey();
      return 0;
    });
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.pumpUntil(vt, [&] { return vt.rowText(2).substr(2, 5) == "READY"; })) << sig;
    kill(child.pid(), sig);
    const int status = child.finish(vt);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "signal " << sig << " status " << status;
    EXPECT_FALSE(vt.altScreen) << sig;
    EXPECT_TRUE(vt.cursorVisible) << sig;
    EXPECT_TRUE(cookedMode(child.settings())) << sig;
    EXPECT_TRUE(altKeysGivenBack(child.output())) << sig;
  }
}

TEST(TerminalConsole, TooSmallMessageUntilLargeEnoughThenRepaint) {
  Emulator vt;
  if (!vt.ok()) GTEST_SKIP() << "libvterm is not installed";
  PtyChild child([] {
    auto con = TerminalConsole::open();
    if (!con) return 10;
    Screen s(*con);
    drawMarker(s);
    while (con->waitKey().ch != 'q') {
    }
    con->close();
    return 0;
  });
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.pumpUntil(vt, [&] { return vt.rowText(2).substr(2, 5) == "READY"; }));
  child.resize(vt, 20, 60);
  EXPECT_TRUE(child.pumpUntil(vt, [&] {
    return vt.rowText(1, 60).rfind("KOBR needs a terminal of at least 80 x 25.", 0) == 0 &&
           vt.rowText(2, 60).rfind("This one is 60 x 20", 0) == 0;
  })) << vt.rowText(1, 60);
  child.type("x");  // keys still come while the message shows; the screen stays as it is
  child.pump(vt, 50);
  EXPECT_EQ(vt.rowText(1, 60).substr(0, 4), "KOBR");
  child.resize(vt, 25, 80);
  EXPECT_TRUE(child.pumpUntil(
      vt, [&] { return vt.rowText(2).substr(2, 5) == "READY" && vt.rowText(1).find("KOBR") == std::string::npos; }));
  child.type("q");
  const int status = child.finish(vt);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(TerminalConsole, CommandsRunInNormalModeOverTheScreenThenItIsRepainted) {
  Emulator vt;
  if (!vt.ok()) GTEST_SKIP() << "libvterm is not installed";
  test::TempDir dir;
  const std::string stty = (dir.path() / "stty.txt").string();
  PtyChild child([&] {
    auto con = TerminalConsole::open();
    if (!con) return 10;
    Screen s(*con);
    drawMarker(s);
    s.locate(23, 1);
    ShellCommandRunner runner(*con);
    const int rc = runner.run("stty -a > '" + stty + "'; echo FROM THE COMMAND; read answer; test \"$answer\" = yes");
    s.put(4, 3, 15, 1, rc == 0 ? "BACK" : "FAIL");
    while (con->waitKey().ch != 'q') {
    }
    con->close();
    return 0;
  });
  ASSERT_TRUE(child.started());
  // The command's output shows from row 23 over the program's screen, which stays in view.
  ASSERT_TRUE(child.pumpUntil(vt, [&] { return vt.rowText(23).rfind("FROM THE COMMAND", 0) == 0; })) << child.output();
  EXPECT_EQ(vt.rowText(2).substr(2, 5), "READY");
  EXPECT_TRUE(vt.cursorVisible);
  EXPECT_TRUE(cookedMode(child.settings()));
  child.type("yes\r");  // typed in normal mode: a line for the command, with echo
  EXPECT_TRUE(child.pumpUntil(vt, [&] { return vt.rowText(4).substr(2, 4) == "BACK"; })) << vt.rowText(4);
  EXPECT_FALSE(cookedMode(child.settings()));
  EXPECT_EQ(vt.rowText(23).find("FROM THE COMMAND"), std::string::npos) << "the screen is drawn again";
  EXPECT_EQ(vt.rowText(24).find("yes"), std::string::npos);
  EXPECT_TRUE(vt.altScreen);
  std::string s;
  {
    std::FILE* f = std::fopen(stty.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buf[4096];
    s.assign(buf, std::fread(buf, 1, sizeof buf, f));
    std::fclose(f);
  }
  EXPECT_NE(s.find(" icanon"), std::string::npos) << s;
  EXPECT_NE(s.find(" echo "), std::string::npos) << s;
  child.type("q");
  const int status = child.finish(vt);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Alt keys come as Esc and the key while the program has the terminal (a default xterm would
// send Alt+F as "æ"); a command and the shell after the end get the terminal's own setting.
TEST(TerminalConsole, AltKeysAsEscAndTheKeyOnlyWhileTheProgramHasTheTerminal) {
  Emulator vt;
  if (!vt.ok()) GTEST_SKIP() << "libvterm is not installed";
  PtyChild child([&] {
    auto con = TerminalConsole::open();
    if (!con) return 10;
    Screen s(*con);
    drawMarker(s);
    const DosKey k = con->waitKey();
    s.put(4, 3, 15, 1, "KEY " + std::to_string(k.ch) + "/" + std::to_string(k.scan));
    s.locate(23, 1);
    ShellCommandRunner runner(*con);
    runner.run("echo FROM THE COMMAND");
    s.put(5, 3, 15, 1, "BACK");
    while (con->waitKey().ch != 'q') {
    }
    con->close();
    return 0;
  });
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.pumpUntil(vt, [&] { return vt.rowText(2).substr(2, 5) == "READY"; })) << child.output();
  EXPECT_TRUE(altKeysAsked(child.output()));
  EXPECT_EQ(child.output().find(kAltKeysOff), std::string::npos);
  child.type(
      "\x1b"
      "f");
  ASSERT_TRUE(child.pumpUntil(vt, [&] { return vt.rowText(5).substr(2, 4) == "BACK"; })) << vt.rowText(4);
  EXPECT_EQ(vt.rowText(4).substr(2, 8), "KEY 0/33") << "Alt+F";
  // Given back before the command ran, asked for again after it.
  const std::string& out = child.output();
  const size_t command = out.find("FROM THE COMMAND");
  ASSERT_NE(command, std::string::npos);
  EXPECT_TRUE(altKeysGivenBack(out.substr(0, command)));
  EXPECT_TRUE(altKeysAsked(out));
  child.type("q");
  const int status = child.finish(vt);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(altKeysGivenBack(child.output())) << "given back at the end";
  EXPECT_FALSE(vt.altScreen);
}

TEST(TerminalConsole, SuspendFromOutsideComesBackInRawModeAndRepaints) {
  Emulator vt;
  if (!vt.ok()) GTEST_SKIP() << "libvterm is not installed";
  PtyChild child([] {
    auto con = TerminalConsole::open();
    if (!con) return 10;
    Screen s(*con);
    drawMarker(s);
    const DosKey k = con->waitKey();
    s.put(5, 3, 15, 1, "GOT " + std::to_string(k.ch));
    while (con->waitKey().ch != 'q') {
    }
    con->close();
    return 0;
  });
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.pumpUntil(vt, [&] { return vt.rowText(2).substr(2, 5) == "READY"; }));
  // Nobody here can continue a stopped job, so the stop does not happen (an orphaned process
  // group); the terminal must be taken back all the same, and SIGCONT repaints as well.
  const size_t sent = child.output().size();
  kill(child.pid(), SIGTSTP);
  EXPECT_TRUE(child.pumpUntil(vt, [&] {
    return child.output().find("\x1b[?1049l", sent) != std::string::npos && vt.altScreen &&
           vt.rowText(2).substr(2, 5) == "READY";
  })) << "left the screen and came back";
  EXPECT_NE(child.output().find(kAltKeysOff, sent), std::string::npos) << "the Alt keys given back while stopped";
  EXPECT_TRUE(altKeysAsked(child.output())) << "and asked for again";
  EXPECT_FALSE(cookedMode(child.settings()));
  vt.feed("\x1b[2J");  // forget what is shown: SIGCONT must draw it again
  kill(child.pid(), SIGCONT);
  EXPECT_TRUE(child.pumpUntil(vt, [&] { return vt.rowText(2).substr(2, 5) == "READY"; }));
  EXPECT_FALSE(cookedMode(child.settings()));
  child.type("x");
  EXPECT_TRUE(child.pumpUntil(vt, [&] { return vt.rowText(5).substr(2, 7) == "GOT 120"; })) << vt.rowText(5);
  child.type("q");
  const int status = child.finish(vt);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace kobr
