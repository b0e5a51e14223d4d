#pragma once
#include <string>

#include "core/keys.h"

namespace kobr {

struct Machine;
struct ColourScheme;

// One call of the input field editor, its arguments by name:
//   INPSTR(m, {.fieldText = text, .carryText = carry, .exitCode = code,
//              .doneFg = 15, .doneBg = 0, .editFg = 7, .editBg = 1,
//              .fieldWidth = 4, .fieldRow = 8, .fieldCol = 62, .autoExit = 1});
// The three references are the caller's variables, read and written by the edit.
struct InputField {
  std::string& fieldText;
  std::string& carryText;  // word wrap: the unfinished word, for the next line
  int& exitCode;           // the key that ended the edit (core/keys.h)
  int doneFg, doneBg;      // the field's colours after the edit
  int editFg, editBg;      // ... and while it is edited
  int fieldWidth, fieldRow, fieldCol;
  int autoExit = 0;      // 1: the last cell typed ends the edit
  int wordWrap = 0;      // 1: typing past the end carries the last word over
  int numericField = 0;  // 1: an amount, typed from the right with the point before two digits
  int dateMask = 0;      // 1: "-" after the 2nd and 5th character; 2: also " " after the 8th, ":" after the 11th
};

// The input field editor: edits one field at (fieldRow, fieldCol) of fieldWidth cells and
// returns when a key ends the edit, with that key's code in exitCode.
void INPSTR(Machine& m, const InputField& f);

// Whether a field ends only on a key, or also by itself once its last cell is typed.
enum class FieldEnd { OnKey, WhenFull };
// A field in the scheme's field colours, alike while it is edited and after: the way most
// answers are typed.
InputField schemeField(const ColourScheme& c, std::string& text, std::string& carry, int& exitCode, int width, int row,
                       int col, FieldEnd end = FieldEnd::OnKey);

}  // namespace kobr
