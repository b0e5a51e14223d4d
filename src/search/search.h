#pragma once
#include <string>

#include "categories/categories.h"
#include "core/strings.h"
#include "datafile/datafile.h"
#include "datafile/ledger.h"

namespace kobr {

struct Machine;
class Screen;

// The search menu and list menu screens: cleared screen, window, choices, prompt and answer
// cell, with the cursor waiting in the answer cell.
void KOBRSRCH(Screen& scr, const int& frameColor, const int& textColor, const int& fieldForeground,
              const int& fieldBackground, const int& promptColor);
void KOBRLIST(Screen& scr, const int& frameColor, const int& textColor, const int& fieldForeground,
              const int& fieldBackground, const int& promptColor);

// The number a typed field begins with (leading blanks, a sign, digits, a point and decimals),
// rounded to a whole number, a half to the even neighbour; 0 when it begins with no number.
inline long long fieldNumber(const std::string& text) { return typedWholeNumber(text); }

// A search by category or payee: the payee (taken as its 28 characters) begins with the text,
// letters compared in upper case.
bool payeeMatches(const std::string& payee, const std::string& searchText);

// Main-menu choice 2: the search menu and the list menu over the open data file, until the
// user goes back. A colour display shows the listing's bottom header in the prompt colours.
void runSearchMenu(Machine& m, const Ledger& ledger, const CategoryTable& cat, bool colorDisplay);

}  // namespace kobr
