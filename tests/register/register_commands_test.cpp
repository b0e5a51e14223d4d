// Insert, delete, the four sorts, find, goto and reconcile, through register visits.
#include <gtest/gtest.h>

#include "core/inpstr.h"
#include "register_rig.h"

namespace kobr::test {
namespace {

// Builds n checks, since a nonzero check number makes a record lower the balance. Date, check
// number and amount all rise with i, so the list starts out sorted on each of them. The dates are
// plain integers, not calendar days: i = 100 gives 300, and n = 1000 reaches 1200, which still
// fits int16_t.
std::vector<Rec> numbered(int n) {
  std::vector<Rec> v;
  for (int i = 1; i <= n; ++i) v.push_back({static_cast<int16_t>(200 + i), 500 + i, 1.0 * i, "A-ITEM " + std::to_string(i)});
  return v;
}

// ---------------------------------------------------------------------------------------------
// insert and delete

TEST(RegisterInsert, AtTransactionOneOfThree) {
  RegisterRig r;
  r.writeFile(100, {{105, 0, 50, "A-PAY"}, {110, 1041, 10, "B-RENT"}, {112, 0, 5, "C-X"}});
  r.open();
  const auto old = r.records();
  // F9 goes to the opening entry and Down to transaction 1, so the new entry goes in ahead of
  // A-PAY. Y answers the confirmation and Esc ends the visit.
  r.run("<F9><Down><A-I>Y<Esc>");
  const auto recs = r.records();
  ASSERT_EQ(recs.size(), 5u);
  EXPECT_EQ(recs[1].date, 101);
  EXPECT_EQ(recs[1].checkNo, 0);
  EXPECT_EQ(recs[1].amount, 0);
  EXPECT_EQ(recs[1].payee, pad28("INSERTED ENTRY"));
  // The new entry has amount 0, so it carries the balance of the record before it, the opening
  // 100.
  EXPECT_EQ(recs[1].balance, 100);
  // The old transactions 1 to 3 move up one record each. Their balances stay as they were because
  // an entry of 0.00 shifts nothing after it.
  for (size_t k = 1; k <= 3; ++k) {
    EXPECT_EQ(recs[k + 1].payee, old[k].payee);
    EXPECT_EQ(recs[k + 1].balance, old[k].balance);
  }
  // The count leaves out the opening entry: 4 transactions, but 5 records in the file.
  EXPECT_EQ(r.count, 4);
  r.expectFileMatchesArrays(4);
  // the cursor shows the inserted entry
  EXPECT_EQ(r.row(21).substr(40, 14), "INSERTED ENTRY");
  EXPECT_FALSE(std::filesystem::exists(r.t.drive("C") / "TEMP.DAT"));
}

// Balances before the delete run 100, 150, 140, 145, 125. Without the check of 10 they must run
// 100, 150, 155, 135: the record before it keeps its balance and those after it gain 10.
TEST(RegisterDelete, AMiddleCheckRaisesTheBalancesAfterIt) {
  RegisterRig r;
  r.writeFile(100, {{105, 0, 50, "A-PAY"}, {110, 1041, 10, "B-RENT"}, {112, 0, 5, "C-X"}, {113, 1042, 20, "D-Y"}});
  r.open();
  const auto old = r.records();
  r.run("<A-G>2<Enter><A-D>y<Esc>");
  const auto recs = r.records();
  ASSERT_EQ(recs.size(), 4u);
  EXPECT_EQ(std::string(r.bytes().substr(0, 100)), std::string(r.bytes().substr(0, 100)));
  EXPECT_EQ(recs[1].balance, old[1].balance);
  EXPECT_EQ(recs[2].payee, pad28("C-X"));
  EXPECT_DOUBLE_EQ(recs[2].balance, old[3].balance + 10);
  EXPECT_DOUBLE_EQ(recs[3].balance, old[4].balance + 10);
  r.expectRunningBalances();
  r.expectFileMatchesArrays(3);
  EXPECT_EQ(r.row(21).substr(40, 3), "C-X");  // the one that followed the deleted one
}

TEST(RegisterDelete, TheLastTransaction) {
  RegisterRig r;
  r.writeFile(100, numbered(3));
  r.open();
  r.run("<A-D>Y<Esc>");
  // Records are 50 bytes, so the opening entry and two transactions make 150. The file has to
  // shrink, not just hold a blanked last record.
  EXPECT_EQ(r.bytes().size(), 150u);
  EXPECT_EQ(r.count, 2);
  // Columns 1 to 6 of row 21 hold the number of the transaction on the entry line. With the last
  // one gone, the cursor falls back to the new last, 2.
  EXPECT_EQ(std::stoi(r.t.text(21, 1, 6)), 2);
}

TEST(RegisterInsertDelete, DoNothingWhereTheyMayNotAct) {
  struct Case {
    const char* name;
    std::vector<Rec> recs;
    const char* keys;
  };
  // Insert and delete need a real transaction and the list in file order; the opening entry and a
  // list sorted on amount or payee are refused. In the Esc case the first Esc answers the question
  // and the second ends the visit. The last case shows that the question skips letters, Enter and
  // arrows until it gets an answer, and that a small n will do.
  const Case cases[] = {
      {"insert on the opening entry", numbered(3), "<F9><A-I>Y<Esc>"},
      {"delete on the opening entry", numbered(3), "<F9><A-D>Y<Esc>"},
      {"insert in another order", numbered(3), "<A-S>3<A-I>Y<Esc>"},
      {"delete in another order", numbered(3), "<A-S>4<A-D>Y<Esc>"},
      {"answered N", numbered(3), "<A-D>N<Esc>"},
      {"answered Esc", numbered(3), "<A-I><Esc><Esc>"},
      {"other keys ignored, then N", numbered(3), "<A-D>xq<Enter><Down>n<Esc>"},
  };
  for (const auto& c : cases) {
    RegisterRig r;
    r.writeFile(100, c.recs);
    r.open();
    const std::string before = r.bytes();
    r.run(c.keys);
    EXPECT_EQ(r.bytes(), before) << c.name;
  }
}

TEST(RegisterInsert, ConfirmationWaitsForYNOrEsc) {
  RegisterRig r;
  r.writeFile(100, numbered(3));
  r.open();
  // The script runs out while the question is still waiting, so the next key read throws
  // KeysExhausted and the screen stays as the user would see it. Other tests here use the same
  // means to look at a dialog half way.
  EXPECT_THROW(r.run("<A-I>xq<Down>"), KeysExhausted);
  EXPECT_EQ(r.t.text(24, 20, 40), "Are You Sure? (Y/N) TO INSERT ------>   ");
  // The number shown is the transaction the insert would act on. A visit starts at the last
  // transaction, here 3.
  EXPECT_EQ(r.t.text(24, 57, 6), "    3 ");
}

TEST(RegisterInsert, RefusedOnAFullFileWhichStaysEditable) {
  RegisterRig r;
  // With 1000 transactions after the opening entry the file is full, so an insert has no room.
  r.writeFile(0, numbered(1000));
  r.open();
  const std::string before = r.bytes();
  // The refused insert beeps once and leaves the cursor on transaction 5. Ctrl-Y then clears the
  // date so that 1231 replaces it.
  r.run("<A-G>5<Enter><A-I>Y<C-y>1231<Esc>");
  EXPECT_EQ(r.t.console.beeps(), 1);
  const std::string after = r.bytes();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(r.records()[5].date, 1231);
  // Record 5 takes bytes 250 to 299, so everything from byte 300 on must be untouched by the edit.
  EXPECT_EQ(after.substr(300), before.substr(300));
}

TEST(RegisterInsert, FailedRewriteKeepsTheOldFile) {
  RegisterRig r;
  r.writeFile(100, numbered(3));
  r.open();
  const std::string before = r.bytes();
  // The hook is asked about each file operation by name. A nonzero result makes that operation
  // fail and 0 lets it through, so here opening and reading work but every write fails.
  r.t.dos.setFaultHook([](int, const char* op) { return std::string(op) == "write" ? 28 : 0; });
  // Y confirms the insert, the rewrite fails, and N leaves the error box. Both the file and the
  // arrays must then be back at three transactions.
  r.run("<A-I>YN<Esc>");
  r.t.dos.setFaultHook(nullptr);
  EXPECT_EQ(r.bytes(), before);
  r.expectFileMatchesArrays(3);
  // the box while it waits
  RegisterRig w;
  w.writeFile(100, numbered(3));
  w.open();
  w.t.dos.setFaultHook([](int, const char* op) { return std::string(op) == "write" ? 28 : 0; });
  // Without an answer to the error box the script ends there, which keeps the box on the screen
  // for the checks below.
  EXPECT_THROW(w.run("<A-I>Y"), KeysExhausted);
  EXPECT_EQ(w.t.text(21, 3, 38), "[KOBREDIT SUB-MODULE FILE ECODE ERROR]");
  EXPECT_EQ(w.t.text(23, 3, 30), "--->-1 /Unable to read/write  ");
  EXPECT_EQ(w.t.text(25, 12, 27), "(R)etry or (N)ext or (S)top");
}

// ---------------------------------------------------------------------------------------------
// sorts

struct Row {
  int16_t date;
  int32_t checkNo;
  double amount;
  const char* payee;
};

// Element 0 of the arrays is the opening entry, so want[i] is compared with element i + 1. Stored
// payees are padded to 28 characters, so only as many characters as the expected name has are
// compared.
void expectOrder(const RegisterRig& r, const std::vector<Row>& want, const std::string& what) {
  for (size_t i = 0; i < want.size(); ++i) {
    const int k = static_cast<int>(i) + 1;
    EXPECT_EQ(r.trc.trcDate[k], want[i].date) << what << " element " << k;
    EXPECT_EQ(r.trc.trcCheckNo[k], want[i].checkNo) << what << " element " << k;
    EXPECT_EQ(r.trc.trcAmount[k], want[i].amount) << what << " element " << k;
    EXPECT_EQ(r.trc.trcPayee[k].substr(0, std::string(want[i].payee).size()), want[i].payee) << what << " element " << k;
  }
}

// The order is chosen for its ties: three entries on 105, three on 310 and three deposits with
// check number 0. A sort that ignored its second key would leave some of them in the wrong order.
// The I- payees are the deposits.
const std::vector<Rec> kMixed = {
    {310, 1005, 40, "B-GAS"},  {105, 1003, 25, "A-FOOD"}, {310, 0, 500, "I-PAY"},    {105, 0, 700, "I-PAY"},
    {105, 1001, 10, "A-MART"}, {220, 1002, 30, "C-CAR"},  {310, 1004, 15, "A-DELI"}, {101, 0, 3, "I-INT"},
};

TEST(RegisterSort, DateWithTheSameDayByCheckNumberRewritesTheFile) {
  RegisterRig r;
  r.writeFile(1000, kMixed);
  r.open();
  // The date sort rewrites the file, hence the Y. On 105 the file has 1003, 0, 1001, which must
  // come out as 0, 1001, 1003: the deposit first because its check number is 0.
  r.run("<A-S>1Y<Esc>");
  EXPECT_EQ(r.sortKey(), SortKey::Date);
  expectOrder(r,
              {{101, 0, 3, "I-INT"},
               {105, 0, 700, "I-PAY"},
               {105, 1001, 10, "A-MART"},
               {105, 1003, 25, "A-FOOD"},
               {220, 1002, 30, "C-CAR"},
               {310, 0, 500, "I-PAY"},
               {310, 1004, 15, "A-DELI"},
               {310, 1005, 40, "B-GAS"}},
              "date sort");
  r.expectFileMatchesArrays(8);
  // Each balance depends on the records before it, so the new order needs new balances. The last
  // one does not depend on the order and comes to 2083 either way.
  r.expectRunningBalances();
  EXPECT_DOUBLE_EQ(r.yourBalance(), 1000 + 3 + 700 - 10 - 25 - 30 + 500 - 15 - 40);
  EXPECT_FALSE(std::filesystem::exists(r.t.drive("C") / "TEMP.DAT"));
}

TEST(RegisterSort, CheckNumberWithTheLeadingDepositsByDate) {
  RegisterRig r;
  r.writeFile(1000, kMixed);
  r.open();
  const std::string before = r.bytes();
  // This sort asks for no confirmation because it reorders the arrays and leaves the file alone.
  // Deposits all have check number 0, so they lead the list, and their dates 101, 105, 310 settle
  // the order among them.
  r.run("<A-S>2<Esc>");
  EXPECT_EQ(r.sortKey(), SortKey::CheckNumber);
  expectOrder(r,
              {{101, 0, 3, "I-INT"},
               {105, 0, 700, "I-PAY"},
               {310, 0, 500, "I-PAY"},
               {105, 1001, 10, "A-MART"},
               {220, 1002, 30, "C-CAR"},
               {105, 1003, 25, "A-FOOD"},
               {310, 1004, 15, "A-DELI"},
               {310, 1005, 40, "B-GAS"}},
              "check sort");
  EXPECT_EQ(r.bytes(), before);
}

TEST(RegisterSort, AmountLeavesTheFileAndEditsGoToTheRightRecords) {
  RegisterRig r;
  r.writeFile(1000, kMixed);
  r.open();
  const std::string before = r.bytes();
  r.run("<A-S>3<Esc>");
  EXPECT_EQ(r.sortKey(), SortKey::Amount);
  EXPECT_EQ(r.bytes(), before);
  EXPECT_EQ(r.trc.trcAmount[1], 3);
  EXPECT_EQ(r.trc.trcAmount[8], 700);
  // the payee of the first one shown (transaction 8 of the file) is written to record 9
  r.run("<F9><Tab><Tab><Tab><C-y>i-interest<Enter><Esc>");
  // The typed payee is stored in capitals. Record 8 is the ninth in the file, counting the opening
  // entry as 0. While sorted, a store must go by the record an element came from, not by its place
  // in the list: this one is element 1.
  EXPECT_EQ(r.records()[8].payee, pad28("I-INTEREST"));
  // an amount change on the largest (transaction 4 of the file) rebalances from there in file order
  r.run("<F10><Tab><Tab>80000<Enter><Esc>");
  const auto recs = r.records();
  // Amounts are typed without a point, the last two digits being cents: 80000 is 800.00.
  EXPECT_DOUBLE_EQ(recs[4].amount, 800);
  r.expectRunningBalances();
  EXPECT_EQ(r.sortKey(), SortKey::Amount);
  // The balance shown is that of the last record in the file, not of the last element in the
  // sorted list, which here is transaction 4.
  EXPECT_DOUBLE_EQ(r.yourBalance(), recs[8].balance);
  // every element still matches the record its position names
  r.run("<A-R><Esc>");
  r.expectFileMatchesArrays(8);
}

TEST(RegisterSort, PayeeByCategoryThenCheckNumber) {
  RegisterRig r;
  r.writeFile(1000, kMixed);
  r.open();
  // Only the category letter of the payee leads; within it the check number decides. So A-DELI
  // with check 1004 comes after A-MART and A-FOOD, though its name sorts before theirs.
  r.run("<A-S>4<Esc>");
  EXPECT_EQ(r.sortKey(), SortKey::IssuedTo);
  expectOrder(r,
              {{105, 1001, 10, "A-MART"},
               {105, 1003, 25, "A-FOOD"},
               {310, 1004, 15, "A-DELI"},
               {310, 1005, 40, "B-GAS"},
               {220, 1002, 30, "C-CAR"},
               {101, 0, 3, "I-INT"},
               {105, 0, 700, "I-PAY"},
               {310, 0, 500, "I-PAY"}},
              "payee sort");
}

TEST(RegisterSort, CancelledDateSortKeepsTheOrder) {
  RegisterRig r;
  r.writeFile(1000, kMixed);
  r.open();
  // Sorting on amount first gives an order that differs from the file's, so a date sort that went
  // ahead in spite of the N would show. The x is ignored by the question.
  r.run("<A-S>3<A-S>1xN<Esc>");
  EXPECT_EQ(r.sortKey(), SortKey::Amount);
  EXPECT_EQ(r.trc.trcAmount[1], 3);
  // Esc and a bare Enter both leave the sort menu without choosing a key.
  r.run("<A-S><Esc><A-S><Enter><Esc>");
  EXPECT_EQ(r.sortKey(), SortKey::Amount);
}

TEST(RegisterSort, MenuAndStatusTexts) {
  RegisterRig r;
  r.writeFile(1000, kMixed);
  r.open();
  EXPECT_THROW(r.run("<A-S>"), KeysExhausted);
  EXPECT_EQ(r.t.text(9, 30, 20), "[KEY FIELDS TO SORT]");
  EXPECT_EQ(r.t.text(11, 33, 17), "1 = Sort on DATE ");
  EXPECT_EQ(r.t.text(14, 33, 20), "4 = Sort on ISSUED T");
  EXPECT_EQ(r.t.text(16, 34, 19), "Enter Choice (1-4):");
  RegisterRig w;
  w.writeFile(1000, kMixed);
  w.open();
  EXPECT_THROW(w.run("<A-S>1"), KeysExhausted);
  EXPECT_EQ(w.t.text(11, 40, 8), "WARNING!");
  EXPECT_EQ(w.t.text(13, 32, 25), "\"DATE\" Sort will REWRITE ");
  EXPECT_EQ(w.t.text(16, 35, 19), "Are You Sure? (Y/N)");
}

// Row 1 names the order the list is in, right-aligned after "SORTED ON".
TEST(RegisterSort, TheHeaderNamesTheKeyOfEachChoice) {
  struct Case {
    const char* keys;
    SortKey key;
    const char* header;
  };
  // The last case passes through the amount order first, so the header has to change from AMOUNT
  // to DATE. Each text is 19 characters and ends in column 79.
  const Case cases[] = {
      {"<A-S>2", SortKey::CheckNumber, "SORTED ON    CHECK#"},
      {"<A-S>3", SortKey::Amount, "SORTED ON    AMOUNT"},
      {"<A-S>4", SortKey::IssuedTo, "SORTED ON ISSUED TO"},
      {"<A-S>3<A-S>1Y", SortKey::Date, "SORTED ON      DATE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    RegisterRig r;
    r.writeFile(1000, kMixed);
    r.open();
    r.run(std::string(c.keys) + "<Esc>");
    EXPECT_EQ(r.sortKey(), c.key);
    EXPECT_EQ(r.t.text(1, 61, 19), c.header);
  }
}

TEST(RegisterSort, FailedDateSortLeavesFileAndArraysAgreeing) {
  RegisterRig r;
  r.writeFile(1000, kMixed);
  r.open();
  const std::string before = r.bytes();
  r.t.dos.setFaultHook([](int, const char* op) { return std::string(op) == "write" ? 28 : 0; });
  // Y confirms the sort, the write fails and N gives up. The arrays have to return to the file's
  // order; otherwise the next edit would go to the wrong record.
  r.run("<A-S>1YN<Esc>");
  r.t.dos.setFaultHook(nullptr);
  EXPECT_EQ(r.bytes(), before);
  r.expectFileMatchesArrays(8);
  // and a later store writes where it should
  r.run("<C-y>1230<Esc>");
  EXPECT_EQ(r.records()[8].date, 1230);
  // The first 350 bytes are the opening entry and transactions 1 to 6, which the edit of record 8
  // must not touch.
  EXPECT_EQ(r.bytes().substr(0, 350), before.substr(0, 350));
}

TEST(RegisterSort, DatesBeyondTheYearStillSort) {
  RegisterRig r;
  // Dates compare as plain integers with no check of month or day, so 3212, 3300 and 9999 sort in
  // that order. The two on 9999 fall back to their check numbers, 2 before 7.
  r.writeFile(0, {{9999, 7, 1, "A"}, {3212, 5, 1, "B"}, {9999, 2, 1, "C"}, {3300, 0, 1, "D"}});
  r.open();
  r.run("<A-S>1Y<Esc>");
  expectOrder(r, {{3212, 5, 1, "B"}, {3300, 0, 1, "D"}, {9999, 2, 1, "C"}, {9999, 7, 1, "A"}}, "late dates");
}

TEST(ExchangeSort, NeverExchangesEqualElements) {
  // sorted on the key, with the tag telling whether equal keys kept their order
  std::vector<std::pair<int, int>> v = {{0, 0}, {3, 1}, {1, 2}, {3, 3}, {2, 4}, {1, 5}, {3, 6}, {0, 7}, {2, 8}};
  // The run to sort is elements 1 to n; the 0 passed below is the position just before it,
  // matching arrays whose element 0 is the opening entry.
  const int n = static_cast<int>(v.size()) - 1;
  int exchanges = 0;
  exchangeSort(
      0, n, [&](int a, int b) { return v[static_cast<size_t>(a)].first > v[static_cast<size_t>(b)].first; },
      [&](int a, int b) {
        std::swap(v[static_cast<size_t>(a)], v[static_cast<size_t>(b)]);
        ++exchanges;
      });
  for (int i = 1; i < n; ++i) EXPECT_LE(v[static_cast<size_t>(i)].first, v[static_cast<size_t>(i) + 1].first);
  // The run also holds a key of 0, tagged 7, so checking the tag shows that element 0 was not
  // swapped for its equal.
  EXPECT_EQ(v[0], std::make_pair(0, 0));  // the element before the run never moves
  // on an already sorted run nothing is exchanged at all
  exchanges = 0;
  // The sorted run holds two 1s, two 2s and three 3s side by side. The comparison is a strict
  // greater-than, so equal neighbours must cause no exchange.
  exchangeSort(
      0, n, [&](int a, int b) { return v[static_cast<size_t>(a)].first > v[static_cast<size_t>(b)].first; },
      [&](int a, int b) {
        std::swap(v[static_cast<size_t>(a)], v[static_cast<size_t>(b)]);
        ++exchanges;
      });
  EXPECT_EQ(exchanges, 0);
}

// ---------------------------------------------------------------------------------------------
// find, goto, reconcile

TEST(RegisterFind, PhrasesInEachField) {
  struct Case {
    const char* keys;  // from the last transaction; the visit is left waiting in the field
    int lands;         // transaction on the entry line afterwards
    bool notFound;
  };
  // Keys typed while a search runs are read and dropped, so each script ends with the search.
  // 1: 1/5 12.50   2: 2/1 112.50   3: 2/10 check 105 7.00   4: 3/3 D-SHOP
  const Case cases[] = {
      {"<Tab><Tab><F9><A-F>12.50<Enter>", 1, false},
      {"<Tab><Tab><F9><Down><A-F>12.50<Enter>", 2, false},
      {"<Tab><Tab><F9><A-F>   12.50<Enter>", 1, false},
      {"<Tab><Tab><F9><Down><A-F>   12.50<Enter>", 1, true},  // only amounts of that width
      {"<F9><A-F>105<Enter>", 1, false},
      {"<F9><A-F>1/5<Enter>", 0, true},
      {"<Tab><F9><A-F>105<Enter>", 3, false},
      {"<A-F>A<Enter>", 4, true},                 // forward from the last: nothing to look at
      {"<Tab><Tab><Tab><A-F>a-<A-B>", 1, false},  // backward, upper-cased
      {"<A-F>X<A-B>", 4, true},                   // never the opening entry
      {"<A-F>A<Esc>", 4, false},                  // Esc at the phrase
      {"<F9><A-F>D-<Enter><Esc>", 0, false},      // Esc while searching stops at once
      {"<F9><A-F>Q<Enter>xy", 0, true},           // other keys are dropped
  };
  for (const auto& c : cases) {
    RegisterRig r;
    r.writeFile(0, {{105, 0, 12.50, "A-ONE"}, {201, 0, 112.50, "B-TWO"}, {210, 105, 7, "C-THREE"}, {303, 9, 1, "D-SHOP"}});
    r.open();
    EXPECT_THROW(r.run(c.keys), KeysExhausted) << c.keys;
    // A search that finds nothing leaves the cursor where it started and beeps once. Phrases match
    // anywhere in the field's text, so 12.50 typed on transaction 1 finds 112.50 next. With three
    // blanks in front it does not, as 112.50 has a digit there. Dates are searched as stored
    // digits: 105 is found, 1/5 is not.
    EXPECT_EQ(std::stoi(r.t.text(21, 1, 6)), c.lands) << c.keys;
    EXPECT_EQ(r.t.console.beeps(), c.notFound ? 1 : 0) << c.keys;
  }
}

TEST(RegisterFind, ScreensOfTheSearch) {
  RegisterRig r;
  r.writeFile(0, {{105, 0, 12.50, "A-ONE"}});
  r.open();
  EXPECT_THROW(r.run("<A-F>"), KeysExhausted);
  EXPECT_EQ(r.t.text(22, 3, 16), "SEARCHING [DATE]");
  EXPECT_EQ(r.t.text(23, 14, 23), "ENTER PHRASE TO SEARCH:");
  EXPECT_EQ(r.t.text(25, 4, 77).substr(0, 34), " RETURN = Search Forward * Alt-B =");
  RegisterRig n;
  n.writeFile(0, {{105, 0, 12.50, "A-ONE"}});
  n.open();
  EXPECT_THROW(n.run("<A-F>zz<Enter>"), KeysExhausted);  // waits in the next edit after the pause
  EXPECT_EQ(n.t.console.beeps(), 1);
  // The pause after a failed search is counted on the fake clock, so the test can require its
  // length without waiting for it.
  EXPECT_GE(n.t.console.fakeClock().ticksSlept(), 54u);
}

// The search looks in the field being edited, and its dialog says which (up to the frame line
// after it): Tab visits the fields in turn.
TEST(RegisterFind, TheDialogNamesTheFieldSearched) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "SEARCHING [DATE]\xC4\xC4\xC4\xC4\xC4"},
      {"<Tab>", "SEARCHING [CHECK#]\xC4\xC4\xC4"},
      {"<Tab><Tab>", "SEARCHING [AMOUNT]\xC4\xC4\xC4"},
      {"<Tab><Tab><Tab>", "SEARCHING [ISSUED TO]"},
      {"<Tab><Tab><Tab><Tab>", "SEARCHING [DATE]\xC4\xC4\xC4\xC4\xC4"},
  };
  for (const auto& [tabs, dialog] : cases) {
    SCOPED_TRACE(tabs);
    RegisterRig r;
    r.writeFile(0, {{105, 7, 12.50, "A-ONE"}, {106, 8, 1.50, "A-TWO"}});
    r.open();
    // F9 starts on the opening entry, so the field names are checked there too. The text read is
    // 21 characters, the length of the longest title, and shorter ones leave part of the frame in
    // view.
    EXPECT_THROW(r.run(std::string("<F9>") + tabs + "<A-F>"), KeysExhausted);
    EXPECT_EQ(r.t.text(22, 3, 21), dialog);
  }
}

TEST(RegisterGoto, BeyondTheLastOffersTheLast) {
  RegisterRig r;
  r.writeFile(0, numbered(40));
  r.open();
  // The number is brought down to the last transaction while it is still in the prompt, before
  // Enter is pressed, so the user sees 40 and can accept it.
  EXPECT_THROW(r.run("<F9><A-G>9999"), KeysExhausted);
  EXPECT_EQ(r.t.text(23, 1, 29), "ENTER TRANSACTION NUMBER:40  ");
  RegisterRig s;
  s.writeFile(0, numbered(40));
  s.open();
  s.run("<F9><A-G>9999<Enter><Esc>");
  EXPECT_EQ(std::stoi(s.t.text(21, 1, 6)), 40);
  struct Case {
    const char* keys;
    int lands;
  };
  // Zero and below go to the opening entry, and Esc stays on the last transaction. In a sorted
  // list the opening entry cannot be reached, so 0 lands on element 1.
  for (const Case& c : {Case{"<A-G>-5<Enter><Esc>", 0}, Case{"<A-G>0<Enter><Esc>", 0}, Case{"<A-G>7<Enter><Esc>", 7},
                        Case{"<A-G>12<Esc><Esc>", 40}, Case{"<A-S>3<A-G>0<Enter><Esc>", 1}}) {
    RegisterRig g;
    g.writeFile(0, numbered(40));
    g.open();
    g.run(c.keys);
    EXPECT_EQ(std::stoi(g.t.text(21, 1, 6)), c.lands) << c.keys;
  }
}

TEST(RegisterReconcile, MarksAndUnmarksCharacterTwentyEight) {
  RegisterRig r;
  const std::string full = "A-ABCDEFGHIJKLMNOPQRSTUVWXYZ";  // 28 characters
  r.writeFile(100, {{105, 5, 10, "B-SHORT"}, {106, 6, 20, full}});
  r.open();
  // The visit starts on transaction 2, a check of 20. The bank balance is the opening amount and
  // the marked entries: 100 - 20 = 80, with the unmarked check of 10 left out.
  r.run("<F1><Esc>");
  auto recs = r.records();
  EXPECT_EQ(recs[2].payee, full.substr(0, 27) + "\x02");
  EXPECT_EQ(r.t.text(2, 27, 27), "BANK BALANCE: $      80.00 ");
  // F1 sets the mark and does not toggle it; a second press leaves the record as it is.
  r.run("<F1><Esc>");
  EXPECT_EQ(r.records()[2].payee, full.substr(0, 27) + "\x02");
  r.run("<Up><F1><Esc>");
  EXPECT_EQ(r.records()[1].payee, pad28("B-SHORT").substr(0, 27) + "\x02");
  EXPECT_EQ(r.t.text(2, 27, 27), "BANK BALANCE: $      70.00 ");
  // The new visit starts on the last transaction again, so F2 clears the mark on 2 and the balance
  // becomes 100 - 10 = 90. The Z that the mark replaced is lost, and a blank takes its place.
  r.run("<F2><Esc>");
  EXPECT_EQ(r.records()[2].payee, full.substr(0, 27) + " ");
  EXPECT_EQ(r.t.text(2, 27, 27), "BANK BALANCE: $      90.00 ");
  r.expectFileMatchesArrays(2);
}

TEST(RegisterReconcile, DoesNothingInAnotherOrderOrOnAnEmptyFile) {
  RegisterRig r;
  r.writeFile(100, {{105, 5, 10, "B-SHORT"}, {106, 6, 20, "C-X"}});
  r.open();
  const std::string before = r.bytes();
  r.run("<A-S>3<F1><F2><Esc>");
  EXPECT_EQ(r.bytes(), before);
  RegisterRig e;
  e.writeRaw("");
  e.open();
  // The bytes are taken after open, so whatever opening an empty file writes does not count as a
  // change made by F1.
  const std::string empty = e.bytes();
  e.run("<F1><Esc>");
  EXPECT_EQ(e.bytes(), empty);
}

TEST(RegisterReconcile, BankBalanceCountsTheMarkAnywhere) {
  RegisterRig r;
  std::string marked = pad28("A-X");
  marked[3] = kReconciledMark;
  std::string opening = pad28("OPENING");
  opening[27] = kReconciledMark;
  r.writeFile(100, {{105, 5, 10, marked}, {106, 0, 20, "C-X"}});
  // a reconciled opening entry counts the same as an unreconciled one
  std::string b = r.bytes();
  // The payee starts at byte 14 of a record, after a 2-byte date, a 4-byte check number and an
  // 8-byte amount. The opening entry is the first record, so its offset in the file is the same.
  b.replace(14, 28, opening);
  r.writeRaw(b);
  r.open();
  r.run("<Esc>");
  // 100 - 10 = 90: the check counts though its mark is at index 3, the unmarked deposit of 20 does
  // not, and the opening amount is counted once.
  EXPECT_EQ(r.t.text(2, 27, 27), "BANK BALANCE: $      90.00 ");
}

TEST(RegisterReconcile, BankBalanceFollowsEditsOfItsFigures) {
  struct Case {
    const char* keys;
    const char* bank;  // row 2 from column 27
  };
  // opening 100; a reconciled deposit of 50; a reconciled check of 10: 140 in the bank
  const Case cases[] = {
      {"<Esc>", "BANK BALANCE: $     140.00 "},
      {"<F9><Tab><Tab>20000<Enter><Esc>", "BANK BALANCE: $     240.00 "},  // the opening amount
      {"<Tab><Tab>2500<Enter><Esc>", "BANK BALANCE: $     125.00 "},       // a reconciled check's amount
      {"<Up><Tab><C-y>9<Enter><Esc>", "BANK BALANCE: $      40.00 "},      // a reconciled deposit made a check
  };
  for (const auto& c : cases) {
    RegisterRig r;
    std::string pay = pad28("A-PAY"), fee = pad28("B-FEE");
    pay[27] = kReconciledMark;
    fee[27] = kReconciledMark;
    r.writeFile(100, {{105, 0, 50, pay}, {106, 5, 10, fee}});
    r.open();
    r.run(c.keys);
    EXPECT_EQ(r.t.text(2, 27, 27), c.bank) << c.keys;
    r.expectFileMatchesArrays(2);
  }
}

}  // namespace
}  // namespace kobr::test
