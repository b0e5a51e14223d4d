#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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

// The display kind: monochrome when NO_COLOR is set and not empty, when TERM is missing or
// "dumb", or when the terminal offers fewer than 8 colours (colours: from its terminfo entry,
// nullopt when none was found, in which case the name decides).
bool colorDisplayFor(const char* noColor, const char* term, std::optional<int> colours);
// max_colors of a compiled terminfo entry; nullopt when the bytes are not one, -1 when absent.
std::optional<int> terminfoColours(std::string_view compiled);
// The compiled terminfo entry for a terminal name from the usual places, "" when not found.
std::string readTerminfo(const std::string& term);

}  // namespace kobr
