#pragma once
#include <cstdint>
#include <string>

#include "platform/console.h"
#include "platform/cp437.h"

namespace kobr {

// Brings a terminal up to date with the cell buffer: only the cells that differ from what was
// last sent, colours as SGR changes against the terminal's current colour, then the cursor.
// The bytes go into a string so the caller can send them with one write. On a terminal
// without UTF-8 the frames come from the line-drawing set: only they are sent in it, the
// ordinary set is back before any other character, and every render (and every paintRows)
// ends with the ordinary set in force, so nothing else written is changed by it.
class ScreenRenderer {
 public:
  // linuxCursor: the Linux console, which sets the cursor's size with its own sequence
  // (CSI ? n c) and would print DECSCUSR's final letter.
  explicit ScreenRenderer(bool color, bool linuxCursor = false, TerminalCharset charset = TerminalCharset::Utf8)
      : color_(color), linuxCursor_(linuxCursor), charset_(charset) {}
  bool color() const { return color_; }

  // The terminal's contents are unknown (new, resized, written by a command): the next
  // render clears it and sends every cell.
  void invalidate();
  void render(const ScreenImage& cells, const Cursor& cursor, std::string& out);
  // Rows 1..lastRow once, each from column 1, ending in the terminal's normal colours; for
  // the last picture left on the normal screen. The cursor is left unknown.
  void paintRows(const ScreenImage& cells, int lastRow, std::string& out);

  // The SGR sequence that switches from the terminal's current colours to attr ("" when it
  // is already shown in them).
  void appendAttribute(uint8_t attr, std::string& out);
  // DECSCUSR shape for a cursor given as scan lines of the cell (0 when hidden by the lines).
  static int cursorStyle(int firstLine, int lastLine, bool color);

 private:
  void moveTo(int row, int col, std::string& out);
  void appendCell(uint8_t ch, uint8_t attr, std::string& out);
  // The cell goes out as one byte with the character set in force.
  bool plainByte(uint8_t ch) const;
  void endLineDrawing(std::string& out);

  bool color_;
  bool linuxCursor_;
  TerminalCharset charset_;
  bool lineDrawing_ = false;  // the line-drawing set is in force (Ascii only)
  ScreenImage sent_{};
  bool valid_ = false;
  bool sgrKnown_ = false;
  uint8_t sgrAttr_ = 0;
  bool posKnown_ = false;
  int row_ = 1, col_ = 1;
  int visibleSent_ = -1;  // -1 unknown, 0 hidden, 1 shown
  int styleSent_ = -1;
};

}  // namespace kobr
