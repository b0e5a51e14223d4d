// Register visits on the headless console: the screen cell by cell and the data file byte by
// byte after the edits.
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/inpstr.h"
#include "register_rig.h"

namespace kobr::test {
namespace {

// Attribute of ordinary register cells, built from the machine's own colour scheme so that the
// checks follow the scheme instead of a fixed number.
uint8_t field(const RegisterRig& r) { return textAttribute(r.t.m.colours.fieldForeground, r.t.m.colours.fieldBackground); }

// Builds n transactions whose balances writeFile works out later. Dates run through 101 to 128 and
// wrap, so i = 27 gives 128 and i = 28 gives 101: the list is not in date order beyond 27 entries.
std::vector<Rec> manyTransactions(int n) {
  std::vector<Rec> v;
  // Every third entry is a deposit (check number 0), the others are checks. For i = 3 this gives
  // date 104, check 0, amount 3.00; for i = 4 date 105, check 1004, amount 4.00.
  for (int i = 1; i <= n; ++i)
    v.push_back({static_cast<int16_t>(101 + i % 28), i % 3 == 0 ? 0 : 1000 + i, 1.0 * i, "A-ITEM " + std::to_string(i)});
  return v;
}

// ---------------------------------------------------------------------------------------------
// the screen

TEST(RegisterScreen, ThreeTransactionsInDateOrder) {
  // From an opening 100.00 the balance runs 150.00, 139.50, 134.50. The bank balance takes just
  // the opening entry and the marked fee: 100.00 - 5.00 = 95.00.
  RegisterRig r;
  std::string reconciled = pad28("C-BANK FEE");
  // The mark takes the last of the payee's 28 characters. The payee starts at screen column 41, so
  // index 27 lands in column 68, where the mark is looked for below.
  reconciled[27] = kReconciledMark;
  r.writeFile(100, {{105, 0, 50, "A-PAY"}, {1225, 1041, 10.5, "B-RENT"}, {1231, 7, 5, reconciled}});
  r.open();
  // The visit draws the whole screen before it reads Esc, and the console keeps its cells
  // afterwards, so every check below reads what the visit left.
  r.run("<Esc>");
  const ColourScheme& c = r.t.m.colours;
  // header
  EXPECT_EQ(r.t.text(1, 1, 14), "C:88CHECK .DAT");
  EXPECT_EQ(r.t.attr(1, 1), textAttribute(15, 0));
  EXPECT_EQ(r.t.text(1, 27, 27), "YOUR BALANCE: $     134.50 ");
  EXPECT_EQ(r.t.attr(1, 43), field(r));
  EXPECT_EQ(r.t.text(2, 27, 27), "BANK BALANCE: $      95.00 ");  // opening and the reconciled fee
  EXPECT_EQ(r.t.text(1, 60, 20), "\xB3SORTED ON      DATE");
  EXPECT_EQ(r.t.attr(1, 61), textAttribute(c.promptColor, 0));
  EXPECT_EQ(r.t.attr(1, 76), textAttribute(15, 0));
  EXPECT_EQ(r.t.text(2, 1, 15), std::string(14, '\xC4') + "\xD9");
  EXPECT_EQ(r.t.text(2, 60, 20), "\xC0" + std::string(19, '\xC4'));
  EXPECT_EQ(r.row(4), " TRC#    DATE   CHECK#/DEP     AMOUNT   ISSUED TO                       BALANCE ");
  // transactions 0 .. 3 on rows 15, 17, 19, 21; rows 5 .. 13 blank
  for (int row = 5; row <= 13; ++row) EXPECT_EQ(r.row(row), std::string(80, ' ')) << row;
  EXPECT_EQ(r.row(15), " 0      1/1/88   DEPOSIT   $   100.00                                $   100.00 ");
  EXPECT_EQ(r.row(17), " 1      1/5/88   DEPOSIT   $    50.00   A-PAY                        $   150.00 ");
  EXPECT_EQ(r.row(19), " 2      12/25/88 1041      $    10.50   B-RENT                       $   139.50 ");
  EXPECT_EQ(r.row(21), " 3      12/31/88 7         $     5.00   " + reconciled + " $   134.50 ");
  EXPECT_EQ(r.t.text(21, 68, 1), "\x02");
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(r.t.attr(17, col), field(r)) << col;
  // reconcile hint and help rows
  EXPECT_EQ(r.row(22), "F1/F2  = Mark/Unmark Reconciled Trc#" + std::string(44, ' '));
  EXPECT_EQ(r.t.attr(22, 1), textAttribute(15, 0));
  EXPECT_EQ(r.t.attr(22, 6), textAttribute(c.promptColor, 0));
  EXPECT_EQ(r.row(23), "F9/F10 = First/Last Trc# * Tab = Next Input * Alt-R = Reload * Alt-F = Find Info");
  EXPECT_EQ(r.row(24), "Alt-I/D = Ins/Del Trc#  *  Alt-C = Cat.List  *  Alt-S = Sort Trc#  *  Esc = Menu");
  EXPECT_EQ(r.row(25), "Alt-G = Goto Trc# * \x18/\x19 = Edit New/Existing Trc# * PgUp/PgDn = List Trc# Screens");
  EXPECT_EQ(r.t.attr(25, 21), textAttribute(15, 0));
  EXPECT_EQ(r.t.attr(25, 24), textAttribute(c.promptColor, 0));
  EXPECT_EQ(r.keyCode, 27);
  EXPECT_EQ(r.count, 3);
}

// A file of zero bytes still has a transaction 0. By the end of the visit it holds one 50-byte
// record, while the count stays 0 because the opening entry is not counted.
TEST(RegisterScreen, EmptyFileShowsTheOpeningEntry) {
  RegisterRig r;
  r.writeRaw("");
  r.open();
  r.run("<Esc>");
  EXPECT_EQ(r.row(21), " 0      1/1/88   DEPOSIT   $     0.00                                $     0.00 ");
  EXPECT_EQ(r.count, 0);
  EXPECT_EQ(r.bytes().size(), 50u);
}

TEST(RegisterScreen, OtherOrderHeaderAndOverflowingAmount) {
  RegisterRig r;
  r.writeFile(0, {{105, 0, 1234567.89, "A-BIG"}, {106, 5, 1, "B-SMALL"}});
  r.open();
  // Sorting by amount changes the layout too: the balance label loses YOUR, the column titles move
  // up from row 4 to row 3 with a rule below them, and the reconcile hint in row 22 goes blank.
  r.run("<A-S>3<Esc>");
  EXPECT_EQ(r.sortKey(), SortKey::Amount);
  // 0 + 1234567.89 - 1.00 = 1234566.89, which is too wide for its picture and is therefore printed
  // in full behind a percent sign.
  EXPECT_EQ(r.t.text(1, 27, 27), "   BALANCE: $  %1234566.89 ");
  EXPECT_EQ(r.t.text(1, 71, 9), "   AMOUNT");
  EXPECT_EQ(r.row(3), " TRC#    DATE   CHECK#/DEP     AMOUNT   ISSUED TO                       BALANCE ");
  EXPECT_EQ(r.row(4), std::string(80, '\xC4'));
  EXPECT_EQ(r.row(22), std::string(80, ' '));
  // the larger amount sorts last and pushes the rest of its line two columns right
  EXPECT_EQ(r.row(21), " 2      1/5/88   DEPOSIT   $%1234567.89   A-BIG                        $%1234567");
}

// Row 21 holds the current transaction and the rows above it hold the earlier ones, two rows
// apart, so row 5 shows the current number minus 8. When that is negative the row is blank.
TEST(RegisterScreen, ListWindowFollowsTheCursor) {
  struct Case {
    const char* keys;
    int entry;  // transaction on row 21
    int top;    // transaction on row 5 (-1: rows above the list are blank)
  };
  // A page is nine transactions: 20 + 9 = 29 with 21 on top. The result is clamped at both ends,
  // so 12 - 9 = 3 becomes 8 and 35 + 9 = 44 becomes 40.
  const Case cases[] = {
      {"<Esc>", 40, 32},
      {"<F9><Esc>", 0, -1},
      {"<F9><Up><Esc>", 0, -1},
      {"<A-G>12<Enter><PgUp><Esc>", 8, 0},    // back one screen, never below 8
      {"<A-G>35<Enter><PgDn><Esc>", 40, 32},  // never past the last
      {"<A-G>20<Enter><PgDn><Esc>", 29, 21},
      {"<F9><PgDn><Esc>", 9, 1},
      {"<A-G>3<Enter><Down><Esc>", 4, -1},
  };
  for (const auto& c : cases) {
    RegisterRig r;
    r.writeFile(10, manyTransactions(40));
    r.open();
    // Every script ends in Esc, because a visit that runs out of keys throws KeysExhausted instead
    // of returning.
    r.run(c.keys);
    EXPECT_EQ(std::stoi(r.t.text(21, 1, 6)), c.entry) << c.keys;
    if (c.top >= 0) EXPECT_EQ(std::stoi(r.t.text(5, 1, 6)), c.top) << c.keys;
    else EXPECT_EQ(r.row(5), std::string(80, ' ')) << c.keys;
  }
}

// ---------------------------------------------------------------------------------------------
// entering transactions

TEST(RegisterEntry, ANewCheckbookFieldByField) {
  // One rig serves three visits, so each starts from the file and arrays the one before it left.
  // Record 0 is the opening entry, which is why one typed transaction makes two records.
  RegisterRig r;
  r.writeRaw("");
  r.open();
  // Down makes a new entry; the date ends at its fourth digit and appends it
  r.run("<Down>1225<Esc>");
  // The four digits alone are enough to store the entry. Leaving with Esc afterwards does not take
  // it back.
  ASSERT_EQ(r.records().size(), 2u);
  EXPECT_EQ(r.records()[1].date, 1225);
  EXPECT_EQ(r.records()[1].checkNo, 0);
  EXPECT_EQ(r.count, 1);
  r.expectFileMatchesArrays(1);
  // DEPOSIT accepted, then the amount rebalances and the payee is stored in upper case
  r.run("<Tab><Enter>10000<Enter>a-salary<Enter><Esc>");
  auto recs = r.records();
  ASSERT_EQ(recs.size(), 2u);  // the entry that Enter opened is not stored yet
  EXPECT_EQ(recs[1].checkNo, 0);
  // An amount typed without a point is read as cents: 10000 becomes 100.00, and 2550 further down
  // becomes 25.50.
  EXPECT_DOUBLE_EQ(recs[1].amount, 100.00);
  EXPECT_DOUBLE_EQ(recs[1].balance, 100.00);
  EXPECT_EQ(recs[1].payee, pad28("A-SALARY"));
  EXPECT_DOUBLE_EQ(r.yourBalance(), 100.00);
  r.expectFileMatchesArrays(1);
  // a check on a second entry: the amount is taken away
  r.run("<Down>1226<C-y>7<Enter>2550<Enter>b-food<Enter><Esc>");
  recs = r.records();
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[2].date, 1226);
  EXPECT_EQ(recs[2].checkNo, 7);
  // 100.00 - 25.50 = 74.50. Ctrl-Y empties the field first, so that the 7 does not mix with the
  // number proposed there.
  EXPECT_DOUBLE_EQ(recs[2].balance, 74.50);
  EXPECT_EQ(r.t.text(1, 43, 11), "     74.50 ");
  r.expectFileMatchesArrays(2);
  r.expectRunningBalances();
}

TEST(RegisterEntry, DatesAsTyped) {
  struct Case {
    const char* keys;
    int16_t date;
  };
  // Two digits are taken as month and day (12 gives 102), and a single digit serves as both (5
  // gives 505). An empty field or text that does not start with a number gives 0.
  const Case cases[] = {
      {"1225", 1225},         {"<C-y>5<Enter>", 505}, {"<C-y>12<Enter>", 102},
      {"<C-y>1<Enter>", 101}, {"<C-y><Enter>", 0},    {"<C-y>07<Esc>", 105},  // Esc stores nothing
      {"<C-y>x1<Enter>", 0},
  };
  for (const auto& c : cases) {
    RegisterRig r;
    r.writeFile(0, {{105, 0, 1, "A-X"}});
    r.open();
    r.run(std::string(c.keys) + "<Esc>");
    // The file and the array are checked separately, since an edit has to change both or neither.
    EXPECT_EQ(r.records()[1].date, c.date) << c.keys;
    EXPECT_EQ(r.trc.trcDate[1], c.date) << c.keys;
  }
}

// The proposal is the nearest earlier check number plus one, 1041 + 1 = 1042. It is stored when
// Enter accepts it; leaving the field by Tab, Esc or Up keeps the old 0. The word DEPOSIT is
// stored as 0.
TEST(RegisterEntry, ProposedCheckNumber) {
  struct Case {
    const char* keys;
    int32_t stored;
  };
  // the last transaction is a deposit; the nearest earlier check is 1041
  const Case cases[] = {
      {"<Tab><Enter>", 1042}, {"<Tab><Tab>", 0}, {"<Tab><Esc>", 0}, {"<Tab><Up>", 0}, {"<Tab><C-y>DEPOSIT<Enter>", 0},
  };
  for (const auto& c : cases) {
    RegisterRig r;
    r.writeFile(0, {{105, 1041, 1, "A-X"}, {106, 0, 2, "B-Y"}});
    r.open();
    r.run(std::string(c.keys) + "<Esc>");
    EXPECT_EQ(r.records()[2].checkNo, c.stored) << c.keys;
    EXPECT_EQ(r.trc.trcCheckNo[2], c.stored) << c.keys;
  }
  // while the field is edited the proposal shows
  RegisterRig r;
  r.writeFile(0, {{105, 1041, 1, "A-X"}, {106, 0, 2, "B-Y"}});
  r.open();
  // The script has no key that ends the visit, so the throw stops it in the middle of the edit and
  // leaves the open field on the screen to be read.
  EXPECT_THROW(r.run("<Tab>"), KeysExhausted);
  EXPECT_EQ(r.t.text(21, 18, 8), "1042    ");
}

TEST(RegisterEntry, CheckNumberLimit) {
  RegisterRig r;
  // The next number after 99999999 would need nine digits, one more than the eight columns of the
  // field. The proposal stays at 99999999 and the visit beeps once.
  r.writeFile(0, {{105, 99999999, 1, "A-X"}, {106, 0, 2, "B-Y"}});
  r.open();
  r.run("<Tab><Enter><Esc>");
  EXPECT_EQ(r.t.console.beeps(), 1);
  EXPECT_EQ(r.records()[2].checkNo, 99999999);
  // a stored number beyond the limit is capped on screen and withdrawn unless accepted
  RegisterRig s;
  s.writeFile(0, {{105, 123456789, 1, "A-X"}});
  s.open();
  // The second Tab leaves the field without accepting it, so the capped number on the screen must
  // not replace the stored one in the file or in the array.
  s.run("<Tab><Tab><Esc>");
  EXPECT_EQ(s.records()[1].checkNo, 123456789);
  EXPECT_EQ(s.trc.trcCheckNo[1], 123456789);
}

TEST(RegisterEntry, AmountOnTransactionFiveOfTwentyRewritesOnlyTheRecordsFromIt) {
  RegisterRig r;
  r.writeFile(1000, manyTransactions(20));
  // spoil the stored balances of records 1 .. 5: a rewrite of any of them would show
  std::string b = r.bytes();
  // Records are counted from 1 here and transactions from 0, so record 6 holds transaction 5. The
  // index is the last byte of a 50-byte record: for record 1 it is 49, for record 5 it is 249.
  for (int rec = 1; rec <= 5; ++rec) b[static_cast<size_t>((rec - 1) * 50 + 49)] = 0x11;
  r.writeRaw(b);
  const std::string before = r.bytes();
  r.open();
  r.run("<A-G>5<Enter><Tab><Tab>99999<Enter><Esc>");
  const std::string after = r.bytes();
  // The first 250 bytes are records 1 to 5, transactions 0 to 4. They must come through with their
  // spoiled bytes untouched.
  EXPECT_EQ(after.substr(0, 5 * 50), before.substr(0, 5 * 50));
  const auto recs = r.records();
  EXPECT_DOUBLE_EQ(recs[5].amount, 999.99);
  // The check starts at 6 because transaction 5 follows a record whose balance in the file is
  // spoiled.
  for (int k = 6; k <= 20; ++k)
    EXPECT_DOUBLE_EQ(recs[static_cast<size_t>(k)].balance,
                     recs[static_cast<size_t>(k) - 1].balance +
                         (recs[static_cast<size_t>(k)].checkNo <= 0 ? 1 : -1) * recs[static_cast<size_t>(k)].amount);
  EXPECT_EQ(r.count, 20);
}

TEST(RegisterEntry, PayeeOpensTheNextEntry) {
  RegisterRig r;
  r.writeFile(20, {{1107, 0, 5, "A-X"}});
  r.open();
  // Enter on the payee stores transaction 1 and opens entry 2, which takes over the date 1107 and
  // the balance 20.00 + 5.00 = 25.00. Entry 2 is shown but neither written nor counted.
  r.run("<Tab><Tab><Tab>b-gift<Enter><Esc>");
  EXPECT_EQ(r.row(21), " 2      11/7/88  DEPOSIT   $     0.00                                $    25.00 ");
  EXPECT_EQ(r.row(19).substr(40, 28), pad28("B-GIFT"));
  EXPECT_EQ(r.records().size(), 2u);
  EXPECT_EQ(r.count, 1);
}

TEST(RegisterEntry, AmountOfAnUnstoredEntryWritesNothingButKeepsTheRunningBalance) {
  RegisterRig r;
  r.writeFile(20, {{1107, 0, 5, "A-X"}});
  r.open();
  const std::string before = r.bytes();
  // The new entry is a deposit unless a check number is given, so its balance is 25.00 + 10.00 =
  // 35.00. That goes into the array while the file stays as it was.
  r.run("<Down><Tab><Tab>1000<Enter><Esc>");
  EXPECT_EQ(r.bytes(), before);
  EXPECT_DOUBLE_EQ(r.trc.trcBalance[2], 35.00);
  // stored later by its payee: the record follows the running balance
  r.run("<Down><Tab><Tab>1000<Enter>c-x<Enter><Esc>");
  r.expectRunningBalances();
  EXPECT_DOUBLE_EQ(r.records()[2].balance, 35.00);
  // the header follows the balance the store made the last one
  EXPECT_DOUBLE_EQ(r.yourBalance(), 35.00);
  EXPECT_EQ(r.t.text(1, 27, 27), "YOUR BALANCE: $      35.00 ");
  // the same when F1 is what stores such an entry
  RegisterRig f;
  f.writeFile(20, {{1107, 0, 5, "A-X"}});
  f.open();
  f.run("<Down><Tab><Tab>1000<Enter><F1><Esc>");
  EXPECT_DOUBLE_EQ(f.records()[2].balance, 35.00);
  EXPECT_EQ(f.t.text(1, 27, 27), "YOUR BALANCE: $      35.00 ");
}

// The opening entry has no predecessor, so its amount is its balance. It counts toward the bank
// balance without a reconciled mark, which is why both header lines show 500.00.
TEST(RegisterEntry, OpeningAmountOnAnEmptyFileIsTheBalance) {
  RegisterRig r;
  r.writeRaw("");
  r.open();
  r.run("<Tab><Tab>50000<Enter><Esc>");
  ASSERT_EQ(r.records().size(), 1u);
  EXPECT_DOUBLE_EQ(r.records()[0].balance, 500.00);
  EXPECT_DOUBLE_EQ(r.yourBalance(), 500.00);
  EXPECT_EQ(r.t.text(1, 27, 27), "YOUR BALANCE: $     500.00 ");
  EXPECT_EQ(r.t.text(2, 27, 27), "BANK BALANCE: $     500.00 ");
}

TEST(RegisterEntry, DownStopsAtTheThousandthTransaction) {
  RegisterRig r;
  r.writeFile(0, manyTransactions(1000));
  r.open();
  const std::string before = r.bytes();
  // Both presses are refused with a beep each: 1000 is the highest transaction number the arrays
  // hold.
  r.run("<Down><Down><Esc>");
  EXPECT_EQ(std::stoi(r.t.text(21, 1, 6)), 1000);
  EXPECT_EQ(r.t.console.beeps(), 2);
  EXPECT_EQ(r.bytes(), before);
}

TEST(RegisterEntry, AFileLongerThanTheArraysCountsAsFull) {
  RegisterRig r;
  r.writeFile(0, manyTransactions(1100));
  const std::string before = r.bytes();
  r.open();  // 1100 as counted from the size, held as the arrays' 1000
  ASSERT_EQ(r.ledger.trcCount(), 1000);
  r.run("<C-y>1231<Down><Esc>");
  EXPECT_EQ(r.count, 1000);
  EXPECT_EQ(std::stoi(r.t.text(21, 1, 6)), 1000);
  EXPECT_EQ(r.records()[1000].date, 1231);
  // The file has 1101 records and the arrays reach transaction 1000. Storing the edited date must
  // leave the file at its full length, with the 100 records beyond the arrays still in it.
  EXPECT_EQ(r.bytes().size(), before.size());
}

TEST(RegisterEntry, DownOnTheNewEntryStaysThere) {
  RegisterRig r;
  r.writeFile(0, {{105, 0, 1, "A-X"}});
  r.open();
  // The first Down opens entry 2. Since that entry is not stored yet, further presses neither move
  // on to a third nor write anything.
  r.run("<Down><Down><Down><Esc>");
  EXPECT_EQ(std::stoi(r.t.text(21, 1, 6)), 2);
  EXPECT_EQ(r.records().size(), 2u);
}

TEST(RegisterEntry, AltMLeavesLikeEsc) {
  RegisterRig r;
  r.writeFile(0, {{105, 0, 1, "A-X"}});
  r.open();
  // Alt-M is pressed on an entry that was opened but not stored, so the count stays at 1.
  r.run("<Down><A-M>");
  EXPECT_EQ(r.keyCode, key::kAltM);
  EXPECT_EQ(r.count, 1);
}

TEST(RegisterEntry, AltCLeavesAndResumesInTheSameField) {
  RegisterRig r;
  r.writeFile(0, {{105, 1041, 1, "A-X"}, {106, 0, 2, "B-Y"}, {107, 0, 3, "C-Z"}});
  r.open();
  r.run("<Up><Tab><Tab><A-C>");
  EXPECT_EQ(r.keyCode, key::kAltC);
  // After Alt-C the rig's count is the register's current transaction, not the number of
  // transactions: Up moved from 3 to 2.
  EXPECT_EQ(r.count, 2);  // the current transaction
  const ScreenImage saved = r.save;
  EXPECT_EQ(saved, r.t.console.cells());
  // the category list draws over the screen; the register comes back as it was
  r.t.screen.clearScreen();
  // The digits go straight into the amount of transaction 2 with no key to move there, which shows
  // that the field was kept. The same Register object must be used, as it holds the place.
  r.run("4321<Enter><Esc>", key::kAltC);
  EXPECT_DOUBLE_EQ(r.records()[2].amount, 43.21);
  EXPECT_EQ(r.count, 3);
}

TEST(RegisterEntry, FailedWriteGoesToTheErrorBoxAndRetryWritesAgain) {
  RegisterRig r;
  r.writeFile(0, {{105, 0, 1, "A-X"}});
  r.open();
  int failures = 1;
  // A nonzero result makes the operation fail with that error number, and 0 lets it through. With
  // the counter at 1, the first write fails and the retry succeeds.
  r.t.dos.setFaultHook([&](int, const char* op) {
    if (std::string(op) == "write" && failures > 0) {
      --failures;
      return 28;  // ENOSPC
    }
    return 0;
  });
  // The fourth digit ends the date and starts the write, so the r is read by the error box and not
  // by the field.
  r.run("1231r<Esc>");
  EXPECT_EQ(r.records()[1].date, 1231);
  r.expectFileMatchesArrays(1);
}

TEST(RegisterEntry, SkippedFailedWriteLeavesArraysAsTheFile) {
  RegisterRig r;
  r.writeFile(0, {{105, 0, 1, "A-X"}});
  r.open();
  // Every write fails here, so the n that skips it leaves the date unstored. The array must go
  // back to 105 as well, or it would differ from the file.
  r.t.dos.setFaultHook([&](int, const char* op) { return std::string(op) == "write" ? 28 : 0; });
  r.run("1231n<Esc>");
  r.t.dos.setFaultHook(nullptr);
  EXPECT_EQ(r.records()[1].date, 105);
  EXPECT_EQ(r.trc.trcDate[1], 105);
}

TEST(RegisterEntry, NumbersThatCannotBeHeldGoToTheModuleErrorBox) {
  // typed into the last transaction (check 5 of 1.00 on 1/5)
  for (const char* keys : {"<C-y>4E4<Enter>", "<Tab><C-y>9E99<Enter>", "<Tab><C-y>-3E9<Enter>"}) {
    RegisterRig r;
    r.writeFile(0, {{105, 5, 1, "A-X"}});
    r.open();
    const std::string before = r.bytes();
    // The script ends while the error box waits for an answer, so the box is still on the screen
    // for the next two checks.
    EXPECT_THROW(r.run(keys), KeysExhausted) << keys;
    EXPECT_EQ(r.t.text(20, 23, 34), "[KOBR INPUT/EDIT SUB-MODULE ERROR]") << keys;
    EXPECT_EQ(r.t.text(22, 30, 10), " /Overflow") << keys;
    // Next: nothing is stored and the field comes again
    RegisterRig n;
    n.writeFile(0, {{105, 5, 1, "A-X"}});
    n.open();
    n.run(std::string(keys) + "n<Esc>");
    // The second rig's file was written from the same single transaction, so the bytes taken from
    // the first rig serve as its starting state.
    EXPECT_EQ(n.bytes(), before) << keys;
    EXPECT_EQ(n.trc.trcDate[1], 105) << keys;
    EXPECT_EQ(n.trc.trcCheckNo[1], 5) << keys;
  }
}

// ---------------------------------------------------------------------------------------------
// reload

TEST(RegisterReload, AfterACheckNumberSortReturnsToFileOrder) {
  RegisterRig r;
  r.writeFile(10, {{105, 9, 1, "A-X"}, {106, 3, 2, "B-Y"}, {107, 0, 3, "C-Z"}});
  r.open();
  r.run("<A-S>2<Esc>");
  EXPECT_EQ(r.sortKey(), SortKey::CheckNumber);
  // The check numbers 9, 3, 0 sort upward, which puts the deposit first. The order outlasts the
  // visit because the ledger keeps it.
  EXPECT_EQ(r.trc.trcCheckNo[1], 0);
  r.run("<A-R><Esc>");
  EXPECT_EQ(r.sortKey(), SortKey::Date);
  EXPECT_EQ(r.t.text(2, 27, 16), "BANK BALANCE: $ ");
  // File and arrays can be compared element by element here because the reload has put the arrays
  // back in date order.
  r.expectFileMatchesArrays(3);
  EXPECT_EQ(r.t.text(1, 71, 9), "     DATE");
}

TEST(RegisterReload, OnAnEmptyFileOnlyRedraws) {
  for (const char* keys : {"<A-R><Esc>", "<A-I><Esc>", "<A-D><Esc>", "<A-S><Esc>"}) {
    RegisterRig r;
    r.writeRaw("");
    r.open();
    // Taken after the file is opened, so the comparison covers what the visit itself does.
    const std::string before = r.bytes();
    r.run(keys);
    EXPECT_EQ(r.bytes(), before) << keys;
    EXPECT_EQ(r.row(21).substr(0, 8), " 0      ") << keys;
  }
}

}  // namespace
}  // namespace kobr::test
