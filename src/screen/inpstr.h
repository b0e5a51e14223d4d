#pragma once
#include <string>

namespace kobr {

struct Machine;

// Key codes INPSTR returns: plain characters keep their code, cursor and function keys are
// 1000 + scan code, Alt+letter and Ctrl+cursor keys 2000 + scan code, Tab 2009.
namespace key {
constexpr int kEnter = 13, kEsc = 27, kTab = 2009;
constexpr int kUp = 1072, kDown = 1080, kPgUp = 1073, kPgDn = 1081;
constexpr int kF1 = 1059, kF2 = 1060, kF9 = 1067, kF10 = 1068;
constexpr int kAltF1 = 1104;
constexpr int kAltQ = 2016, kAltR = 2019, kAltI = 2023, kAltP = 2025;
constexpr int kAltS = 2031, kAltD = 2032, kAltF = 2033, kAltG = 2034;
constexpr int kAltC = 2046, kAltB = 2048, kAltM = 2050;
}  // namespace key

// The input field editor: edits one field at (fieldRow, fieldCol) of fieldWidth cells and
// returns when a key ends the edit, with that key's code in exitCode.
void INPSTR(Machine& m, std::string& fieldText, std::string& carryText, int& exitCode,
            int doneFg, int doneBg, int editFg, int editBg, int fieldWidth, int fieldRow,
            int fieldCol, int autoExit, int wordWrap, int numericField, int dateMask);

}  // namespace kobr
