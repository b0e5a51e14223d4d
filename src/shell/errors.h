#pragma once
#include <stdexcept>
#include <string>
#include <utility>

namespace kobr {

struct Machine;
struct ColourScheme;

// The modules that have an error box of their own, each with its message table.
enum class Module { Main, DataFile, Register, Report, Help, Input };

// A failure that is not handled where it arises: a code of the module message tables and the
// number of the failing step (0 when the step has none). Thrown; caught by runStep.
struct KobrError : std::runtime_error {
  KobrError(int code_, int location_ = 0)
      : std::runtime_error("KOBR error " + std::to_string(code_)), code(code_), location(location_) {}
  int code;
  int location;
};

// Leaves the current work for the main menu (the Menu choice of the main module's box).
struct BackToMainMenu {};

// Ends the program: unwinds to main(), which restores the terminal and exits with status.
struct ProgramExit {
  int status = 0;
};

enum class ErrorChoice { Retry, Next, Menu, Stop };

// The message for a code in a module's table (codes <= 0 give "Cannot identify error! 00").
std::string errorMessage(Module module, int code);

// Shows the module's error box over the current screen and waits for the user's choice.
// Retry and Next restore the screen first. Menu and Stop are returned too; runStep acts on them.
ErrorChoice showErrorBox(Machine& m, Module module, int code, int location);

// Stop from an error box: close all files, COMPSTOP with the module's colours. Never returns.
[[noreturn]] void stopProgram(Machine& m, Module module);

// Runs one step under the module's error box: a KobrError from the step shows the box;
// Retry runs the step again, Next skips it (returns false), Menu throws BackToMainMenu,
// Stop closes all files and ends the program through COMPSTOP. Returns true when the step
// completed.
template <class Step>
bool runStep(Machine& m, Module module, int location, Step&& step) {
  for (;;) {
    int code = 0, loc = location;
    try {
      std::forward<Step>(step)();
      return true;
    } catch (const KobrError& e) {
      code = e.code;
      if (e.location != 0) loc = e.location;
    }
    switch (showErrorBox(m, module, code, loc)) {
      case ErrorChoice::Retry: continue;
      case ErrorChoice::Next: return false;
      case ErrorChoice::Menu: throw BackToMainMenu{};
      case ErrorChoice::Stop: break;
    }
    stopProgram(m, module);
  }
}

}  // namespace kobr
