// How a failed test shows a key: by name, so a wrong key reads "Alt-P" against "Alt-O".
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/console.h"

namespace kobr {
namespace {

using namespace scan;

TEST(KeyNames, PrintedAsTheKeyboardNamesThem) {
  const struct {
    DosKey key;
    const char* name;
  } cases[] = {
      {{0, kF1}, "F1"},
      {{0, kF10}, "F10"},
      {{0, kShiftF1}, "Shift-F1"},
      {{0, kCtrlF10}, "Ctrl-F10"},
      {{0, kAltF1}, "Alt-F1"},
      {{0, kF12}, "F12"},
      {{0, kAltF12}, "Alt-F12"},
      {{0, kAltP}, "Alt-P"},
      {{0, kAltQ}, "Alt-Q"},
      {{0, kAltM}, "Alt-M"},
      {{0, kAlt1}, "Alt-1"},
      {{0, kAlt0}, "Alt-0"},
      {{0, kUp}, "Up"},
      {{0, kPgDn}, "PgDn"},
      {{0, kCtrlLeft}, "Ctrl-Left"},
      {{0, kCtrlPgUp}, "Ctrl-PgUp"},
      {{0, kAltDel}, "Alt-Del"},
      {{0, kShiftTab}, "Shift-Tab"},
      {{0, kCtrlPrtSc}, "Ctrl-PrtSc"},
      {{0, 76}, "scan 76"},
      {{0, 0}, "scan 0"},
      {{13, 0}, "Enter"},
      {{27, 0}, "Esc"},
      {{9, 0}, "Tab"},
      {{8, 0}, "Backspace"},
      {{25, 0}, "Ctrl-Y"},
      {{'a', 0}, "'a'"},
      {{' ', 0}, "' '"},
      {{130, 0}, "'\xc3\xa9' (130)"},
  };
  for (const auto& c : cases) EXPECT_EQ(testing::PrintToString(c.key), c.name) << int(c.key.ch) << "/" << int(c.key.scan);
  // Inside containers too, as the decoder tests compare them.
  EXPECT_EQ(testing::PrintToString(std::vector<DosKey>{{0, kAltC}, {'x', 0}}), "{ Alt-C, 'x' }");
}

// No two scan codes print alike, or a failure could show the same name on both sides.
TEST(KeyNames, EachScanCodeHasItsOwnName) {
  std::map<std::string, int> seen;
  for (int s = 1; s < 256; ++s) {
    const std::string name = testing::PrintToString(DosKey{0, static_cast<uint8_t>(s)});
    const auto [at, fresh] = seen.emplace(name, s);
    EXPECT_TRUE(fresh) << name << " for scan " << s << " and " << at->second;
  }
}

}  // namespace
}  // namespace kobr
