// The error boxes: one pattern, one settings row a box.
#include "core/errors.h"

#include <cmath>
#include <iterator>

#include "core/compstop.h"
#include "core/keys.h"
#include "core/machine.h"
#include "core/strings.h"
#include "core/text.h"

namespace kobr {

namespace {

// Where a box stands: at fixed columns, or centred on its message (left column
// (80 - L) / 2 - 8, right column left + L + 12, a half to the even neighbour).
enum class Place { Fixed, Centred };
// How the box compares a key: upper-cased before comparing, or only R r N n S s as read.
enum class Keys { UpperCase, ListedSix };
// How the box reads a key: characters (an extended key as 0 then its scan code), whole keys
// (a waiting one at once, else blocking), or whole keys blocking.
enum class Read { Characters, WholeKeys, WaitKey };

struct BoxRow {
  const char* header;  // on the top frame line, 15 on 0
  Place place;
  int insideTop, insideLeft, insideBottom, insideRight;  // Centred: the columns are computed
  Border border;
  Ink frame;
  int headerRow, headerCol;  // Centred: the column is computed
  int arrowRow, arrowCol;    // "--->" in 31; Centred: left column + 1
  Ink message;
  const char* choices;  // nullptr: none, the box stands waitSeconds
  int choicesRow, choicesCol;
  Ink choicesInk;
  Keys keys;
  Read read;
  bool helpKey;     // Alt-F1 opens the help notes
  bool keepScreen;  // saved first, put back on Retry and Next
  int waitSeconds;
};

constexpr const char* kMenuChoices = "(~R~)etry or (~M~)enu or (~S~)top";
constexpr const char* kNextChoices = "(~R~)etry or (~N~)ext or (~S~)top";

constexpr Place kFixed = Place::Fixed, kCentred = Place::Centred;
constexpr Border kDS = Border::DoubleSides, kSingle = Border::Single;
constexpr Ink kAccent = Ink::Accent, kFrame = Ink::Frame, kPrompt = Ink::Prompt, kBright = Ink::Bright, kText = Ink::Text,
              kGrey = Ink::Grey;
constexpr Keys kUpper = Keys::UpperCase, kSix = Keys::ListedSix;
constexpr Read kChars = Read::Characters, kWhole = Read::WholeKeys, kWait = Read::WaitKey;

// The module boxes first, in the order of Module, then the file-operation boxes in the order of
// FileBox.
// clang-format off
constexpr BoxRow kBoxes[] = {
  // header                                     place     inside t, l,  b,  r  border   frame    header  arrow   message  choices       at      in     keys    read    help   keep   wait
  {"[K.O.B.R. MAIN MODULE ERROR]",            kFixed,   21, 22, 23, 62,  kDS,    kAccent, 20, 23, 22, 23, kPrompt, kMenuChoices, 24, 29, kText, kUpper, kChars, false, true,  0},
  {"[KOBRFILE SUB-MODULE ERROR]",             kFixed,   21, 22, 23, 62,  kDS,    kAccent, 20, 23, 22, 23, kBright, kNextChoices, 24, 29, kText, kUpper, kChars, false, true,  0},
  {"[KOBR INPUT/EDIT SUB-MODULE ERROR]",      kFixed,   21, 22, 23, 62,  kDS,    kAccent, 20, 23, 22, 23, kBright, kNextChoices, 24, 29, kText, kUpper, kChars, false, true,  0},
  {"[KOBRPRNT SUB-MODULE ERROR]",             kFixed,   21, 22, 23, 62,  kDS,    kAccent, 20, 23, 22, 23, kBright, kNextChoices, 24, 29, kText, kUpper, kChars, false, true,  0},
  {"[HELPTEXT SUB-MODULE ERROR]",             kFixed,   22,  3, 24, 48,  kDS,    kAccent, 21,  4, 23,  4, kPrompt, kNextChoices, 25, 12, kText, kSix,   kWhole, false, true,  0},
  {"[INPUT STRING SUB-MODULE ERROR]",         kFixed,   21, 22, 23, 62,  kDS,    kAccent, 20, 23, 22, 23, kPrompt, kNextChoices, 24, 29, kText, kSix,   kWhole, true,  true,  0},
  // file operations
  {"[KOBR LOAD FILE E-CODE OPEN FILE ERROR]", kFixed,   21, 22, 23, 62,  kDS,    kAccent, 20, 23, 22, 23, kBright, kNextChoices, 24, 29, kText, kUpper, kWait,  false, false, 0},
  {"[BUDGET ECODE LOAD ERROR]",               kFixed,   21, 22, 23, 62,  kDS,    kAccent, 20, 23, 22, 23, kPrompt, kNextChoices, 24,  9, kGrey, kUpper, kChars, false, false, 0},
  {"[ERROR]",                                 kCentred, 21,  0, 23,  0,  kSingle, kFrame, 20,  0, 22,  0, kBright, nullptr,       0,  0, kText, kUpper, kChars, false, false, 3},
  {"[ERROR]",                                 kCentred, 21,  0, 23,  0,  kSingle, kFrame, 20,  0, 22,  0, kBright, nullptr,       0,  0, kText, kUpper, kChars, false, false, 0},
  {"[KOBREDIT SUB-MODULE FILE ECODE ERROR]",  kFixed,   22,  2, 24, 49,  kDS,    kAccent, 21,  3, 23,  3, kPrompt, kNextChoices, 25, 12, kText, kUpper, kWait,  false, true,  0},
};
// clang-format on
constexpr size_t kModuleBoxes = 6;
static_assert(std::size(kBoxes) == kModuleBoxes + 5);

// The frame, the header, the arrow and the message; the choices are written by the key loop.
void drawBox(Machine& m, const BoxRow& b, std::string_view message) {
  Screen& scr = m.scr;
  const ColourScheme& c = m.colours;
  int left = b.insideLeft, right = b.insideRight, headerCol = b.headerCol, arrowCol = b.arrowCol;
  if (b.place == Place::Centred) {
    const double len = static_cast<double>(message.size());
    left = roundHalfEven((80 - len) / 2 - 8);
    right = left + static_cast<int>(message.size()) + 12;
    headerCol = roundHalfEven((81 - len) / 2 - 8);
    arrowCol = left + 1;
  }
  const InkColour frame = inkColour(c, b.frame);
  scr.drawWindow(left, b.insideTop, right, b.insideBottom, "", b.border, 0, frame.foreground, frame.background);
  printPieces(scr, c,
              {{b.headerRow, headerCol, Ink::Bright, b.header},
               {b.arrowRow, arrowCol, Ink::Blink, "--->"},
               literal(b.message, message)});
}

// Waits for R, the third key (M or N) or S, rewriting the choices after any other key.
// Returns the choice and leaves the screen to the caller.
ErrorChoice askChoice(Machine& m, const BoxRow& b) {
  Screen& scr = m.scr;
  const ColourScheme& c = m.colours;
  const bool menu = b.choices == kMenuChoices;
  const auto writeChoices = [&] { printPieces(scr, c, {{b.choicesRow, b.choicesCol, b.choicesInk, b.choices}}); };
  writeChoices();
  for (;;) {
    uint8_t key = 0;
    if (b.read == Read::Characters) {
      key = scr.readChar();
    } else {
      DosKey k;
      if (b.read == Read::WaitKey) {
        k = scr.waitKey();
      } else if (auto waiting = scr.pollKey()) {
        k = *waiting;
      } else {
        k = scr.waitKey();
      }
      if (b.helpKey && k.extended() && k.scan == scan::kAltF1) {
        if (m.helpNotes) m.helpNotes(m, "ERRORMES.HLP", c.accentColor, c.textColor, c.promptColor, c.frameColor);
        continue;  // the box waits on, choices not rewritten
      }
      key = k.ch;  // an extended key reads as 0: matches nothing
    }
    // Upper-casing any letter, or just the three lower-case forms the box lists: the same
    // answers either way, since only R, N (M) and S count.
    if (b.keys == Keys::UpperCase || key == 'r' || key == 'n' || key == 's') key = upper(key);
    if (key == 'R') return ErrorChoice::Retry;
    if (key == 'S') return ErrorChoice::Stop;
    if (menu && key == 'M') return ErrorChoice::Menu;
    if (!menu && key == 'N') return ErrorChoice::Next;
    writeChoices();
  }
}

}  // namespace

ErrorChoice showErrorBox(Machine& m, Module module, int code, int location) {
  const BoxRow& b = kBoxes[static_cast<size_t>(module)];
  Screen& scr = m.scr;

  const int row = scr.cursorRow(), col = scr.cursorCol();
  const int fg = scr.foreground(), bg = scr.background();
  ScreenImage saved{};
  scr.saveScreen(saved);

  scr.beep();
  drawBox(m, b, numberText(static_cast<long long>(location)) + "/" + errorMessage(module, code));
  const ErrorChoice choice = askChoice(m, b);
  if (choice == ErrorChoice::Stop) return choice;
  // Menu leaves the screen: the main menu redraws it.
  if (choice != ErrorChoice::Menu) scr.restoreScreen(saved);
  scr.locate(row, col);
  scr.setColor(fg, bg);
  return choice;
}

ErrorChoice showFileBox(Machine& m, FileBox box, const std::string& message) {
  const BoxRow& b = kBoxes[kModuleBoxes + static_cast<size_t>(box)];
  ScreenImage saved{};
  if (b.keepScreen) m.scr.saveScreen(saved);
  m.scr.beep();
  drawBox(m, b, message);
  if (b.choices == nullptr) {
    if (b.waitSeconds > 0) m.scr.waitSeconds(b.waitSeconds);
    return ErrorChoice::Next;
  }
  const ErrorChoice choice = askChoice(m, b);
  if (choice == ErrorChoice::Stop) stopProgram(m, Module::Main);
  if (b.keepScreen) m.scr.restoreScreen(saved);
  return choice;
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
