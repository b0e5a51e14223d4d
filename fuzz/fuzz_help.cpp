// Help-notes viewer: any file, paged with any keys, and Esc puts the screen and the cursor back
// exactly and leaves the text colour on black.
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "core/errors.h"
#include "core/machine.h"
#include "fuzz_machine.h"

using namespace kobr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // First byte: how many of the following bytes are keys (low five bits) and the mono scheme
  // (bit 5); the rest is the file.
  const size_t nkeys = std::min<size_t>(data[0] % 32, size - 1);
  {
    std::ofstream out(fuzz::workDir() + "/ERRORMES.HLP", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1 + nkeys), static_cast<std::streamsize>(size - 1 - nkeys));
  }
  fuzz::FuzzMachine f;
  f.m.colours = colourSchemeFor((data[0] & 32) == 0);
  for (size_t i = 0; i < f.console.cells().size(); i += 2) {
    f.console.cells()[i] = static_cast<uint8_t>('A' + i % 26);
    f.console.cells()[i + 1] = static_cast<uint8_t>(i % 255);
  }
  f.screen.locate(7, 33);
  const ScreenImage before = f.console.cells();
  fuzz::typeBytes(f.console, data + 1, nkeys);
  f.console.pushKey({27, 0});
  // As an error box's Alt-F1 opens it: through the machine's hook, in the scheme's colours.
  const ColourScheme& c = f.m.colours;
  try {
    f.m.helpNotes(f.m, "ERRORMES.HLP", c.accentColor, c.textColor, c.promptColor, c.frameColor);
  } catch (const KeysExhausted&) {
    return 0;  // an error box was waiting when the keys ran out
  } catch (const ProgramExit&) {
    return 0;
  } catch (const BackToMainMenu&) {
    return 0;
  }
  if (f.console.cells() != before) std::abort();
  if (f.screen.cursorRow() != 7 || f.screen.cursorCol() != 33) std::abort();
  if (f.screen.foreground() != c.textColor || f.screen.background() != 0) std::abort();
  return 0;
}
