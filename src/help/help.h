#pragma once
#include <string>

namespace kobr {

struct Machine;

// The help-notes viewer: pages through a help file (22 lines a page) until Esc, then puts
// the screen back exactly as it was.
void showHelpFile(Machine& m, const std::string& fileName, int accentColor, int textColor,
                  int promptColor, int frameColor);

}  // namespace kobr
