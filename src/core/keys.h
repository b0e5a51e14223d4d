#pragma once
// The names of the keys screens react to. Two families share the names:
//  - key::k…  : INPSTR's exit codes. Plain characters keep their code (Enter 13, Esc 27),
//               cursor and function keys are 1000 + scan code, Alt+letter and Ctrl+cursor keys
//               2000 + scan code, Tab 2009. kEnter and kEsc are also the characters readChar()
//               and DosKey::ch give for those keys.
//  - scan::k… : the scan code of an extended key (DosKey::scan, or readChar()'s second byte).
// The platform layer's DosKey (platform/console.h) is what the terminal turns bytes into; these are
// only the numbers the screens compare against.
#include <cstdint>

namespace kobr {

namespace scan {
constexpr uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65, kF8 = 66,
                  kF9 = 67, kF10 = 68;
constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80,
                  kPgDn = 81, kIns = 82, kDel = 83;
constexpr uint8_t kAltF1 = 104;
// Alt + letter: the scan code of the letter's key.
constexpr uint8_t kAltQ = 16, kAltW = 17, kAltE = 18, kAltR = 19, kAltT = 20, kAltY = 21, kAltU = 22,
                  kAltI = 23, kAltO = 24, kAltP = 25;
constexpr uint8_t kAltA = 30, kAltS = 31, kAltD = 32, kAltF = 33, kAltG = 34, kAltH = 35, kAltJ = 36,
                  kAltK = 37, kAltL = 38;
constexpr uint8_t kAltZ = 44, kAltX = 45, kAltC = 46, kAltV = 47, kAltB = 48, kAltN = 49, kAltM = 50;
}  // namespace scan

namespace key {
constexpr int kBackspace = 8, kEnter = 13, kEsc = 27;
constexpr int kTabChar = 9, kCtrlY = 25;  // as typed; INPSTR returns Tab as kTab
constexpr int kTab = 2009;

// Function and cursor keys: 1000 + scan code.
constexpr int function(uint8_t scanCode) { return 1000 + scanCode; }
constexpr int kUp = function(scan::kUp), kDown = function(scan::kDown), kPgUp = function(scan::kPgUp),
              kPgDn = function(scan::kPgDn);
constexpr int kF1 = function(scan::kF1), kF2 = function(scan::kF2), kF3 = function(scan::kF3),
              kF4 = function(scan::kF4), kF5 = function(scan::kF5), kF6 = function(scan::kF6),
              kF7 = function(scan::kF7), kF8 = function(scan::kF8), kF9 = function(scan::kF9),
              kF10 = function(scan::kF10);
constexpr int kAltF1 = function(scan::kAltF1);

// Alt + letter and Ctrl + cursor keys: 2000 + scan code.
constexpr int alt(uint8_t scanCode) { return 2000 + scanCode; }
constexpr int kAltQ = alt(scan::kAltQ), kAltR = alt(scan::kAltR), kAltI = alt(scan::kAltI),
              kAltP = alt(scan::kAltP);
constexpr int kAltS = alt(scan::kAltS), kAltD = alt(scan::kAltD), kAltF = alt(scan::kAltF),
              kAltG = alt(scan::kAltG);
constexpr int kAltC = alt(scan::kAltC), kAltB = alt(scan::kAltB), kAltM = alt(scan::kAltM);
}  // namespace key

}  // namespace kobr
