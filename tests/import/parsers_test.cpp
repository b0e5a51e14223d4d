// The statement readers of their own: QIF, the rules file, money and dates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/charset.h"
#include "import/csvfile.h"
#include "import/qif.h"
#include "import/rules.h"
#include "import/statement.h"

namespace kobr::import {
namespace {

// The year comes back as written: "1/5/26" gives 26 with the flag set, and the century is left to
// the caller. After an apostrophe "26" is already 2026 and the flag stays clear. A year of one or
// three digits is refused, and so are two different separators in one date.
TEST(QifDate, TheFormsWritersUse) {
  struct Case {
    const char* text;
    bool ok;
    int year;
    bool two;
    int month, day;
  } cases[] = {
      {"1/5'26", true, 2026, false, 1, 5},  // the apostrophe: a year of the 2000s
      {"12/31'2026", true, 2026, false, 12, 31},
      {"01/05/2026", true, 2026, false, 1, 5},
      {"1/ 5/26", true, 26, true, 1, 5},  // blank-padded day, two-digit year
      {" 1/ 5/26", true, 26, true, 1, 5},
      {"1/5/26", true, 26, true, 1, 5},
      {"1-5-26", true, 26, true, 1, 5},
      {"2026-01-05", true, 2026, false, 1, 5},
      {"1/5", false, 0, false, 0, 0},
      {"1/5'6", false, 0, false, 0, 0},
      {"1/5/226", false, 0, false, 0, 0},
      {"1/5-26", false, 0, false, 0, 0},
      {"Jan 5 2026", false, 0, false, 0, 0},
      {"", false, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    // No row expects -1, so a value the parser failed to write shows up as a mismatch.
    int y = -1, m = -1, d = -1;
    bool two = false;
    EXPECT_EQ(parseQifDate(c.text, y, two, m, d), c.ok) << c.text;
    // The outputs are compared only for accepted dates; the zeros in the refused rows are filler
    // and promise nothing about what a refusal leaves behind.
    if (c.ok) {
      EXPECT_EQ(y, c.year) << c.text;
      EXPECT_EQ(two, c.two) << c.text;
      EXPECT_EQ(m, c.month) << c.text;
      EXPECT_EQ(d, c.day) << c.text;
    }
  }
}

TEST(QifFile, BankRecordsBecomeLinesAndOtherTypesAreCounted) {
  // The sample mixes LF and CR LF line ends on purpose. Its second record has U and T with the
  // same amount, which is accepted; the same pair with different amounts is a fault.
  const std::string text =
      "!Account\nNChecking\nTBank\n^\n"
      "!Type:Bank\r\nD1/5'26\r\nT-1,234.50\r\nN1041\r\nPFood Mart\r\nMweekly\r\nLGroceries\r\nCX\r\n^\r\n"
      "D1/ 6/26\nU12.00\nT12.00\nNDEP\nMrefund\n^\n"
      "!Type:Invst\nD1/7/26\nNBuy\nT100\n^\n";
  Statement s;
  ASSERT_FALSE(parseQif(text, s));
  ASSERT_EQ(s.lines.size(), 2u);
  EXPECT_EQ(s.lines[0].sourceLine, 6);
  EXPECT_EQ(s.lines[0].cents, -123450);
  EXPECT_EQ(s.lines[0].checkNo, 1041);
  EXPECT_EQ(s.lines[0].payee, "Food Mart");
  // The QIF category has no field of its own here; it has to be in the line's text, which is what
  // the rules' patterns are run on.
  EXPECT_NE(s.lines[0].text.find("Groceries"), std::string::npos);
  EXPECT_EQ(s.lines[1].checkNo, 0);       // "DEP" is no check number
  EXPECT_EQ(s.lines[1].payee, "refund");  // no payee: the memo
  EXPECT_EQ(s.lines[1].cents, 1200);
  EXPECT_EQ(s.unparsed, 1);  // the investment record
  // The account is listed once for both bank records, and the investment section that follows adds
  // no entry.
  ASSERT_EQ(s.accounts.size(), 1u);
  EXPECT_EQ(s.accounts[0].id, "Checking");
  EXPECT_EQ(s.accounts[0].type, "Bank");
  EXPECT_EQ(s.accounts[0].lines, 2);
  EXPECT_EQ(s.lines[1].account, "Checking");
}

// Which account each transaction is of: the !Account block its section follows. Quicken's
// list of accounts between the AutoSwitch options names accounts without switching to them.
TEST(QifFile, EachLineIsOfTheAccountItsSectionFollows) {
  struct Expected {
    const char* id;
    const char* type;
    bool creditCard;
    int lines;
  };
  struct Case {
    const char* what;
    std::string text;
    // One name for each expected line, in file order, so its size is also the expected number of
    // lines. An empty name means no !Account block was in force.
    std::vector<std::string> lineAccounts;
    // Accounts stand in the order they first appear, and one seen again adds to its entry: A, B, A
    // gives A with 2 lines, then B with 1. Brokerage, whose only record is not read, gets no
    // entry, while a bank section without records still gets one with 0 lines.
    std::vector<Expected> accounts;
    int unparsed;
  } cases[] = {
      {"no !Account at all", "!Type:Bank\nD1/5/26\nT-1\n^\nD1/6/26\nT-2\n^\n", {"", ""}, {{"", "Bank", false, 2}}, 0},
      {"no lines", "!Type:Bank\n", {}, {{"", "Bank", false, 0}}, 0},
      {"Quicken's export of several accounts",
       "!Option:AutoSwitch\n!Account\nNChecking\nTBank\n^\nNVisa\nTCCard\nL5000\n^\nNBrokerage\nTInvst\n^\n"
       "!Clear:AutoSwitch\n"
       "!Account\nNChecking\nTBank\n^\n!Type:Bank\nD1/5/26\nT-1\n^\nD1/6/26\nT-2\n^\n"
       "!Account\nNVisa\nTCCard\n^\n!Type:CCard\nD1/7/26\nT-3\nPHotel\n^\n"
       "!Account\nNBrokerage\nTInvst\n^\n!Type:Invst\nD1/8/26\nNBuy\nT100\n^\n",
       {"Checking", "Checking", "Visa"},
       {{"Checking", "Bank", false, 2}, {"Visa", "CCard", true, 1}},
       1},
      {"a list in the middle switches nothing",
       "!Account\nNChecking\nTBank\n^\n!Type:Bank\nD1/5/26\nT-1\n^\n"
       "!Option:AutoSwitch\n!Account\nNSavings\nTBank\n^\nNVisa\nTCCard\n^\n!Clear:AutoSwitch\n"
       "!Type:Bank\nD1/6/26\nT-2\n^\n",
       {"Checking", "Checking"},
       {{"Checking", "Bank", false, 2}},
       0},
      {"a list left open switches nothing either",
       "!Option:AutoSwitch\n!Account\nNSavings\nTBank\n^\n!Type:Bank\nD1/6/26\nT-2\n^\n",
       {""},
       {{"", "Bank", false, 1}},
       0},
      {"an account back again counts once",
       "!Account\nNA\nTBank\n^\n!Type:Bank\nD1/5/26\nT-1\n^\n!Account\nNB\nTCash\n^\n!Type:Cash\nD1/6/26\nT-2\n^\n"
       "!Account\nNA\nTBank\n^\n!Type:Bank\nD1/7/26\nT-3\n^\n",
       {"A", "B", "A"},
       {{"A", "Bank", false, 2}, {"B", "Cash", false, 1}},
       0},
      {"lines before any !Account are of none",
       "!Type:Bank\nD1/5/26\nT-1\n^\n!Account\nNVisa\nTCCard\n^\n!Type:CCard\nD1/6/26\nT-2\n^\n",
       {"", "Visa"},
       {{"", "Bank", false, 1}, {"Visa", "CCard", true, 1}},
       0},
      {"other accounts' records are not lines",
       "!Account\nNHouse\nTOth A\n^\n!Type:Oth A\nD1/5/26\nT100\n^\n!Type:Bank\nD1/6/26\nT-2\n^\n",
       {"House"},
       {{"House", "Oth A", false, 1}},
       1},
  };
  for (const Case& c : cases) {
    Statement s;
    const auto e = parseQif(c.text, s);
    // The message reads through the error only when the assertion fails, which is when there is
    // one; on success nothing is dereferenced.
    ASSERT_FALSE(e) << c.what << ": " << e->line << " " << e->reason;
    // The sizes are asserted before the loops because the loops index the expected vectors by the
    // parsed count; a surplus line would otherwise read past their end.
    ASSERT_EQ(s.lines.size(), c.lineAccounts.size()) << c.what;
    for (size_t i = 0; i < s.lines.size(); ++i) EXPECT_EQ(s.lines[i].account, c.lineAccounts[i]) << c.what << " line " << i;
    ASSERT_EQ(s.accounts.size(), c.accounts.size()) << c.what;
    for (size_t i = 0; i < s.accounts.size(); ++i) {
      EXPECT_EQ(s.accounts[i].id, c.accounts[i].id) << c.what;
      EXPECT_EQ(s.accounts[i].type, c.accounts[i].type) << c.what << " " << c.accounts[i].id;
      EXPECT_EQ(s.accounts[i].creditCard, c.accounts[i].creditCard) << c.what << " " << c.accounts[i].id;
      EXPECT_EQ(s.accounts[i].lines, c.accounts[i].lines) << c.what << " " << c.accounts[i].id;
    }
    EXPECT_EQ(s.unparsed, c.unparsed) << c.what;
  }
}

// A faulty field is reported at its own line, something missing at the first line of its record:
// "T1.2.3" below the date gives 3, but a record without an amount gives 2, where it starts. A
// record cut off by the end of the file is likewise named by its start, 5, not by the last line,
// 6.
TEST(QifFile, DamagedFilesNameTheLineAndTheReason) {
  struct Case {
    const char* text;
    int line;
    // Only a fragment of the message, looked for with find, so the wording around it may change
    // without breaking the test.
    const char* reason;
  } cases[] = {
      {"!Type:Bank\nD13/5/26\nT1\n^\n", 2, "is not a date"},
      {"!Type:Bank\nD2/29/26\nT1\n^\n", 2, "is not a date"},
      {"!Type:Bank\nD1/5/26\nT1.2.3\n^\n", 3, "is not a number"},
      {"!Type:Bank\nD1/5/26\nT1.234\n^\n", 3, "more than two decimals"},
      {"!Type:Bank\nD1/5/26\nPX\n^\n", 2, "no amount"},
      {"!Type:Bank\nT1\n^\n", 2, "no date"},
      {"!Type:Bank\nD1/5/26\nT1\nZoops\n^\n", 4, "not a QIF field"},
      {"!Type:Bank\nD1/5/26\nT1\n^\nD1/6/26\nT-4", 5, "no closing ^"},
      {"D1/5/26\nT1\n^\n", 1, "no !Type:Bank"},
      {"!Type:Bank\nD1/5/26\nT1\nN123456789\n^\n", 4, "above 99999999"},
      {"!Type:Bank\nD1/5/26\nT1\nU2\n^\n", 4, "different amounts"},
      {"!Type:Bank\nD1/5/26\nD1/6/26\nT1\n^\n", 3, "second date"},
      {"!Tipe:Bank\n", 1, "not a QIF header"},
  };
  for (const Case& c : cases) {
    Statement s;
    const auto e = parseQif(c.text, s);
    ASSERT_TRUE(e) << c.text;
    EXPECT_EQ(e->line, c.line) << c.text << ": " << e->reason;
    EXPECT_NE(e->reason.find(c.reason), std::string::npos) << c.text << ": " << e->reason;
  }
}

TEST(Money, SignsMarksAndGroups) {
  struct Case {
    const char* text;
    // The decimal mark; the other one of "." and "," separates groups of three digits. So "12,5"
    // is 1250 cents with a comma as the mark, but a malformed group with a point.
    char mark;
    bool ok;
    // The largest accepted amount, 99999999.99, is 9999999999 cents, more than 32 bits hold.
    // Decimals past the second are accepted only as zeros: "1.2300" is 123 cents, while "1.234" is
    // refused instead of rounded.
    int64_t cents;
  } cases[] = {
      {"-1,234.56", '.', true, -123456},
      {"$12", '.', true, 1200},
      {"- $3.5", '.', true, -350},
      {"+0.07", '.', true, 7},
      {".5", '.', true, 50},
      {"1.500,00", ',', true, 150000},
      {"12,5", ',', true, 1250},
      {"1.2300", '.', true, 123},
      {"1.234", '.', false, 0},
      {"12,5", '.', false, 0},
      {"1,,000", '.', false, 0},
      {"", '.', false, 0},
      {"abc", '.', false, 0},
      {"1e5", '.', false, 0},
      {"100000000.00", '.', false, 0},
      {"99999999.99", '.', true, 9999999999},
      {"1,234,567", '.', true, 123456700},
      {"12,34.00", '.', false, 0},
      {"1,2345", '.', false, 0},
  };
  for (const Case& c : cases) {
    int64_t cents = -1;
    std::string why;
    EXPECT_EQ(parseMoney(c.text, c.mark, cents, why), c.ok) << c.text << " " << why;
    if (c.ok) {
      EXPECT_EQ(cents, c.cents) << c.text;
    }
  }
}

TEST(PayeeText, UpperCaseCodePage437AndNoControlBytes) {
  // Runs of blanks shrink to one and those at the ends go, so differently padded copies of a payee
  // give the same text.
  EXPECT_EQ(payeeText("  food   mart "), "FOOD MART");
  EXPECT_EQ(payeeText("caf\xC3\xA9 M\xC3\xBCller"), "CAF\x90 M\x9ALLER");  // É and Ü of code page 437
  EXPECT_EQ(payeeText("caf\xE9"), "CAF\x90");                              // a Latin-1 byte
  // The literal is split because a hex escape takes every hex digit after it: written in one
  // piece, the "b" would join the 02 and make 0x2B. The tab is dropped like the other control byte
  // and does not part words.
  EXPECT_EQ(payeeText("a\x02"
                      "b\tc"),
            "ABC");                               // a statement's 0x02 is not the reconciled mark
  EXPECT_EQ(payeeText("\xE2\x82\xAC 5"), "? 5");  // no euro sign in code page 437
}

TEST(RulesFile, DirectivesAndCategoryBlocks) {
  const std::string text =
      "# bank export\n"
      "skip 2\nseparator ;\nfields Date, description, _, amount-out, amount-in, code\n"
      "date-format %d.%m.%Y\ndecimal-mark ,\nencoding ISO-8859-1\n\n"
      "if GROCER(Y|IES)\n  category a-\n\n"
      "if\nPAYROLL\nSALARY\n  category I-\n\n"
      "if grocery outlet\n  category B-\n";
  Rules r;
  const auto e = parseRules(text, r);
  ASSERT_FALSE(e) << e->line << ": " << e->reason;
  EXPECT_EQ(r.skip, 2);
  EXPECT_EQ(r.separator, ';');
  EXPECT_EQ(r.decimalMark, ',');
  // ISO-8859-1 is read as Windows-1252, which differs from it only in 0x80 to 0x9F, where Latin-1
  // has control codes.
  EXPECT_EQ(r.encoding, Charset::Windows1252);
  EXPECT_EQ(r.column("date"), 0);
  EXPECT_EQ(r.column("amount-in"), 4);
  // Columns count from 0. The "_" in the fields list keeps its place under an empty name, so the
  // amounts after it still have the right positions.
  EXPECT_EQ(r.column(""), 2);
  ASSERT_EQ(r.categories.size(), 3u);
  EXPECT_EQ(r.categories[1].patterns.size(), 2u);
  // The whole record is searched, not just the description, and without regard to case. The code
  // was written "a-" in the rules and comes back in capitals.
  EXPECT_EQ(r.categoryFor("02.05.2026,Grocery store,1,,"), "A-");
  // One matching pattern of a block is enough: SALARY is found here, PAYROLL is not.
  EXPECT_EQ(r.categoryFor("x,ACME salary,,2,"), "I-");
  EXPECT_EQ(r.categoryFor("x,GROCERY OUTLET,1,,"), "B-");  // the later rule wins, as in hledger
  EXPECT_EQ(r.categoryFor("x,city power,1,,"), "");
}

TEST(RulesFile, FaultsNameTheLineAndTheReason) {
  const std::string longPlain = "if " + std::string(200, 'P') + "\n  category A-\n";
  // The length of a pattern is in characters; one holds at most 63 different non-ASCII ones.
  std::string accented, ideographs;
  for (int i = 0; i < 200; ++i) accented += "\xC3\xA9";
  // 64 different characters, one more than allowed, yet far below the length limit, so only the
  // count of different ones can refuse this pattern.
  for (char32_t c = 0x4E00; c < 0x4E00 + 64; ++c) appendUtf8(ideographs, c);
  // 200 characters but 400 bytes of UTF-8: a limit counted in bytes would refuse it. The next
  // pattern adds a single "x" and is one character too long.
  const std::string atLimit = "if " + accented + "\n  category A-\n";
  const std::string pastLimit = "if x" + accented + "\n  category A-\n";
  const std::string manyLetters = "if " + ideographs + "\n  category A-\n";
  struct Case {
    // Some rows point into the strings built above, so those must stay alive and unchanged as long
    // as the table is used.
    const char* text;
    // 0 stands for rules that must be accepted. Otherwise it is the line at fault: a bad code
    // names the category line, a block that never gets a category names its "if". Nested counts
    // multiply: four levels of {99} would be 99^4, about 96 million copies.
    int line;
    const char* reason;
  } cases[] = {
      {"skip x\n", 1, "number"},
      {"separator ab\n", 1, "one character"},
      {"fields description, amount\n", 1, "date"},
      {"fields date, amount, amount-in, amount-out\n", 1, "either amount"},
      {"fields date, amount-in\n", 1, "either amount"},
      {"fields date, amount, date\n", 1, "named twice"},
      {"date-format %Q\n", 1, "not known"},
      {"date-format %m/%d\n", 1, "needs a year"},
      {"decimal-mark ;\n", 1, ". or ,"},
      {"account1 assets:bank\n", 1, "not a rule"},
      {"if foo\n  account2 x\n", 2, "category CODE"},
      {"if foo\n  category FOOD\n", 2, "ending in"},
      {"if foo\n  category A-B-\n", 2, "ending in"},
      {"if foo\n\nskip 1\n", 1, "without a \"category\""},
      {"if (unclosed\n  category A-\n", 1, "not a regular expression"},
      {"if %description foo\n  category A-\n", 1, "not supported"},
      {"  category A-\n", 1, "outside"},
      {"if\n  category A-\n", 1, "without a pattern"},
      // Repetitions the regular-expression library would copy without end (found by fuzzing).
      {"if\nPAYRO++++++++++++++++++++++++++++++++++++++LL\n  category I-\n", 2, "repeats too much"},
      {"if ((((a{99}){99}){99}){99})\n  category I-\n", 1, "repeats too much"},
      {"if (a+)+(b{2,5})*[]+]+x\n  category I-\n", 0, ""},  // ordinary repetitions are fine
      // An optional part repeated: memory with the square of the copies (1 GB here).
      {"if\nLa+?+++++++++++++\n  category I-\n", 2, "repeats too much"},
      // A repetition of a repetition means nothing more, and a run of them takes minutes.
      {"if x????????????????????????????????\n  category I-\n", 1, "repeats too much"},
      {"if a{2}?\n  category I-\n", 1, "repeats too much"},
      {"if (ab)?c+[+?]\\+?\n  category I-\n", 0, ""},
      {"if (GROCERY|FOOD MART|CORNER SHOP)+ ?(#[0-9]+)?\n  category A-\n", 0, ""},
      {longPlain.c_str(), 0, ""},  // plain text as long as a pattern may be
      {atLimit.c_str(), 0, ""},
      {pastLimit.c_str(), 1, "too long"},
      {manyLetters.c_str(), 1, "different non-ASCII characters"},
      {"if caf\xC3\xA9++\n  category A-\n", 1, "repeats too much"},  // an accented letter is one atom
      {"encoding klingon\n", 1, "not known"},
      {"skip 1\nencoding\n", 2, "not known"},
  };
  for (const Case& c : cases) {
    Rules r;
    const auto e = parseRules(c.text, r);
    if (c.line == 0) {
      EXPECT_FALSE(e) << c.text << ": " << e->reason;
      // An accepted file has no error to look into, so the checks below must be skipped.
      continue;
    }
    ASSERT_TRUE(e) << c.text;
    EXPECT_EQ(e->line, c.line) << c.text << ": " << e->reason;
    EXPECT_NE(e->reason.find(c.reason), std::string::npos) << c.text << ": " << e->reason;
  }
}

TEST(CsvFile, QuotedFieldsCommaDecimalsAndSeparateColumns) {
  Rules r;
  ASSERT_FALSE(
      parseRules("skip 1\nseparator ;\nfields date, description, amount-out, amount-in, code\n"
                 "date-format %d.%m.%Y\ndecimal-mark ,\n",
                 r));
  const std::string text =
      "Date;Text;Debit;Credit;Check\r\n"
      "02.05.2026;\"Grocery; Main St\";45,10;;\r\n"
      "04.05.2026;\"Acme \"\"Payroll\"\"\nsecond line\";;1.500,00;\r\n"
      "\r\n"
      "7.5.2026;City Power;60,00;;1046\r\n";
  Statement s;
  const auto e = parseCsv(text, r, s);
  ASSERT_FALSE(e) << e->line << ": " << e->reason;
  ASSERT_EQ(s.lines.size(), 3u);
  EXPECT_EQ(s.lines[0].payee, "Grocery; Main St");
  // The sign comes from the column: 45,10 under amount-out is -4510 cents, 1.500,00 under
  // amount-in is +150000.
  EXPECT_EQ(s.lines[0].cents, -4510);
  // A doubled quote inside a quoted field stands for one quote, and the line break in it is kept.
  EXPECT_EQ(s.lines[1].payee, "Acme \"Payroll\"\nsecond line");
  EXPECT_EQ(s.lines[1].cents, 150000);
  // Counted in lines, not records: header 1, grocery 2, payroll 3 and 4, blank 5, so this one is
  // on 6.
  EXPECT_EQ(s.lines[2].sourceLine, 6);  // after a quoted line break and a blank line
  Statement unended;                    // the last line without its line end
  // Cuts off the final CR LF; the last record must still be read, with the same line number.
  ASSERT_FALSE(parseCsv(text.substr(0, text.size() - 2), r, unended));
  ASSERT_EQ(unended.lines.size(), 3u);
  EXPECT_EQ(unended.lines[2].sourceLine, 6);
  EXPECT_EQ(s.lines[2].checkNo, 1046);
  EXPECT_EQ(s.lines[2].day, 7);
  ASSERT_EQ(s.accounts.size(), 1u);  // a CSV export names no account: one, unnamed
  EXPECT_EQ(s.accounts[0].id, "");
  EXPECT_EQ(s.accounts[0].lines, 3);
  EXPECT_FALSE(s.accounts[0].creditCard);

  struct Bad {
    const char* text;
    int line;
    const char* reason;
  } bad[] = {
      {"h\n31.04.2026;x;1,00;;\n", 2, "does not fit"},
      {"h\n01.04.2026;x;1,00;2,00;\n", 2, "both"},
      {"h\n01.04.2026;x;;;\n", 2, "neither"},
      {"h\n01.04.2026;x\n", 2, "fields where"},
      {"h\n01.04.2026;x;1.00;;\n", 2, "not a number"},
      {"h\n01.04.2026;\"x;1,00;;\n", 2, "quote left open"},
      {"h\n01.04.2026;\"x\"y;1,00;;\n", 2, "CSV"},
      {"h\n01.04.2026;x", 2, "fields where"},  // the last line without its line end
      {"h\n01.04.2026;\"x;1,00;;", 2, "quote left open"},
  };
  for (const Bad& b : bad) {
    Statement t;
    const auto err = parseCsv(b.text, r, t);
    ASSERT_TRUE(err) << b.text;
    EXPECT_EQ(err->line, b.line) << b.text << ": " << err->reason;
    EXPECT_NE(err->reason.find(b.reason), std::string::npos) << b.text << ": " << err->reason;
  }
}

// Without a date-format line a date is year, month and day, joined by "-", "/" or ".".
TEST(CsvFile, WithoutADateFormatEachJoinOfYearMonthDay) {
  Rules r;
  ASSERT_FALSE(parseRules("skip 1\nfields date, description, amount\n", r));
  EXPECT_EQ(r.encoding, std::nullopt);  // the statement's bytes tell
  Statement s;
  const auto e = parseCsv("Date,Text,Amount\n2026-05-02,A,-1.00\n2026/05/03,B,2.00\n2026.5.4,C,3.00\n", r, s);
  ASSERT_FALSE(e) << e->line << ": " << e->reason;
  ASSERT_EQ(s.lines.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(s.lines[i].year, 2026) << i;
    EXPECT_EQ(s.lines[i].month, 5) << i;
    // The three rows are dated the 2nd, 3rd and 4th, hence index plus 2; the last is written
    // without leading zeros.
    EXPECT_EQ(s.lines[i].day, static_cast<int>(i) + 2) << i;
  }
  Statement t;
  // The two joins must be the same character. With no format line to quote, the message spells out
  // the expected order instead.
  const auto bad = parseCsv("h\n2026-05/02,A,1.00\n", r, t);
  ASSERT_TRUE(bad);
  EXPECT_NE(bad->reason.find("(year-month-day)"), std::string::npos) << bad->reason;
}

TEST(StatementFormat, GuessedFromTheContent) {
  EXPECT_EQ(guessFormat("OFXHEADER:100\r\nDATA:OFXSGML"), Format::Ofx);
  EXPECT_EQ(guessFormat("\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<?OFX OFXHEADER=\"200\"?>\n<OFX>"), Format::Ofx);
  EXPECT_EQ(guessFormat("  <OFX>"), Format::Ofx);
  EXPECT_EQ(guessFormat("!Type:Bank\n"), Format::Qif);
  EXPECT_EQ(guessFormat("!type:bank\n"), Format::Qif);
  EXPECT_EQ(guessFormat("Date,Text,Amount\n"), Format::Csv);
  // The lone 0xC4 is not valid UTF-8, and the guess must not depend on that. The literal is split
  // because "C" is a hex digit too.
  EXPECT_EQ(guessFormat("Date;Text\n02.05.2026;B\xC4"
                        "CKEREI\n"),
            Format::Csv);                                                                       // Latin-1 is text
  // One control byte among 44 is about 2 percent and passes; the last entry of the list below has
  // 5 among 24, about 21 percent, and does not.
  EXPECT_EQ(guessFormat("!Type:Bank\nD1/5/26\nT-20.00\nPCash mach\x07ine\n^\n"), Format::Qif);  // one stray control
  EXPECT_EQ(guessFormat("a;b\fc;d\te\r\n"), Format::Csv);  // page breaks and tabs are text

  // Nothing to tell a format by.
  const std::string notText[] = {
      "",
      "\n\r\n  \t\n",
      "\xEF\xBB\xBF\n",
      std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
      std::string("D\0a\0t\0e\0,\0", 10),           // UTF-16
      "Date,Text\n\x1b[1m\x1b[0m\x01\x02\x03,x\n",  // control bytes past a few percent
  };
  // The two entries with zero bytes are built with an explicit length, since a plain literal would
  // end at the first zero. PrintToString keeps such bytes readable in a failure message.
  for (const std::string& t : notText) EXPECT_EQ(guessFormat(t), std::nullopt) << testing::PrintToString(t);
}

}  // namespace
}  // namespace kobr::import
