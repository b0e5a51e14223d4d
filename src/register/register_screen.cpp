// The register screen: header, list, entry line and key help.
#include "register/register_state.h"

#include <algorithm>
#include <string>

#include "core/machine.h"
#include "core/numform.h"
#include "core/strings.h"
#include "core/text.h"
#include "register/register_draw.h"

namespace kobr {

using namespace reg;

namespace {

// Key help, rows 23-25, each exactly 80 columns.
// clang-format off: one piece a line, as the screen has them
constexpr Piece kHelpRows[] = {
    {23, 1, Ink::Prompt, "~F9/F10~ = First/Last Trc# * ~Tab~ = Next Input * ~Alt-R~ = Reload * ~Alt-F~ = Find Info"},
    {24, 1, Ink::Prompt, "~Alt-I/D~ = Ins/Del Trc#  *  ~Alt-C~ = Cat.List  *  ~Alt-S~ = Sort Trc#  *  ~Esc~ = Menu"},
    {25, 1, Ink::Prompt, "~Alt-G~ = Goto Trc# * ~\x18/\x19~ = Edit New/Existing Trc# * ~PgUp/PgDn~ = List Trc# Screens"},
};
// clang-format on

constexpr const char* kHeading = " TRC#    DATE   CHECK#/DEP     AMOUNT   ISSUED TO                       BALANCE ";

}  // namespace

// Covers the key help with an empty box; the caller prints its message into row 24 afterwards, and
// drawHelpRows() brings the help back.
void Register::Body::statusWindow() { m->scr.drawWindow(2, 24, 79, 24, "", Border::Single, 0, m->colours.frameColor, 0); }

// The qualifier is needed: this member hides the free function of the same name.
std::string Register::Body::dateText(int i) const { return kobr::dateText(trc().trcDate[i], ledger->year()); }

// Fills all 80 columns in one write, so nothing of the transaction drawn there before remains.
void Register::Body::drawTransactionLine(int row, int i) {
  std::string line(80, ' ');
  // Columns count from 1, the string from 0; text running past column 80 is dropped.
  auto place = [&](int col, const std::string& text) {
    for (size_t n = 0; n < text.size() && col - 1 + static_cast<int>(n) < 80; ++n)
      line[static_cast<size_t>(col - 1) + n] = text[n];
  };
  place(1, numberText(static_cast<long long>(i)));
  place(9, dateText(i));
  if (trc().trcCheckNo[i] == 0) place(18, "DEPOSIT");
  else place(17, numberText(static_cast<long long>(trc().trcCheckNo[i])));
  // From the amount on the line runs on: an amount wider than its picture pushes the rest right.
  std::string tail = '$' + formatPicture(kAmountPicture, trc().trcAmount[i]);
  // With an amount that fits, '$' is in column 28, the amount in 29-37 and these blanks in 38-40,
  // so the payee starts at 41 as in kFields.
  tail += "   ";
  std::string payee = trc().trcPayee[i].substr(0, kPayeeSize);
  payee.resize(kPayeeSize, ' ');
  tail += payee + " $" + formatPicture(kBalancePicture, trc().trcBalance[i]);
  place(28, tail);
  m->scr.writeCells(row, 1, line, textAttribute(m->colours.fieldForeground, m->colours.fieldBackground));
  m->scr.setColor(m->colours.textColor, 0);
}

// Shows what the arrays hold, not editBuffer: a new value must be set in the ledger before this
// call.
void Register::Body::drawEntryLine() { drawTransactionLine(kEntryRow, curTrc); }

void Register::Body::drawHelpRows() {
  printPieces(m->scr, m->colours, kHelpRows);
  m->scr.setColor(m->colours.textColor, 0);
}

// Ends in positionList() and so in prepareField(), which refills editBuffer: callers choose
// editField first.
void Register::Body::drawRegisterScreen(bool clear) {
  Screen& scr = m->scr;
  const ColourScheme& c = m->colours;
  if (clear) {
    scr.setColor(c.textColor, 0);
    scr.clearScreen();
  }
  // row 1: the file name
  const std::string name = trimRight(ledger->name());
  // Blanks are counted from the untrimmed name: five characters get three, eight get none. max()
  // stops a longer name from giving a negative count, which would become a huge size_t.
  const std::string file = ledger->drive() + name +
                           std::string(static_cast<size_t>(std::max(0, 8 - static_cast<int>(ledger->name().size()))), ' ') +
                           ".DAT";
  printPieces(scr, c, {literalAt(1, 1, Ink::Bright, file)});
  // the frame lines around it and around the sort key
  const uint8_t fa = textAttribute(c.frameColor, 0);
  for (int col = 1; col <= 14; ++col) scr.writeCell(2, col, 0xC4, fa);
  scr.writeCell(2, 15, 0xD9, fa);
  scr.writeCell(1, 15, 0xB3, fa);
  std::string key = sortKeyText(ledger->sortKey());
  // Right-aligned in columns 71-79, so a short key wipes out a longer one when the screen was not
  // cleared.
  if (key.size() < 9) key = std::string(9 - key.size(), ' ') + key;
  printPieces(scr, c, {{1, 61, Ink::Prompt, "SORTED ON "}, literal(Ink::Bright, key)});
  scr.writeCell(1, 60, 0xB3, fa);
  scr.writeCell(2, 60, 0xC0, fa);
  for (int col = 61; col <= 79; ++col) scr.writeCell(2, col, 0xC4, fa);
  if (dateOrder()) {
    drawYourBalance();
    drawBankBalance();
    clearRow(scr, c, 3);
    printPieces(scr, c, {{4, 1, Ink::Text, kHeading}});
    clearRow(scr, c, 22);
    printPieces(scr, c, {kReconcileHint});
  } else {
    // The date-order header takes 16 columns of label and 11 of picture, 27-53; this shorter one
    // starts at 30 and would leave its ends standing.
    clearRow(scr, c, 1, 27, 53);
    printPieces(
        scr, c,
        {{1, 30, Ink::Bright, "BALANCE: $ "}, literal(Ink::Field, formatPicture(kHeaderPicture, ledger->yourBalance()))});
    clearRow(scr, c, 2, 27, 53);
    printPieces(scr, c, {{3, 1, Ink::Text, kHeading}, literalAt(4, 1, Ink::Text, std::string(80, '\xC4'))});
    clearRow(scr, c, 22);
  }
  drawHelpRows();
  positionList();
}

void Register::Body::drawYourBalance() {
  printPieces(
      m->scr, m->colours,
      {{1, 27, Ink::Bright, "YOUR BALANCE: $ "}, literal(Ink::Field, formatPicture(kHeaderPicture, ledger->yourBalance()))});
  m->scr.setColor(m->colours.textColor, 0);
}

// Prints the stored figure; computeBankBalance() must run first after a change.
void Register::Body::drawBankBalance() {
  printPieces(m->scr, m->colours,
              {{2, 27, Ink::Bright, "BANK BALANCE: $ "}, literal(Ink::Field, formatPicture(kHeaderPicture, bankBalance))});
  m->scr.setColor(m->colours.textColor, 0);
}

void Register::Body::drawList(int first, int last, int firstRow) {
  for (int i = first, row = firstRow; i <= last; ++i, row += 2) drawTransactionLine(row, i);
}

// Keeps the current transaction on the entry row, with earlier ones above it.
void Register::Body::positionList() {
  // The opening entry can be current only in date order, or in an empty register.
  if (curTrc == 0 && !dateOrder()) curTrc = 1;
  if (curTrc < 8) {
    if (curTrc < 0) curTrc = dateOrder() || ledger->trcCount() == 0 ? 0 : 1;
    // For curTrc 3 this is row 15: entries 0-3 go on rows 15, 17, 19 and 21, and rows 5-13 are
    // cleared.
    const int firstRow = 21 - 2 * curTrc;
    for (int row = 5; row <= firstRow - 2; ++row) clearRow(m->scr, m->colours, row);
    drawList(0, curTrc, firstRow);
  } else {
    // Nine entries fill rows 5 to 21, two apart.
    drawList(curTrc - 8, curTrc, 5);
  }
  drawHelpRows();
  // Must follow the drawing: for a date it blanks columns 8-16 of the entry row for the editor.
  prepareField();
}

}  // namespace kobr
