#pragma once
// A child process on a new pseudo-terminal of 80 x 25: the test types into the terminal and
// reads what the child draws back through a terminal emulator.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/console.h"
#include "platform/emulator.h"

namespace kobr::test {

// Runs body() in the child, with the new terminal as its terminal and TERM=xterm-256color.
class PtyChild {
 public:
  explicit PtyChild(const std::function<int()>& body) {
    winsize ws{};
    ws.ws_row = kRows;
    ws.ws_col = kCols;
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      setenv("TERM", "xterm-256color", 1);
      unsetenv("NO_COLOR");
      _exit(body());
    }
    fcntl(master_, F_SETFL, O_NONBLOCK);
    // The terminal settings the child started with, to compare with at the end.
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
  }
  ~PtyChild() {
    if (pid_ > 0 && status_ < 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;
  bool started() const { return pid_ > 0 && master_ >= 0; }
  pid_t pid() const { return pid_; }

  // Reads what the child wrote into the emulator until done() or the time is up.
  bool pumpUntil(Emulator& vt, const std::function<bool()>& done, int ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      pump(vt, 10);
      if (done()) return true;
      if (std::chrono::steady_clock::now() > end) return false;
    }
  }
  // Reads until nothing more has come for quietMs: the child has drawn what it had to draw
  // and waits. False when it kept writing for longer than ms.
  bool pumpUntilQuiet(Emulator& vt, int quietMs = 300, int ms = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      const size_t before = all_.size();
      pump(vt, quietMs);
      if (all_.size() == before) return true;
      if (std::chrono::steady_clock::now() > end) return false;
    }
  }
  void pump(Emulator& vt, int ms) {
    pollfd pf{master_, POLLIN, 0};
    if (poll(&pf, 1, ms) > 0) {
      char buf[8192];
      ssize_t n;
      while ((n = read(master_, buf, sizeof buf)) > 0) {
        const std::string s(buf, static_cast<size_t>(n));
        all_ += s;
        vt.feed(s);
      }
    }
  }
  // The bytes in one write, as a terminal sends what is typed together.
  void type(const std::string& bytes) { [[maybe_unused]] auto n = write(master_, bytes.data(), bytes.size()); }
  void resize(Emulator& vt, int rows, int cols) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    vt.resize(rows, cols);
    ioctl(master_, TIOCSWINSZ, &ws);
  }
  // Waits for the child to end, reading its last output; returns the wait status.
  int finish(Emulator& vt) {
    for (int i = 0; i < 500 && status_ < 0; ++i) {
      pump(vt, 10);
      int st = 0;
      if (waitpid(pid_, &st, WNOHANG) == pid_) status_ = st;
    }
    pump(vt, 20);
    return status_;
  }
  termios settings() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }
  const std::string& output() const { return all_; }

 private:
  int master_ = -1, slave_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  std::string all_;
};

}  // namespace kobr::test
