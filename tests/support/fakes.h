#pragma once
// The one stand-in for each interface the program talks through in tests: a console that types
// a key script and a command interpreter that records the command lines. Header-only and free of
// GoogleTest, so the benchmarks and fuzz targets use them too.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/commands.h"
#include "platform/console.h"

namespace kobr::test {

// Keys from a script (the key-script language of platform/console.h), the screen in memory,
// a fake clock; a wait with no key left throws KeysExhausted.
// - typeAhead: a poll takes the script's next key, as if it had been typed ahead. Without it
//   polls find nothing and every key is for a wait (so answers given by onWait keep their order).
// - onWait, onPoll: asked first; a key they give is taken instead of the script's next one
//   (an answer to what is on the screen, or keys made up on the spot).
// - keepScreens: a copy of the screen each time it is shown (every flush and every wait), so
//   screens that stand only for a pause can be checked after they are gone.
class ScriptConsole final : public Console {
 public:
  explicit ScriptConsole(bool color = true, bool typedAhead = true) : typeAhead(typedAhead), color_(color) {}
  void type(const std::string& script) {
    for (const DosKey& k : parseKeyScript(script)) keys_.push_back(k);
  }
  void pushKey(DosKey k) { keys_.push_back(k); }
  size_t keysLeft() const { return keys_.size() - next_; }
  void dropKeys() { next_ = keys_.size(); }
  void setColorDisplay(bool color) { color_ = color; }

  bool typeAhead;
  std::function<std::optional<DosKey>()> onWait, onPoll;
  bool keepScreens = false;
  std::vector<ScreenImage> shown;
  std::string handOvers;  // "suspend resume " for each time the terminal was handed to a command

  bool isColorDisplay() const override { return color_; }
  void flush() override {
    if (keepScreens) shown.push_back(cells());
  }
  std::optional<DosKey> pollKey() override {
    if (onPoll)
      if (auto k = onPoll()) return k;
    if (!typeAhead || next_ >= keys_.size()) return std::nullopt;
    return keys_[next_++];
  }
  DosKey waitKey() override {
    flush();
    if (onWait)
      if (auto k = onWait()) return *k;
    if (next_ >= keys_.size()) throw KeysExhausted{};
    return keys_[next_++];
  }
  void beep() override { ++beeps_; }
  Clock& clock() override { return clock_; }
  void suspend() override { handOvers += "suspend "; }
  void resume() override { handOvers += "resume "; }

  FakeClock& fakeClock() { return clock_; }
  int beeps() const { return beeps_; }
  // The whole screen as 25 lines of text (code page 437 bytes kept as bytes), for messages.
  std::string dump() const {
    std::string out;
    for (int r = 1; r <= kRows; ++r) out += textAt(r, 1, kCols) + '\n';
    return out;
  }

 private:
  bool color_;
  std::vector<DosKey> keys_;
  size_t next_ = 0;
  int beeps_ = 0;
  FakeClock clock_;
};

// Runs no command: records each command line (and, given the console, where its cursor stood)
// and answers with `status`, or with what onRun says.
class FakeCommands final : public CommandRunner {
 public:
  explicit FakeCommands(const Console* console = nullptr) : console_(console) {}
  int run(const std::string& commandLine) override {
    lines.push_back(commandLine);
    if (console_) cursors.push_back(console_->cursor());
    return onRun ? onRun(commandLine) : status;
  }
  std::vector<std::string> lines;
  std::vector<Cursor> cursors;
  int status = 0;
  std::function<int(const std::string&)> onRun;

 private:
  const Console* console_;
};

}  // namespace kobr::test
