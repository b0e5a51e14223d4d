// The entry line after dialogs and ignored keys, and the balances after a check number that
// turns a deposit into a check: what the screen shows is what Enter stores, and the file keeps
// its running balances.
#include <gtest/gtest.h>

#include "core/inpstr.h"
#include "core/numform.h"
#include "register_rig.h"

namespace kobr::test {
namespace {

// Opening 100.00; transaction 3 is a deposit of 5.00 to "C-X" with one transaction after it.
const std::vector<Rec> kFour = {
    {105, 0, 50, "A-PAY"}, {110, 1041, 10, "B-RENT"}, {112, 0, 5, "C-X"}, {115, 1042, 20, "D-Y"}};
constexpr const char* kToThree = "<F9><Down><Down><Down>";

// The cells that differ between two screens, row by row ("" when they are the same).
std::string screenDiff(const ScreenImage& want, const ScreenImage& got) {
  std::string out;
  for (int row = 1; row <= kRows; ++row) {
    std::string w, g;
    bool differs = false;
    for (int col = 1; col <= kCols; ++col) {
      const int o = cellOffset(row, col);
      w += static_cast<char>(want[static_cast<size_t>(o)]);
      g += static_cast<char>(got[static_cast<size_t>(o)]);
      if (want[static_cast<size_t>(o)] != got[static_cast<size_t>(o)] ||
          want[static_cast<size_t>(o) + 1] != got[static_cast<size_t>(o) + 1])
        differs = true;
    }
    if (differs) out += "row " + std::to_string(row) + " wanted [" + w + "]\n       got    [" + g + "] (or colours)\n";
  }
  return out;
}

// The screen while the register waits in the editor after these keys.
ScreenImage waitingScreen(const std::vector<Rec>& recs, const std::string& keys) {
  RegisterRig r;
  r.writeFile(100, recs);
  r.open();
  EXPECT_THROW(r.run(keys), KeysExhausted) << keys;
  return r.t.console.cells();
}

struct Field {
  const char* name;
  const char* tabs;   // from DATE to the field
  const char* typed;  // an edit that is never accepted
};
const Field kFields[] = {
    {"DATE", "", "12"},
    {"AMOUNT", "<Tab><Tab>", "77"},
    {"ISSUED TO", "<Tab><Tab><Tab>", "zz"},
};

// ---------------------------------------------------------------------------------------------
// a cancelled dialog gives the field back as stored

TEST(RegisterEntryLine, ACancelledDialogGivesTheFieldBackAsStored) {
  const struct {
    const char* name;
    const char* keys;
  } dialogs[] = {
      {"Find, Esc at the phrase", "<A-F><Esc>"},
      {"Find forward, Esc during the search", "<A-F><Enter><Esc>"},
      {"Find backward, Esc during the search", "<A-F><A-B><Esc>"},
      {"sort menu, Esc", "<A-S><Esc>"},
      {"sort menu, Enter", "<A-S><Enter>"},
      {"date-sort warning, N", "<A-S>1N"},
      {"date-sort warning, Esc", "<A-S>1<Esc>"},
      {"Goto, Esc", "<A-G><Esc>"},
  };
  RegisterRig original;
  original.writeFile(100, kFour);
  const std::string stored = original.bytes();
  for (const Field& f : kFields)
    for (const auto& d : dialogs) {
      const std::string what = std::string(f.name) + ", " + d.name;
      const std::string to = std::string(kToThree) + f.tabs;
      // The screen is the one the field showed when it was first prepared, cell for cell.
      EXPECT_EQ(screenDiff(waitingScreen(kFour, to), waitingScreen(kFour, to + f.typed + d.keys)), "") << what;
      // Enter then stores what was shown: the file keeps its bytes.
      RegisterRig r;
      r.writeFile(100, kFour);
      r.open();
      r.run(to + f.typed + d.keys + "<Enter><Esc>");
      EXPECT_EQ(r.bytes(), stored) << what;
      r.expectFileMatchesArrays(4);
    }
}

// The cases as they were seen, read off the entry line.
TEST(RegisterEntryLine, TheFieldAfterFindAndSortReadsAsStored) {
  {
    RegisterRig r;
    r.writeFile(100, kFour);
    r.open();
    EXPECT_THROW(r.run(std::string(kToThree) + "<Tab><Tab>77<A-F><Esc>"), KeysExhausted);
    EXPECT_EQ(r.t.text(21, 28, 10), "$     5.00");
  }
  {
    RegisterRig r;
    r.writeFile(100, kFour);
    r.open();
    EXPECT_THROW(r.run(std::string(kToThree) + "<Tab><Tab><Tab>zz<A-S><Esc>"), KeysExhausted);
    EXPECT_EQ(r.t.text(21, 41, 28), pad28("C-X"));
  }
  {
    RegisterRig r;
    r.writeFile(100, kFour);
    r.open();
    EXPECT_THROW(r.run(std::string(kToThree) + "12<A-G><Esc>"), KeysExhausted);
    EXPECT_EQ(r.t.text(21, 8, 9), " 0112    ");
  }
}

// ---------------------------------------------------------------------------------------------
// a field edited again shows only its own text

TEST(RegisterEntryLine, AFieldEditedAgainShowsOnlyItsOwnText) {
  // After a key the register ignores, the field looks as it did before that key.
  const struct {
    const char* name;
    const char* before;  // keys before the edit
    const char* key;
  } ignored[] = {
      {"F3", "", "<F3>"},
      {"Shift-F5", "", "<S-F5>"},
      {"F1 sorted on check number", "<A-S>2", "<F1>"},
  };
  for (const auto& k : ignored)
    for (const Field& f : kFields) {
      const std::string to = std::string(k.before) + kToThree + f.tabs + f.typed;
      EXPECT_EQ(screenDiff(waitingScreen(kFour, to), waitingScreen(kFour, to + k.key)), "") << f.name << ", " << k.name;
    }
  // Enter after the ignored key stores what the field showed.
  RegisterRig r;
  r.writeFile(100, kFour);
  r.open();
  r.run(std::string(kToThree) + "<Tab><Tab>77<F3><Enter><Tab>12<F3><Enter><Esc>");
  EXPECT_DOUBLE_EQ(r.records()[3].amount, 0.77);
  EXPECT_EQ(r.records()[3].date, 1212);
  r.expectRunningBalances();
}

TEST(RegisterEntryLine, BackFromTheCategoryListTheFieldShowsTheEdit) {
  for (const Field& f : kFields) {
    const std::string to = std::string(kToThree) + f.tabs + f.typed;
    const ScreenImage want = waitingScreen(kFour, to);
    RegisterRig r;
    r.writeFile(100, kFour);
    r.open();
    r.run(to + "<A-C>");
    ASSERT_EQ(r.keyCode, key::kAltC);
    EXPECT_THROW(r.run("", key::kAltC), KeysExhausted);
    EXPECT_EQ(screenDiff(want, r.t.console.cells()), "") << f.name;
  }
}

TEST(RegisterEntryLine, ANegativeCheckNumberShowsAsDepositAlone) {
  RegisterRig r;
  r.writeFile(100, {{105, -5, 50, "A-PAY"}, {110, 1041, 10, "B-RENT"}});
  r.open();
  EXPECT_THROW(r.run("<F9><Down><Tab>"), KeysExhausted);
  EXPECT_EQ(r.t.text(21, 17, 11), " DEPOSIT   ");
}

// ---------------------------------------------------------------------------------------------
// Enter in CHECK# keeps the balances true

std::string headerAmount(double v) { return formatPicture(" ######.## ", v); }

TEST(RegisterCheckNumber, ADepositTurnedIntoACheckRebalances) {
  std::string reconciledPay = pad28("A-PAY");
  reconciledPay[27] = kReconciledMark;
  const struct {
    const char* name;
    std::vector<Rec> recs;
    const char* keys;
    int record;       // the record whose check number changes (from 1)
    int32_t checkNo;  // what it holds afterwards
  } cases[] = {
      {"a deposit becomes check 77", kFour, "<F9><Down><Tab><C-y>77<Enter><Esc>", 2, 77},
      {"a check becomes a deposit", kFour, "<F9><Down><Down><Tab><C-y><Enter><Esc>", 3, 0},
      {"a check becomes a negative number", kFour, "<F9><Down><Down><Tab><C-y>-3<Enter><Esc>", 3, -3},
      {"a reconciled deposit becomes a check",
       {{105, 0, 50, reconciledPay}, {110, 1041, 10, "B-RENT"}},
       "<F9><Down><Tab><C-y>9<Enter><Esc>",
       2,
       9},
      {"the last deposit takes the proposed number",
       {{105, 0, 50, "A-PAY"}, {110, 1041, 10, "B-RENT"}, {112, 0, 5, "C-X"}},
       "<Tab><Enter><Esc>",
       4,
       1042},
      // A new entry whose amount was entered first, then the proposed check number.
      {"a new entry's amount, then its check number", kFour, "<F10><Down><Tab><Tab>2000<Enter><Tab><Tab><Enter><Esc>", 6,
       1043},
  };
  for (const auto& c : cases) {
    RegisterRig r;
    r.writeFile(100, c.recs);
    r.open();
    r.run(c.keys);
    const auto recs = r.records();
    ASSERT_GE(static_cast<int>(recs.size()), c.record) << c.name;
    EXPECT_EQ(recs[static_cast<size_t>(c.record - 1)].checkNo, c.checkNo) << c.name;
    r.expectRunningBalances();
    r.expectFileMatchesArrays(static_cast<int>(recs.size()) - 1);
    // the header shows the balances the file now gives
    double bank = recs[0].amount;
    for (size_t k = 1; k < recs.size(); ++k)
      if (recs[k].payee.find(kReconciledMark) != std::string::npos)
        bank += recs[k].checkNo <= 0 ? recs[k].amount : -recs[k].amount;
    EXPECT_DOUBLE_EQ(r.yourBalance(), recs.back().balance) << c.name;
    EXPECT_EQ(r.t.text(1, 27, 27), "YOUR BALANCE: $ " + headerAmount(recs.back().balance)) << c.name;
    EXPECT_EQ(r.t.text(2, 27, 27), "BANK BALANCE: $ " + headerAmount(bank)) << c.name;
  }
}

TEST(RegisterCheckNumber, RebalancedWhileSortedOnAmount) {
  RegisterRig r;
  r.writeFile(100, kFour);
  r.open();
  // Sorted on amount the first line is the 5.00 deposit, file position 3.
  r.run("<A-S>3<F9><Tab><C-y>8<Enter><Esc>");
  const auto recs = r.records();
  ASSERT_EQ(recs.size(), 5u);
  EXPECT_EQ(recs[3].checkNo, 8);
  EXPECT_DOUBLE_EQ(recs[3].balance, 135);
  EXPECT_DOUBLE_EQ(recs[4].balance, 115);
  r.expectRunningBalances();
  EXPECT_EQ(r.t.text(1, 30, 22), "BALANCE: $ " + headerAmount(115));
  EXPECT_EQ(r.t.text(21, 70, 10), "$   135.00");
}

}  // namespace
}  // namespace kobr::test

namespace kobr::test {
namespace {

// A stored amount wider than its picture shows whole, past the field; a new amount typed over
// it must not leave the old digits standing beside the new ones.
TEST(RegisterEntryLine, ANewAmountOverAnOverflowingOneShowsOnlyItself) {
  RegisterRig r;
  r.writeFile(100, {{105, 0, 12345678.9, "A-PAY"}, {106, 0, 1, "B-X"}});
  r.open();
  EXPECT_THROW(r.run("<F9><Down><Tab><Tab>"), KeysExhausted);
  EXPECT_EQ(r.t.text(21, 28, 13), "$%12345678.90");
  // The first key meets the overflow; the second starts the new amount.
  RegisterRig typed;
  typed.writeFile(100, {{105, 0, 12345678.9, "A-PAY"}, {106, 0, 1, "B-X"}});
  typed.open();
  EXPECT_THROW(typed.run("<F9><Down><Tab><Tab>55"), KeysExhausted);
  EXPECT_EQ(typed.t.text(21, 28, 13), "$       .5   ");
  RegisterRig stored;
  stored.writeFile(100, {{105, 0, 12345678.9, "A-PAY"}, {106, 0, 1, "B-X"}});
  stored.open();
  stored.run("<F9><Down><Tab><Tab>55<Enter><Esc>");
  EXPECT_DOUBLE_EQ(stored.records()[1].amount, 0.5);
  stored.expectRunningBalances();
}

}  // namespace
}  // namespace kobr::test
