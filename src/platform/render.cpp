#include "platform/render.h"

#include <algorithm>

#include "platform/cp437.h"

namespace kobr {

namespace {

// PC colour number (0-7) to the ANSI colour of the same look.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// How a monochrome adapter shows an attribute.
enum MonoStyle { kBold = 1, kUnderline = 2, kReverse = 4, kBlink = 8, kInvisible = 16 };

int monoStyle(uint8_t attr) {
  const int fg = attr & 15, bg = (attr >> 4) & 7;
  if ((attr & 0x77) == 0) return kInvisible;  // black on black shows nothing
  int s = 0;
  if (fg & 8) s |= kBold;
  if ((fg & 7) == 1) s |= kUnderline;
  if (bg == 7) s |= kReverse;
  if (attr & 0x80) s |= kBlink;
  return s;
}

void appendNumber(int n, std::string& out) { out += std::to_string(n); }

// Designations of the first character set: the ordinary one and the line-drawing one.
constexpr char kOrdinarySet[] = "\x1b(B";
constexpr char kLineDrawingSet[] = "\x1b(0";

}  // namespace

void ScreenRenderer::invalidate() {
  valid_ = false;
  sgrKnown_ = false;
  posKnown_ = false;
  visibleSent_ = -1;
  styleSent_ = -1;
}

int ScreenRenderer::cursorStyle(int firstLine, int lastLine, bool color) {
  if (firstLine & 0x20) return 0;  // the PC hides the cursor with bit 5 of the first line
  const int lines = color ? 8 : 14;
  const int first = firstLine & 0x1F, last = lastLine & 0x1F;
  if (first > last || (last - first + 1) * 2 >= lines) return 1;  // blinking block
  if (last >= lines - 2) return 3;                                // blinking underline
  return 5;                                                       // blinking bar
}

void ScreenRenderer::appendAttribute(uint8_t attr, std::string& out) {
  if (!color_) {
    const int s = monoStyle(attr);
    if (sgrKnown_ && monoStyle(sgrAttr_) == s) return;
    out += "\x1b[0";
    if (s & kBold) out += ";1";
    if (s & kUnderline) out += ";4";
    if (s & kBlink) out += ";5";
    if (s & kReverse) out += ";7";
    out += 'm';
  } else {
    if (sgrKnown_ && sgrAttr_ == attr) return;
    const int fg = attr & 15, bg = (attr >> 4) & 7;
    const bool blink = attr & 0x80;
    const int oldFg = sgrAttr_ & 15, oldBg = (sgrAttr_ >> 4) & 7;
    const bool oldBlink = sgrAttr_ & 0x80;
    out += "\x1b[";
    bool first = true;
    auto part = [&](int n) {
      if (!first) out += ';';
      appendNumber(n, out);
      first = false;
    };
    if (!sgrKnown_) {
      part(0);
      if (blink) part(5);
    } else if (blink != oldBlink) {
      part(blink ? 5 : 25);
    }
    if (!sgrKnown_ || fg != oldFg) part(fg < 8 ? 30 + kAnsi[fg] : 90 + kAnsi[fg - 8]);
    if (!sgrKnown_ || bg != oldBg) part(40 + kAnsi[bg]);
    out += 'm';
  }
  sgrAttr_ = attr;
  sgrKnown_ = true;
}

void ScreenRenderer::moveTo(int row, int col, std::string& out) {
  if (posKnown_ && row == row_ && col == col_) return;
  out += "\x1b[";
  if (posKnown_ && row == row_) {  // same row: column only
    appendNumber(col, out);
    out += 'G';
  } else {
    appendNumber(row, out);
    if (col != 1) {
      out += ';';
      appendNumber(col, out);
    }
    out += 'H';
  }
  row_ = row;
  col_ = col;
  posKnown_ = true;
}

bool ScreenRenderer::plainByte(uint8_t ch) const {
  if (charset_ == TerminalCharset::Utf8) return ch >= 0x20 && ch < 0x7F;
  return cp437ToAscii(ch).lineDrawing == lineDrawing_;
}

void ScreenRenderer::endLineDrawing(std::string& out) {
  if (!lineDrawing_) return;
  out += kOrdinarySet;
  lineDrawing_ = false;
}

void ScreenRenderer::appendCell(uint8_t ch, uint8_t attr, std::string& out) {
  appendAttribute(attr, out);
  if (!color_ && monoStyle(attr) == kInvisible) ch = ' ';
  if (charset_ == TerminalCharset::Utf8) {
    out += cp437ToUtf8(ch);
  } else {
    const AsciiGlyph g = cp437ToAscii(ch);
    // Every other character goes out in the ordinary set, digits and signs too: terminals
    // differ in what the line-drawing set holds below 0x5F (tmux and the Linux console draw
    // "+ , - . 0" from it as arrows and a block).
    if (g.lineDrawing && !lineDrawing_) {
      out += kLineDrawingSet;
      lineDrawing_ = true;
    } else if (!g.lineDrawing) {
      endLineDrawing(out);
    }
    out += g.ch;
  }
  // Autowrap is off, so the last column keeps the cursor in place: its place is then unknown
  // to us as terminals differ there.
  if (++col_ > kCols) posKnown_ = false;
}

void ScreenRenderer::render(const ScreenImage& cells, const Cursor& cursor, std::string& out) {
  int changed = 0;
  if (valid_) {
    for (size_t i = 0; i < cells.size(); i += 2)
      if (cells[i] != sent_[i] || cells[i + 1] != sent_[i + 1]) ++changed;
  } else {
    changed = kRows * kCols;
    // A command may have left the line-drawing set in force.
    out += "\x1b[0m\x1b[2J";
    out += kOrdinarySet;
    lineDrawing_ = false;
    sgrKnown_ = false;
    posKnown_ = false;
  }
  // A big change is drawn with the cursor out of sight, so it does not run across the screen.
  if (changed > kCols && visibleSent_ != 0) {
    out += "\x1b[?25l";
    visibleSent_ = 0;
  }
  if (changed > 0) {
    for (int r = 1; r <= kRows; ++r) {
      for (int c = 1; c <= kCols; ++c) {
        const size_t i = static_cast<size_t>(cellOffset(r, c));
        if (valid_ && cells[i] == sent_[i] && cells[i + 1] == sent_[i + 1]) continue;
        // A short run of unchanged cells in the same colours costs less to send again than
        // a cursor movement.
        if (posKnown_ && row_ == r && c > col_ && c - col_ <= 3) {
          bool cheap = true;
          for (int g = col_; g < c && cheap; ++g) {
            const size_t j = static_cast<size_t>(cellOffset(r, g));
            cheap =
                plainByte(cells[j]) && (color_ ? cells[j + 1] == sgrAttr_ : monoStyle(cells[j + 1]) == monoStyle(sgrAttr_));
          }
          if (cheap && sgrKnown_)
            for (int g = col_; g < c; ++g) {
              const size_t j = static_cast<size_t>(cellOffset(r, g));
              appendCell(cells[j], cells[j + 1], out);
            }
        }
        moveTo(r, c, out);
        appendCell(cells[i], cells[i + 1], out);
      }
    }
    endLineDrawing(out);
    sent_ = cells;
    valid_ = true;
  }

  const int style = cursorStyle(cursor.firstLine, cursor.lastLine, color_);
  const bool show = cursor.visible && style != 0;
  if (show) {
    if (style != styleSent_) {
      if (linuxCursor_) {
        // Full block, underline, or the lower half for the thin middle shapes.
        out += style == 1 ? "\x1b[?6c" : style == 3 ? "\x1b[?2c" : "\x1b[?4c";
      } else {
        out += "\x1b[";
        appendNumber(style, out);
        out += " q";
      }
      styleSent_ = style;
    }
    moveTo(std::clamp(cursor.row, 1, kRows), std::clamp(cursor.col, 1, kCols), out);
    if (visibleSent_ != 1) {
      out += "\x1b[?25h";
      visibleSent_ = 1;
    }
  } else if (visibleSent_ != 0) {
    out += "\x1b[?25l";
    visibleSent_ = 0;
  }
}

void ScreenRenderer::paintRows(const ScreenImage& cells, int lastRow, std::string& out) {
  sgrKnown_ = false;
  for (int r = 1; r <= std::min(lastRow, kRows); ++r) {
    posKnown_ = false;
    moveTo(r, 1, out);
    for (int c = 1; c <= kCols; ++c) {
      const size_t i = static_cast<size_t>(cellOffset(r, c));
      appendCell(cells[i], cells[i + 1], out);
    }
  }
  endLineDrawing(out);
  out += "\x1b[0m";
  sgrKnown_ = false;
  posKnown_ = false;
}

}  // namespace kobr
