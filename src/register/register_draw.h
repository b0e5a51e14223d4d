#pragma once
// What the register's files share for drawing: the entry line's fields, the hint row, and a row
// cleared in the text colour.
#include "core/machine.h"
#include "core/text.h"
#include "register/register_state.h"
#include "screen/screen.h"

namespace kobr::reg {

constexpr const char* kAmountPicture = "######.##";
constexpr const char* kHeaderPicture = " ######.## ";
constexpr const char* kBalancePicture = "######.## ";
constexpr int kEntryRow = 21;

// Where the entry line's fields sit, one per EntryField in its order.
struct FieldLayout {
  EntryField field;
  int col;
  int width;
  int numeric;
};
constexpr FieldLayout kFields[] = {
    {EntryField::Date, 9, 4, 0},
    {EntryField::CheckNumber, 18, 8, 0},
    {EntryField::Amount, 29, 9, 1},
    {EntryField::IssuedTo, 41, 28, 0},
};
// fieldIndex() is the field's place in the enumeration.
static_assert([] {
  for (int i = 0; i < 4; ++i)
    if (static_cast<int>(kFields[i].field) != i) return false;
  return true;
}());

// Row 22 in date order; the find dialog puts it back.
constexpr Piece kReconcileHint = {22, 1, Ink::Prompt, "~F1/F2~  = Mark/Unmark Reconciled Trc#"};

// Blanks in the text colour from fromCol to toCol.
inline void clearRow(Screen& scr, const ColourScheme& c, int row, int fromCol = 1, int toCol = 80) {
  const uint8_t a = textAttribute(c.textColor, 0);
  for (int col = fromCol; col <= toCol; ++col) scr.writeCell(row, col, ' ', a);
}

// A text that is not the program's own (a number, a name, a typed phrase) at a place.
inline Piece literalAt(int row, int col, Ink ink, std::string_view text) { return {row, col, ink, text, true}; }

}  // namespace kobr::reg
