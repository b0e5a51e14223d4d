#include "platform/terminal.h"

namespace kobr {

std::unique_ptr<TerminalConsole> TerminalConsole::open() { return nullptr; }

}  // namespace kobr
