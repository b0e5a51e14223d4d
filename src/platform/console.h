#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace kobr {

constexpr int kRows = 25;
constexpr int kCols = 80;

// One whole screen: 2000 cells of (character, attribute), 4000 bytes, row by row, as in
// text video memory. Screen files and report frames are plain copies of this.
using ScreenImage = std::array<uint8_t, kRows * kCols * 2>;

inline int cellOffset(int row, int col) { return ((row - 1) * kCols + (col - 1)) * 2; }

// A key as the PC keyboard gives it: an ordinary character (ch != 0), or ch == 0 and a scan code.
struct DosKey {
  uint8_t ch = 0;
  uint8_t scan = 0;
  bool extended() const { return ch == 0; }
  bool operator==(const DosKey&) const = default;
};

// How a failed test shows a key: "F1", "Alt-P", "Ctrl-Left", "Enter", "'a'", "scan 76" for a
// code no key has (GoogleTest finds it beside the type).
void PrintTo(const DosKey& k, std::ostream* os);

// The PC keyboard's scan codes: DosKey::scan of an extended key, and readChar()'s second byte.
// Every key the terminal decoder, the key scripts and the screens tell apart is named here.
namespace scan {
constexpr uint8_t kCtrlAt = 3;  // Ctrl+@ (Ctrl+Space)
constexpr uint8_t kAltBackspace = 14, kShiftTab = 15, kAltEnter = 28;
// Alt + letter or punctuation: the scan code of that key, row by row.
constexpr uint8_t kAltQ = 16, kAltW = 17, kAltE = 18, kAltR = 19, kAltT = 20, kAltY = 21, kAltU = 22, kAltI = 23, kAltO = 24,
                  kAltP = 25, kAltLeftBracket = 26, kAltRightBracket = 27;
constexpr uint8_t kAltA = 30, kAltS = 31, kAltD = 32, kAltF = 33, kAltG = 34, kAltH = 35, kAltJ = 36, kAltK = 37, kAltL = 38,
                  kAltSemicolon = 39, kAltQuote = 40, kAltBackquote = 41, kAltBackslash = 43;
constexpr uint8_t kAltZ = 44, kAltX = 45, kAltC = 46, kAltV = 47, kAltB = 48, kAltN = 49, kAltM = 50, kAltComma = 51,
                  kAltPeriod = 52, kAltSlash = 53;
constexpr uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65, kF8 = 66, kF9 = 67, kF10 = 68;
constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kPadMinus = 74, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80,
                  kPgDn = 81, kIns = 82, kDel = 83;
constexpr uint8_t kShiftF1 = 84, kShiftF2 = 85, kShiftF3 = 86, kShiftF4 = 87, kShiftF5 = 88, kShiftF6 = 89, kShiftF7 = 90,
                  kShiftF8 = 91, kShiftF9 = 92, kShiftF10 = 93;
constexpr uint8_t kCtrlF1 = 94, kCtrlF2 = 95, kCtrlF3 = 96, kCtrlF4 = 97, kCtrlF5 = 98, kCtrlF6 = 99, kCtrlF7 = 100,
                  kCtrlF8 = 101, kCtrlF9 = 102, kCtrlF10 = 103;
constexpr uint8_t kAltF1 = 104, kAltF2 = 105, kAltF3 = 106, kAltF4 = 107, kAltF5 = 108, kAltF6 = 109, kAltF7 = 110,
                  kAltF8 = 111, kAltF9 = 112, kAltF10 = 113;
constexpr uint8_t kCtrlPrtSc = 114, kCtrlLeft = 115, kCtrlRight = 116, kCtrlEnd = 117, kCtrlPgDn = 118, kCtrlHome = 119;
constexpr uint8_t kAlt1 = 120, kAlt2 = 121, kAlt3 = 122, kAlt4 = 123, kAlt5 = 124, kAlt6 = 125, kAlt7 = 126, kAlt8 = 127,
                  kAlt9 = 128, kAlt0 = 129, kAltMinus = 130, kAltEquals = 131;
constexpr uint8_t kCtrlPgUp = 132;
constexpr uint8_t kF11 = 133, kF12 = 134, kShiftF11 = 135, kShiftF12 = 136, kCtrlF11 = 137, kCtrlF12 = 138, kAltF11 = 139,
                  kAltF12 = 140;
constexpr uint8_t kCtrlUp = 141, kCtrlDown = 145, kCtrlIns = 146, kCtrlDel = 147;
constexpr uint8_t kAltHome = 151, kAltUp = 152, kAltPgUp = 153, kAltLeft = 155, kAltRight = 157, kAltEnd = 159,
                  kAltDown = 160, kAltPgDn = 161, kAltIns = 162, kAltDel = 163;

// Alt with a letter (either case): its key's scan code; 0 for anything else.
constexpr uint8_t altLetter(char c) {
  constexpr const char* kRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  constexpr uint8_t kFirst[] = {kAltQ, kAltA, kAltZ};
  const char up = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  for (int r = 0; r < 3; ++r)
    for (int i = 0; kRows[r][i]; ++i)
      if (kRows[r][i] == up) return static_cast<uint8_t>(kFirst[r] + i);
  return 0;
}
static_assert(altLetter('p') == kAltP && altLetter('L') == kAltL && altLetter('m') == kAltM);
// Alt with a digit key, 1 .. 9 and 0 as they lie on the keyboard.
constexpr uint8_t altDigit(int d) { return d == 0 ? kAlt0 : static_cast<uint8_t>(kAlt1 + d - 1); }
}  // namespace scan

struct Cursor {
  int row = 1, col = 1;
  bool visible = false;
  int firstLine = 6, lastLine = 7;  // scan lines of the cell
};

// Thrown by a scripted console when its keys are used up: the run ends there.
struct KeysExhausted {};

// The display and keyboard. All drawing goes into cells(); flush() shows it.
class Console {
 public:
  virtual ~Console() = default;
  ScreenImage& cells() { return cells_; }
  const ScreenImage& cells() const { return cells_; }
  Cursor& cursor() { return cursor_; }
  const Cursor& cursor() const { return cursor_; }

  virtual bool isColorDisplay() const = 0;
  virtual void flush() = 0;  // bring the display up to date
  // A waiting key, or none at once; a key whose bytes are still coming (a lone Esc byte
  // among them) is waited for first, at most the Esc timeout, so a loop that polls sees it.
  virtual std::optional<DosKey> pollKey() = 0;
  virtual DosKey waitKey() = 0;  // blocks; shows the screen first
  virtual void beep() = 0;
  virtual Clock& clock() = 0;
  // Around a command that writes to the real terminal (the command runner).
  virtual void suspend() {}
  virtual void resume() {}

  // False only when the console knows that a poll now would find no key, so a caller that
  // polls in a tight loop may skip the call; a console that cannot tell says true.
  bool keyMayBeWaiting() const { return keyMayBeWaiting_; }

  uint8_t charAt(int row, int col) const { return cells_[cellOffset(row, col)]; }
  uint8_t attrAt(int row, int col) const { return cells_[cellOffset(row, col) + 1]; }
  // Characters row, col .. col+len-1 as a string (tests and tools).
  std::string textAt(int row, int col, int len) const;

 protected:
  Console() { clearCells(); }
  void clearCells();
  void setKeyMayBeWaiting(bool may) { keyMayBeWaiting_ = may; }

 private:
  ScreenImage cells_{};
  bool keyMayBeWaiting_ = true;
  Cursor cursor_{};
};

// Keys from a script, the screen in memory, a fake clock: whole flows run in milliseconds. The
// program runs on it for KOBR_KEYS; the tests, benchmarks and fuzz targets drive it too. A wait
// with no key left throws KeysExhausted.
// - typedAhead: a poll takes the script's next key, as if it had been typed ahead. Without it
//   polls find nothing and every key is for a wait (so answers given by onWait keep their order).
// - onWait, and the hook given to pollWith: asked first; a key they give is taken instead of the
//   script's next one (an answer to what is on the screen, or keys made up on the spot).
// - keepScreens: a copy of the screen each time it is shown (every flush and every wait), so
//   screens that stand only for a pause can be checked after they are gone.
// - handOvers: "suspend resume " for each time the terminal was handed to a command.
class HeadlessConsole final : public Console {
 public:
  using KeyHook = std::function<std::optional<DosKey>()>;

  explicit HeadlessConsole(bool color = true, bool typedAhead = true);
  // Appends keys written in the key-script language (see parseKeyScript).
  void type(const std::string& script);
  void pushKey(DosKey k);
  size_t keysLeft() const { return keys_.size() - next_; }
  void dropKeys();  // the script's keys left are never read
  // A hook that may make up a key at each poll. Set through here, not as a member, because
  // with one set the console can no longer tell that a poll would find nothing.
  void pollWith(KeyHook hook);

  KeyHook onWait;
  bool keepScreens = false;
  std::vector<ScreenImage> shown;
  std::string handOvers;

  bool isColorDisplay() const override { return color_; }
  void setColorDisplay(bool c) { color_ = c; }
  void flush() override;
  std::optional<DosKey> pollKey() override;
  DosKey waitKey() override;
  void beep() override { ++beeps_; }
  Clock& clock() override { return clock_; }
  void suspend() override { handOvers += "suspend "; }
  void resume() override { handOvers += "resume "; }
  FakeClock& fakeClock() { return clock_; }
  int beeps() const { return beeps_; }
  // A whole screen as 25 lines of text (CP437 bytes kept as bytes), for test messages.
  std::string dump() const;

 private:
  void keysChanged();

  bool color_;
  bool typedAhead_;
  KeyHook onPoll_;
  std::vector<DosKey> keys_;
  size_t next_ = 0;
  int beeps_ = 0;
  FakeClock clock_;
};

// The key-script language: UTF-8 text whose plain characters are typed, with names in
// angle brackets for other keys: <Enter> <Esc> <Tab> <BS> <Up> <Down> <Left> <Right> <Home>
// <End> <PgUp> <PgDn> <Ins> <Del> <F1>..<F10> <S-F1>.. <C-F1>.. <A-F1>.. <A-x> <C-Left>
// <C-Right> <C-Home> <C-End> <C-PgUp> <C-PgDn> <S-Tab> <A-1>..<A-0> <C-y> (Ctrl+letter) <lt>
// (a literal "<"). Line breaks are layout only; other characters are typed as their code
// page 437 byte.
// Throws std::invalid_argument on an unknown name.
std::vector<DosKey> parseKeyScript(const std::string& script);

}  // namespace kobr
