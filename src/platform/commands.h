#pragma once
#include <string>

namespace kobr {

class Console;

// Hands a command line to /bin/sh and waits, with the terminal in its normal mode and the
// cursor where the caller put it, so the command's output shows over the screen as on DOS;
// afterwards the whole screen is shown again. Returns the command's exit status, or -1 when
// the shell could not be started.
class CommandRunner {
 public:
  virtual ~CommandRunner() = default;
  virtual int run(const std::string& commandLine) = 0;
};

class ShellCommandRunner final : public CommandRunner {
 public:
  explicit ShellCommandRunner(Console& console) : console_(console) {}
  int run(const std::string& commandLine) override;

 private:
  Console& console_;
};

// Directory of the running program, so the supplied commands beside it are found by name.
std::string programDirectory();

}  // namespace kobr
