// COMPSTOP: the orderly stop after the user chose Stop in an error box.
#include "shell/errors.h"
#include "shell/shell.h"
#include "shell/supplier.h"

namespace kobr {

void COMPSTOP(Machine& m, int firstColor, int secondColor) {
  Screen& s = m.scr;
  s.setColor(firstColor, 0);
  s.clearScreen();
  s.put(8, 15, firstColor, 0, "   THIS ERROR MAY BE DUE TO AN OPERATOR PROBLEM.");
  s.put(10, 15, firstColor, 0, "IF THIS ERROR CONTINUES TO PERSIST, PLEASE CONTACT:");
  int row = 12;
  for (std::string_view line : supplier::kContact) s.put(row++, 15, 15, 0, std::string(16, ' ') + std::string(line));
  s.put(18, 15, secondColor, 0, "   THANK YOU FOR YOUR PATIENCE IN THIS MATTER!");
  s.locate(24, 1);
  s.setColor(7, 0);
  s.waitSeconds(4);
  throw ProgramExit{0};
}

}  // namespace kobr
