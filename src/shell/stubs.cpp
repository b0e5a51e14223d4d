// Temporary stand-ins until the shell screens are built.
#include "shell/errors.h"
#include "shell/shell.h"

namespace kobr {

void startUp(Machine& m, Kobr18& k) {
  k.colorDisplay = m.scr.isColorDisplay();
  m.colours = colourSchemeFor(k.colorDisplay);
  m.scr.setColor(7, 0);
  m.scr.clearScreen();
}
// Needs no return value: exitProgram leaves by throwing, so nothing after the call runs.
Place mainMenu(Machine& m, Kobr18& k) { exitProgram(m, k); }
Place dataFileSelection(Machine&, Kobr18&) { return Place::MainMenu; }
Place registerChoice(Machine&, Kobr18&) { return Place::MainMenu; }
void showNotLoaded(Machine&) {}
void exitProgram(Machine&, Kobr18&) { throw ProgramExit{0}; }
void COMPSTOP(Machine&, int, int) { throw ProgramExit{0}; }
// Sets error 2 and leaves the image untouched, so a caller that tests the code takes its failure
// path.
void loadScreenFile(Dos&, const std::string&, ScreenImage&, int, int& error) { error = 2; }

}  // namespace kobr
