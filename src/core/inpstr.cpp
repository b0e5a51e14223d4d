// INPSTR: the single-line field editor every answer of the program is typed through.
#include "core/inpstr.h"

#include <algorithm>
#include <string_view>

#include "core/core_steps.h"
#include "core/errors.h"
#include "core/machine.h"
#include "core/strings.h"

namespace kobr {

namespace {

enum class Mode { Overwrite, Insert, Delete };

// Cursor shapes (first, last scan line) per mode: colour cells have lines 0-7, mono 0-13.
struct Shape {
  int first, last;
};
//                                 overwrite  insert   delete
constexpr Shape kColourShapes[3] = {{6, 7}, {1, 7}, {3, 4}};
constexpr Shape kMonoShapes[3] = {{11, 12}, {1, 12}, {6, 7}};

// A field the screen cannot hold reaches the Input module box as this code.
constexpr int kCodeIllegalCall = 5;  // "Illegal function call"

std::string ltrim(std::string s) {
  const size_t b = s.find_first_not_of(' ');
  s.erase(0, b == std::string::npos ? s.size() : b);
  return s;
}

bool isBlank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// The four keys that end the edit in every mode, with their exit codes.
int navigationExit(const DosKey& k) {
  if (!k.extended()) return 0;
  switch (k.scan) {
    case scan::kUp:
    case scan::kDown:
    case scan::kPgUp:
    case scan::kPgDn: return key::function(k.scan);
    default: return 0;
  }
}

// Exit codes of the keys that end an edit in overwrite mode only (0: the key ends nothing).
int overwriteExit(const DosKey& k) {
  const int s = k.scan;
  using namespace scan;
  if (s >= kF1 && s <= kF10) return key::function(k.scan);
  if (s >= kShiftF1 && s <= kShiftF10) return key::function(k.scan);
  if (s >= kAltF1 && s <= kAltF10) return key::function(k.scan);
  if (s >= kAltQ && s <= kAltP) return key::alt(k.scan);
  if (s >= kAltA && s <= kAltL) return key::alt(k.scan);
  if (s >= kAltZ && s <= kAltM) return key::alt(k.scan);
  if (s == kCtrlLeft || s == kCtrlRight || s == kCtrlEnd || s == kCtrlHome) return key::alt(k.scan);
  return 0;
}

class FieldEditor {
 public:
  FieldEditor(Machine& m, std::string& text, std::string& carry, int& exitCode, int doneFg, int doneBg, int editFg,
              int editBg, int width, int row, int col, int autoExit, int wordWrap, int numeric, int dateMask)
      : scr_(m.scr), text_(text), carry_(carry), exit_(exitCode), doneFg_(doneFg), doneBg_(doneBg), editFg_(editFg),
        editBg_(editBg), width_(std::max(width, 1)), row_(row), col_(col), autoExit_(autoExit == 1),
        wordWrap_(wordWrap == 1), numeric_(numeric == 1), dateMask_(dateMask),
        shapes_(m.scr.isColorDisplay() ? kColourShapes : kMonoShapes) {}

  void run() {
    start();
    while (!done_) {
      const DosKey k = scr_.waitKey();
      switch (mode_) {
        case Mode::Overwrite: overwriteKey(k); break;
        case Mode::Insert: insertKey(k); break;
        case Mode::Delete: deleteKey(k); break;
      }
    }
    finish();
  }

 private:
  // ---- screen helpers ----
  uint8_t editAttr() const { return textAttribute(editFg_, editBg_); }

  void put(int offset, std::string_view s) { scr_.writeCells(row_, col_ + offset, s, editAttr()); }

  // The cursor at a cell of the field (offset from the first cell), kept on the screen.
  void cursorAt(int offset) {
    const int c = std::clamp(col_ + offset, 1, kCols);
    scr_.locate(std::clamp(row_, 1, kRows), c, true);
  }
  void placeCursor() {
    if (numeric_) cursorAt(width_ - 1);
    else cursorAt(cursorPos_);
  }
  void setShape(Mode m) {
    const Shape& s = shapes_[static_cast<int>(m)];
    scr_.cursorShape(s.first, s.last);
  }

  // The text, then blanks to the end of the field (a longer text shows whole).
  void drawText(uint8_t attr) {
    std::string s = text_;
    if (static_cast<int>(s.size()) < width_) s.resize(static_cast<size_t>(width_), ' ');
    scr_.writeCells(row_, col_, s, attr);
  }
  // An amount ends in the last cell; the cells to its left are blank. A stored amount wider
  // than the field was shown whole, past the field's end: once a shorter text replaces it,
  // those cells are blanked, so what shows is only the text Enter would return.
  void drawAmount(uint8_t attr) {
    std::string s = text_;
    if (static_cast<int>(s.size()) < width_) s.insert(0, static_cast<size_t>(width_) - s.size(), ' ');
    scr_.writeCells(row_, col_, s, attr);
    const int shown = static_cast<int>(s.size());
    if (drawnWidth_ > shown)
      scr_.writeCells(row_, col_ + shown, std::string(static_cast<size_t>(drawnWidth_ - shown), ' '),
                      textAttribute(doneFg_, doneBg_));
    drawnWidth_ = shown;
  }

  // ---- start and end ----
  void start() {
    mode_ = Mode::Overwrite;
    setShape(Mode::Overwrite);
    cursorPos_ = 0;
    text_ = trimRight(text_);
    const bool blank = text_.empty();
    scr_.showCursor(false);
    if (numeric_) {
      if (blank) {
        text_.assign(static_cast<size_t>(width_), ' ');
        put(0, text_);
      } else {
        // Right-aligned to the last cell; the cells to its left keep what the caller drew.
        const int len = static_cast<int>(text_.size());
        put(std::max(0, width_ - len), text_);
        drawnWidth_ = std::max(width_, len);
      }
    } else {
      if (blank) text_.assign(static_cast<size_t>(width_), ' ');
      drawText(editAttr());
      if (wordWrap_ && !autoExit_ && !blank) cursorPos_ = static_cast<int>(text_.size());
    }
    placeCursor();
  }

  void finish() {
    scr_.showCursor(false);
    const uint8_t attr = textAttribute(doneFg_, doneBg_);
    if (numeric_) {
      if (isBlank(text_)) text_.assign(static_cast<size_t>(width_), ' ');
      drawAmount(attr);
    } else {
      drawText(attr);
    }
    scr_.setColor(doneFg_, doneBg_);
  }

  void end(int code) {
    exit_ = code;
    done_ = true;
  }

  void endEnter() {
    setShape(Mode::Overwrite);
    text_ = trimRight(text_);
    carry_.clear();
    end(13);
  }

  // ---- overwrite mode ----
  void overwriteKey(const DosKey& k) {
    if (!k.extended()) {
      const int ch = k.ch;
      if (ch == key::kBackspace && !numeric_) return backspace();
      if (ch == key::kEnter) return endEnter();
      if (ch == key::kEsc) return end(key::kEsc);
      if (ch == key::kTabChar) return end(key::kTab);
      if (ch == key::kCtrlY && !numeric_) return cutToEnd();
      if (ch < 32) return;
      return typed(k);
    }
    const int s = k.scan;
    if (s >= scan::kCtrlF1 && s <= scan::kCtrlF10) return;
    if (s == scan::kCtrlPrtSc) return;
    if (s < scan::kAltQ || s > scan::kCtrlHome) return;  // includes Alt+digits
    if (int code = navigationExit(k)) return end(code);
    if (!numeric_) {
      switch (s) {
        case scan::kLeft: return moveLeft();
        case scan::kRight: return moveRight();
        case scan::kHome: cursorPos_ = 0; return placeCursor();
        case scan::kEnd: return moveEnd();
        case scan::kIns: return enterInsert();
        case scan::kDel: return enterDelete();
        default: break;
      }
    } else if (s == scan::kDel) {
      return clearAmount();
    }
    if (int code = overwriteExit(k)) return end(code);
    typed(k);
  }

  void moveLeft() {
    if (cursorPos_ > 0) --cursorPos_;
    placeCursor();
  }
  void moveRight() {
    if (cursorPos_ < width_) {
      ++cursorPos_;
      placeCursor();
    } else {
      scr_.beep();
      cursorAt(width_ - 1);
    }
  }
  void moveEnd() {
    cursorPos_ = std::min(static_cast<int>(trimRight(text_).size()), width_);
    placeCursor();
  }

  void backspace() {
    if (cursorPos_ > 0) {
      --cursorPos_;
      if (cursorPos_ < static_cast<int>(text_.size())) text_.erase(static_cast<size_t>(cursorPos_));
      // The cell left of the cursor and those after it no longer hold text.
      if (cursorPos_ < width_) put(cursorPos_, std::string(static_cast<size_t>(width_ - cursorPos_), ' '));
    }
    placeCursor();
  }

  void cutToEnd() {
    if (cursorPos_ < static_cast<int>(text_.size())) text_.erase(static_cast<size_t>(cursorPos_));
    drawText(editAttr());
    placeCursor();
  }

  void clearAmount() {
    text_.assign(static_cast<size_t>(width_), ' ');
    typedPart_.clear();
    put(0, text_);
    placeCursor();
  }

  // A key that reached the typing step: the full-field rules, then overwrite or amount entry.
  void typed(const DosKey& k) {
    const bool ext = k.extended();
    // Extended keys in a text field are never placed into the text and end no edit; a full
    // field still beeps at them as at any key.
    if (ext && !numeric_) {
      if (!wordWrap_ && !autoExit_ && cursorPos_ >= width_) beepOnLastCell();
      return;
    }
    const char ch = ext ? '\0' : static_cast<char>(k.ch);
    // In an amount field the cursor stays on the last cell; the rules count typed characters.
    const int pos = numeric_ ? static_cast<int>(typedPart_.size()) : cursorPos_;

    if (numeric_ && !autoExit_ && pos >= width_ - 1) return beepOnLastCell();  // 1
    if (!wordWrap_ && !autoExit_ && pos >= width_) return beepOnLastCell();    // 2
    if (numeric_ && !wordWrap_ && autoExit_ && pos >= width_ - 1) {            // 3
      std::string t = trimRight(text_ + (ext ? std::string() : std::string(1, ch)));
      text_ = trimRight(t.substr(0, std::min(t.size(), static_cast<size_t>(width_))));
      carry_.clear();
      return end(13);
    }
    if (!wordWrap_ && autoExit_ && pos >= width_ - 1) {  // 4
      std::string t = trimRight(leftPart() + ch);
      text_ = trimRight(t.substr(0, std::min(t.size(), static_cast<size_t>(width_))));
      carry_.clear();
      return end(13);
    }
    if (wordWrap_ && !autoExit_ && pos >= width_ - 1) return wrapWord(ext, ch);  // 5
    if (static_cast<int>(trimRight(text_).size()) > width_) return overflow();   // 6
    // A running-text field that also ends by itself (no screen asks for both) has no rule
    // for its last cell: beep there rather than type past the field.
    if (!numeric_ && pos >= width_) return beepOnLastCell();
    if (numeric_ && pos >= width_ - 1) return beepOnLastCell();  // the same for amounts

    if (numeric_) return amountChar(ext, ch);
    overwriteChar(ch);
  }

  void beepOnLastCell() {
    scr_.beep();
    cursorAt(width_ - 1);
  }

  std::string leftPart() const { return text_.substr(0, std::min(text_.size(), static_cast<size_t>(cursorPos_))); }

  // One character at the cursor; beyond the end of the text it joins the text's end (and is
  // shown there, so the screen keeps showing the text).
  void placeAtCursor(char ch) {
    if (cursorPos_ >= static_cast<int>(text_.size())) {
      text_ += ch;
      cursorPos_ = static_cast<int>(text_.size()) - 1;
    } else {
      text_[static_cast<size_t>(cursorPos_)] = ch;
    }
    if (cursorPos_ < width_) put(cursorPos_, std::string_view(&ch, 1));
    ++cursorPos_;
  }

  void overwriteChar(char ch) {
    placeAtCursor(ch);
    if (dateMask_ >= 1 && cursorPos_ < width_) {  // a mark never pushes the text past the field
      if (cursorPos_ == 2 || cursorPos_ == 5) placeAtCursor('-');
      else if (dateMask_ == 2 && cursorPos_ == 8) placeAtCursor(' ');
      else if (dateMask_ == 2 && cursorPos_ == 11) placeAtCursor(':');
    }
    placeCursor();
  }

  void amountChar(bool ext, char ch) {
    if (ext || ch < 42 || ch > 57 || ch == ',' || ch == '.') return;
    typedPart_ += ch;
    const size_t n = typedPart_.size();
    text_ = n >= 3 ? typedPart_.substr(0, n - 2) + "." + typedPart_.substr(n - 2) : "." + typedPart_;
    drawAmount(editAttr());
    placeCursor();
  }

  void overflow() {
    scr_.beep();
    const std::string word = std::string("OVERFLOW").substr(0, std::min<size_t>(8, static_cast<size_t>(width_)));
    put(0, word);
    scr_.waitSeconds(2);
    put(0, text_.substr(0, static_cast<size_t>(width_)));
    placeCursor();
    text_ = leftPart();
  }

  void wrapWord(bool ext, char ch) {
    cursorPos_ = static_cast<int>(text_.size());
    const std::string sofar = trimRight(text_);
    static constexpr std::string_view kPunctuation = "!\",-.:;?";
    if (ext || ch == ' ') {
      text_ = sofar;
      carry_.clear();
    } else if (kPunctuation.find(ch) != std::string_view::npos) {
      // On a line that is already full the mark starts the next line instead.
      const bool fits = static_cast<int>(sofar.size()) < width_;
      text_ = fits ? sofar + ch : sofar;
      carry_ = fits ? std::string() : std::string(1, ch);
    } else {
      const std::string line = sofar + ch + ' ';
      const size_t blank = line.rfind(' ', line.size() - 2);
      const size_t split = blank == std::string::npos ? 0 : blank + 1;
      carry_ = line.substr(split);
      text_ = line.substr(0, split);
    }
    text_ = ltrim(text_);
    end(13);
  }

  // ---- insert mode ----
  std::string withInsertions() const { return left_ + inserted_ + tail_; }

  void enterInsert() {
    if (cursorPos_ > static_cast<int>(text_.size())) cursorPos_ = static_cast<int>(text_.size());
    left_ = text_.substr(0, static_cast<size_t>(cursorPos_));
    inserted_.clear();
    tail_ = trimRight(text_.substr(static_cast<size_t>(cursorPos_)));
    mode_ = Mode::Insert;
    setShape(Mode::Insert);
    placeCursor();
  }

  void toOverwrite() {
    mode_ = Mode::Overwrite;
    setShape(Mode::Overwrite);
  }

  void insertKey(const DosKey& k) {
    if (int code = navigationExit(k)) {
      text_ = withInsertions();
      toOverwrite();
      return end(code);
    }
    if (!k.extended()) {
      const int ch = k.ch;
      if (ch == key::kEnter) {
        text_ = withInsertions();
        return endEnter();
      }
      if (ch == key::kBackspace) {
        text_ = withInsertions();
        toOverwrite();
        return backspace();
      }
      if (ch < 32) return;
      const int len = static_cast<int>(withInsertions().size());
      if (autoExit_ && !wordWrap_ && len >= width_ - 1) {
        inserted_ += static_cast<char>(ch);
        std::string t = trimRight(withInsertions());
        text_ = trimRight(t.substr(0, std::min(t.size(), static_cast<size_t>(width_))));
        carry_.clear();
        toOverwrite();
        return end(13);
      }
      if (len >= width_) {
        scr_.beep();
        return placeCursor();
      }
      inserted_ += static_cast<char>(ch);
      // The character and the tail from the cursor on: the tail moves one cell right.
      std::string shown = std::string(1, static_cast<char>(ch)) + tail_;
      if (cursorPos_ < width_) {
        shown.resize(std::min(shown.size(), static_cast<size_t>(width_ - cursorPos_)));
        put(cursorPos_, shown);
      }
      ++cursorPos_;
      return placeCursor();
    }
    switch (k.scan) {
      case scan::kLeft:
      case scan::kRight:
      case scan::kHome:
      case scan::kEnd:
        text_ = withInsertions();
        drawText(editAttr());
        toOverwrite();
        return overwriteKey(k);
      case scan::kIns:
        text_ = withInsertions();
        toOverwrite();
        return placeCursor();
      case scan::kDel: text_ = withInsertions(); return enterDelete();
      default: return;  // other extended keys, function and Alt keys do nothing here
    }
  }

  // ---- delete mode ----
  std::string afterDeletions() const { return left_ + tail_; }

  void enterDelete() {
    left_ = leftPart();
    tail_ = cursorPos_ < static_cast<int>(text_.size()) ? trimRight(text_.substr(static_cast<size_t>(cursorPos_))) : "";
    mode_ = Mode::Delete;
    setShape(Mode::Delete);
    deleteOne();  // the Del that starts the mode deletes at once
  }

  void deleteOne() {
    if (tail_.empty()) {
      scr_.beep();
      return placeCursor();
    }
    tail_.erase(0, 1);
    if (cursorPos_ < width_) {
      std::string shown = tail_ + ' ';
      shown.resize(std::min(shown.size(), static_cast<size_t>(width_ - cursorPos_)));
      put(cursorPos_, shown);
    }
    placeCursor();
  }

  void deleteKey(const DosKey& k) {
    if (int code = navigationExit(k)) {
      text_ = afterDeletions();
      toOverwrite();
      return end(code);
    }
    if (!k.extended()) {
      const int ch = k.ch;
      if (ch == key::kEnter) {
        text_ = afterDeletions();
        return endEnter();
      }
      if (ch < 32) return;
      text_ = afterDeletions();
      toOverwrite();
      placeCursor();
      return typed(k);
    }
    switch (k.scan) {
      case scan::kDel: return deleteOne();
      case scan::kLeft:
      case scan::kRight:
      case scan::kEnd:
        text_ = afterDeletions();
        drawText(editAttr());
        toOverwrite();
        return overwriteKey(k);
      case scan::kHome:
        text_.clear();
        drawText(editAttr());
        cursorPos_ = 0;
        toOverwrite();
        return placeCursor();
      case scan::kIns: text_ = afterDeletions(); return enterInsert();
      default: return;
    }
  }

  Screen& scr_;
  std::string& text_;
  std::string& carry_;
  int& exit_;
  const int doneFg_, doneBg_, editFg_, editBg_, width_, row_, col_;
  const bool autoExit_, wordWrap_, numeric_;
  const int dateMask_;
  const Shape* shapes_;

  Mode mode_ = Mode::Overwrite;
  int cursorPos_ = 0;
  bool done_ = false;
  std::string typedPart_;               // amount entry: the characters typed so far
  int drawnWidth_ = 0;                  // amount entry: the cells the shown amount covers
  std::string left_, inserted_, tail_;  // insert and delete modes
};

}  // namespace

void INPSTR(Machine& m, const InputField& f) {
  // A field that does not fit on the screen is the caller's fault; the box lets the user go
  // on (Next), and every write below stays inside the screen.
  runStep(m, Module::Input, kStepFieldPosition, [&] {
    if (f.fieldWidth < 1 || f.fieldRow < 1 || f.fieldRow > kRows || f.fieldCol < 1 || f.fieldCol + f.fieldWidth - 1 > kCols)
      throw KobrError(kCodeIllegalCall, kStepFieldPosition);
  });
  FieldEditor ed(m, f.fieldText, f.carryText, f.exitCode, f.doneFg, f.doneBg, f.editFg, f.editBg, f.fieldWidth, f.fieldRow,
                 f.fieldCol, f.autoExit, f.wordWrap, f.numericField, f.dateMask);
  ed.run();
}

InputField schemeField(const ColourScheme& c, std::string& text, std::string& carry, int& exitCode, int width, int row,
                       int col, FieldEnd end) {
  return {.fieldText = text,
          .carryText = carry,
          .exitCode = exitCode,
          .doneFg = c.fieldForeground,
          .doneBg = c.fieldBackground,
          .editFg = c.fieldForeground,
          .editBg = c.fieldBackground,
          .fieldWidth = width,
          .fieldRow = row,
          .fieldCol = col,
          .autoExit = end == FieldEnd::WhenFull ? 1 : 0};
}

}  // namespace kobr
