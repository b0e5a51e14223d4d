// The module error boxes: one pattern, six settings rows.
#include "shell/errors.h"

#include <array>

#include "help/help.h"
#include "shell/machine.h"
#include "shell/shell.h"

namespace kobr {

namespace {

constexpr MessageColour kPrompt = MessageColour::Prompt;
constexpr MessageColour kWhite = MessageColour::BrightWhite;
constexpr KeyRule kUpper = KeyRule::UpperCase;
constexpr KeyRule kSix = KeyRule::ListedSix;

// Every box: drawWindow border style 3, no effect, accentColor on 0, no title.
// clang-format off
constexpr std::array<ErrorBoxSettings, 6> kBoxes = {{
  // module            header                                  inside t, l,  b,  r   header   arrow    message  choices  3rd  keys    whole  help
  {Module::Main,     "[K.O.B.R. MAIN MODULE ERROR]",         21, 22, 23, 62,     20, 23,  22, 23,  kPrompt, 24, 29,  'M', kUpper, false, false},
  {Module::DataFile, "[KOBRFILE SUB-MODULE ERROR]",          21, 22, 23, 62,     20, 23,  22, 23,  kWhite,  24, 29,  'N', kUpper, false, false},
  {Module::Register, "[KOBR INPUT/EDIT SUB-MODULE ERROR]",   21, 22, 23, 62,     20, 23,  22, 23,  kWhite,  24, 29,  'N', kUpper, false, false},
  {Module::Report,   "[KOBRPRNT SUB-MODULE ERROR]",          21, 22, 23, 62,     20, 23,  22, 23,  kWhite,  24, 29,  'N', kUpper, false, false},
  {Module::Help,     "[HELPTEXT SUB-MODULE ERROR]",          22,  3, 24, 48,     21,  4,  23,  4,  kPrompt, 25, 12,  'N', kSix,   true,  false},
  {Module::Input,    "[INPUT STRING SUB-MODULE ERROR]",      21, 22, 23, 62,     20, 23,  22, 23,  kPrompt, 24, 29,  'N', kSix,   true,  true},
}};
// clang-format on

constexpr uint8_t kAltF1Scan = 104;

// "(R)etry or (M)enu or (S)top" / "(R)etry or (N)ext or (S)top", key letters in 15.
void writeChoices(Screen& scr, const ErrorBoxSettings& s, int textColor) {
  const bool menu = s.thirdKey == 'M';
  scr.locate(s.choicesRow, s.choicesCol);
  auto plain = [&](const char* t) { scr.setColor(textColor, 0); scr.printText(t); };
  auto key = [&](const char* t) { scr.setColor(15, 0); scr.printText(t); };
  plain("(");
  key("R");
  plain(")etry or (");
  key(menu ? "M" : "N");
  plain(menu ? ")enu or (" : ")ext or (");
  key("S");
  plain(")top");
}

// Waits for a whole key: a waiting one at once, else blocks until one comes.
DosKey nextKey(Screen& scr) {
  if (auto k = scr.pollKey()) return *k;
  return scr.waitKey();
}

uint8_t upper(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c; }

}  // namespace

const ErrorBoxSettings& errorBoxSettings(Module module) { return kBoxes[static_cast<size_t>(module)]; }

ErrorChoice showErrorBox(Machine& m, Module module, int code, int location) {
  const ErrorBoxSettings& s = errorBoxSettings(module);
  Screen& scr = m.scr;
  const ColourScheme& c = m.colours;

  const int row = scr.cursorRow(), col = scr.cursorCol();
  const int fg = scr.foreground(), bg = scr.background();
  ScreenImage saved{};
  scr.saveScreen(saved);

  scr.beep();
  scr.drawWindow(s.insideLeft, s.insideTop, s.insideRight, s.insideBottom, "", 3, 0, c.accentColor, 0);
  scr.put(s.headerRow, s.headerCol, 15, 0, s.header);
  scr.put(s.arrowRow, s.arrowCol, 31, 0, "--->");
  scr.setColor(s.messageColour == MessageColour::Prompt ? c.promptColor : 15, 0);
  scr.printText(numberText(static_cast<long long>(location)));
  scr.printText("/");
  scr.printText(errorMessage(module, code));
  writeChoices(scr, s, c.textColor);

  auto putBack = [&](bool restore) {
    if (restore) scr.restoreScreen(saved);
    scr.locate(row, col);
    scr.setColor(fg, bg);
  };

  for (;;) {
    uint8_t key = 0;
    if (s.wholeKeys) {
      const DosKey k = nextKey(scr);
      if (s.helpKey && k.extended() && k.scan == kAltF1Scan) {
        showHelpNotes(m, "ERRORMES.HLP", c.accentColor, c.textColor, c.promptColor, c.frameColor);
        continue;  // the box waits on, choices not rewritten
      }
      key = k.ch;  // an extended key reads as 0: matches nothing
    } else {
      key = scr.readChar();
    }
    // Upper-casing any letter, or just the three lower-case forms the box lists: the same
    // answers either way, since only R, N (M) and S count.
    if (s.keys == KeyRule::UpperCase || key == 'r' || key == 'n' || key == 's') key = upper(key);

    if (key == 'R') {
      putBack(true);
      return ErrorChoice::Retry;
    }
    if (key == 'S') return ErrorChoice::Stop;
    if (s.thirdKey == 'M' && key == 'M') {
      putBack(false);  // the main menu redraws the screen
      return ErrorChoice::Menu;
    }
    if (s.thirdKey == 'N' && key == 'N') {
      putBack(true);
      return ErrorChoice::Next;
    }
    writeChoices(scr, s, c.textColor);
  }
}

void stopProgram(Machine& m, Module) {
  m.dos.closeAll();
  COMPSTOP(m, m.colours.promptColor, m.colours.accentColor);
}

ErrorChoice handleError(Machine& m, Module module, int code, int location) {
  const ErrorChoice choice = showErrorBox(m, module, code, location);
  if (choice == ErrorChoice::Menu) throw BackToMainMenu{};
  if (choice == ErrorChoice::Stop) stopProgram(m, module);
  return choice;
}

}  // namespace kobr
