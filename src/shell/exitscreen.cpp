// The exit screen built from the supplied picture.
#include "core/errors.h"
#include "core/supplier.h"
#include "core/text.h"
#include "shell/shell.h"

namespace kobr {

// Never returns: both paths throw ProgramExit, which runProgram catches to flush the console and
// return status 0.
void exitProgram(Machine& m, Kobr18& k) {
  Screen& s = m.scr;
  const ColourScheme& c = m.colours;
  if (loadScreenFile(m.dos, k.screenFileName, k.exitScreenImage, 1) != 0) {
    showFileBox(m, FileBox::ExitPicture, "Unable to load " + k.screenFileName);
    throw ProgramExit{0};
  }
  s.restoreScreen(k.exitScreenImage);
  // With the ColourScheme defaults, COLOR.SCR gets text in 1 on 7, another picture 7 on 1.
  if (k.screenFileName == "COLOR.SCR") s.setColor(c.fieldBackground, c.fieldForeground);
  else s.setColor(c.fieldForeground, c.fieldBackground);
  s.locate(13, 38);
  s.printLine(supplier::exitText());
  // Files close before the wait, so the pause holds none open.
  k.ledger.closeFile();
  m.dos.closeAll();
  s.waitSeconds(4);
  s.setColor(kGreyColor, 0);
  s.locate(24, 1, true);
  throw ProgramExit{0};
}

}  // namespace kobr
