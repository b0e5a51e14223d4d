// Start-up: the colour scheme from the display kind and the title screen.
#include "core/supplier.h"
#include "core/text.h"
#include "shell/shell.h"

namespace kobr {

void startUp(Machine& m, Kobr18& k) {
  Screen& s = m.scr;
  s.clearScreen();

  k.colorDisplay = s.isColorDisplay();
  k.screenFileName = k.colorDisplay ? "COLOR.SCR" : "MONO.SCR";
  m.colours = colourSchemeFor(k.colorDisplay);
  const ColourScheme& c = m.colours;

  // Title screen: supplier and program name in banner letters, then the title bar.
  s.writeBanner(supplier::kBannerName, "", 1, 3, makeAttribute(c.frameColor, 0));
  s.writeBanner(" K.O.B.R.", "", 10, 2, makeAttribute(c.textColor, 0));
  s.setColor(c.fieldForeground, c.fieldBackground);
  s.locate(21, 1);
  std::string bar(supplier::kTitleBar);
  bar.resize(kCols, ' ');
  s.printText(bar);

  s.put(25, 1, kBrightColor, 0, "Press Any Key to Continue.....");
  s.setColor(c.textColor, 0);
  // The whole key is taken, so the second half of an extended key cannot reach the next menu.
  s.waitKey();

  m.printer.setWidth(81);
  k.categoryState = CategoryState::StartUp;
}

}  // namespace kobr
