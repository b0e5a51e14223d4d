#pragma once
// The names of the keys screens react to, in two families:
//  - key::k…  : INPSTR's exit codes. Plain characters keep their code (Enter 13, Esc 27),
//               cursor and function keys are 1000 + scan code, Alt+letter and Ctrl+cursor keys
//               2000 + scan code, Tab 2009. kEnter and kEsc are also the characters readChar()
//               and DosKey::ch give for those keys.
//  - scan::k… : the scan code of an extended key (DosKey::scan, or readChar()'s second byte),
//               named beside DosKey in platform/console.h, which this header brings along.
#include <cstdint>

#include "platform/console.h"

namespace kobr {

namespace key {
constexpr int kBackspace = 8, kEnter = 13, kEsc = 27;
constexpr int kTabChar = 9, kCtrlY = 25;  // as typed; INPSTR returns Tab as kTab
constexpr int kTab = 2009;

// Function and cursor keys: 1000 + scan code.
constexpr int function(uint8_t scanCode) { return 1000 + scanCode; }
constexpr int kUp = function(scan::kUp), kDown = function(scan::kDown), kPgUp = function(scan::kPgUp),
              kPgDn = function(scan::kPgDn);
constexpr int kF1 = function(scan::kF1), kF2 = function(scan::kF2), kF3 = function(scan::kF3), kF4 = function(scan::kF4),
              kF5 = function(scan::kF5), kF6 = function(scan::kF6), kF7 = function(scan::kF7), kF8 = function(scan::kF8),
              kF9 = function(scan::kF9), kF10 = function(scan::kF10);
constexpr int kAltF1 = function(scan::kAltF1);

// Alt + letter and Ctrl + cursor keys: 2000 + scan code.
constexpr int alt(uint8_t scanCode) { return 2000 + scanCode; }
constexpr int kAltQ = alt(scan::kAltQ), kAltR = alt(scan::kAltR), kAltI = alt(scan::kAltI), kAltP = alt(scan::kAltP);
constexpr int kAltS = alt(scan::kAltS), kAltD = alt(scan::kAltD), kAltF = alt(scan::kAltF), kAltG = alt(scan::kAltG);
constexpr int kAltC = alt(scan::kAltC), kAltB = alt(scan::kAltB), kAltM = alt(scan::kAltM);
}  // namespace key

}  // namespace kobr
