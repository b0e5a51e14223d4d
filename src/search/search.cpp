/*
 * Runs the search and list menus and picks the transactions to be listed. runSearchMenu keeps one
 * Session and calls searchMenu or listMenu until a choice returns Next::MainMenu. Searches by
 * category, date and date range pass a test to searchAll, which hands each match to Listing; check
 * numbers and plain lists become a range for listRange. Session and Listing share one
 * ListingState, which tells whether anything was found and lets a cut listing end the search loop.
 */
#include "search/search.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <span>

#include "core/inpstr.h"
#include "core/machine.h"
#include "core/notices.h"
#include "core/numform.h"
#include "core/period.h"
#include "core/strings.h"
#include "core/text.h"
#include "search/listing.h"

namespace kobr {

// Compares from the first character, ignoring case, so "f" finds "F-STORE". The payee is first
// padded with blanks to kPayeeSize, which lets a search text with trailing blanks match a short
// payee. An empty search text matches every payee; one longer than the padded payee matches none.
bool payeeMatches(const std::string& payee, const std::string& searchText) {
  std::string p = payee;
  if (p.size() < static_cast<size_t>(kPayeeSize)) p.resize(static_cast<size_t>(kPayeeSize), ' ');
  if (searchText.size() > p.size()) return false;
  for (size_t k = 0; k < searchText.size(); ++k)
    if (upper(p[k]) != upper(searchText[k])) return false;
  return true;
}

namespace {

// A one-key menu: a double-framed window, a column of key and text lines, the prompt line
// "Enter (keys):" and its answer cell, where the cursor waits.
struct MenuScreen {
  int left, top, right, bottom;  // inside of the window
  std::span<const Piece> lines;
  int answerRow, answerCol;
};

// clang-format off: one piece a line, as the screen has them
constexpr Piece kSearchMenuLines[] = {
    {7, 26, Ink::Text, "~1~ = Search by Category/Name"}, {8, 26, Ink::Text, "~2~ = Search by Date"},
    {9, 26, Ink::Text, "~3~ = Search by Check#"},        {10, 26, Ink::Text, "~4~ = List Transactions"},
    {11, 26, Ink::Text, "~5~ = EXIT to Main Menu"},      {13, 30, Ink::Prompt, "Enter (~1-5~):"},
};
// clang-format on
constexpr MenuScreen kSearchMenu = {24, 6, 53, 14, kSearchMenuLines, 13, 42};

// clang-format off: one piece a line, as the screen has them
constexpr Piece kListMenuLines[] = {
    {9, 29, Ink::Text, "~1~ = List All Transactions"},
    {10, 29, Ink::Text, "~2~ = List Transactions By # to #"},
    {11, 29, Ink::Text, "~3~ = List Transactions By Date to Date"},
    {12, 29, Ink::Text, "~4~ = EXIT to Search/List Menu"},
    {14, 33, Ink::Prompt, "Enter (~1-4~):"},
};
// clang-format on
constexpr MenuScreen kListMenu = {28, 8, 67, 15, kListMenuLines, 14, 45};

// Builds a scheme from the single colours because setInk and printPieces take one; fields not set
// here keep their defaults.
void drawMenu(Screen& scr, const MenuScreen& menu, int frameColor, int textColor, int fieldForeground, int fieldBackground,
              int promptColor) {
  ColourScheme c;
  c.frameColor = frameColor;
  c.textColor = textColor;
  c.fieldForeground = fieldForeground;
  c.fieldBackground = fieldBackground;
  c.promptColor = promptColor;
  setInk(scr, c, Ink::Text);
  scr.clearScreen();
  scr.drawWindow(menu.left, menu.top, menu.right, menu.bottom, "", Border::Double, 0, frameColor, 0);
  printPieces(scr, c, menu.lines);
  printPieces(scr, c, {{menu.answerRow, menu.answerCol, Ink::Field, " "}, {0, 0, Ink::Text, ""}});
  // Printing the blank answer cell moved the cursor on, so it is set back. In the search menu the
  // cell is at column 42: the prompt starts at 30 and "Enter (1-5):" has 12 characters without the
  // tildes.
  scr.locate(menu.answerRow, menu.answerCol, true);
}

}  // namespace

void KOBRSRCH(Screen& scr, const int& frameColor, const int& textColor, const int& fieldForeground,
              const int& fieldBackground, const int& promptColor) {
  drawMenu(scr, kSearchMenu, frameColor, textColor, fieldForeground, fieldBackground, promptColor);
}

void KOBRLIST(Screen& scr, const int& frameColor, const int& textColor, const int& fieldForeground,
              const int& fieldBackground, const int& promptColor) {
  drawMenu(scr, kListMenu, frameColor, textColor, fieldForeground, fieldBackground, promptColor);
}

namespace {

enum class Next { SearchMenu, ListMenu, MainMenu };

constexpr int kCategoryPageLines = 23;
// The first line of the sixth page: 1 + 5 x 23 = 116.
constexpr int kCategoryTopMax = 116;

int clampInt(long long v, long long lo, long long hi) { return static_cast<int>(std::clamp(v, lo, hi)); }

// One visit to the search and list menus. listing_ holds a reference to st_, so a copied Session
// would go on writing the state of the one it was copied from.
class Session {
 public:
  Session(Machine& m, const Ledger& ledger, const CategoryTable& cat, bool colorDisplay)
      : m_(m), s_(m.scr), c_(m.colours), ledger_(ledger), cat_(cat), listing_(m, ledger, colorDisplay, st_) {}

  Next searchMenu();
  Next listMenu();

 private:
  // --- drawing helpers ---
  void ink(Ink k) { setInk(s_, c_, k); }
  // One line of pieces; the text colour is current afterwards.
  void write(std::initializer_list<Piece> pieces) {
    printPieces(s_, c_, pieces);
    ink(Ink::Text);
  }
  void clear() {
    ink(Ink::Text);
    s_.clearScreen();
  }
  void promptWindow(int left, int top, int right, int bottom, Border style = Border::Single) {
    s_.drawWindow(left, top, right, bottom, "", style, 0, c_.frameColor, 0);
  }
  // A message in the window of row 22; the first piece stands at (22, col).
  void messageLine(std::initializer_list<Piece> pieces) {
    s_.beep();
    promptWindow(2, 22, 79, 22);
    write(pieces);
  }
  void closingPrompt() {
    s_.put(24, 1, kBrightColor, 0, "Press Any Key to Continue.....");
    ink(Ink::Text);
    s_.readChar();
  }
  // One key into the answer cell of a menu; the cell shows what was typed.
  uint8_t menuKey(int row, int col) {
    ink(Ink::Field);
    const uint8_t ch = s_.readChar();
    s_.writeCell(row, col, ch, s_.attribute());
    ink(Ink::Text);
    return ch;
  }
  // A number field (auto-exit). True with the value after Enter; false after Esc.
  bool numberField(int row, int col, int width, long long& value);
  void limitMessage();
  void showCategoryPage(int categoryTop);

  // --- the six ways of choosing transactions ---
  Next searchByCategory();
  enum class PeriodOutcome { Go, SearchMenu, MainMenu };
  PeriodOutcome askFiscalPeriod();
  bool chooseSearchText();
  void runCategorySearch();
  Next searchByDate();
  Next searchByCheckNo();
  Next listAll();
  Next listByNumbers();
  Next listByDates();

  // Hands every transaction i in 1 .. trcCount that `match` accepts to the listing.
  template <class Match>
  void searchAll(int kind, Match&& match) {
    // The output question and the headings come with the first match, so a search without matches
    // returns with foundAny false and nothing asked. The kind has to be set before that, as
    // oneLine adds up amounts for kind 1.
    clear();
    st_.foundAny = false;
    st_.listKind = kind;
    for (int i = 1; i <= ledger_.trcCount(); ++i) {
      if (!match(i)) continue;
      st_.listIndex = i;
      if (!st_.foundAny) listing_.startListing();
      else listing_.listOneLine();
      // With 50 transactions and a cut at number 7, listIndex comes back as 50 and the loop ends.
      i = st_.listIndex;  // a cut listing moves this to the end
    }
    listing_.finishSearch();
  }

  Machine& m_;
  Screen& s_;
  const ColourScheme& c_;
  const Ledger& ledger_;
  const CategoryTable& cat_;
  ListingState st_;
  Listing listing_;

  // Dates are month x 100 + day without a year: 101 is January 1 and 1231 is December 31.
  int periodStart = 101, periodEnd = 1231;
  std::string searchText;
  int searchDate = 0;
  int32_t searchCheckNo = 0;
  int rangeStartDate = 0, rangeEndDate = 0;
  int categoryTop = 1;
};

// Goes back into the field with the same text and carry after keys other than Enter and Esc. value
// is written on Enter and left as it was on Esc.
bool Session::numberField(int row, int col, int width, long long& value) {
  s_.put(row, col, c_.fieldForeground, c_.fieldBackground, std::string(static_cast<size_t>(width), ' '));
  std::string text, carry;
  for (;;) {
    int exitKey = 0;
    INPSTR(m_, schemeField(c_, text, carry, exitKey, width, row, col, FieldEnd::WhenFull));
    if (exitKey == key::kEnter) {
      value = fieldNumber(text);
      ink(Ink::Text);
      return true;
    }
    if (exitKey == key::kEsc) {
      ink(Ink::Text);
      return false;
    }
  }
}

// The menu is drawn once; a key that is no choice shows in the cell and the loop waits for
// another. Row 13, column 42 has to agree with the answer cell in kSearchMenu.
Next Session::searchMenu() {
  KOBRSRCH(s_, c_.frameColor, c_.textColor, c_.fieldForeground, c_.fieldBackground, c_.promptColor);
  for (;;) {
    switch (menuKey(13, 42)) {
      case '1': return searchByCategory();
      case '2': return searchByDate();
      case '3': return searchByCheckNo();
      case '4': return Next::ListMenu;
      case '5':
      case key::kEsc: return Next::MainMenu;
      default: s_.locate(13, 42); break;
    }
  }
}

Next Session::listMenu() {
  KOBRLIST(s_, c_.frameColor, c_.textColor, c_.fieldForeground, c_.fieldBackground, c_.promptColor);
  for (;;) {
    switch (menuKey(14, 45)) {
      case '1': return listAll();
      case '2': return listByNumbers();
      case '3': return listByDates();
      case '4': return Next::SearchMenu;
      case key::kEsc: return Next::MainMenu;
      default: s_.locate(14, 45); break;
    }
  }
}

// --- search by category or payee ---

Next Session::searchByCategory() {
  // After each search the period question comes up again, so several categories can be looked up
  // in a row.
  for (;;) {
    clear();
    promptWindow(20, 12, 55, 12);
    write({{12, 21, Ink::Text, "ANY SPECIAL"},
           {0, 0, Ink::Frame, " FISCAL PERIOD?"},
           {0, 0, Ink::Text, " (~Y/N~):"},
           {0, 0, Ink::Field, " "}});
    // The pieces run on from column 21: 11, 15 and 7 characters without the tildes put the answer
    // cell at 21 + 33 = 54.
    s_.locate(12, 54, true);
    const char answer = upper(s_.readChar());
    ink(Ink::Text);
    // Any other answer, Esc included, means the whole year and replaces the dates of an earlier
    // search.
    if (answer != 'Y') {
      periodStart = 101;
      periodEnd = 1231;
    } else {
      switch (askFiscalPeriod()) {
        case PeriodOutcome::Go: break;
        case PeriodOutcome::SearchMenu: return Next::SearchMenu;
        case PeriodOutcome::MainMenu: return Next::MainMenu;
      }
    }
    if (!chooseSearchText()) return Next::SearchMenu;
    runCategorySearch();
  }
}

// The callbacks store the dates straight into periodStart and periodEnd. Esc in a date leads to
// the search menu, Esc at the question to the main menu.
Session::PeriodOutcome Session::askFiscalPeriod() {
  // The limits lie below and above every MMDD date, so a clamped value still compares as too low
  // or too high.
  const auto date = [](const std::string& text) { return clampInt(fieldNumber(text), -99999, 99999); };
  switch (askPeriod(
      m_, kSearchPeriodDialog, [&](const std::string& t) { periodStart = date(t); },
      [&](const std::string& t) { periodEnd = date(t); })) {
    case PeriodAnswer::Confirmed: return PeriodOutcome::Go;
    case PeriodAnswer::EscInDate: return PeriodOutcome::SearchMenu;
    case PeriodAnswer::EscAtQuestion: break;
  }
  return PeriodOutcome::MainMenu;
}

// Fills rows 2 to 24. Past the last category it writes blanks of the same width, since the
// previous page may still stand there.
void Session::showCategoryPage(int top) {
  for (int r = 0; r < kCategoryPageLines; ++r) {
    const int k = top + r;
    const std::string line = k <= kCategoryLines ? cat_.mainLine(k) : std::string(kCategoryWidth, ' ');
    s_.put(2 + r, 2, c_.textColor, 0, line);
  }
  s_.put(1, 29, kBrightColor, 0, " PAGE");
  // Integer division gives the page: top 1 is page 1, 24 is page 2 and 116 is page 6.
  s_.printNumber(top / kCategoryPageLines + 1);
  ink(Ink::Text);
}

// Enter stores the typed text in searchText and returns true; Esc returns false and leaves the
// former searchText in place.
bool Session::chooseSearchText() {
  clear();
  promptWindow(2, 2, 37, 24);
  categoryTop = 1;
  showCategoryPage(categoryTop);

  promptWindow(42, 3, 79, 9);
  write({{4, 54, Ink::Text, "ENTER CORRECT "}});
  write({{6, 43, Ink::Field, "   <CODE LETTER-CHECK ISSUED TO>    "}});
  write({{8, 42, Ink::Field, " AS IN <F-STORE> OR CODE LETTER ALONE "}});

  promptWindow(54, 18, 69, 20, Border::DoubleSides);
  write({{18, 56, Ink::Text, "~Esc~  = Menu"}});
  write({{19, 56, Ink::Accent, "~PgUp~ = PAGE -"}});
  write({{20, 56, Ink::Accent, "~PgDn~ = PAGE +"}});

  promptWindow(40, 14, 79, 14);
  write({{14, 40, Ink::Text, "ENTER YOUR CHOICE:"}, literal(Ink::Field, std::string(22, ' '))});

  std::string carry;
  for (;;) {
    std::string text;
    int exitKey = 0;
    INPSTR(m_, schemeField(c_, text, carry, exitKey, 22, 14, 58));
    switch (exitKey) {
      case key::kEnter:
        searchText = text;
        ink(Ink::Text);
        return true;
      case key::kEsc: ink(Ink::Text); return false;
      case key::kPgDn:
        // Stops at the last page: from 93 the next top is 116, and a further PgDn stays there.
        categoryTop = std::min(categoryTop + kCategoryPageLines, kCategoryTopMax);
        showCategoryPage(categoryTop);
        break;
      case key::kPgUp:
        categoryTop = std::max(categoryTop - kCategoryPageLines, 1);
        showCategoryPage(categoryTop);
        break;
      default: break;
    }
  }
}

// Both ends of the period count as inside. The total is what oneLine added for the transactions
// listed, so after a cut listing it covers those up to the cut.
void Session::runCategorySearch() {
  const Transactions& t = ledger_.trc();
  searchAll(1, [&](int i) {
    return periodStart <= t.trcDate[i] && t.trcDate[i] <= periodEnd && payeeMatches(t.trcPayee[i], searchText);
  });
  if (!st_.foundAny) {
    messageLine({{22, 14, Ink::Text, "CATEGORY CODE-NAME WAS NOT USED IN ANY OF THE ENTRIES"}});
  } else {
    // Column 28 is where the listing lines have the "$" of the amount, so the total lines up with
    // the amounts.
    s_.put(25, 28, kBrightColor, 0, '$' + formatPicture("######.##", st_.searchTotal));
    // setUp does not clear the total, so without this it would run on into the next category
    // search.
    st_.searchTotal = 0;
    ink(Ink::Text);
  }
  closingPrompt();
}

// --- search by date ---

Next Session::searchByDate() {
  clear();
  promptWindow(28, 10, 50, 10);
  write({{10, 28, Ink::Text, "ENTER DATE~ (MMDD):~"}});
  long long v = 0;
  if (!numberField(10, 46, 4, v)) return Next::SearchMenu;
  searchDate = clampInt(v, -99999, 99999);

  const Transactions& t = ledger_.trc();
  searchAll(2, [&](int i) { return t.trcDate[i] == searchDate; });
  if (!st_.foundAny)
    messageLine({{22, 14, Ink::Text, "THAT DATE HAS NOT YET BEEN ENTERED IN FILE "}, literal(Ink::Bright, ledger_.path())});
  closingPrompt();
  return Next::SearchMenu;
}

// --- search by check number ---

Next Session::searchByCheckNo() {
  clear();
  for (;;) {
    promptWindow(30, 10, 51, 10);
    s_.locate(10, 30, true);
    write({{10, 30, Ink::Text, "ENTER~ CHECK#:~"}});
    long long v = 0;
    if (!numberField(10, 43, 8, v)) return Next::SearchMenu;
    searchCheckNo = clampInt(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());

    const Transactions& t = ledger_.trc();
    // Looks for up to two transactions with this number. The second scan starts after the first
    // match and does not run without one. Deposits have number 0, so entering 0 finds them.
    int first = 0, second = 0;
    for (int i = 1; i <= ledger_.trcCount() && first == 0; ++i)
      if (t.trcCheckNo[i] == searchCheckNo) first = i;
    for (int i = first + 1; first != 0 && i <= ledger_.trcCount() && second == 0; ++i)
      if (t.trcCheckNo[i] == searchCheckNo) second = i;

    if (first == 0 && second == 0) {
      messageLine({{22, 17, Ink::Text, "CHECK# "},
                   literal(Ink::Bright, numberText(static_cast<long long>(searchCheckNo))),
                   {0, 0, Ink::Text, " NOT FOUND IN FILE "},
                   literal(Ink::Bright, ledger_.path())});
      continue;  // asked again; the message stays below the prompt
    }
    // listRange needs two ends, so a single match serves as both. With two matches the
    // transactions between them are listed as well.
    if (second == 0) second = first;
    listing_.listRange(first, second);
    closingPrompt();
    return Next::SearchMenu;
  }
}

// --- the list menu's choices ---

Next Session::listAll() {
  listing_.listRange(0, ledger_.trcCount());
  closingPrompt();
  return Next::ListMenu;
}

void Session::limitMessage() {
  messageLine({{22, 15, Ink::Text, "THE LAST TRANSACTION IS "},
               literal(Ink::Bright, numberText(static_cast<long long>(ledger_.trcCount()))),
               {0, 0, Ink::Text, " IN FILE "},
               literal(Ink::Bright, ledger_.path())});
}

// Number 0 is accepted and stands for the opening entry. A negative number returns to the list
// menu, and one above trcCount brings a message and the question again.
Next Session::listByNumbers() {
  clear();
  for (;;) {
    promptWindow(24, 10, 55, 10);
    write({{10, 25, Ink::Text, "ENTER~ START~ TRANSACTION#:"}});
    long long v = 0;
    if (!numberField(10, 50, 4, v)) return Next::ListMenu;
    if (v < 0) return Next::ListMenu;
    if (v > ledger_.trcCount()) {
      limitMessage();
      continue;
    }
    st_.listFrom = static_cast<int>(v);
    for (;;) {
      promptWindow(24, 13, 55, 13);
      write({{13, 25, Ink::Text, "ENTER~  END~  TRANSACTION#:"}});
      if (!numberField(13, 50, 4, v)) break;  // the start number is asked again
      if (v < 0) return Next::ListMenu;
      if (v > ledger_.trcCount()) {
        limitMessage();
        continue;
      }
      st_.listTo = static_cast<int>(v);
      listing_.listRange(st_.listFrom, st_.listTo);
      closingPrompt();
      return Next::ListMenu;
    }
  }
}

Next Session::listByDates() {
  clear();
  for (;;) {
    promptWindow(24, 10, 55, 10);
    write({{10, 25, Ink::Text, "ENTER~ START~ DATE (~MMDD~): "}});
    long long v = 0;
    if (!numberField(10, 50, 4, v)) return Next::ListMenu;
    rangeStartDate = clampInt(v, -99999, 99999);
    promptWindow(24, 13, 55, 13);
    write({{13, 25, Ink::Text, "ENTER~  END~  DATE (~MMDD~): "}});
    if (!numberField(13, 50, 4, v)) continue;  // the start date is asked again
    rangeEndDate = clampInt(v, -99999, 99999);
    break;
  }
  const Transactions& t = ledger_.trc();
  // Both ends are included. Each transaction is tested, so the ledger need not be in date order; a
  // start after the end matches nothing and leads to the message below.
  searchAll(3, [&](int i) { return rangeStartDate <= t.trcDate[i] && t.trcDate[i] <= rangeEndDate; });
  if (!st_.foundAny)
    messageLine(
        {{22, 14, Ink::Text, "THOSE DATES HAVE NOT YET BEEN ENTERED IN FILE "}, literal(Ink::Bright, ledger_.path())});
  closingPrompt();
  return Next::ListMenu;
}

}  // namespace

void runSearchMenu(Machine& m, const Ledger& ledger, const CategoryTable& cat, bool colorDisplay) {
  if (!ledger.loaded()) {
    showNotLoaded(m);
    return;
  }
  // One Session serves the whole visit, so its state lasts from menu to menu. A BackToMainMenu
  // rethrown by the listing is not caught here and goes on to the caller.
  Session session(m, ledger, cat, colorDisplay);
  Next next = Next::SearchMenu;
  while (next != Next::MainMenu) next = next == Next::SearchMenu ? session.searchMenu() : session.listMenu();
}

}  // namespace kobr
