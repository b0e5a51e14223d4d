#pragma once
// The real binary in a real terminal: a tmux server of its own (one socket per test process)
// with one 80 x 25 session running a command line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/command.h"

namespace kobr::test {

// A working directory the program can start in: drives A and B and the supplied files.
inline void prepareWorkingDirectory(const std::filesystem::path& work) {
  namespace fs = std::filesystem;
  fs::create_directories(work / "A");
  fs::create_directories(work / "B");
  for (const char* f : {"COLOR.SCR", "MONO.SCR", "ERRORMES.HLP"}) fs::copy_file(fs::path(KOBR_SHARE_DIR) / f, work / f);
}

class TmuxSession {
 public:
  TmuxSession(const std::string& name, const std::string& command)
      : socket_("kobr-" + name + "-" + std::to_string(getpid())) {
    runCommand(tmux() + " new-session -d -x 80 -y 25 -s t '" + command + "'");
  }
  ~TmuxSession() { runCommand(tmux() + " kill-server"); }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  std::string pane() const { return runCommand(tmux() + " capture-pane -p -t t").out; }
  void keys(const std::string& k) const { runCommand(tmux() + " send-keys -t t " + k); }
  // Waits until one of the texts shows; returns its index, or -1 after about 15 seconds.
  int waitForAny(const std::vector<std::string>& texts) const {
    for (int i = 0; i < 300; ++i) {
      const std::string p = pane();
      for (size_t t = 0; t < texts.size(); ++t)
        if (p.find(texts[t]) != std::string::npos) return static_cast<int>(t);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }
  bool waitFor(const std::string& text) const { return waitForAny({text}) == 0; }

 private:
  std::string tmux() const { return "tmux -L " + socket_; }
  std::string socket_;
};

// From the category selection of a working directory without sets: names the set HOME, then
// makes and opens the data file C:89HOME.DAT. Call it inside ASSERT_NO_FATAL_FAILURE.
inline void nameHomeAndOpenANewFile(const TmuxSession& t) {
  t.keys("H O M E Enter");
  ASSERT_TRUE(t.waitFor("ENTER DRIVE")) << t.pane();
  t.keys("C");
  ASSERT_TRUE(t.waitFor("Select")) << t.pane();
  t.keys("8 9 H O M E Enter");
  ASSERT_TRUE(t.waitFor("YOUR BALANCE")) << t.pane();
}

}  // namespace kobr::test
