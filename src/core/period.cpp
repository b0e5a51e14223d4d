/*
 * Asks for a start and an end date in a window and has them confirmed. askPeriod draws what the
 * PeriodDialog settings describe, runs dateField on the two date lines in turn, then waits for a
 * key that answers the question. The texts leave through the callbacks as soon as Enter ends a
 * field, so the return value tells only how the dialog ended.
 */
#include "core/period.h"

#include "core/inpstr.h"
#include "core/keys.h"

namespace kobr {

namespace {

// The date text begins at column 17 and is 45 characters long without its tildes, so the field
// begins at 17 + 45 = 62. The extra blanks around END  DATE keep both lines at that length; a
// change to either text has to keep it or move this column.
constexpr int kDateFieldCol = 62;

// The date lines start at column 17, on the row of the settings; the field follows the text.
constexpr int kDateLineCol = 17;
constexpr Piece kStartLine[] = {{0, 0, Ink::Text, "~START DATE~ of ~FISCAL PERIOD~ of report~ (MMDD):~"},
                                {0, 0, Ink::Field, "    "}};
constexpr Piece kEndLine[] = {{0, 0, Ink::Text, "~END  DATE~  of ~FISCAL PERIOD~ of report~ (MMDD):~"},
                              {0, 0, Ink::Field, "    "}};

constexpr Piece kSearchQuestion[] = {
    {13, 30, Ink::Text, "ARE YOU SURE? (~Y/N~)"},
    {14, 26, Ink::Accent, "Press <~Esc~> Key to Main Menu"},
};
constexpr Piece kReportTitle[] = {{5, 30, Ink::Field, " EXPENDITURE REPORT "}};
constexpr Piece kReportQuestion[] = {
    {13, 26, Ink::Accent, "Press <~Esc~> Key to Main Menu"},
    {12, 30, Ink::Text, "ARE YOU SURE? (~Y/N~)"},
};

void dateLine(Screen& s, const ColourScheme& c, std::span<const Piece> line, int row) {
  s.locate(row, kDateLineCol);
  printPieces(s, c, line);
}

uint8_t upperKey(uint8_t ch) { return ch >= 'a' && ch <= 'z' ? static_cast<uint8_t>(ch - 'a' + 'A') : ch; }

// One date field: true after Enter (the text handed on), false after Esc.
bool dateField(Machine& m, const PeriodDialog& d, int row, const std::function<void(const std::string&)>& take) {
  const ColourScheme& c = m.colours;
  // Declared outside the loop so that the typed text can survive another turn. carry only fills
  // the reference InputField needs and is not read here.
  std::string text, carry;
  for (;;) {
    if (!d.keepTextOnOtherKeys) text.clear();
    int exitKey = 0;
    INPSTR(m, schemeField(c, text, carry, exitKey, 4, row, kDateFieldCol, FieldEnd::WhenFull));
    setInk(m.scr, c, Ink::Text);
    if (exitKey == key::kEnter) {
      take(text);
      return true;
    }
    if (exitKey == key::kEsc) return false;
  }
}

}  // namespace

// The spans point at the piece arrays above without copying them, so those arrays must have static
// lifetime.
const PeriodDialog kSearchPeriodDialog = {
    .windowTop = 7,
    .windowBottom = 15,
    .clearEachRound = false,
    .title = {},
    .startRow = 8,
    .endRow = 10,
    .question = kSearchQuestion,
    .keepTextOnOtherKeys = true,
    .wholeKeys = false,
};
const PeriodDialog kReportPeriodDialog = {
    .windowTop = 4,
    .windowBottom = 13,
    .clearEachRound = true,
    .title = kReportTitle,
    .startRow = 8,
    .endRow = 10,
    .question = kReportQuestion,
    .keepTextOnOtherKeys = false,
    .wholeKeys = true,
};

// Both callbacks may run more than once, since N asks for the dates again: each call has to
// replace the earlier date. After EscInDate the start date may already have been handed over.
PeriodAnswer askPeriod(Machine& m, const PeriodDialog& d, const std::function<void(const std::string&)>& takeStart,
                       const std::function<void(const std::string&)>& takeEnd) {
  Screen& s = m.scr;
  const ColourScheme& c = m.colours;
  for (;;) {
    if (d.clearEachRound) {
      setInk(s, c, Ink::Text);
      s.clearScreen();
    }
    s.drawWindow(15, d.windowTop, 67, d.windowBottom, "", Border::Single, 0, c.frameColor, 0);
    if (!d.title.empty()) {
      printPieces(s, c, d.title);
      setInk(s, c, Ink::Text);
      s.showCursor(true);
    }
    dateLine(s, c, kStartLine, d.startRow);
    if (!dateField(m, d, d.startRow, takeStart)) return PeriodAnswer::EscInDate;
    dateLine(s, c, kEndLine, d.endRow);
    if (!dateField(m, d, d.endRow, takeEnd)) return PeriodAnswer::EscInDate;
    printPieces(s, c, d.question);
    setInk(s, c, Ink::Text);
    for (;;) {
      uint8_t ch = 0;
      if (d.wholeKeys) {
        const DosKey k = s.waitKey();
        ch = k.ch;  // an extended key reads as 0: matches nothing
      } else {
        ch = s.readChar();
      }
      if (ch == key::kEsc) return PeriodAnswer::EscAtQuestion;
      if (upperKey(ch) == 'Y') return PeriodAnswer::Confirmed;
      // Leaves only the key loop, so the outer loop draws the window and asks for both dates
      // again. Any other unmatched key just waits for the next one.
      if (upperKey(ch) == 'N') break;
    }
  }
}

}  // namespace kobr
