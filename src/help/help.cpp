#include "help/help.h"

#include "shell/machine.h"

namespace kobr {

void showHelpFile(Machine&, const std::string&, int, int, int, int) {}  // not built yet

}  // namespace kobr
