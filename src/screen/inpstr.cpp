#include "screen/inpstr.h"

#include "shell/machine.h"

namespace kobr {

// Not built yet: returns Enter at once with the text unchanged.
void INPSTR(Machine&, std::string&, std::string& carryText, int& exitCode, int, int, int, int, int, int,
            int, int, int, int, int) {
  carryText.clear();
  exitCode = 13;
}

}  // namespace kobr
