#pragma once
// Screens written as tables: each piece of text with its place and its colour, so a screen
// reads row by row as it appears.
#include <initializer_list>
#include <string>
#include <string_view>

#include "screen/screen.h"
#include "shell/machine.h"

namespace kobr {

// Colours by role: the scheme's colours, or the fixed ones many screens use.
enum class Ink {
  Text,    // textColor on black
  Prompt,  // promptColor on black
  Accent,  // accentColor on black
  Bright,  // 15 on black: key letters, labels, values
  Blink,   // 31 on black: arrows and progress words
  Grey,    // 7 on black
  Field,   // fieldForeground on fieldBackground
};

struct Piece {
  int row;  // 0: go on at the cursor
  int col;
  Ink ink;
  std::string_view text;
};

inline void setInk(Screen& scr, const ColourScheme& c, Ink ink) {
  switch (ink) {
    case Ink::Text: scr.setColor(c.textColor, 0); break;
    case Ink::Prompt: scr.setColor(c.promptColor, 0); break;
    case Ink::Accent: scr.setColor(c.accentColor, 0); break;
    case Ink::Bright: scr.setColor(15, 0); break;
    case Ink::Blink: scr.setColor(31, 0); break;
    case Ink::Grey: scr.setColor(7, 0); break;
    case Ink::Field: scr.setColor(c.fieldForeground, c.fieldBackground); break;
  }
}

inline void printPieces(Screen& scr, const ColourScheme& c, std::initializer_list<Piece> pieces) {
  for (const Piece& p : pieces) {
    if (p.row != 0) scr.locate(p.row, p.col);
    setInk(scr, c, p.ink);
    scr.printText(p.text);
  }
}

inline std::string trimRight(std::string s) {
  const size_t e = s.find_last_not_of(' ');
  s.erase(e == std::string::npos ? 0 : e + 1);
  return s;
}

inline std::string upperCase(std::string s) {
  for (char& ch : s)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return s;
}

inline std::string padRight(std::string s, size_t width) {
  if (s.size() < width) s.resize(width, ' ');
  return s;
}

}  // namespace kobr
