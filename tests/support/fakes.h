#pragma once
// A command interpreter for tests that records the command lines instead of running them.
// (The scripted console is the platform layer's own HeadlessConsole, which this brings along.)
// Header-only and free of GoogleTest, so the benchmarks and fuzz targets use it too.
#include <functional>
#include <string>
#include <vector>

#include "platform/commands.h"
#include "platform/console.h"

namespace kobr::test {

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
