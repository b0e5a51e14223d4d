#pragma once
#include <string>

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

struct Machine;
// Opens a help file in the help-notes viewer (the viewer's own argument order). The error
// boxes reach the viewer only through this, so the boxes need nothing above them.
using HelpNotes = void (*)(Machine& m, const std::string& helpFileName, int statusColor, int leaveColor, int textColor,
                           int frameColor);

// What the program runs on: the screen and keyboard, the file layer, the printer and the
// command interpreter, plus the colour scheme the error boxes draw with. Handed to every module.
struct Machine {
  Screen& scr;
  Dos& dos;
  PrinterChannel& printer;
  CommandRunner& commands;
  ColourScheme colours{};
  // Alt-F1 in the input editor's error box; runProgram connects the help viewer. Without it
  // the key does nothing there.
  HelpNotes helpNotes = nullptr;
};

}  // namespace kobr
