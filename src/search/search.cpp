#include "search/search.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <limits>

#include "register/numform.h"
#include "screen/inpstr.h"
#include "search/listing.h"
#include "shell/machine.h"
#include "shell/shell.h"

namespace kobr {

long long fieldNumber(const std::string& text) {
  size_t p = 0;
  while (p < text.size() && text[p] == ' ') ++p;
  const size_t start = p;
  if (p < text.size() && (text[p] == '-' || text[p] == '+')) ++p;
  const size_t digitsFrom = p;
  while (p < text.size() && text[p] >= '0' && text[p] <= '9') ++p;
  bool anyDigit = p > digitsFrom;
  if (p < text.size() && text[p] == '.') {
    ++p;
    const size_t fracFrom = p;
    while (p < text.size() && text[p] >= '0' && text[p] <= '9') ++p;
    anyDigit = anyDigit || p > fracFrom;
  }
  if (!anyDigit) return 0;
  const double v = std::strtod(text.substr(start, p - start).c_str(), nullptr);
  const double r = std::nearbyint(v);  // to nearest, a half to the even neighbour
  constexpr double kLimit = 9.0e15;
  return static_cast<long long>(std::clamp(r, -kLimit, kLimit));
}

bool payeeMatches(const std::string& payee, const std::string& searchText) {
  std::string p = payee;
  if (p.size() < static_cast<size_t>(kPayeeSize)) p.resize(static_cast<size_t>(kPayeeSize), ' ');
  if (searchText.size() > p.size()) return false;
  for (size_t k = 0; k < searchText.size(); ++k) {
    auto up = [](char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch; };
    if (up(p[k]) != up(searchText[k])) return false;
  }
  return true;
}

namespace {

// A one-key menu: a double-framed window, a column of key and text lines, the prompt line
// "Enter (keys):" and its answer cell, where the cursor waits.
struct MenuLine {
  int row;
  const char* key;
  const char* text;
};
struct MenuScreen {
  int left, top, right, bottom;  // inside of the window
  int lineCol;
  const MenuLine* lines;
  size_t lineCount;
  int promptRow, promptCol;
  const char* keys;
  int answerCol;
};

constexpr MenuLine kSearchMenuLines[] = {
    {7, "1", " = Search by Category/Name"},
    {8, "2", " = Search by Date"},
    {9, "3", " = Search by Check#"},
    {10, "4", " = List Transactions"},
    {11, "5", " = EXIT to Main Menu"},
};
constexpr MenuScreen kSearchMenu = {24, 6, 53, 14, 26, kSearchMenuLines, 5, 13, 30, "1-5", 42};

constexpr MenuLine kListMenuLines[] = {
    {9, "1", " = List All Transactions"},
    {10, "2", " = List Transactions By # to #"},
    {11, "3", " = List Transactions By Date to Date"},
    {12, "4", " = EXIT to Search/List Menu"},
};
constexpr MenuScreen kListMenu = {28, 8, 67, 15, 29, kListMenuLines, 4, 14, 33, "1-4", 45};

void drawMenu(Screen& scr, const MenuScreen& menu, int frameColor, int textColor, int fieldForeground,
              int fieldBackground, int promptColor) {
  scr.setColor(textColor, 0);
  scr.clearScreen();
  scr.drawWindow(menu.left, menu.top, menu.right, menu.bottom, "", 2, 0, frameColor, 0);
  for (size_t k = 0; k < menu.lineCount; ++k) {
    const MenuLine& l = menu.lines[k];
    scr.put(l.row, menu.lineCol, 15, 0, l.key);
    scr.setColor(textColor, 0);
    scr.printText(l.text);
  }
  scr.put(menu.promptRow, menu.promptCol, promptColor, 0, "Enter (");
  scr.setColor(15, 0);
  scr.printText(menu.keys);
  scr.setColor(promptColor, 0);
  scr.printText("):");
  scr.put(menu.promptRow, menu.answerCol, fieldForeground, fieldBackground, " ");
  scr.setColor(textColor, 0);
  scr.locate(menu.promptRow, menu.answerCol, true);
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

// Which colour of the scheme a piece of text is written in (text colours stand on black).
enum class Ink { Text, White, Prompt, Frame, Accent, Field };

struct Run {
  Ink ink;
  std::string text;
};

constexpr int kCategoryPageLines = 23;
constexpr int kCategoryTopMax = 116;

char upperAscii(uint8_t c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); }

int clampInt(long long v, long long lo, long long hi) { return static_cast<int>(std::clamp(v, lo, hi)); }

class Session {
 public:
  Session(Machine& m, const SearchData& d, int& keyCode)
      : m_(m), s_(m.scr), c_(m.colours), d_(d), keyCode_(keyCode), listing_(m, d, st_) {}

  Next searchMenu();
  Next listMenu();

 private:
  // --- drawing helpers ---
  void ink(Ink k) {
    switch (k) {
      case Ink::Text: s_.setColor(c_.textColor, 0); break;
      case Ink::White: s_.setColor(15, 0); break;
      case Ink::Prompt: s_.setColor(c_.promptColor, 0); break;
      case Ink::Frame: s_.setColor(c_.frameColor, 0); break;
      case Ink::Accent: s_.setColor(c_.accentColor, 0); break;
      case Ink::Field: s_.setColor(c_.fieldForeground, c_.fieldBackground); break;
    }
  }
  void write(int row, int col, std::initializer_list<Run> runs) {
    s_.locate(row, col);
    for (const Run& r : runs) {
      ink(r.ink);
      s_.printText(r.text);
    }
    ink(Ink::Text);
  }
  void clear() {
    ink(Ink::Text);
    s_.clearScreen();
  }
  void promptWindow(int left, int top, int right, int bottom, int style = 1) {
    s_.drawWindow(left, top, right, bottom, "", style, 0, c_.frameColor, 0);
  }
  void messageLine(int col, std::initializer_list<Run> runs) {
    s_.beep();
    promptWindow(2, 22, 79, 22);
    write(22, col, runs);
  }
  void closingPrompt() {
    s_.put(24, 1, 15, 0, "Press Any Key to Continue.....");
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
    clear();
    st_.foundAny = false;
    st_.listKind = kind;
    for (int i = 1; i <= d_.trcCount; ++i) {
      if (!match(static_cast<size_t>(i))) continue;
      st_.listIndex = i;
      if (!st_.foundAny)
        listing_.startListing();
      else
        listing_.listOneLine();
      i = st_.listIndex;  // a cut listing moves this to the end
    }
    listing_.finishSearch();
  }

  Machine& m_;
  Screen& s_;
  const ColourScheme& c_;
  const SearchData& d_;
  int& keyCode_;
  ListingState st_;
  Listing listing_;

  int periodStart = 101, periodEnd = 1231;
  std::string searchText;
  int searchDate = 0;
  int32_t searchCheckNo = 0;
  int rangeStartDate = 0, rangeEndDate = 0;
  int categoryTop = 1;
};

bool Session::numberField(int row, int col, int width, long long& value) {
  s_.put(row, col, c_.fieldForeground, c_.fieldBackground, std::string(static_cast<size_t>(width), ' '));
  std::string text, carry;
  for (;;) {
    keyCode_ = 0;
    INPSTR(m_, text, carry, keyCode_, c_.fieldForeground, c_.fieldBackground, c_.fieldForeground,
           c_.fieldBackground, width, row, col, 1, 0, 0, 0);
    if (keyCode_ == 13) {
      value = fieldNumber(text);
      ink(Ink::Text);
      return true;
    }
    if (keyCode_ == 27) {
      ink(Ink::Text);
      return false;
    }
  }
}

Next Session::searchMenu() {
  KOBRSRCH(s_, c_.frameColor, c_.textColor, c_.fieldForeground, c_.fieldBackground, c_.promptColor);
  for (;;) {
    switch (menuKey(13, 42)) {
      case '1': return searchByCategory();
      case '2': return searchByDate();
      case '3': return searchByCheckNo();
      case '4': return Next::ListMenu;
      case '5':
      case 27: return Next::MainMenu;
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
      case 27: return Next::MainMenu;
      default: s_.locate(14, 45); break;
    }
  }
}

// --- search by category or payee ---

Next Session::searchByCategory() {
  for (;;) {
    clear();
    promptWindow(20, 12, 55, 12);
    write(12, 21,
          {{Ink::Text, "ANY SPECIAL"}, {Ink::Frame, " FISCAL PERIOD?"}, {Ink::Text, " ("}, {Ink::White, "Y/N"},
           {Ink::Text, "):"}, {Ink::Field, " "}});
    s_.locate(12, 54, true);
    const char answer = upperAscii(s_.readChar());
    ink(Ink::Text);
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

Session::PeriodOutcome Session::askFiscalPeriod() {
  for (;;) {
    promptWindow(15, 7, 67, 15);
    long long v = 0;
    write(8, 17,
          {{Ink::White, "START DATE"}, {Ink::Text, " of "}, {Ink::White, "FISCAL PERIOD"}, {Ink::Text, " of report"},
           {Ink::White, " (MMDD):"}});
    if (!numberField(8, 62, 4, v)) return PeriodOutcome::SearchMenu;
    periodStart = clampInt(v, -99999, 99999);
    write(10, 17,
          {{Ink::White, "END  DATE"}, {Ink::Text, "  of "}, {Ink::White, "FISCAL PERIOD"}, {Ink::Text, " of report"},
           {Ink::White, " (MMDD):"}});
    if (!numberField(10, 62, 4, v)) return PeriodOutcome::SearchMenu;
    periodEnd = clampInt(v, -99999, 99999);
    write(13, 30, {{Ink::Text, "ARE YOU SURE? ("}, {Ink::White, "Y/N"}, {Ink::Text, ")"}});
    write(14, 26, {{Ink::Accent, "Press <"}, {Ink::White, "Esc"}, {Ink::Accent, "> Key to Main Menu"}});
    for (;;) {
      const char ch = upperAscii(s_.readChar());
      if (ch == 'N') break;
      if (ch == 27) return PeriodOutcome::MainMenu;
      if (ch == 'Y') return PeriodOutcome::Go;
    }
  }
}

void Session::showCategoryPage(int top) {
  for (int r = 0; r < kCategoryPageLines; ++r) {
    const int k = top + r;
    const std::string line = k <= kCategoryLines ? d_.cat.mainLine(k) : std::string(kCategoryWidth, ' ');
    s_.put(2 + r, 2, c_.textColor, 0, line);
  }
  s_.put(1, 29, 15, 0, " PAGE");
  s_.printNumber(top / kCategoryPageLines + 1);
  ink(Ink::Text);
}

bool Session::chooseSearchText() {
  clear();
  promptWindow(2, 2, 37, 24);
  categoryTop = 1;
  showCategoryPage(categoryTop);

  promptWindow(42, 3, 79, 9);
  write(4, 54, {{Ink::Text, "ENTER CORRECT "}});
  write(6, 43, {{Ink::Field, "   <CODE LETTER-CHECK ISSUED TO>    "}});
  write(8, 42, {{Ink::Field, " AS IN <F-STORE> OR CODE LETTER ALONE "}});

  promptWindow(54, 18, 69, 20, 3);
  write(18, 56, {{Ink::White, "Esc"}, {Ink::Text, "  = Menu"}});
  write(19, 56, {{Ink::White, "PgUp"}, {Ink::Accent, " = PAGE -"}});
  write(20, 56, {{Ink::White, "PgDn"}, {Ink::Accent, " = PAGE +"}});

  promptWindow(40, 14, 79, 14);
  write(14, 40, {{Ink::Text, "ENTER YOUR CHOICE:"}, {Ink::Field, std::string(22, ' ')}});

  std::string carry;
  for (;;) {
    std::string text;
    keyCode_ = 0;
    INPSTR(m_, text, carry, keyCode_, c_.fieldForeground, c_.fieldBackground, c_.fieldForeground,
           c_.fieldBackground, 22, 14, 58, 0, 0, 0, 0);
    switch (keyCode_) {
      case 13: searchText = text; ink(Ink::Text); return true;
      case 27: ink(Ink::Text); return false;
      case key::kPgDn:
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

void Session::runCategorySearch() {
  const Transactions& t = d_.trc;
  searchAll(1, [&](size_t i) {
    return periodStart <= t.trcDate[i] && t.trcDate[i] <= periodEnd && payeeMatches(t.trcPayee[i], searchText);
  });
  if (!st_.foundAny) {
    messageLine(14, {{Ink::Text, "CATEGORY CODE-NAME WAS NOT USED IN ANY OF THE ENTRIES"}});
  } else {
    s_.put(25, 28, 15, 0, "$" + formatPicture("######.##", st_.searchTotal));
    st_.searchTotal = 0;
    ink(Ink::Text);
  }
  closingPrompt();
}

// --- search by date ---

Next Session::searchByDate() {
  clear();
  promptWindow(28, 10, 50, 10);
  write(10, 28, {{Ink::Text, "ENTER DATE"}, {Ink::White, " (MMDD):"}});
  long long v = 0;
  if (!numberField(10, 46, 4, v)) return Next::SearchMenu;
  searchDate = clampInt(v, -99999, 99999);

  const Transactions& t = d_.trc;
  searchAll(2, [&](size_t i) { return t.trcDate[i] == searchDate; });
  if (!st_.foundAny)
    messageLine(14, {{Ink::Text, "THAT DATE HAS NOT YET BEEN ENTERED IN FILE "}, {Ink::White, d_.dataFilePath}});
  closingPrompt();
  return Next::SearchMenu;
}

// --- search by check number ---

Next Session::searchByCheckNo() {
  clear();
  for (;;) {
    promptWindow(30, 10, 51, 10);
    s_.locate(10, 30, true);
    write(10, 30, {{Ink::Text, "ENTER"}, {Ink::White, " CHECK#:"}});
    long long v = 0;
    if (!numberField(10, 43, 8, v)) return Next::SearchMenu;
    searchCheckNo = clampInt(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());

    const Transactions& t = d_.trc;
    int first = 0, second = 0;
    for (int i = 1; i <= d_.trcCount && first == 0; ++i)
      if (t.trcCheckNo[static_cast<size_t>(i)] == searchCheckNo) first = i;
    for (int i = first + 1; first != 0 && i <= d_.trcCount && second == 0; ++i)
      if (t.trcCheckNo[static_cast<size_t>(i)] == searchCheckNo) second = i;

    if (first == 0 && second == 0) {
      messageLine(17, {{Ink::Text, "CHECK# "},
                       {Ink::White, numberText(static_cast<long long>(searchCheckNo))},
                       {Ink::Text, " NOT FOUND IN FILE "},
                       {Ink::White, d_.dataFilePath}});
      continue;  // asked again; the message stays below the prompt
    }
    if (second == 0) second = first;
    listing_.listRange(first, second);
    closingPrompt();
    return Next::SearchMenu;
  }
}

// --- the list menu's choices ---

Next Session::listAll() {
  listing_.listRange(0, d_.trcCount);
  closingPrompt();
  return Next::ListMenu;
}

void Session::limitMessage() {
  messageLine(15, {{Ink::Text, "THE LAST TRANSACTION IS "},
                   {Ink::White, numberText(static_cast<long long>(d_.trcCount))},
                   {Ink::Text, " IN FILE "},
                   {Ink::White, d_.dataFilePath}});
}

Next Session::listByNumbers() {
  clear();
  for (;;) {
    promptWindow(24, 10, 55, 10);
    write(10, 25, {{Ink::Text, "ENTER"}, {Ink::White, " START"}, {Ink::Text, " TRANSACTION#:"}});
    long long v = 0;
    if (!numberField(10, 50, 4, v)) return Next::ListMenu;
    if (v < 0) return Next::ListMenu;
    if (v > d_.trcCount) {
      limitMessage();
      continue;
    }
    st_.listFrom = static_cast<int>(v);
    for (;;) {
      promptWindow(24, 13, 55, 13);
      write(13, 25, {{Ink::Text, "ENTER"}, {Ink::White, "  END"}, {Ink::Text, "  TRANSACTION#:"}});
      if (!numberField(13, 50, 4, v)) break;  // the start number is asked again
      if (v < 0) return Next::ListMenu;
      if (v > d_.trcCount) {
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
    write(10, 25,
          {{Ink::Text, "ENTER"}, {Ink::White, " START"}, {Ink::Text, " DATE ("}, {Ink::White, "MMDD"},
           {Ink::Text, "): "}});
    long long v = 0;
    if (!numberField(10, 50, 4, v)) return Next::ListMenu;
    rangeStartDate = clampInt(v, -99999, 99999);
    promptWindow(24, 13, 55, 13);
    write(13, 25,
          {{Ink::Text, "ENTER"}, {Ink::White, "  END"}, {Ink::Text, "  DATE ("}, {Ink::White, "MMDD"},
           {Ink::Text, "): "}});
    if (!numberField(13, 50, 4, v)) continue;  // the start date is asked again
    rangeEndDate = clampInt(v, -99999, 99999);
    break;
  }
  const Transactions& t = d_.trc;
  searchAll(3, [&](size_t i) { return rangeStartDate <= t.trcDate[i] && t.trcDate[i] <= rangeEndDate; });
  if (!st_.foundAny)
    messageLine(14, {{Ink::Text, "THOSE DATES HAVE NOT YET BEEN ENTERED IN FILE "}, {Ink::White, d_.dataFilePath}});
  closingPrompt();
  return Next::ListMenu;
}

}  // namespace

void runSearchMenu(Machine& m, const SearchData& data, int& keyCode) {
  if (!data.dataLoaded) {
    showNotLoaded(m);
    return;
  }
  Session session(m, data, keyCode);
  Next next = Next::SearchMenu;
  while (next != Next::MainMenu) next = next == Next::SearchMenu ? session.searchMenu() : session.listMenu();
}

}  // namespace kobr
