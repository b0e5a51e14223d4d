// The built program in a real terminal emulator (tmux): the screen it draws there must be the
// screen the scripted console computes, and the terminal must be given back as it was.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/console.h"
#include "platform/cp437.h"
#include "support/machine_fixture.h"
#include "support/tmux.h"

namespace kobr {
namespace {

namespace fs = std::filesystem;

std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One cell as tmux shows it: the character and the colours (palette numbers, -1 default).
struct PaneCell {
  std::string glyph;
  int fg = -1, bg = -1;
  bool blink = false;
};

// capture-pane -e output: text with SGR sequences, one line per row.
std::vector<std::vector<PaneCell>> parsePane(const std::string& text) {
  std::vector<std::vector<PaneCell>> rows(1);
  PaneCell pen;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      rows.emplace_back();
      ++i;
    } else if (c == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
      size_t end = i + 2;
      while (end < text.size() && !(text[end] >= 0x40 && text[end] <= 0x7E)) ++end;
      if (end < text.size() && text[end] == 'm') {
        std::vector<int> ps;
        std::stringstream ss(text.substr(i + 2, end - i - 2));
        std::string part;
        while (std::getline(ss, part, ';')) ps.push_back(part.empty() ? 0 : std::stoi(part));
        if (ps.empty()) ps.push_back(0);
        for (size_t k = 0; k < ps.size(); ++k) {
          const int p = ps[k];
          if (p == 0) pen = PaneCell{};
          else if (p == 5) pen.blink = true;
          else if (p == 25) pen.blink = false;
          else if (p >= 30 && p <= 37) pen.fg = p - 30;
          else if (p == 39) pen.fg = -1;
          else if (p >= 40 && p <= 47) pen.bg = p - 40;
          else if (p == 49) pen.bg = -1;
          else if (p >= 90 && p <= 97) pen.fg = p - 90 + 8;
          else if (p >= 100 && p <= 107) pen.bg = p - 100 + 8;
          else if ((p == 38 || p == 48) && k + 2 < ps.size() && ps[k + 1] == 5) {
            (p == 38 ? pen.fg : pen.bg) = ps[k + 2];
            k += 2;
          }
        }
      }
      i = end + 1;
    } else {
      const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      PaneCell cell = pen;
      cell.glyph = text.substr(i, len);
      rows.back().push_back(cell);
      i += len;
    }
  }
  return rows;
}

class Tmux {
 public:
  Tmux() : socket_("kobr-test-" + std::to_string(getpid())) {}
  ~Tmux() { (*this)("kill-server >/dev/null 2>&1"); }
  std::string operator()(const std::string& args) const { return run("tmux -L " + socket_ + " " + args); }
  std::string format(const std::string& f) const {
    std::string s = (*this)("display-message -p -t kobr '" + f + "'");
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
  }

 private:
  std::string socket_;
};

template <typename F>
bool waitFor(F done, int ms = 10000) {
  for (int t = 0; t < ms; t += 50) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

// The pid of the program: the one child of the pane's shell.
pid_t programPid(const Tmux& tmux) {
  const std::string pane = tmux.format("#{pane_pid}");
  const std::string kids = slurp("/proc/" + pane + "/task/" + pane + "/children");
  return kids.empty() ? 0 : static_cast<pid_t>(std::stol(kids));
}

TEST(RealTerminal, FirstScreenAsComputedAndTerminalGivenBack) {
  if (system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  test::TempDir dir;
  for (const char* f : {"COLOR.SCR", "MONO.SCR", "ERRORMES.HLP"})
    fs::copy_file(fs::path(KOBR_SHARE_DIR) / f, dir.path() / f);
  const std::string d = dir.str();

  // The first screen the program waits on, computed by the scripted console with no keys.
  std::ofstream(dir.path() / "none.keys").close();
  const int headless = system(("cd '" + d + "' && env -u NO_COLOR KOBR_KEYS=none.keys KOBR_SCREEN_OUT=first.scr '" +
                               std::string(KOBR_BINARY) + "' >/dev/null 2>&1")
                                  .c_str());
  // 3: the keys ran out while the program waited for one, so the image is a screen it waits on.
  ASSERT_TRUE(WIFEXITED(headless)) << "the headless run did not end by itself: " << headless;
  ASSERT_EQ(WEXITSTATUS(headless), 3) << "the headless run did not stop waiting for a key";
  const std::string image = slurp(dir.path() / "first.scr");
  ASSERT_EQ(image.size(), 4000u);

  std::ofstream(dir.path() / "run.sh") << "cd '" << d << "'\n"
                                       << "unset NO_COLOR KOBR_KEYS KOBR_SCREEN_OUT\n"
                                       << "export LC_ALL=C.UTF-8\n"  // the frames compared as UTF-8
                                       << "stty -g > before.txt\n"
                                       << "echo BEFORE-KOBR\n"
                                       << "'" << KOBR_BINARY << "'\n"
                                       << "echo $? > status.txt\n"
                                       << "stty -g > after.txt\n"
                                       << "exec sleep 60\n";
  Tmux tmux;
  tmux("new-session -d -s kobr -x 80 -y 25 'sh " + d + "/run.sh'");

  // Wait until the pane shows the computed screen, then compare every cell.
  std::vector<std::vector<PaneCell>> pane;
  auto shown = [&] {
    pane = parsePane(tmux("capture-pane -p -e -N -t kobr"));
    if (pane.size() < 25) return false;
    for (int r = 1; r <= kRows; ++r) {
      if (pane[r - 1].size() < static_cast<size_t>(kCols)) return false;
      for (int c = 1; c <= kCols; ++c)
        if (pane[r - 1][c - 1].glyph != cp437ToUtf8(static_cast<uint8_t>(image[cellOffset(r, c)]))) return false;
    }
    return true;
  };
  ASSERT_TRUE(waitFor(shown)) << "the pane never showed the first screen:\n" << tmux("capture-pane -p -t kobr");
  static const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  int wrong = 0;
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c) {
      const auto attr = static_cast<uint8_t>(image[cellOffset(r, c) + 1]);
      const PaneCell& p = pane[r - 1][c - 1];
      if ((p.fg != ansi[attr & 15] || p.bg != ansi[(attr >> 4) & 7] || p.blink != ((attr & 0x80) != 0)) && ++wrong < 5)
        ADD_FAILURE() << "cell " << r << "," << c << " attribute " << int(attr) << " shows fg " << p.fg << " bg " << p.bg
                      << (p.blink ? " blinking" : "");
    }
  EXPECT_EQ(tmux.format("#{alternate_on}"), "1");

  // A signal from outside ends it; the terminal must come back all the same.
  const pid_t pid = programPid(tmux);
  ASSERT_GT(pid, 0);
  kill(pid, SIGTERM);
  ASSERT_TRUE(waitFor([&] { return fs::exists(dir.path() / "after.txt"); })) << tmux("capture-pane -p -t kobr");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(slurp(dir.path() / "after.txt"), slurp(dir.path() / "before.txt")) << "terminal settings not restored";
  EXPECT_EQ(tmux.format("#{alternate_on}"), "0");
  EXPECT_EQ(tmux.format("#{cursor_flag}"), "1");
  EXPECT_EQ(tmux.format("#{wrap_flag}"), "1");
}

// The program linked whole must still read the character set of the user's locale: UTF-8
// frames where it is UTF-8 (a locale from the machine's locale archive too, not only C.UTF-8,
// which the C library carries itself), the line-drawing set where it is not.
TEST(RealTerminal, TheLocalesCharacterSetDecidesHowFramesAreSent) {
  if (system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  const std::string installed = run("locale -a 2>/dev/null");
  const auto have = [&](const char* name) { return installed.find(name) != std::string::npos; };
  struct Case {
    const char* locale;
    const char* listed;  // as `locale -a` lists it; nullptr: always there
    bool utf8;
  };
  const Case cases[] = {
      {"C", nullptr, false},
      {"C.UTF-8", nullptr, true},
      {"en_US.UTF-8", "en_US.utf8", true},
      {"en_US.ISO-8859-1", "en_US.iso88591", false},
  };
  int tried = 0;
  for (const Case& c : cases) {
    if (c.listed && !have(c.listed)) continue;
    SCOPED_TRACE(c.locale);
    ++tried;
    test::TempDir dir;
    test::prepareWorkingDirectory(dir.path());
    const test::TmuxSession tmux("locale-" + std::to_string(tried),
                                 "cd " + dir.str() +
                                     " && env -u NO_COLOR -u KOBR_KEYS -u KOBR_SCREEN_OUT -u LANG -u LC_CTYPE"
                                     " LC_ALL=" +
                                     c.locale + " " + KOBR_BINARY + "; sleep 60");
    ASSERT_TRUE(tmux.waitFor("Press Any Key")) << tmux.pane();
    const std::string shown = tmux.pane();
    // The picture at the top is drawn in block characters: UTF-8 glyphs, or the letters the
    // line-drawing set shows them by.
    const std::string top = shown.substr(0, shown.find('\n'));
    const bool glyphs = std::any_of(top.begin(), top.end(), [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; });
    EXPECT_EQ(glyphs, c.utf8) << top;
    EXPECT_EQ(top.find('a') != std::string::npos, !c.utf8) << top;
  }
  EXPECT_GE(tried, 2);
}

}  // namespace
}  // namespace kobr
