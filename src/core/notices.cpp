// Notices any module shows over the whole screen.
#include "core/notices.h"

#include <string>

#include "core/machine.h"
#include "core/text.h"

namespace kobr {

void showNotLoaded(Machine& m) {
  Screen& s = m.scr;
  s.setColor(kBrightColor, 0);
  s.clearScreen();
  s.beep();
  s.locate(1, 28);
  s.printLine("FILE HAS NOT BEEN LOADED");
  s.setColor(m.colours.textColor);
  s.printText(std::string(80, static_cast<char>(196)));
  s.waitSeconds(2);
  s.clearScreen();
}

}  // namespace kobr
