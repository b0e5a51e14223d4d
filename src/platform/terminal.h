#pragma once
#include <memory>

#include "platform/console.h"

namespace kobr {

// The real terminal: raw keyboard decoded into PC keys, the cell buffer drawn with ANSI
// sequences in CP437 translated to UTF-8, only the changed cells sent.
class TerminalConsole : public Console {
 public:
  // Takes over the controlling terminal; null when stdin/stdout is not a terminal.
  static std::unique_ptr<TerminalConsole> open();
  // Gives the terminal back: normal modes, cursor shown, prompt below the last screen.
  virtual void close() = 0;
};

}  // namespace kobr
