// Help-notes viewer: any file, paged with any keys, and Esc puts the screen back exactly.
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "core/errors.h"
#include "fuzz_machine.h"
#include "help/help.h"

using namespace kobr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // First byte: how many of the following bytes are keys; the rest is the file.
  const size_t nkeys = std::min<size_t>(data[0] % 32, size - 1);
  {
    std::ofstream out(fuzz::workDir() + "/ERRORMES.HLP", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1 + nkeys), static_cast<std::streamsize>(size - 1 - nkeys));
  }
  fuzz::FuzzMachine f;
  for (size_t i = 0; i < f.console.cells().size(); i += 2) {
    f.console.cells()[i] = static_cast<uint8_t>('A' + i % 26);
    f.console.cells()[i + 1] = static_cast<uint8_t>(i % 255);
  }
  const ScreenImage before = f.console.cells();
  fuzz::typeBytes(f.console, data + 1, nkeys);
  f.console.pushKey({27, 0});
  try {
    showHelpFile(f.m, "ERRORMES.HLP", 3, 2, 14, 4);
  } catch (const KeysExhausted&) {
    return 0;  // an error box was waiting when the keys ran out
  } catch (const ProgramExit&) {
    return 0;
  } catch (const BackToMainMenu&) {
    return 0;
  }
  if (f.console.cells() != before) std::abort();
  return 0;
}
