// The field editor driven by any keys: the text stays within the field, the cursor inside
// it, and the screen outside the field is untouched when the edit ends.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/errors.h"
#include "core/inpstr.h"
#include "fuzz_machine.h"

using namespace kobr;

// Turns the first input bytes into a field's place, size, options and starting text, and the rest
// into keys typed ahead of the edit. INPSTR then runs on a patterned screen, and the checks follow
// only if it returns normally. An edit cut short by an exception has no final state to judge, so
// it counts as a pass.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  fuzz::FuzzMachine f;
  const int width = 1 + data[0] % 40;
  const int row = 1 + data[1] % 24;
  // Keeps the field on the screen: a width of 40 allows columns 1 to 41, and 41 + 40 - 1 = 80.
  const int col = 1 + data[2] % (81 - width);
  const int flags = data[3];
  const int autoExit = flags & 1, wordWrap = (flags >> 1) & 1, numeric = (flags >> 2) & 1;
  // The date mask is used only on fields of at least 5 columns; setting FUZZ_NO_DATEMASK turns it
  // off.
  const int dateMask = std::getenv("FUZZ_NO_DATEMASK") ? 0 : ((flags >> 3) & 1 && width >= 5 ? 1 : 0);
  // At most 7 characters, and no more than the field or the input holds.
  std::string text(reinterpret_cast<const char*>(data + 4),
                   std::min<size_t>({static_cast<size_t>(data[4] % 8), static_cast<size_t>(width), size - 5}));
  std::string carry;
  // Neighbouring cells get different letters, so text shifted by one cell shows up in the
  // comparison.
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c)
      f.console.cells()[static_cast<size_t>(cellOffset(r, c))] = static_cast<uint8_t>('a' + (r + c) % 26);
  const ScreenImage before = f.console.cells();
  fuzz::typeBytes(f.console, data + 5, size - 5);
  int exitCode = 0;
  try {
    INPSTR(f.m, {.fieldText = text,
                 .carryText = carry,
                 .exitCode = exitCode,
                 .doneFg = 15,
                 .doneBg = 1,
                 .editFg = 14,
                 .editBg = 4,
                 .fieldWidth = width,
                 .fieldRow = row,
                 .fieldCol = col,
                 .autoExit = autoExit,
                 .wordWrap = wordWrap,
                 .numericField = numeric,
                 .dateMask = dateMask});
  } catch (const KeysExhausted&) {
    return 0;  // the keys ran out inside the edit
  } catch (const ProgramExit&) {
    return 0;  // Stop chosen in the editor's error box
  } catch (const BackToMainMenu&) {
    return 0;
  }
  if (std::getenv("FUZZ_DEBUG"))
    std::fprintf(stderr, "text=[%s] exit=%d cursor=%d,%d field=%d,%d w=%d carry=[%s]\n", text.c_str(), exitCode,
                 f.console.cursor().row, f.console.cursor().col, row, col, width, carry.c_str());
  if (text.size() > static_cast<size_t>(width)) std::abort();
  const Cursor& cur = f.console.cursor();
  // The cursor may stand one column past the field's last cell, as after a full field.
  if (cur.row != row || cur.col < col || cur.col > col + width) std::abort();
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      if (r == row && c >= col && c < col + width) continue;
      const auto o = static_cast<size_t>(cellOffset(r, c));
      // Characters and colours must both match, row 25 included, though no field is placed there.
      if (f.console.cells()[o] != before[o] || f.console.cells()[o + 1] != before[o + 1]) {
        if (std::getenv("FUZZ_DEBUG"))
          std::fprintf(stderr, "cell %d,%d: %02x/%02x was %02x/%02x\n", r, c, f.console.cells()[o], f.console.cells()[o + 1],
                       before[o], before[o + 1]);
        std::abort();
      }
    }
  return 0;
}
