#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"
#include "platform/render.h"

namespace kobr {

// ---------------------------------------------------------------------------------------
// What the signal handlers need lives here, in plain globals: a handler may only touch
// async-signal-safe things (write, tcsetattr, flags).
namespace {

enum : int { kNotOwned = 0, kRaw = 1, kLent = 2 };  // kLent: a command has the terminal
volatile sig_atomic_t g_state = kNotOwned;
volatile sig_atomic_t g_repaint = 0;
volatile sig_atomic_t g_resized = 0;
termios g_orig{};
termios g_raw{};
int g_wakeRead = -1, g_wakeWrite = -1;

constexpr int kIn = STDIN_FILENO;
constexpr int kOut = STDOUT_FILENO;

// Alternate screen, no autowrap (the last column must not scroll), cursor hidden until drawn,
// and Alt keys as Esc and the key (xterm sends Alt+F as "æ" otherwise, which reads as a typed
// character): the terminal's own Meta and Alt settings are saved first (XTSAVE), then
// metaSendsEscape (1036) and altSendsEscape (1039) set. Terminals without these modes ignore
// them.
#define KOBR_ALT_KEYS_ON "\x1b[?1036s\x1b[?1039s\x1b[?1036h\x1b[?1039h"
// Back to the terminal's own settings: reset, then restored from what XTSAVE kept where the
// terminal has it.
#define KOBR_ALT_KEYS_OFF "\x1b[?1036l\x1b[?1039l\x1b[?1036r\x1b[?1039r"
constexpr char kEnter[] = "\x1b[?1049h\x1b[?7l\x1b[?25l" KOBR_ALT_KEYS_ON;
// Normal colours, the terminal's own cursor shape, cursor shown, its own Alt keys, main
// screen; the Linux console has a cursor-shape sequence of its own.
constexpr char kLeaveModesXterm[] = "\x1b[0m\x1b[0 q\x1b[?25h" KOBR_ALT_KEYS_OFF;
constexpr char kLeaveModesLinux[] = "\x1b[0m\x1b[?0c\x1b[?25h" KOBR_ALT_KEYS_OFF;
constexpr char kLeaveXterm[] = "\x1b[0m\x1b[0 q\x1b[?25h" KOBR_ALT_KEYS_OFF "\x1b[?7h\x1b[?1049l";
constexpr char kLeaveLinux[] = "\x1b[0m\x1b[?0c\x1b[?25h" KOBR_ALT_KEYS_OFF "\x1b[?7h\x1b[?1049l";
#undef KOBR_ALT_KEYS_ON
#undef KOBR_ALT_KEYS_OFF
bool g_linux = false;
// The ordinary character set back in the first place, in case the line-drawing set was in
// force when the screen was given up.
constexpr char kOrdinarySet[] = "\x1b(B";

std::string_view leaveModes() { return g_linux ? std::string_view(kLeaveModesLinux) : std::string_view(kLeaveModesXterm); }

void writeAll(const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(kOut, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd pf{kOut, POLLOUT, 0};
        ::poll(&pf, 1, 100);
        continue;
      }
      return;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
}

void wake() {
  if (g_wakeWrite >= 0) {
    const char c = 'w';
    [[maybe_unused]] const ssize_t w = ::write(g_wakeWrite, &c, 1);
  }
}

// The terminal as it was before the program took it.
void giveBackSignalSafe() {
  if (g_linux) writeAll(kLeaveLinux, sizeof kLeaveLinux - 1);
  else writeAll(kLeaveXterm, sizeof kLeaveXterm - 1);
  writeAll(kOrdinarySet, sizeof kOrdinarySet - 1);
  ::tcsetattr(kIn, TCSADRAIN, &g_orig);
}

void takeSignalSafe() {
  ::tcsetattr(kIn, TCSADRAIN, &g_raw);
  writeAll(kEnter, sizeof kEnter - 1);
  g_repaint = 1;
  wake();
}

void install(int sig, void (*handler)(int), int flags) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  ::sigaction(sig, &sa, nullptr);
}

// Stop or crash: give the terminal back, then let the signal do what it does by default.
void onFatal(int sig) {
  if (g_state != kNotOwned) {
    giveBackSignalSafe();
    g_state = kNotOwned;
  }
  install(sig, SIG_DFL, 0);
  ::raise(sig);  // delivered with the default action once this handler returns
}

// Suspended from outside (Ctrl+Z is an ordinary key here): normal terminal while stopped.
void onStop(int) {
  const int saved = errno;
  if (g_state == kRaw) giveBackSignalSafe();
  install(SIGTSTP, SIG_DFL, 0);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(SIGTSTP);  // stops here until SIGCONT (not at all in an orphaned process group)
  ::sigprocmask(SIG_BLOCK, &set, nullptr);
  install(SIGTSTP, onStop, SA_RESTART);
  if (g_state == kRaw) takeSignalSafe();
  errno = saved;
}

// Continued (after our own stop, or after a stop we could not see): raw mode and a repaint.
void onContinue(int) {
  const int saved = errno;
  if (g_state == kRaw) takeSignalSafe();
  errno = saved;
}

void onResize(int) {
  const int saved = errno;
  g_resized = 1;
  wake();
  errno = saved;
}

void restoreAtExit() {
  if (g_state != kNotOwned) {
    giveBackSignalSafe();
    g_state = kNotOwned;
  }
}

constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int kOtherSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};

class PosixTerminal final : public TerminalConsole {
 public:
  PosixTerminal(bool color, bool linuxConsole, bool shiftF1AsF11, TerminalCharset charset)
      : color_(color), linux_(linuxConsole), charset_(charset), renderer_(color, linuxConsole, charset),
        decoder_(shiftF1AsF11) {}
  ~PosixTerminal() override { close(); }

  bool start();

  bool isColorDisplay() const override { return color_; }
  void flush() override;
  std::optional<DosKey> pollKey() override;
  DosKey waitKey() override;
  void beep() override;
  Clock& clock() override { return clock_; }
  void suspend() override;
  void resume() override;
  void close() override;

 private:
  void send(const std::string& s) { writeAll(s.data(), s.size()); }
  void querySize();
  int lastDrawnRow() const;
  // Waits up to timeoutMs (-1: no limit) for key bytes or a signal, and takes what came.
  void readInput(int timeoutMs);
  [[noreturn]] void hangUp();

  bool color_;
  bool linux_;
  TerminalCharset charset_;
  bool open_ = false;
  ScreenRenderer renderer_;
  KeyDecoder decoder_;
  RealClock clock_;
  uint64_t lastLook_ = ~uint64_t{0};  // the coarse-clock millisecond pollKey last flushed and read in
  int rows_ = kRows, cols_ = kCols;
  bool tooSmall_ = false;
  bool tooSmallShown_ = false;
  struct sigaction oldFatal_[std::size(kFatalSignals)]{};
  struct sigaction oldOther_[std::size(kOtherSignals)]{};
};

bool PosixTerminal::start() {
  g_linux = linux_;
  if (::tcgetattr(kIn, &g_orig) != 0) return false;
  g_raw = g_orig;
  g_raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  g_raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // No ISIG: Ctrl+C and Ctrl+Z are keys like any other, so no key can cut a write short.
  g_raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  g_raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  g_raw.c_cflag |= CS8;
  g_raw.c_cc[VMIN] = 1;
  g_raw.c_cc[VTIME] = 0;

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  g_wakeRead = fds[0];
  g_wakeWrite = fds[1];

  static bool atExitSet = false;
  if (!atExitSet) {
    std::atexit(restoreAtExit);
    atExitSet = true;
  }
  for (size_t i = 0; i < std::size(kFatalSignals); ++i) {
    const int sig = kFatalSignals[i];
    ::sigaction(sig, nullptr, &oldFatal_[i]);
    // A signal the caller chose to ignore (nohup, a background job) stays ignored.
    const bool keepIgnored = (sig == SIGINT || sig == SIGHUP || sig == SIGQUIT) && oldFatal_[i].sa_handler == SIG_IGN;
    if (!keepIgnored) install(sig, onFatal, 0);
  }
  for (size_t i = 0; i < std::size(kOtherSignals); ++i) ::sigaction(kOtherSignals[i], nullptr, &oldOther_[i]);
  install(SIGTSTP, onStop, SA_RESTART);
  install(SIGCONT, onContinue, SA_RESTART);
  install(SIGWINCH, onResize, SA_RESTART);

  open_ = true;  // from here on close() puts the handlers back
  if (::tcsetattr(kIn, TCSADRAIN, &g_raw) != 0) {
    close();
    return false;
  }
  g_state = kRaw;
  send(kEnter);
  querySize();
  renderer_.invalidate();
  return true;
}

void PosixTerminal::querySize() {
  winsize ws{};
  if (::ioctl(kOut, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows_ = ws.ws_row;
    cols_ = ws.ws_col;
  } else {
    rows_ = kRows;
    cols_ = kCols;
  }
  tooSmall_ = rows_ < kRows || cols_ < kCols;
}

// The lowest row that shows anything: a character, or a background other than black.
int PosixTerminal::lastDrawnRow() const {
  for (int r = kRows; r >= 1; --r)
    for (int c = 1; c <= kCols; ++c) {
      const uint8_t ch = charAt(r, c), bg = static_cast<uint8_t>((attrAt(r, c) >> 4) & 7);
      const bool blankGlyph = ch == 0 || ch == ' ' || ch == 0xFF;
      if (!blankGlyph || (color_ ? bg != 0 : bg == 7)) return r;
    }
  return 0;
}

void PosixTerminal::flush() {
  if (!open_ || g_state != kRaw) return;
  if (g_repaint) {
    g_repaint = 0;
    renderer_.invalidate();
    tooSmallShown_ = false;
  }
  if (g_resized) {
    g_resized = 0;
    querySize();
    renderer_.invalidate();
    tooSmallShown_ = false;
  }
  std::string out;
  if (tooSmall_) {
    if (tooSmallShown_) return;
    const std::string lines[] = {
        "KOBR needs a terminal of at least 80 x 25.",
        "This one is " + std::to_string(cols_) + " x " + std::to_string(rows_) + ": please make it larger.",
    };
    out = "\x1b[0m\x1b[?25l\x1b[2J";
    for (int i = 0; i < 2 && i < rows_; ++i)
      out += "\x1b[" + std::to_string(i + 1) + "H" + lines[i].substr(0, static_cast<size_t>(cols_));
    tooSmallShown_ = true;
  } else {
    renderer_.render(cells(), cursor(), out);
  }
  if (!out.empty()) send(out);
}

[[noreturn]] void PosixTerminal::hangUp() {
  // The terminal is gone: end as a hang-up would, with the terminal settings given back.
  restoreAtExit();
  install(SIGHUP, SIG_DFL, 0);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGHUP);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(SIGHUP);
  std::_Exit(128 + SIGHUP);
}

void PosixTerminal::readInput(int timeoutMs) {
  pollfd fds[2] = {{kIn, POLLIN, 0}, {g_wakeRead, POLLIN, 0}};
  const int n = ::poll(fds, 2, timeoutMs);
  if (n <= 0) return;  // timeout, or a signal: the caller looks again
  if (fds[1].revents & POLLIN) {
    char junk[64];
    while (::read(g_wakeRead, junk, sizeof junk) > 0) {
    }
  }
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    char buf[256];
    const ssize_t got = ::read(kIn, buf, sizeof buf);
    if (got > 0) {
      decoder_.feed(std::string_view(buf, static_cast<size_t>(got)), clock_.millis());
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      hangUp();
    }
  } else if (fds[0].revents & POLLNVAL) {
    hangUp();
  }
}

std::optional<DosKey> PosixTerminal::pollKey() {
  // The report polls once for every transaction it looks at, hundreds of thousands of times:
  // the terminal is brought up to date and asked for keys at most once a tick of the coarse
  // clock (1 to 4 ms), which no typist can tell from every time. That clock is read without a
  // system call in a few nanoseconds, several times faster than the precise one; it never
  // runs ahead of the precise one, so a key decoded in between is not taken early.
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  const uint64_t tick = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  const bool look = tick != lastLook_;
  lastLook_ = tick;
  if (!look) {
    if (auto k = decoder_.next(tick)) return k;
    if (decoder_.empty()) return std::nullopt;
  }
  flush();
  if (auto k = decoder_.next(clock_.millis())) return k;
  readInput(0);
  for (;;) {
    const uint64_t now = clock_.millis();
    if (auto k = decoder_.next(now)) return k;
    const int wait = decoder_.timeoutMs(now);
    if (wait < 0) return std::nullopt;
    // An Esc, or the start of a key's sequence, is settled before the answer (at most the
    // Esc timeout): a loop that polls for Esc may well end before that time, and an Esc typed
    // with the key that started it would then reach whatever waits for a key next.
    readInput(wait);
  }
}

DosKey PosixTerminal::waitKey() {
  for (;;) {
    flush();
    if (auto k = decoder_.next(clock_.millis())) return *k;
    readInput(decoder_.timeoutMs(clock_.millis()));
  }
}

void PosixTerminal::beep() {
  flush();
  send("\a");
}

void PosixTerminal::suspend() {
  if (!open_ || g_state != kRaw) return;
  flush();
  // The command writes over the screen from where the caller put the cursor, as on DOS.
  const Cursor& c = cursor();
  std::string out(leaveModes());
  out += kOrdinarySet;
  out += "\x1b[?7h\x1b[" + std::to_string(std::clamp(c.row, 1, kRows)) + ";" + std::to_string(std::clamp(c.col, 1, kCols)) +
         "H";
  send(out);
  ::tcsetattr(kIn, TCSADRAIN, &g_orig);
  g_state = kLent;
}

void PosixTerminal::resume() {
  if (!open_ || g_state != kLent) return;
  ::tcsetattr(kIn, TCSADRAIN, &g_raw);
  g_state = kRaw;
  send(kEnter);
  g_resized = 1;  // the command may have seen the window change
  renderer_.invalidate();
  flush();
}

void PosixTerminal::close() {
  if (!open_) return;
  open_ = false;
  if (g_state != kNotOwned) {
    // Leave the alternate screen and put the last picture on the normal one, as DOS would
    // leave it in view: the shell's prompt comes at the cursor's row (row 24 after the exit
    // picture and the stop message), or below the picture when it reaches further down.
    std::string out(leaveModes());
    out += kOrdinarySet;
    out += "\x1b[?1049l";
    const int promptRow = std::max(std::clamp(cursor().row, 1, kRows), lastDrawnRow() + 1);
    const int height = std::max(rows_, kRows);
    // Blank lines push what the normal screen held up into its scrollback.
    out += "\x1b[" + std::to_string(height) + "H" + std::string(static_cast<size_t>(height), '\n') + "\x1b[H";
    ScreenRenderer last(color_, linux_, charset_);
    last.paintRows(cells(), promptRow - 1, out);
    if (promptRow > kRows) out += "\x1b[" + std::to_string(kRows) + "H\n";  // scroll up one line
    else out += "\x1b[" + std::to_string(promptRow) + "H";
    out += "\x1b[?7h";
    send(out);
    ::tcsetattr(kIn, TCSADRAIN, &g_orig);
    g_state = kNotOwned;
  }
  for (size_t i = 0; i < std::size(kFatalSignals); ++i) ::sigaction(kFatalSignals[i], &oldFatal_[i], nullptr);
  for (size_t i = 0; i < std::size(kOtherSignals); ++i) ::sigaction(kOtherSignals[i], &oldOther_[i], nullptr);
  if (g_wakeRead >= 0) ::close(g_wakeRead);
  if (g_wakeWrite >= 0) ::close(g_wakeWrite);
  g_wakeRead = g_wakeWrite = -1;
}

std::vector<std::string> terminfoDirs() {
  std::vector<std::string> dirs;
  if (const char* t = std::getenv("TERMINFO"); t && *t) dirs.emplace_back(t);
  if (const char* h = std::getenv("HOME"); h && *h) dirs.push_back(std::string(h) + "/.terminfo");
  const std::vector<std::string> system = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo", "/usr/lib/terminfo"};
  if (const char* list = std::getenv("TERMINFO_DIRS"); list && *list) {
    std::string_view rest = list;
    for (;;) {
      const size_t colon = rest.find(':');
      const std::string_view d = rest.substr(0, colon);
      if (d.empty()) {
        if (colon != std::string_view::npos) dirs.insert(dirs.end(), system.begin(), system.end());
      } else {
        dirs.emplace_back(d);
      }
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  dirs.insert(dirs.end(), system.begin(), system.end());
  return dirs;
}

}  // namespace

std::unique_ptr<TerminalConsole> TerminalConsole::open() {
  if (!::isatty(kIn) || !::isatty(kOut) || g_state != kNotOwned) return nullptr;
  const char* term = std::getenv("TERM");
  const bool color = colorDisplayFor(std::getenv("NO_COLOR"), term, terminfoColours(readTerminfo(term ? term : "")));
  const std::string name = term ? term : "";
  const bool linuxConsole = name.rfind("linux", 0) == 0;
  const bool shiftF1AsF11 = linuxConsole || name.rfind("rxvt", 0) == 0;
  // Frames in UTF-8 or from the line-drawing set, as the locale says the terminal takes.
  auto t = std::make_unique<PosixTerminal>(color, linuxConsole, shiftF1AsF11, localeCharset());
  if (!t->start()) return nullptr;
  return t;
}

// ---------------------------------------------------------------------------------------

std::optional<int> terminfoColours(std::string_view b) {
  auto u16 = [&](size_t at) {
    return static_cast<int>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
  };
  auto s16 = [&](size_t at) { return static_cast<int>(static_cast<int16_t>(u16(at))); };
  if (b.size() < 12) return std::nullopt;
  const int magic = u16(0);
  const bool wide = magic == 01036;  // 32-bit numbers
  if (magic != 0432 && !wide) return std::nullopt;
  const int names = s16(2), bools = s16(4), numbers = s16(6);
  if (names < 0 || bools < 0) return std::nullopt;
  constexpr int kMaxColors = 13;  // index of max_colors among the numbers
  if (numbers <= kMaxColors) return -1;
  size_t at = 12 + static_cast<size_t>(names) + static_cast<size_t>(bools);
  if (at % 2) ++at;
  at += static_cast<size_t>(kMaxColors) * (wide ? 4 : 2);
  if (at + (wide ? 4 : 2) > b.size()) return std::nullopt;
  int value = 0;
  if (wide) {
    const uint32_t v = static_cast<uint32_t>(u16(at)) | (static_cast<uint32_t>(u16(at + 2)) << 16);
    value = static_cast<int>(static_cast<int32_t>(v));
  } else {
    value = s16(at);
  }
  return value < 0 ? -1 : value;
}

std::string readTerminfo(const std::string& term) {
  if (term.empty() || term.find('/') != std::string::npos || term[0] == '.') return "";
  static const char hex[] = "0123456789abcdef";
  const unsigned char c0 = static_cast<unsigned char>(term[0]);
  const std::string subdirs[] = {std::string(1, term[0]), std::string{hex[c0 >> 4], hex[c0 & 15]}};
  for (const std::string& dir : terminfoDirs())
    for (const std::string& sub : subdirs) {
      // Read with the C library: a start need not build the C++ streams and their locale.
      std::FILE* in = std::fopen((dir + "/" + sub + "/" + term).c_str(), "rb");
      if (!in) continue;
      std::string data(65536, '\0');
      data.resize(std::fread(data.data(), 1, data.size(), in));
      std::fclose(in);
      return data;
    }
  return "";
}

bool colorDisplayFor(const char* noColor, const char* term, std::optional<int> colours) {
  if (noColor && *noColor) return false;
  if (!term || !*term || std::strcmp(term, "dumb") == 0) return false;
  if (colours) return *colours >= 8;
  std::string t = term;
  for (char& ch : t) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (t.find("mono") != std::string::npos || (t.size() > 2 && t.ends_with("-m"))) return false;
  for (const char* plain : {"vt52", "vt100", "vt102", "vt220", "vt320"})
    if (t == plain) return false;
  return true;
}

}  // namespace kobr
