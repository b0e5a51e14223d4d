#pragma once
#include "dosio/dos.h"
#include "platform/commands.h"
#include "platform/printer.h"
#include "screen/screen.h"

namespace kobr {

// The seven colours fixed at start-up and read by every screen.
struct ColourScheme {
  int promptColor = 14;
  int fieldForeground = 7;
  int accentColor = 3;
  int frameColor = 4;
  int fieldBackground = 1;
  int textColor = 2;
  int markColor = 14;
};

ColourScheme colourSchemeFor(bool colorDisplay);

// What the program runs on: the screen and keyboard, the file layer, the printer and the
// command interpreter, plus the colour scheme the error boxes draw with. Handed to every module.
struct Machine {
  Screen& scr;
  Dos& dos;
  PrinterChannel& printer;
  CommandRunner& commands;
  ColourScheme colours{};
};

}  // namespace kobr
