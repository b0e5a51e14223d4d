// Screen-image files: any file and any image number load a whole image or give a code.
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "fuzz_machine.h"
#include "shell/shell.h"

using namespace kobr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  {
    std::ofstream out(fuzz::workDir() + "/FUZZ.SCR", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  static fuzz::FuzzMachine f;
  ScreenImage target{};
  const int image = static_cast<int8_t>(data[0]);  // negative and zero numbers too
  const int error = loadScreenFile(f.dos, "FUZZ.SCR", target, image);
  // Success needs the whole image in the file.
  if (error == 0 && image >= 1 && size - 1 < static_cast<size_t>(image) * target.size()) std::abort();
  if (f.dos.openHandles() != 0) std::abort();  // nothing left open
  return 0;
}
