#pragma once
#include <array>
#include <cstdint>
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
  virtual void flush() = 0;                         // bring the display up to date
  // A waiting key, or none at once; a key whose bytes are still coming (a lone Esc byte
  // among them) is waited for first, at most the Esc timeout, so a loop that polls sees it.
  virtual std::optional<DosKey> pollKey() = 0;
  virtual DosKey waitKey() = 0;                     // blocks; shows the screen first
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

// Keys from a script, the screen in memory, a fake clock: whole flows run in milliseconds.
class HeadlessConsole final : public Console {
 public:
  explicit HeadlessConsole(bool color = true) : color_(color) { setKeyMayBeWaiting(false); }
  // Appends keys written in the key-script language (see parseKeyScript).
  void type(const std::string& script);
  void pushKey(DosKey k);
  size_t keysLeft() const { return keys_.size() - next_; }

  bool isColorDisplay() const override { return color_; }
  void setColorDisplay(bool c) { color_ = c; }
  void flush() override {}
  std::optional<DosKey> pollKey() override;
  DosKey waitKey() override;
  void beep() override { ++beeps_; }
  Clock& clock() override { return clock_; }
  FakeClock& fakeClock() { return clock_; }
  int beeps() const { return beeps_; }
  // A whole screen as 25 lines of text (CP437 bytes kept as bytes), for test messages.
  std::string dump() const;

 private:
  bool color_;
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
