#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace kobr {

// The frame lines of a window.
enum class Border {
  Blank = 0,            // no lines: the frame cells are blanks
  Single = 1,           // single lines all round
  Double = 2,           // double lines all round
  DoubleSides = 3,      // double sides, single top and bottom
  DoubleTopBottom = 4,  // double top and bottom, single sides (also any other style number)
};

// The console operations and drawing primitives every screen is built from. Rows and
// columns count from 1. Text output writes at the cursor in the current colour.
class Screen {
 public:
  explicit Screen(Console& con) : con_(con) {}
  Console& console() { return con_; }
  const Console& console() const { return con_; }

  // --- console operations ---
  void locate(int row, int col);
  void locate(int row, int col, bool visible);
  void locate(int row, int col, bool visible, int firstLine, int lastLine);
  void showCursor(bool visible);
  void cursorShape(int firstLine, int lastLine);
  int cursorRow() const { return con_.cursor().row; }
  int cursorCol() const { return con_.cursor().col; }

  void setColor(int foreground);
  void setColor(int foreground, int background);
  int foreground() const { return fg_; }
  int background() const { return bg_; }

  void printText(std::string_view text);       // advances the cursor, wraps past column 80
  void printLine(std::string_view text = {});  // ... and ends with a line break
  void printNumber(double value);              // " 12 " / "-12 ": sign place, digits, blank
  void printNumber(long long value);
  void printNumber(int value) { printNumber(static_cast<long long>(value)); }
  void clearScreen();
  // Text and colour at a place in one call: locate + setColor + printText.
  void put(int row, int col, int foreground, int background, std::string_view text);

  // A waiting key or nothing, at once. Cheap when the console can tell that nothing waits:
  // loops poll once per item they look at.
  std::optional<DosKey> pollKey() {
    if (!keyMayBeWaiting()) return std::nullopt;
    return takeWaitingKey();
  }
  // False when a poll now would certainly find nothing (see Console::keyMayBeWaiting).
  bool keyMayBeWaiting() const { return pendingScan_ || con_.keyMayBeWaiting(); }
  DosKey waitKey();    // waits for one key
  uint8_t readChar();  // one character; an extended key reads as 0, then its scan code
  void beep();

  // --- primitives ---
  void drawWindow(int left, int top, int right, int bottom, std::string_view title, Border border, int windowEffect,
                  int foreground, int background, int page = 0);
  void saveScreen(ScreenImage& image, int page = 0, int noWait = 0) const;
  void restoreScreen(const ScreenImage& image, int page = 0, int noWait = 0);
  bool isColorDisplay() const { return con_.isColorDisplay(); }
  void writeBanner(std::string_view text, std::string_view fillText, int row, int col, int attribute);
  void waitSeconds(int n);

  // Raw cell access for code that writes cells without moving the cursor.
  void writeCell(int row, int col, uint8_t ch, uint8_t attr);
  void writeCells(int row, int col, std::string_view text, uint8_t attr);
  uint8_t attribute() const;  // attribute of the current colour

 private:
  void putChar(uint8_t ch);
  std::optional<DosKey> takeWaitingKey();
  void scrollUp();

  Console& con_;
  int fg_ = 7;
  int bg_ = 0;
  std::optional<uint8_t> pendingScan_;
};

// (background AND 15) x 16 + (foreground AND 15), plus 128 when bit 4 of the foreground is set.
int makeAttribute(int foreground, int background);
// The attribute text output and windows use: the background limited to 0..7.
uint8_t textAttribute(int foreground, int background);

// A number printed as text: sign place (blank or "-"), the digits, one blank.
std::string numberText(double value);
std::string numberText(long long value);

// The 8 x 8 patterns of characters 0..127 (bit 7 of each byte is the leftmost cell).
extern const uint8_t kBannerFont[128][8];

}  // namespace kobr
