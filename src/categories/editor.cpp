// The budget-category editor: main categories on the left, sub-categories ("dispersements")
// on the right, 22 lines a page, six pages of each.
#include <algorithm>

#include "categories/categories.h"
#include "categories/categories_steps.h"
#include "categories/catfiles.h"
#include "core/errors.h"
#include "core/inpstr.h"
#include "core/machine.h"
#include "core/strings.h"
#include "core/text.h"

namespace kobr {

namespace {

// Edits the two category lists directly in the loaded table and writes each back to its own file.
// One loop reads the field under the cursor, stores it in upper case and then acts on the key that
// ended it. Paging, inserting and deleting work on the same table, so Esc does not undo edits; it
// saves the lists marked as changed. The cursor must keep curLine_ = top_[side_] + curRow_ - 2, or
// typing would go into a different line from the one shown.
constexpr int kPageLines = 22;  // screen rows 2-23
constexpr int kFirstRow = 2, kLastRow = 23;
// Tops move from 1 in steps of 22, so page 6 starts at 1 + 5 * 22 = 111 and ends at 111 + 21 =
// 132, the last line in use.
constexpr int kLastTop = 111;  // page 6: lines 111-132

// The values are indexes into kWindows, top_ and changed_, so they must stay 0 and 1.
enum Side { kMain = 0, kSub = 1 };

// Where each window sits: its inside columns, the title's end and the page label's column.
struct WindowLayout {
  int left, right;
  const char* titleEnd;
  int labelCol;
};
constexpr WindowLayout kWindows[2] = {
    {2, 37, " - CATEGORIES]", 29},
    {42, 77, " - DISPERSEMENTS]", 69},
};

// Byte-wise and unsigned, so a first byte of 0x80 or more counts as text. An empty line, or one
// starting with a control byte, counts as blank, the same rule isEmptySetName applies to set
// names.
bool comparesAboveBlank(const std::string& s) {
  const std::string t = trimRight(s);
  const std::string blank = " ";
  return std::lexicographical_compare(blank.begin(), blank.end(), t.begin(), t.end(), [](char a, char b) {
    return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
  });
}

class CategoryEditor {
 public:
  CategoryEditor(Machine& m, CategoryTable& cat) : m_(m), scr_(m.scr), c_(m.colours), cat_(cat) {}

  void run() {
    drawScreen();
    for (;;) {
      const int col = kWindows[side_].left;
      const std::string remembered = upper(line(side_, curLine_));
      std::string text = line(side_, curLine_), carry;
      int code = 0;
      INPSTR(m_, schemeField(c_, text, carry, code, kCategoryWidth, curRow_, col));
      scr_.setColor(c_.textColor, 0);
      // Stored before the key is looked at, so the redraws, shifts and saves below work with the
      // text just typed.
      setLine(side_, curLine_, upper(text));
      // Trailing blanks are ignored because the table pads each line to 36 characters.
      if (trimRight(text) != trimRight(remembered)) changed_[side_] = true;

      switch (code) {
        case key::kEnter: save(side_); break;
        case key::kEsc: leave(); return;
        case key::kDown:
          showLine(side_, curRow_);
          // Down on the last row wraps to the top of the same page; only PgUp and PgDn change the
          // page.
          if (curRow_ == kLastRow) {
            curRow_ = kFirstRow;
            curLine_ = top_[side_];
          } else {
            ++curRow_;
            curLine_ = std::min(curLine_ + 1, kCategoryLines);
          }
          break;
        case key::kUp:
          showLine(side_, curRow_);
          if (curRow_ == kFirstRow) {
            curRow_ = kLastRow;
            curLine_ = std::max(top_[side_] + kPageLines - 1, 1);
          } else {
            --curRow_;
            curLine_ = std::max(curLine_ - 1, 1);
          }
          break;
        case key::kF1:
          showLine(side_, curRow_);
          side_ = side_ == kMain ? kSub : kMain;
          curLine_ = curRow_ + top_[side_] - 2;
          break;
        case key::kPgDn:
        case key::kPgUp:
          // At the ends the clamp keeps the page where it is: 111 + 22 = 133 goes back to 111, and
          // 1 - 22 = -21 back to 1.
          top_[side_] = std::clamp(top_[side_] + (code == key::kPgDn ? kPageLines : -kPageLines), 1, kLastTop);
          showPage(side_);
          curLine_ = std::clamp(curRow_ + top_[side_] - 2, 1, kCategoryLines);
          break;
        case key::kAltP: printLists(); break;
        case key::kAltI: insertLine(); break;
        case key::kAltD: deleteLine(); break;
        default: break;
      }
    }
  }

 private:
  std::string line(int side, int k) const { return side == kMain ? cat_.mainLine(k) : cat_.subLine(k); }
  void setLine(int side, int k, const std::string& text) {
    if (side == kMain) cat_.setMainLine(k, text);
    else cat_.setSubLine(k, text);
  }
  int& count(int side) { return side == kMain ? cat_.mainCategoryCount : cat_.subCategoryCount; }
  const std::string& fileName(int side) const { return side == kMain ? cat_.mainCategoryFile : cat_.subCategoryFile; }

  // --- the screen ------------------------------------------------------------------------
  void drawScreen() {
    scr_.setColor(c_.textColor, 0);
    scr_.clearScreen();
    const std::string name = trimRight(cat_.categorySetName);
    for (int side : {kMain, kSub}) {
      const WindowLayout& w = kWindows[side];
      scr_.drawWindow(w.left, kFirstRow, w.right, kLastRow, "", Border::Single, 0, c_.frameColor, 0);
      const std::string title = "[" + name + w.titleEnd;
      printPieces(scr_, c_, {{1, w.left, Ink::Bright, title, true}});
      for (int row = kFirstRow; row <= kLastRow; ++row) showLine(side, row);
    }
    printPieces(
        scr_, c_,
        {{25, 1, Ink::Prompt, "~PgUp/PgDn~ = PAGE -/+ * ~Alt-I/D~ = Ins/Del Line * ~F1~ = Toggle Windows * ~Esc~ = Exit"}});
    for (int side : {kMain, kSub}) showPageLabel(side);
    scr_.setColor(c_.textColor, 0);
  }

  void showLine(int side, int row) {
    scr_.locate(row, kWindows[side].left);
    setInk(scr_, c_, Ink::Text);
    scr_.printText(line(side, top_[side] + row - 2));
  }

  void showPageLabel(int side) {
    // Integer division gives the page: top 23 is 23 / 22 + 1 = 2, top 111 is 5 + 1 = 6.
    const std::string label = " PAGE" + numberText(static_cast<long long>(top_[side] / kPageLines + 1));
    printPieces(scr_, c_, {{1, kWindows[side].labelCol, Ink::Bright, label, true}});
    scr_.setColor(c_.textColor, 0);
  }

  void showPage(int side) {
    for (int row = kFirstRow; row <= kLastRow; ++row) showLine(side, row);
    showPageLabel(side);
  }

  // --- saving ----------------------------------------------------------------------------
  // The list's count becomes its last line that is not blank (kept when all are blank); lines
  // 1 .. count go to the file in upper case, each 36 characters and CR LF.
  void save(int side) {
    // Searched from the bottom, so blank lines between used ones are kept and only those after the
    // last used line are dropped.
    for (int k = kCategoryLines; k >= 1; --k)
      if (comparesAboveBlank(line(side, k))) {
        count(side) = k;
        break;
      }
    std::string bytes;
    for (int k = 1; k <= count(side); ++k) bytes += upper(line(side, k)) + "\r\n";
    runStep(m_, Module::Main, side == kMain ? kStepSaveMainList : kStepSaveSubList, [&] {
      if (const int code = writeWholeFile(m_.dos, fileName(side), bytes)) throw KobrError(mainModuleCode(code));
    });
    scr_.setColor(c_.textColor, 0);
  }

  void leave() {
    // The side with the cursor is saved first, then the other.
    const int first = side_, second = side_ == kMain ? kSub : kMain;
    if (changed_[first]) save(first);
    if (changed_[second]) save(second);
  }

  // --- insert and delete -----------------------------------------------------------------
  void insertLine() {
    changed_[side_] = true;
    int& n = count(side_);
    // A cursor below the list's end extends the list to it: with 10 lines and the cursor on 15,
    // the count becomes 15 before the shift and 16 after.
    if (n < curLine_) n = curLine_;
    if (n + 1 > kCategoryLines) {
      scr_.beep();
      return;
    }
    // Runs from the bottom up so that each line is copied before it is overwritten; the check
    // above keeps k + 1 within 132.
    for (int k = n; k >= curLine_; --k) setLine(side_, k + 1, line(side_, k));
    setLine(side_, curLine_, "");
    ++n;
    showPage(side_);
  }

  void deleteLine() {
    changed_[side_] = true;
    int& n = count(side_);
    if (n < curLine_) n = curLine_;
    int to = 1;
    for (int k = 1; k <= n; ++k)
      if (k != curLine_) setLine(side_, to++, line(side_, k));
    n = to - 1;
    // The old last line still holds its text after the move, so it is blanked.
    setLine(side_, n + 1, "");
    showPage(side_);
  }

  // --- printing --------------------------------------------------------------------------
  void printLists() {
    runStep(m_, Module::Main, kStepPrintLists, [&] {
      PrinterChannel& p = m_.printer;
      auto check = [](int code) {
        // Printer codes are thrown as they come, while save passes file codes through
        // mainModuleCode first.
        if (code != 0) throw KobrError(code);
      };
      // Text at printer column 2 and at column 42, counted from what the line already holds
      // (an Epson report ends with a reset and no line end).
      auto twoColumns = [&](const std::string& left, const std::string& right) {
        check(p.print(std::string(static_cast<size_t>(std::max(1 - p.column(), 0)), ' ') + left));
        check(p.print(std::string(static_cast<size_t>(std::max(41 - p.column(), 0)), ' ') + right));
        if (p.column() != 0) check(p.lineEnd());  // a line that filled the width has ended already
      };
      const std::string name = trimRight(cat_.categorySetName);
      twoColumns(name + " - MAIN CATEGORIES", name + " - SUB/DISPERSEMENT CATEGORIES");
      check(p.lineEnd());
      const int n = std::max(cat_.mainCategoryCount, cat_.subCategoryCount);
      // The longer list sets the number of lines; the shorter one prints whatever its table lines
      // hold there, normally blanks.
      for (int k = 1; k <= std::min(n, kCategoryLines); ++k) twoColumns(cat_.mainLine(k), cat_.subLine(k));
      check(p.print("\f"));
      check(p.lineEnd());
      check(p.endJob());
    });
    scr_.setColor(c_.textColor, 0);
  }

  Machine& m_;
  Screen& scr_;
  const ColourScheme& c_;
  CategoryTable& cat_;
  int side_ = kMain;
  int top_[2] = {1, 1};
  int curLine_ = 1;
  int curRow_ = kFirstRow;
  // Set by typing, inserting or deleting, and read by leave to choose which lists to write.
  bool changed_[2] = {false, false};
};

}  // namespace

void editCategories(Machine& m, CategoryTable& cat) { CategoryEditor(m, cat).run(); }

}  // namespace kobr
