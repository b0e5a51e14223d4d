#pragma once
// What the register's files share for drawing: the entry line's fields, the hint row, and a row
// cleared in the text colour.
#include "core/machine.h"
#include "core/text.h"
#include "screen/screen.h"

namespace kobr::reg {

constexpr const char* kDateField = "DATE";
constexpr const char* kCheckField = "CHECK#";
constexpr const char* kAmountField = "AMOUNT";
constexpr const char* kPayeeField = "ISSUED TO";
constexpr const char* kAmountPicture = "######.##";
constexpr const char* kHeaderPicture = " ######.## ";
constexpr const char* kBalancePicture = "######.## ";
constexpr int kEntryRow = 21;

// The fields of the entry line, in the order Enter and Tab visit them.
struct FieldLayout {
  const char* name;
  int col;
  int width;
  int numeric;
};
constexpr FieldLayout kFields[] = {
    {kDateField, 9, 4, 0},
    {kCheckField, 18, 8, 0},
    {kAmountField, 29, 9, 1},
    {kPayeeField, 41, 28, 0},
};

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
