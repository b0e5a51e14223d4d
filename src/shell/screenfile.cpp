// FIL2SCR and the exit screen built from the supplied picture.
#include <cmath>

#include "shell/errors.h"
#include "shell/shell.h"
#include "shell/supplier.h"

namespace kobr {

void loadScreenFile(Dos& dos, const std::string& fileName, ScreenImage& target, int imageNumber, int& error) {
  constexpr int kImageBytes = kRows * kCols * 2;
  int handle = 0;
  error = 0;
  dos.dosOpen(fileName, 0, 2, handle, error);  // read, deny others write
  if (error != 0) return;
  dos.dosSeek(handle, static_cast<int64_t>(imageNumber - 1) * kImageBytes);
  int32_t done = 0;
  ScreenImage image{};
  dos.dosRead(handle, image.data(), kImageBytes, done, error);
  dos.dosClose(handle);
  // A short file leaves the target as it was rather than half overwritten.
  if (error == 0) target = image;
}

namespace {

int cint(double x) { return static_cast<int>(std::nearbyint(x)); }  // half to even

// The box of the exit sequence when the picture cannot be read.
void showUnableToLoad(Machine& m, const std::string& message) {
  Screen& s = m.scr;
  const int len = static_cast<int>(message.size());
  const int left = cint((80.0 - len) / 2 - 8);
  const int right = len + left + 12;
  s.drawWindow(left, 21, right, 23, "", 1, 0, m.colours.frameColor, 0);
  s.put(20, cint((81.0 - len) / 2 - 8), 15, 0, "[ERROR]");
  s.put(22, left + 1, 31, 0, "--->");
  s.setColor(15, 0);
  s.printText(message);
}

}  // namespace

void exitProgram(Machine& m, Kobr18& k) {
  Screen& s = m.scr;
  const ColourScheme& c = m.colours;
  int error = 0;
  loadScreenFile(m.dos, k.screenFileName, k.exitScreenImage, 1, error);
  if (error != 0) {
    s.beep();
    showUnableToLoad(m, "Unable to load " + k.screenFileName);
    throw ProgramExit{0};
  }
  s.restoreScreen(k.exitScreenImage);
  if (k.screenFileName == "COLOR.SCR") s.setColor(c.fieldBackground, c.fieldForeground);
  else s.setColor(c.fieldForeground, c.fieldBackground);
  s.locate(13, 38);
  s.printLine(supplier::kExitText);
  k.dataFile.close();
  m.dos.closeAll();
  s.waitSeconds(4);
  s.setColor(7, 0);
  s.locate(24, 1, true);
  throw ProgramExit{0};
}

}  // namespace kobr
