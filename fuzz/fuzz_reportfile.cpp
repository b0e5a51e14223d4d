// Report files: any bytes as "KOBRRPT.GEN", paged and printed with any keys in the viewer,
// never read or print outside the file's frames.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "core/errors.h"
#include "fuzz_machine.h"
#include "report/report_state.h"

using namespace kobr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // First byte: how many of the next bytes are keys; then the keys; then one byte that is
  // repeated to fill the file up to that many frames plus the rest as its tail.
  const size_t nkeys = std::min<size_t>(data[0] % 24, size - 2);
  const uint8_t* keys = data + 1;
  const uint8_t fill = data[1 + nkeys];
  const size_t frames = fill % 4;
  std::string file(frames * sizeof(ScreenImage), static_cast<char>(fill));
  file.append(reinterpret_cast<const char*>(data + 2 + nkeys), size - 2 - nkeys);
  {
    std::ofstream out(fuzz::workDir() + "/KOBRRPT.GEN", std::ios::binary | std::ios::trunc);
    out << file;
  }
  fuzz::FuzzMachine f;
  Report::State st;
  st.reportFileName = "KOBRRPT.GEN";
  st.epsonAnswer = (fill & 1) ? EpsonAnswer::Yes : EpsonAnswer::No;
  st.frameCount = roundHalfEven(static_cast<double>(file.size()) / sizeof(ScreenImage));
  fuzz::typeBytes(f.console, keys, nkeys);
  f.console.pushKey({27, 0});
  try {
    viewReportFile(f.m, st);
  } catch (const KeysExhausted&) {
  } catch (const ReportLeave&) {
  } catch (const ProgramExit&) {
  } catch (const BackToMainMenu&) {
  }
  if (st.currentFrame < 1 || st.currentFrame > std::max(1, st.frameCount)) std::abort();
  if (f.dos.openHandles() != 0) std::abort();
  return 0;
}
