// Module error boxes (being built).
#include "shell/errors.h"
#include "shell/machine.h"
#include "shell/shell.h"

namespace kobr {

std::string errorMessage(Module, int) { return "Cannot identify error! 999"; }
ErrorChoice showErrorBox(Machine&, Module, int, int) { return ErrorChoice::Stop; }
void stopProgram(Machine& m, Module) {
  m.dos.closeAll();
  COMPSTOP(m, m.colours.promptColor, m.colours.accentColor);
}

}  // namespace kobr
