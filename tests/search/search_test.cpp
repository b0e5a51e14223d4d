/*
 * Drives the search and list menus with key scripts on ledgers held in memory, then checks screen
 * text, colours, listed bars, printer bytes, beeps and unread keys. SearchWorld::run returns false
 * when the script runs out, so ASSERT_FALSE means the program was still waiting on the screen that
 * the next checks read; true means it left for the main menu. Ledgers have to be loaded before
 * run, and their transactions count from 1 after an opening entry numbered 0. The payee match and
 * the reading of typed numbers are also tested directly, without a screen.
 */
#include <gtest/gtest.h>

#include "search/listing.h"
#include "search_fixture.h"

namespace kobr::test {
namespace {

const std::string kClosing = "Press Any Key to Continue.....";

// Also serves as the proof that a key led back to this menu. It does not look at the answer cell,
// row 13 column 42, because an ignored key may still be shown there.
void expectSearchMenu(const TestMachine& t) {
  const ColourScheme& c = t.m.colours;
  struct Line {
    int row;
    const char* key;
    const char* text;
  };
  const Line lines[] = {{7, "1", " = Search by Category/Name"},
                        {8, "2", " = Search by Date"},
                        {9, "3", " = Search by Check#"},
                        {10, "4", " = List Transactions"},
                        {11, "5", " = EXIT to Main Menu"}};
  for (const Line& l : lines) {
    expectRun(t, l.row, 26, l.key, 15, 0);
    expectRun(t, l.row, 27, l.text, c.textColor, 0);
  }
  expectRun(t, 13, 30, "Enter (", c.promptColor, 0);
  expectRun(t, 13, 37, "1-5", 15, 0);
  expectRun(t, 13, 40, "):", c.promptColor, 0);
  // double frame one cell outside rows 6-14, columns 24-53
  expectRun(t, 5, 23, "\xC9" + std::string(30, '\xCD') + "\xBB", c.frameColor, 0);
  expectRun(t, 15, 23, "\xC8" + std::string(30, '\xCD') + "\xBC", c.frameColor, 0);
}

// Same idea as expectSearchMenu for the second menu: the answer cell at row 14, column 45 is left
// to the caller. The frame is 42 cells wide, columns 27 to 68, and only its top and bottom edges
// are compared.
void expectListMenu(const TestMachine& t) {
  const ColourScheme& c = t.m.colours;
  struct Line {
    int row;
    const char* key;
    const char* text;
  };
  const Line lines[] = {{9, "1", " = List All Transactions"},
                        {10, "2", " = List Transactions By # to #"},
                        {11, "3", " = List Transactions By Date to Date"},
                        {12, "4", " = EXIT to Search/List Menu"}};
  for (const Line& l : lines) {
    expectRun(t, l.row, 29, l.key, 15, 0);
    expectRun(t, l.row, 30, l.text, c.textColor, 0);
  }
  expectRun(t, 14, 33, "Enter (", c.promptColor, 0);
  expectRun(t, 14, 40, "1-4", 15, 0);
  expectRun(t, 14, 43, "):", c.promptColor, 0);
  expectRun(t, 7, 27, "\xC9" + std::string(40, '\xCD') + "\xBB", c.frameColor, 0);
  expectRun(t, 16, 27, "\xC8" + std::string(40, '\xCD') + "\xBC", c.frameColor, 0);
}

TEST(SearchMenus, ScreensAndKeys) {
  {
    SearchWorld w;
    ASSERT_FALSE(w.run("9"));  // an unoffered key is shown and otherwise ignored
    expectSearchMenu(w.t);
    const ColourScheme& c = w.t.m.colours;
    expectRun(w.t, 13, 42, "9", c.fieldForeground, c.fieldBackground);
  }
  // The x5 script shows that an ignored key does not end the menu: the 5 after it is still read
  // and obeyed. No keys left means that the last key of each script was the one that left.
  for (const char* leave : {"5", "<Esc>", "x5"}) {
    SearchWorld w;
    EXPECT_TRUE(w.run(leave)) << leave;
    EXPECT_EQ(w.t.console.keysLeft(), 0u) << leave;
  }
  {
    SearchWorld w;
    ASSERT_FALSE(w.run("4x"));
    expectListMenu(w.t);
    expectRun(w.t, 14, 45, "x", w.t.m.colours.fieldForeground, w.t.m.colours.fieldBackground);
  }
  {
    SearchWorld w;  // "4" in the list menu goes back to the search menu
    ASSERT_FALSE(w.run("44"));
    expectSearchMenu(w.t);
  }
  {
    SearchWorld w;  // but Esc there leaves for the main menu
    EXPECT_TRUE(w.run("4<Esc>"));
  }
}

TEST(SearchMenus, NothingWithoutALoadedFile) {
  SearchWorld w;
  // The fixture's constructor already holds a ledger whose last transaction is 0, so it must be
  // closed to reach the case without a file.
  w.ledger.close();  // no file in use
  EXPECT_TRUE(w.run("1"));
  EXPECT_EQ(w.t.console.keysLeft(), 1u);  // no key was read
}

// Transactions for the searches by category, payee and date.
void loadPayees(SearchWorld& w) {
  // The payees are chosen to tell prefixes apart: ALPHA PAY starts with A but not with A-, and
  // BA-OTHER contains A- only further in. Transaction 2 has check number 0, a deposit, so the
  // balances run 990, 1490, 1470, 1440, 1400. Changing a date or amount here changes the expected
  // results of many tests below.
  w.load({{105, 101, 10, "A-FOOD"},
          {110, 0, 500, "ALPHA PAY"},
          {115, 102, 20, "B-GAS"},
          {301, 103, 30, "A-FOOD"},
          {1231, 104, 40, "BA-OTHER"}});
}

TEST(SearchByCategory, PrefixOfThePayee) {
  struct Case {
    const char* text;
    std::vector<int> listed;
    const char* total;
  };
  // Totals add the plain amounts, deposits included, and do not net them against checks: A finds
  // 10 + 500 + 30 = 540, while A- leaves out the deposit and gives 10 + 30 = 40.
  const Case cases[] = {
      {"A", {1, 2, 4}, "$   540.00"},      {"A-", {1, 4}, "$    40.00"},     {"a-f", {1, 4}, "$    40.00"},
      {"", {1, 2, 3, 4, 5}, "$   600.00"}, {"A-FOOD", {1, 4}, "$    40.00"},
  };
  for (const Case& c : cases) {
    SearchWorld w;
    loadPayees(w);
    // 1 picks this search, N declines the fiscal period, Enter ends the typed text and S answers
    // the output question with screen only.
    ASSERT_FALSE(w.run(std::string("1N") + c.text + "<Enter>S")) << c.text;
    EXPECT_EQ(w.listedNumbers(), c.listed) << c.text;
    expectRun(w.t, 25, 28, c.total, 15, 0);
    expectRun(w.t, 24, 1, kClosing, 15, 0);
  }
}

TEST(SearchByCategory, NoAtMoreEndsTheSearchWithTheTotalSoFar) {
  SearchWorld w;
  w.loadChecks(15);  // amounts 1 .. 15
  ASSERT_FALSE(w.run("1NB-<Enter>SN"));
  // Eleven bars are listed before MORE? comes up. This search starts at transaction 1, so the last
  // one shown is 11, where listing all from the opening entry stops at 10.
  EXPECT_EQ(w.listedNumbers().back(), 11);
  expectRun(w.t, 25, 28, "$    66.00", 15, 0);  // 1 + ... + 11
  expectRun(w.t, 24, 1, kClosing, 15, 0);
}

TEST(SearchByCategory, PrintedSearchHasNoClosingFormFeed) {
  SearchWorld w;
  loadPayees(w);
  ASSERT_FALSE(w.run("1NA-<Enter>P"));
  const std::string crlf = "\r\n";
  // The output ends after the blank line under the last match, with no form feed, unlike the lists
  // from the list menu. The balances are the stored ones, so the step from 990 to 1440 includes
  // transactions that are not printed.
  EXPECT_EQ(w.t.printed(), std::string(kPrinterColumnHeader) + crlf + crlf +
                               " 1      1/ 5/90  101       $    10.00   A-FOOD                       $   990.00 " + crlf +
                               crlf + " 4      3/ 1/90  103       $    30.00   A-FOOD                       $  1440.00 " +
                               crlf + crlf);
  // The job is still ended once although no page is thrown.
  EXPECT_EQ(static_cast<MemorySink&>(w.t.printer.sink()).jobs(), 1);
}

// The first argument is the stored payee and the second the typed text. The match is tied to the
// start of the payee and ignores case. Only 28 payee characters take part, so a typed text of 29
// has one too many and cannot match.
TEST(SearchByCategory, MatchRule) {
  EXPECT_TRUE(payeeMatches("A-FOOD", "A-"));
  EXPECT_TRUE(payeeMatches("A-FOOD", "a-food"));
  EXPECT_FALSE(payeeMatches("BA-FOOD", "A-"));
  EXPECT_TRUE(payeeMatches("A-FOOD", ""));
  // the payee counts as its 28 characters: blanks after the text match blanks
  EXPECT_TRUE(payeeMatches("A-FOOD", "A-FOOD   "));
  EXPECT_TRUE(payeeMatches(std::string(28, 'X'), std::string(28, 'X')));
  EXPECT_FALSE(payeeMatches(std::string(28, 'X'), std::string(29, 'X')));
}

TEST(SearchByCategory, TotalStartsAgainAndTheQuestionComesBack) {
  SearchWorld w;
  loadPayees(w);
  // The dot answers the closing prompt of the first search and the second N the period question
  // that follows it. A total carried over from the first search would show 80.00 here.
  ASSERT_FALSE(w.run("1NA-<Enter>S.NA-<Enter>S"));
  expectRun(w.t, 25, 28, "$    40.00", 15, 0);
  SearchWorld again;
  loadPayees(again);
  ASSERT_FALSE(again.run("1NA-<Enter>S."));  // after the closing key: the period question again
  const ColourScheme& c = again.t.m.colours;
  expectRun(again.t, 12, 21, "ANY SPECIAL", c.textColor, 0);
  expectRun(again.t, 12, 32, " FISCAL PERIOD?", c.frameColor, 0);
  expectRun(again.t, 12, 47, " (", c.textColor, 0);
  expectRun(again.t, 12, 49, "Y/N", 15, 0);
  expectRun(again.t, 12, 52, "):", c.textColor, 0);
  expectRun(again.t, 12, 54, " ", c.fieldForeground, c.fieldBackground);
}

TEST(SearchByCategory, FiscalPeriod) {
  {
    SearchWorld w;
    loadPayees(w);
    // Date fields finish on their fourth digit, so the script has no Enter between 0110, 0301 and
    // the Y that confirms them. Transaction 1 also starts with A but is dated 0105, before the
    // period.
    ASSERT_FALSE(w.run("1Y01100301YA<Enter>S"));  // both ends belong to the period
    EXPECT_EQ(w.listedNumbers(), (std::vector<int>{2, 4}));
  }
  {
    SearchWorld w;  // the period window
    loadPayees(w);
    ASSERT_FALSE(w.run("1Y01151231"));
    const ColourScheme& c = w.t.m.colours;
    expectRun(w.t, 8, 17, "START DATE", 15, 0);
    expectRun(w.t, 8, 27, " of ", c.textColor, 0);
    expectRun(w.t, 8, 31, "FISCAL PERIOD", 15, 0);
    expectRun(w.t, 8, 44, " of report", c.textColor, 0);
    expectRun(w.t, 8, 54, " (MMDD):", 15, 0);
    expectRun(w.t, 8, 62, "0115", c.fieldForeground, c.fieldBackground);
    expectRun(w.t, 10, 17, "END  DATE", 15, 0);
    expectRun(w.t, 10, 26, "  of ", c.textColor, 0);
    expectRun(w.t, 10, 62, "1231", c.fieldForeground, c.fieldBackground);
    expectRun(w.t, 13, 30, "ARE YOU SURE? (", c.textColor, 0);
    expectRun(w.t, 13, 45, "Y/N", 15, 0);
    expectRun(w.t, 14, 26, "Press <", c.accentColor, 0);
    expectRun(w.t, 14, 33, "Esc", 15, 0);
    expectRun(w.t, 14, 36, "> Key to Main Menu", c.accentColor, 0);
  }
  {
    SearchWorld w;  // N asks both dates again; the second period is the one used
    loadPayees(w);
    // With the first period, 0115 to 1231, only transaction 4 would match A. Finding 1 and 2 as
    // well proves that the dates typed after N replaced it.
    ASSERT_FALSE(w.run("1Y01151231N01011231YA<Enter>S"));
    EXPECT_EQ(w.listedNumbers(), (std::vector<int>{1, 2, 4}));
  }
  {
    SearchWorld w;  // Esc at ARE YOU SURE? leaves for the main menu
    loadPayees(w);
    EXPECT_TRUE(w.run("1Y01151231<Esc>"));
  }
  {
    SearchWorld w;  // Esc in a date field goes back to the search menu
    loadPayees(w);
    // Compare the case before: Esc while a date is being typed goes back one menu, but Esc at the
    // confirmation leaves the menus altogether.
    ASSERT_FALSE(w.run("1Y01<Esc>"));
    expectSearchMenu(w.t);
  }
}

TEST(SearchByCategory, CategoryPages) {
  SearchWorld w;
  for (int k = 1; k <= kCategoryLines; ++k) w.cat.setMainLine(k, "LINE " + std::to_string(k));
  struct Case {
    const char* keys;
    const char* page;
    int firstLine;
  };
  // A page holds 23 lines, so page n starts at 23 * (n - 1) + 1: page 2 at 24 and page 6 at 116.
  // Seven PgDn from page 1 stop at page 6, and PgUp on page 1 stays there.
  const Case cases[] = {
      {"", " PAGE 1 ", 1},
      {"<PgDn>", " PAGE 2 ", 24},
      {"<PgDn><PgDn><PgDn><PgDn><PgDn><PgDn><PgDn>", " PAGE 6 ", 116},
      {"<PgDn><PgUp>", " PAGE 1 ", 1},
      {"<PgUp>", " PAGE 1 ", 1},
  };
  for (const Case& c : cases) {
    SearchWorld v;
    // Each case runs in a new world, so the filled table is copied over and paging starts from
    // page 1 again.
    v.cat = w.cat;
    ASSERT_FALSE(v.run(std::string("1N") + c.keys)) << c.keys;
    expectRun(v.t, 1, 29, c.page, 15, 0);
    const std::string first = "LINE " + std::to_string(c.firstLine);
    EXPECT_EQ(v.t.text(2, 2, static_cast<int>(first.size()) + 1), first + " ") << c.keys;
    if (c.firstLine == 116) {
      // Page 6 has 17 lines, 116 to 132, on rows 2 to 18, which leaves row 19 as the first blank
      // one.
      EXPECT_EQ(v.t.text(18, 2, 8), "LINE 132");
      EXPECT_EQ(v.t.text(19, 2, 36), std::string(36, ' '));  // past line 132: blank
    }
  }
  // the fixed parts of the category screen
  SearchWorld s;
  // This world has no category lines set, so only the fixed parts are looked at.
  ASSERT_FALSE(s.run("1N"));
  const ColourScheme& c = s.t.m.colours;
  expectRun(s.t, 4, 54, "ENTER CORRECT ", c.textColor, 0);
  expectRun(s.t, 6, 43, "   <CODE LETTER-CHECK ISSUED TO>    ", c.fieldForeground, c.fieldBackground);
  expectRun(s.t, 8, 42, " AS IN <F-STORE> OR CODE LETTER ALONE ", c.fieldForeground, c.fieldBackground);
  expectRun(s.t, 18, 56, "Esc", 15, 0);
  expectRun(s.t, 18, 59, "  = Menu", c.textColor, 0);
  expectRun(s.t, 19, 56, "PgUp", 15, 0);
  expectRun(s.t, 19, 60, " = PAGE -", c.accentColor, 0);
  expectRun(s.t, 20, 56, "PgDn", 15, 0);
  expectRun(s.t, 20, 60, " = PAGE +", c.accentColor, 0);
  expectRun(s.t, 17, 53, "\xD6" + std::string(16, '\xC4') + "\xB7", c.frameColor, 0);
  expectRun(s.t, 14, 40, "ENTER YOUR CHOICE:", c.textColor, 0);
  expectRun(s.t, 14, 58, std::string(22, ' '), c.fieldForeground, c.fieldBackground);
}

TEST(SearchByCategory, EscInTheChoiceGoesToTheSearchMenu) {
  SearchWorld w;
  loadPayees(w);
  // The A already typed is dropped: Esc runs no search and skips the output question.
  ASSERT_FALSE(w.run("1NA<Esc>"));
  expectSearchMenu(w.t);
}

TEST(SearchByCategory, NotFound) {
  SearchWorld w;
  loadPayees(w);
  // The script has no output answer, because with no match the question is not asked: the message,
  // one beep and the closing prompt come straight after Enter.
  ASSERT_FALSE(w.run("1NZ<Enter>"));
  expectRun(w.t, 22, 14, "CATEGORY CODE-NAME WAS NOT USED IN ANY OF THE ENTRIES", w.t.m.colours.textColor, 0);
  expectRun(w.t, 24, 1, kClosing, 15, 0);
  EXPECT_EQ(w.t.console.beeps(), 1);
  EXPECT_TRUE(w.listedNumbers().empty());
}

TEST(SearchByDate, FoundAndNotFound) {
  {
    SearchWorld w;
    loadPayees(w);
    // 2 picks the date search, 0115 fills the field without Enter and S answers the output
    // question. Only transaction 3 has that date.
    ASSERT_FALSE(w.run("20115S"));
    EXPECT_EQ(w.listedNumbers(), (std::vector<int>{3}));
    expectRun(w.t, 24, 1, kClosing, 15, 0);
  }
  {
    SearchWorld w;  // the prompt
    ASSERT_FALSE(w.run("2"));
    expectRun(w.t, 10, 28, "ENTER DATE", w.t.m.colours.textColor, 0);
    expectRun(w.t, 10, 38, " (MMDD):", 15, 0);
    expectRun(w.t, 10, 46, "    ", w.t.m.colours.fieldForeground, w.t.m.colours.fieldBackground);
  }
  {
    SearchWorld w;
    loadPayees(w);
    // No transaction is dated 0102, so the message comes without an output question. The file name
    // in it is put together from the drive and name given to the ledger.
    ASSERT_FALSE(w.run("20102"));
    expectRun(w.t, 22, 14, "THAT DATE HAS NOT YET BEEN ENTERED IN FILE ", w.t.m.colours.textColor, 0);
    expectRun(w.t, 22, 57, "C:90HOME.DAT", 15, 0);
    expectRun(w.t, 24, 1, kClosing, 15, 0);
  }
  {
    SearchWorld w;  // the closing key leads back to the search menu
    loadPayees(w);
    ASSERT_FALSE(w.run("20102."));
    expectSearchMenu(w.t);
  }
}

// Check numbers 7, 8, deposit, 9, 42, 10, 11, 12, 42, 13.
void loadCheckNumbers(SearchWorld& w) {
  std::vector<Trc> list;
  // The place in this list is the transaction number: 42 stands at 5 and 9, the deposit at 3 and
  // 13 at 10. All share one date, amount and payee, so only the check number can tell them apart.
  for (int n : {7, 8, 0, 9, 42, 10, 11, 12, 42, 13}) list.push_back({200, n, 1, "C-CHECK"});
  w.load(list);
}

TEST(SearchByCheckNo, FromFirstToSecondOccurrence) {
  struct Case {
    const char* number;
    std::vector<int> listed;
  };
  // A number found once lists just that transaction, and one found twice lists the whole stretch
  // between, whatever its check numbers. The search for 0 gives 3 alone, so the opening entry,
  // itself shown as a deposit, does not count as a hit.
  const Case cases[] = {
      {"13", {10}},             // once
      {"42", {5, 6, 7, 8, 9}},  // twice: everything between
      {"7", {0, 1}},            // first at 1: the opening entry too
      {"0", {3}},               // the one deposit
  };
  for (const Case& c : cases) {
    SearchWorld w;
    loadCheckNumbers(w);
    ASSERT_FALSE(w.run(std::string("3") + c.number + "<Enter>S")) << c.number;
    EXPECT_EQ(w.listedNumbers(), c.listed) << c.number;
    expectRun(w.t, 24, 1, kClosing, 15, 0);
  }
}

TEST(SearchByCheckNo, NotFoundAsksAgainUnderTheMessage) {
  SearchWorld w;
  loadCheckNumbers(w);
  // The script stops at a new prompt and not at the closing one, so a failed search here needs no
  // key before the next number.
  ASSERT_FALSE(w.run("399<Enter>"));
  const ColourScheme& c = w.t.m.colours;
  expectRun(w.t, 22, 17, "CHECK# ", c.textColor, 0);
  expectRun(w.t, 22, 24, " 99 ", 15, 0);
  expectRun(w.t, 22, 28, " NOT FOUND IN FILE ", c.textColor, 0);
  expectRun(w.t, 22, 47, "C:90HOME.DAT", 15, 0);
  expectRun(w.t, 10, 30, "ENTER", c.textColor, 0);
  expectRun(w.t, 10, 35, " CHECK#:", 15, 0);
  expectRun(w.t, 10, 43, std::string(8, ' '), c.fieldForeground, c.fieldBackground);  // a fresh field

  SearchWorld again;
  loadCheckNumbers(again);
  ASSERT_FALSE(again.run("399<Enter>13<Enter>S"));
  EXPECT_EQ(again.listedNumbers(), (std::vector<int>{10}));
}

TEST(ListByNumbers, RangesAndLimits) {
  struct Case {
    const char* keys;
    std::vector<int> listed;
  };
  // A start of 1 also brings in the opening entry, so 1 to 3 lists 0 to 3, while a start of 4
  // lists exactly from 4. These number fields need Enter, unlike the date fields.
  const Case cases[] = {
      {"1<Enter>3<Enter>S", {0, 1, 2, 3}}, {"0<Enter>0<Enter>S", {0}},
      {"4<Enter>6<Enter>S", {4, 5, 6}},    {"10<Enter>10<Enter>S", {10}},  // a start equal to the last transaction
      {"5<Enter>3<Enter>S", {}},                                           // start after end: the set-up screen only
      {"1<Enter>2.5<Enter>S", {0, 1, 2}},                                  // 2.5 rounds to 2
  };
  for (const Case& c : cases) {
    SearchWorld w;
    w.loadChecks(10);
    ASSERT_FALSE(w.run(std::string("42") + c.keys)) << c.keys;
    EXPECT_EQ(w.listedNumbers(), c.listed) << c.keys;
    expectRun(w.t, 24, 1, kClosing, 15, 0);
    // Checked for each case, so the column header must also appear when the range is empty.
    expectRun(w.t, 3, 1, " TRC#    DATE", w.t.m.colours.textColor, 0);
  }
}

TEST(ListByNumbers, PromptsAndTheLimitMessage) {
  {
    SearchWorld w;
    w.loadChecks(10);
    // The keys are 4 and 2 for the menus, then 11 as the start, one past the last transaction, 10.
    ASSERT_FALSE(w.run("4211<Enter>"));  // beyond the last: message, the start asked again
    const ColourScheme& c = w.t.m.colours;
    expectRun(w.t, 10, 25, "ENTER", c.textColor, 0);
    expectRun(w.t, 10, 30, " START", 15, 0);
    expectRun(w.t, 10, 36, " TRANSACTION#:", c.textColor, 0);
    expectRun(w.t, 10, 50, "    ", c.fieldForeground, c.fieldBackground);
    expectRun(w.t, 22, 15, "THE LAST TRANSACTION IS ", c.textColor, 0);
    expectRun(w.t, 22, 39, " 10 ", 15, 0);
    expectRun(w.t, 22, 43, " IN FILE ", c.textColor, 0);
    expectRun(w.t, 22, 52, "C:90HOME.DAT", 15, 0);
  }
  {
    SearchWorld w;
    w.loadChecks(10);
    // Here 2 is an accepted start and 11 the refused end, so only the second prompt, on row 13,
    // comes back with an empty field.
    ASSERT_FALSE(w.run("422<Enter>11<Enter>"));  // the end beyond the last: the end asked again
    const ColourScheme& c = w.t.m.colours;
    expectRun(w.t, 13, 25, "ENTER", c.textColor, 0);
    expectRun(w.t, 13, 30, "  END", 15, 0);
    expectRun(w.t, 13, 35, "  TRANSACTION#:", c.textColor, 0);
    expectRun(w.t, 13, 50, "    ", c.fieldForeground, c.fieldBackground);
    expectRun(w.t, 22, 15, "THE LAST TRANSACTION IS ", c.textColor, 0);
  }
  // A negative number leaves from either field, but Esc does so only from the start field. The
  // last script needs its dot to answer the closing prompt.
  for (const char* keys : {"-1<Enter>", "2<Enter>-1<Enter>", "<Esc>", "1<Enter>3<Enter>S."}) {
    SearchWorld w;  // below 0, Esc in the start field and the end of a list: the list menu
    w.loadChecks(10);
    ASSERT_FALSE(w.run(std::string("42") + keys)) << keys;
    expectListMenu(w.t);
  }
  {
    SearchWorld w;  // Esc in the end field asks for the start again
    w.loadChecks(10);
    // Start 4 is given up by the Esc and 6 takes its place. Had the old start been kept, the list
    // would begin at 4.
    ASSERT_FALSE(w.run("424<Enter><Esc>6<Enter>8<Enter>S"));
    EXPECT_EQ(w.listedNumbers(), (std::vector<int>{6, 7, 8}));
  }
}

TEST(ListAll, OpeningEntryToTheLast) {
  SearchWorld w;
  w.loadChecks(4);
  ASSERT_FALSE(w.run("41S"));
  EXPECT_EQ(w.listedNumbers(), range(0, 4));
  SearchWorld back;
  back.loadChecks(4);
  // The dot answers the closing prompt, and the way back is to the list menu, not to the search
  // menu above it.
  ASSERT_FALSE(back.run("41S."));
  expectListMenu(back.t);
}

TEST(ListByDates, RangeOfDates) {
  {
    SearchWorld w;
    loadPayees(w);
    // 4 and 3 pick the menu entries, then 0101 and 0115 fill both fields without Enter. The end
    // date counts, since transaction 3 is dated 0115. The opening entry is dated 1/1 and so lies
    // inside the range, yet it is not listed.
    ASSERT_FALSE(w.run("4301010115S"));
    EXPECT_EQ(w.listedNumbers(), (std::vector<int>{1, 2, 3}));  // never the opening entry
  }
  {
    SearchWorld w;  // the prompts
    ASSERT_FALSE(w.run("430101"));
    const ColourScheme& c = w.t.m.colours;
    expectRun(w.t, 10, 25, "ENTER", c.textColor, 0);
    expectRun(w.t, 10, 30, " START", 15, 0);
    expectRun(w.t, 10, 36, " DATE (", c.textColor, 0);
    expectRun(w.t, 10, 43, "MMDD", 15, 0);
    expectRun(w.t, 10, 47, "): ", c.textColor, 0);
    expectRun(w.t, 10, 50, "0101", c.fieldForeground, c.fieldBackground);
    expectRun(w.t, 13, 30, "  END", 15, 0);
    expectRun(w.t, 13, 35, "  DATE (", c.textColor, 0);
  }
  {
    SearchWorld w;  // start after end
    loadPayees(w);
    // The range runs backwards, 0301 to 0101, and is treated as nothing found: the message and
    // closing prompt come without an output question.
    ASSERT_FALSE(w.run("4303010101"));
    expectRun(w.t, 22, 14, "THOSE DATES HAVE NOT YET BEEN ENTERED IN FILE ", w.t.m.colours.textColor, 0);
    expectRun(w.t, 22, 60, "C:90HOME.DAT", 15, 0);
    expectRun(w.t, 24, 1, kClosing, 15, 0);
  }
  {
    SearchWorld w;  // Esc in the end field: the start again; the closing key: the list menu
    loadPayees(w);
    // After Esc the start is typed afresh as 0301, then 1231 as the end; S lists and the dot
    // answers the closing prompt.
    ASSERT_FALSE(w.run("430101<Esc>03011231S."));
    expectListMenu(w.t);
  }
}

// The number is read from the front after blanks and an optional sign, and stops at the first
// character that does not fit, so 12AB gives 12 and AB12 gives 0. Halves go to the even neighbour:
// 2.5 becomes 2 but 3.5 becomes 4. A leading zero does not change the base, so 0115 is 115, the
// form in which dates are stored.
TEST(TypedNumbers, LeadingNumberRounded) {
  struct Case {
    const char* text;
    long long value;
  };
  const Case cases[] = {{"", 0},      {"12", 12},  {" 7", 7}, {"-3", -3}, {"2.5", 2},    {"3.5", 4},
                        {"12AB", 12}, {"AB12", 0}, {"-", 0},  {".6", 1},  {"0115", 115}, {"+4", 4}};
  for (const Case& c : cases) EXPECT_EQ(fieldNumber(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace kobr::test
