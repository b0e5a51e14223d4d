// The Ledger's operations on a real file layer: what each leaves in the file and in the arrays.
#include <gtest/gtest.h>
#include <optional>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "datafile/ledger.h"
#include "register/sort.h"
#include "support/machine_fixture.h"

namespace kobr {
namespace {

struct Rec {
  int16_t date;
  int32_t checkNo;
  double amount;
  std::string payee;
};

double after(double balance, const TransactionRecord& r) { return r.checkNo <= 0 ? balance + r.amount : balance - r.amount; }

struct LedgerRig {
  LedgerRig() { ledger.choose("C:", "88CHECK"); }

  test::TestMachine t;
  Ledger ledger{t.dos};

  std::filesystem::path path() const { return t.drive("C") / "88CHECK.DAT"; }

  // A file whose balances follow the running-balance rule from the opening amount.
  void write(double opening, const std::vector<Rec>& recs) {
    std::vector<TransactionRecord> all{{101, 0, opening, "", opening}};
    for (const Rec& r : recs)
      all.push_back({r.date, r.checkNo, r.amount, r.payee, after(all.back().balance, {0, r.checkNo, r.amount, "", 0})});
    std::string bytes;
    for (const TransactionRecord& r : all) {
      const RecordBytes b = packRecord(r);
      bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
    }
    t.writeFile(path(), bytes);
  }
  // What the file selection and the main module do: read the arrays, then open.
  void load() {
    int records = 0;
    ASSERT_EQ(ledger.loadArrays("C:88CHECK.DAT", nullptr, records), 0);
    ASSERT_EQ(ledger.open(), 0);
  }
  std::vector<TransactionRecord> records() const {
    const std::string b = t.readFile(path());
    std::vector<TransactionRecord> out;
    for (size_t off = 0; off + kRecordSize <= b.size(); off += kRecordSize)
      out.push_back(unpackRecord(reinterpret_cast<const uint8_t*>(b.data() + off)));
    return out;
  }
  // Every record's balance follows from the one before.
  void expectRunningBalances() const {
    const auto recs = records();
    ASSERT_FALSE(recs.empty());
    for (size_t k = 1; k < recs.size(); ++k)
      EXPECT_NEAR(recs[k].balance, after(recs[k - 1].balance, recs[k]), 1e-9) << "record " << k + 1;
  }
  // Each element equals the record it lives in (through the position map).
  void expectArraysMatchFile() const {
    const auto recs = records();
    ASSERT_EQ(static_cast<int>(recs.size()), ledger.trcCount() + 1);
    for (int i = 0; i <= ledger.trcCount(); ++i) {
      const RecordBytes want = packElement(ledger.trc(), i);
      const RecordBytes got = packRecord(recs[static_cast<size_t>(ledger.trcFilePos()[i])]);
      EXPECT_EQ(want, got) << "element " << i;
    }
  }
};

const std::vector<Rec> kThree = {{105, 0, 50, "A-PAY"}, {110, 101, 20, "F-FOOD"}, {115, 102, 5, "G-GAS"}};

Ledger::Ordering orderBy(SortKey key) {
  return [key](Transactions& t, FilePositions& pos, int n) { sortTransactions(t, pos, n, key); };
}

TEST(Ledger, OpenTakesYearAndPathFromTheNameAndGivesAnEmptyFileItsOpeningRecord) {
  LedgerRig r;
  r.ledger.choose("C:", "89HOME  ");
  int records = 0;
  ASSERT_EQ(r.ledger.loadArrays("C:89HOME.DAT", nullptr, records), 0);  // creates it
  bool openingEntry = true;
  ASSERT_EQ(r.ledger.open(&openingEntry), 0);
  EXPECT_FALSE(openingEntry);
  EXPECT_EQ(r.ledger.year(), 89);
  EXPECT_EQ(r.ledger.path(), "C:89HOME.DAT");
  EXPECT_EQ(r.ledger.trcCount(), 0);
  EXPECT_TRUE(r.ledger.loaded());
  EXPECT_EQ(r.t.readFile(r.t.drive("C") / "89HOME.DAT").size(), static_cast<size_t>(kRecordSize));

  // The opening record cannot be written: the code comes back, named as that step, not loaded.
  LedgerRig full;
  full.ledger.choose("C:", "90WORK");
  ASSERT_EQ(full.ledger.loadArrays("C:90WORK.DAT", nullptr, records), 0);
  full.t.dos.setFaultHook([](int, const char* op) { return std::string(op) == "write" ? 28 : 0; });
  EXPECT_NE(full.ledger.open(&openingEntry), 0);
  EXPECT_TRUE(openingEntry);
  EXPECT_FALSE(full.ledger.loaded());
}

TEST(Ledger, InsertAndDeleteRewriteTheFileAroundOneTransaction) {
  struct Case {
    bool insert;
    int at;
    std::vector<std::string> payees;  // of records 2 .. in the new file
  };
  const Case cases[] = {
      {true, 1, {"INSERTED ENTRY", "A-PAY", "F-FOOD", "G-GAS"}},
      {true, 3, {"A-PAY", "F-FOOD", "INSERTED ENTRY", "G-GAS"}},
      {false, 1, {"F-FOOD", "G-GAS"}},
      {false, 2, {"A-PAY", "G-GAS"}},
      {false, 3, {"A-PAY", "F-FOOD"}},
  };
  for (const Case& c : cases) {
    LedgerRig r;
    r.write(100, kThree);
    r.load();
    const auto before = r.records();
    const Ledger::Rewrite done = c.insert ? r.ledger.insertAt(c.at) : r.ledger.deleteAt(c.at);
    EXPECT_EQ(done.code, 0);
    EXPECT_TRUE(done.wrote && done.replaced);
    const auto recs = r.records();
    ASSERT_EQ(recs.size(), c.payees.size() + 1) << c.insert << c.at;
    EXPECT_EQ(recs[0].amount, 100);
    for (size_t k = 0; k < c.payees.size(); ++k)
      EXPECT_EQ(recs[k + 1].payee.substr(0, c.payees[k].size()), c.payees[k]) << c.insert << c.at << " record " << k + 2;
    if (c.insert) {
      // the new entry takes the date and the balance of the one before it
      const TransactionRecord& fresh = recs[static_cast<size_t>(c.at)];
      EXPECT_EQ(fresh.date, before[static_cast<size_t>(c.at) - 1].date);
      EXPECT_EQ(fresh.balance, before[static_cast<size_t>(c.at) - 1].balance);
      EXPECT_EQ(fresh.amount, 0);
      EXPECT_EQ(fresh.checkNo, 0);
    }
    r.expectRunningBalances();
    // When the new file cannot be read back, the records written are what the arrays take.
    r.ledger.adoptRewritten();
    EXPECT_EQ(r.ledger.trcCount(), static_cast<int>(c.payees.size()));
    r.expectArraysMatchFile();
    EXPECT_DOUBLE_EQ(r.ledger.yourBalance(), recs.back().balance);
  }
}

TEST(Ledger, AFullFileTakesNoInsertAndAFailedReadChangesNothing) {
  LedgerRig r;
  std::vector<Rec> many;
  for (int i = 0; i < kMaxTransactions; ++i) many.push_back({105, i + 1, 1, "A-X"});
  r.write(0, many);
  r.load();
  const std::string before = r.t.readFile(r.path());
  const Ledger::Rewrite full = r.ledger.insertAt(5);
  EXPECT_FALSE(full.wrote);
  EXPECT_EQ(full.code, 0);
  EXPECT_EQ(r.t.readFile(r.path()), before);

  LedgerRig small;
  small.write(100, kThree);
  small.load();
  const std::string old = small.t.readFile(small.path());
  small.t.dos.setFaultHook([](int, const char* op) { return std::string(op) == "read" ? 5 : 0; });
  const Ledger::Rewrite failed = small.ledger.deleteAt(2);
  EXPECT_NE(failed.code, 0);
  EXPECT_FALSE(failed.wrote);
  EXPECT_EQ(small.t.readFile(small.path()), old);
}

TEST(Ledger, RebalanceInASortedOrderWritesTheFileFromThatTransactionsRecord) {
  LedgerRig r;
  r.write(100, {{105, 0, 50, "A-PAY"}, {110, 101, 20, "F-FOOD"}, {115, 102, 5, "G-GAS"}, {120, 103, 70, "H-RENT"}});
  r.load();
  r.ledger.sort(SortKey::Amount, orderBy(SortKey::Amount));
  ASSERT_EQ(r.t.readFile(r.path()).size(), 5u * kRecordSize);  // an in-memory order: the file stays
  // F-FOOD (record 3) is element 2 by amount (5, 20, 50, 70); its amount changes.
  ASSERT_EQ(r.ledger.trc().trcPayee[2].substr(0, 6), "F-FOOD");
  ASSERT_EQ(r.ledger.trcFilePos()[2], 2);
  r.ledger.setAmount(2, 30);
  ASSERT_EQ(r.ledger.rebalanceFrom(2).code, 0);
  const auto recs = r.records();
  EXPECT_EQ(recs[2].amount, 30);
  EXPECT_DOUBLE_EQ(recs[4].balance, 100 + 50 - 30 - 5 - 70);
  r.expectRunningBalances();
  r.expectArraysMatchFile();
  EXPECT_DOUBLE_EQ(r.ledger.yourBalance(), recs.back().balance);
}

// What rebalanceFrom says it wrote is what changed in the file: the amount of element c is
// changed first, so its record and every one after it in the file differ once written.
TEST(Ledger, RebalanceSaysWhatItWrote) {
  using R = Ledger::Rebalanced;
  struct Case {
    const char* what;
    std::vector<Rec> recs;
    std::optional<SortKey> sortKey;  // none: the file's own order
    int c;
    R wrote;
    int records;
  } cases[] = {
      {"a new entry past the file", kThree, std::nullopt, 4, R::Nothing, 0},
      {"the opening entry of an empty file", {}, std::nullopt, 0, R::OpeningEntry, 1},
      {"date order from the second", kThree, std::nullopt, 2, R::DateOrderBlock, 2},
      {"date order, the last alone", kThree, std::nullopt, 3, R::DateOrderBlock, 1},
      // by amount 5, 20, 50: element 1 is G-GAS, record 4, the file's last
      {"sorted, the file's last record", kThree, SortKey::Amount, 1, R::FileOrderBlock, 1},
      // element 3 is A-PAY, record 2: records 2 to 4
      {"sorted, a record near the start", kThree, SortKey::Amount, 3, R::FileOrderBlock, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    LedgerRig r;
    if (!k.recs.empty()) r.write(100, k.recs);  // none: the load creates the file
    r.load();
    if (k.sortKey) r.ledger.sort(*k.sortKey, orderBy(*k.sortKey));
    const auto before = r.records();
    r.ledger.setAmount(k.c, r.ledger.trc().trcAmount[k.c] + 1);
    const Ledger::Rebalance plan = r.ledger.rebalancePlan(k.c);
    const Ledger::Rebalance done = r.ledger.rebalanceFrom(k.c);
    EXPECT_EQ(done.code, 0);
    EXPECT_EQ(done.wrote, k.wrote);
    EXPECT_EQ(done.records, k.records);
    EXPECT_EQ(plan.wrote, done.wrote);
    EXPECT_EQ(plan.records, done.records);
    const auto recs = r.records();
    ASSERT_EQ(recs.size(), before.size());
    int changed = 0;
    for (size_t i = 0; i < recs.size(); ++i) changed += packRecord(recs[i]) != packRecord(before[i]);
    EXPECT_EQ(changed, k.records);
    if (k.wrote != R::Nothing) r.expectArraysMatchFile();
  }
}

// The operations the shell uses where it once set fields one by one: each leaves the names,
// the count, the positions and the balance agreeing.
TEST(Ledger, FollowingARenameTakesPathAndYearFromTheNewNameAndKeepsTheRecords) {
  LedgerRig r;
  r.write(100, kThree);
  r.load();
  r.ledger.sort(SortKey::Amount, orderBy(SortKey::Amount));
  const FilePositions positions = r.ledger.trcFilePos();
  std::filesystem::rename(r.path(), r.t.drive("C") / "91HOME.DAT");
  r.ledger.choose("C:", "91HOME");
  r.ledger.followRename();
  EXPECT_EQ(r.ledger.path(), "C:91HOME.DAT");
  EXPECT_EQ(r.ledger.path(), r.ledger.currentPath());
  EXPECT_EQ(r.ledger.year(), 91);
  EXPECT_EQ(r.ledger.trcCount(), 3);
  EXPECT_EQ(r.ledger.trcFilePos(), positions);
  ASSERT_EQ(r.ledger.recount(), 0);  // the open file is the renamed one
  EXPECT_EQ(r.ledger.trcCount(), 3);

  // A file no longer in use has no path or year to follow.
  r.ledger.close();
  r.ledger.choose("C:", "92WORK");
  r.ledger.followRename();
  EXPECT_EQ(r.ledger.path(), "C:91HOME.DAT");
  EXPECT_EQ(r.ledger.year(), 91);
}

TEST(Ledger, ResetAndCloseLeaveNoFileInUse) {
  LedgerRig r;
  r.write(100, kThree);
  r.load();
  r.ledger.sort(SortKey::Amount, orderBy(SortKey::Amount));  // positions permuted
  r.ledger.close();
  EXPECT_FALSE(r.ledger.fileOpen());
  EXPECT_FALSE(r.ledger.loaded());
  EXPECT_EQ(r.ledger.name(), "");
  EXPECT_EQ(r.ledger.trc().trcPayee[1].substr(0, 5), "G-GAS");  // the arrays stay

  r.ledger.reset();
  EXPECT_FALSE(r.ledger.loaded());
  EXPECT_EQ(r.ledger.name(), "");
  EXPECT_EQ(r.ledger.trcCount(), 0);
  EXPECT_EQ(r.ledger.yourBalance(), 0);
  EXPECT_TRUE(r.ledger.dateOrder());
  EXPECT_EQ(r.ledger.trc().trcPayee[1], "");
  EXPECT_EQ(r.ledger.trc().trcAmount[0], 0);
  for (int i = 0; i < kArraySize; ++i) ASSERT_EQ(r.ledger.trcFilePos()[i], i) << "element " << i;
}

// After a box closed every file: the count follows the file once it opens again, and only then.
TEST(Ledger, ReopenCountsTheFileOnlyWhenItOpens) {
  LedgerRig r;
  r.write(100, kThree);
  r.load();
  r.ledger.closeFile();
  r.write(100, {kThree[0], kThree[1]});  // meanwhile the file lost a record
  r.t.dos.setFaultHook([](int, const char* op) { return std::string(op) == "open" ? EACCES : 0; });
  EXPECT_NE(r.ledger.reopen(), 0);
  EXPECT_FALSE(r.ledger.fileOpen());
  EXPECT_EQ(r.ledger.trcCount(), 3);
  r.t.dos.setFaultHook(nullptr);
  ASSERT_EQ(r.ledger.reopen(), 0);
  EXPECT_TRUE(r.ledger.fileOpen());
  EXPECT_EQ(r.ledger.trcCount(), 2);
}

// A ledger no file backs still holds no more transactions than the arrays, and no fewer than none.
TEST(Ledger, AnInMemoryCountStaysWithinTheArrays) {
  struct Case {
    int given, held;
  } cases[] = {{-3, 0}, {0, 0}, {5, 5}, {kMaxTransactions, kMaxTransactions}, {kMaxTransactions + 1, kMaxTransactions}};
  for (const Case& c : cases) {
    LedgerRig r;
    r.ledger.holdInMemory(Transactions{}, c.given, "C:", "88CHECK");
    EXPECT_EQ(r.ledger.trcCount(), c.held) << c.given;
    EXPECT_FALSE(r.ledger.fileOpen()) << c.given;
  }
}

// Four elements whose every field differs from every other's, as a held ledger's arrays.
Transactions distinctArrays() {
  Transactions t;
  for (int i = 0; i <= 4; ++i) {
    t.trcDate[i] = static_cast<int16_t>(101 + i);
    t.trcCheckNo[i] = 200 + i;
    t.trcAmount[i] = 10.0 + i;
    t.trcPayee[i] = "P-" + std::to_string(i);
    t.trcBalance[i] = 1000.0 + i;
  }
  return t;
}

// What a ledger held in memory is: the arrays given, the count kept within them, the path and
// year its name gives, loaded with no file behind it, in date order with each element its own
// record, ending on its last element's balance, whatever the ledger was before.
TEST(Ledger, HoldingInMemoryBuildsTheWholeLedgerFromTheArraysAndTheName) {
  struct Case {
    const char* drive;
    const char* name;
    int given;
    const char* path;
    int year, held;
  } cases[] = {
      {"C:", "90HOME", 3, "C:90HOME.DAT", 90, 3},
      {"A:", "HOME", 0, "A:HOME.DAT", 0, 0},
      {"B:", "7X  ", -2, "B:7X.DAT", 7, 0},
      {"C:", "26BIG", kMaxTransactions + 1, "C:26BIG.DAT", 26, kMaxTransactions},
  };
  Transactions t = distinctArrays();
  t.trcBalance[kMaxTransactions] = -7.5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Before: a file open, sorted by amount, its own count and balance.
    LedgerRig r;
    r.write(100, kThree);
    r.load();
    r.ledger.sort(SortKey::Amount, orderBy(SortKey::Amount));
    ASSERT_NE(r.ledger.trcFilePos()[1], 1);
    r.ledger.holdInMemory(t, c.given, c.drive, c.name);
    EXPECT_EQ(r.ledger.trcCount(), c.held);
    EXPECT_EQ(r.ledger.drive(), c.drive);
    EXPECT_EQ(r.ledger.name(), c.name);
    EXPECT_EQ(r.ledger.path(), c.path);
    EXPECT_EQ(r.ledger.year(), c.year);
    EXPECT_TRUE(r.ledger.loaded());
    EXPECT_FALSE(r.ledger.fileOpen());
    EXPECT_EQ(r.t.dos.openHandles(), 0);
    EXPECT_TRUE(r.ledger.dateOrder());
    for (int i = 0; i < kArraySize; ++i) ASSERT_EQ(r.ledger.trcFilePos()[i], i) << "element " << i;
    EXPECT_EQ(r.ledger.yourBalance(), t.trcBalance[c.held]);
    for (int i = 0; i < kArraySize; ++i) ASSERT_EQ(packElement(r.ledger.trc(), i), packElement(t, i)) << "element " << i;
  }
}

// Each setter changes its one field of its one element: no other field, element, count,
// balance or file.
TEST(Ledger, AFieldSetterChangesOnlyThatFieldOfThatElement) {
  struct Case {
    const char* what;
    std::function<void(Ledger&)> set;
    std::function<void(Transactions&)> want;
  } cases[] = {
      {"date", [](Ledger& l) { l.setDate(2, 1225); }, [](Transactions& t) { t.trcDate[2] = 1225; }},
      {"check number", [](Ledger& l) { l.setCheckNo(2, -9); }, [](Transactions& t) { t.trcCheckNo[2] = -9; }},
      {"amount", [](Ledger& l) { l.setAmount(2, 99.5); }, [](Transactions& t) { t.trcAmount[2] = 99.5; }},
      {"payee", [](Ledger& l) { l.setPayee(2, "Z-NEW"); }, [](Transactions& t) { t.trcPayee[2] = "Z-NEW"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LedgerRig r;
    Transactions want = distinctArrays();
    r.ledger.holdInMemory(want, 3, "C:", "88CHECK");
    c.set(r.ledger);
    c.want(want);
    for (int i = 0; i <= 4; ++i) EXPECT_EQ(packElement(r.ledger.trc(), i), packElement(want, i)) << "element " << i;
    EXPECT_EQ(r.ledger.trcCount(), 3);
    EXPECT_EQ(r.ledger.yourBalance(), 1003);
    EXPECT_FALSE(r.ledger.fileOpen());
  }
}

// A new entry after the last: blank but for the date and balance of the one before it (a
// negative zero balance carried as zero), nothing else changed and not counted until stored.
TEST(Ledger, ANewEntryIsBlankWithTheDateAndBalanceBeforeIt) {
  for (const auto& [before, carried] : {std::pair{1003.0, 1003.0}, std::pair{-0.0, 0.0}}) {
    SCOPED_TRACE(before);
    LedgerRig r;
    Transactions t = distinctArrays();
    t.trcBalance[3] = before;
    r.ledger.holdInMemory(t, 3, "C:", "88CHECK");
    r.ledger.startEntry(4);
    Transactions want = t;
    want.trcDate[4] = 104;
    want.trcCheckNo[4] = 0;
    want.trcAmount[4] = 0;
    want.trcPayee[4] = "";
    want.trcBalance[4] = carried;
    for (int i = 0; i <= 5; ++i) EXPECT_EQ(packElement(r.ledger.trc(), i), packElement(want, i)) << "element " << i;
    EXPECT_EQ(r.ledger.trc().trcPayee[4], "");
    EXPECT_FALSE(std::signbit(r.ledger.trc().trcBalance[4]));
    EXPECT_EQ(r.ledger.trcCount(), 3);
  }
}

// Aligning the positions puts a date order back on the identity (a date sort with no record to
// rewrite leaves the map as the ordering made it); a sorted order keeps its map.
TEST(Ledger, AligningFilePositionsResetsOnlyADateOrdersMap) {
  const auto reverse = [](Transactions&, FilePositions& pos, int n) {
    for (int i = 1; i <= n; ++i) pos[i] = static_cast<int16_t>(n + 1 - i);
  };
  for (const SortKey key : {SortKey::Date, SortKey::Amount}) {
    SCOPED_TRACE(sortKeyText(key));
    LedgerRig r;
    r.ledger.holdInMemory(distinctArrays(), 3, "C:", "88CHECK");
    r.ledger.sort(key, reverse);
    ASSERT_EQ(r.ledger.trcFilePos()[1], 3);
    const FilePositions sorted = r.ledger.trcFilePos();
    r.ledger.alignFilePositions();
    if (key == SortKey::Date) {
      for (int i = 0; i < kArraySize; ++i) ASSERT_EQ(r.ledger.trcFilePos()[i], i) << "element " << i;
    } else {
      EXPECT_EQ(r.ledger.trcFilePos(), sorted);
    }
  }
}

// Closing the record file keeps it the file in use, to be reopened; close gives it up.
TEST(Ledger, ClosingTheRecordFileKeepsTheFileInUse) {
  LedgerRig r;
  r.write(100, kThree);
  r.load();
  r.ledger.closeFile();
  EXPECT_FALSE(r.ledger.fileOpen());
  EXPECT_EQ(r.t.dos.openHandles(), 0);
  EXPECT_TRUE(r.ledger.loaded());
  EXPECT_EQ(r.ledger.name(), "88CHECK");
  EXPECT_EQ(r.ledger.path(), "C:88CHECK.DAT");
  EXPECT_EQ(r.ledger.trcCount(), 3);
  ASSERT_EQ(r.ledger.reopen(), 0);
  EXPECT_TRUE(r.ledger.fileOpen());
  r.expectArraysMatchFile();
}

// A held ledger can be shown as of a year its name does not give; one a file backs keeps the
// year of its name.
TEST(Ledger, AYearApartFromTheNameOnlyForALedgerNoFileBacks) {
  LedgerRig held;
  held.ledger.holdInMemory(distinctArrays(), 3, "C:", "9^}");
  held.ledger.holdUnderYear(90);
  EXPECT_EQ(held.ledger.year(), 90);
  EXPECT_EQ(held.ledger.path(), "C:9^}.DAT");

  LedgerRig opened;
  opened.write(100, kThree);
  opened.load();
  opened.ledger.holdUnderYear(90);
  EXPECT_EQ(opened.ledger.year(), 88);
}

TEST(Ledger, YourBalanceFollowsTheLastElementAndSaysWhenItChanged) {
  LedgerRig r;
  r.write(100, kThree);
  r.load();
  EXPECT_FALSE(r.ledger.refreshYourBalance());
  Transactions changed = r.ledger.trc();
  changed.trcBalance[3] = 12.5;
  r.ledger.loadArrays(changed);
  EXPECT_TRUE(r.ledger.refreshYourBalance());
  EXPECT_EQ(r.ledger.yourBalance(), 12.5);
  EXPECT_FALSE(r.ledger.refreshYourBalance());
}

TEST(Ledger, DateSortRewritesTheFileInDateOrderAndReloadTakesOnlyAWholeRead) {
  LedgerRig r;
  r.write(100, {{120, 0, 50, "A-PAY"}, {110, 101, 20, "F-FOOD"}, {110, 0, 5, "D-DEP"}, {105, 103, 70, "H-RENT"}});
  r.load();
  const Ledger::Rewrite done = r.ledger.sort(SortKey::Date, orderBy(SortKey::Date));
  EXPECT_EQ(done.code, 0);
  EXPECT_TRUE(done.replaced);
  const auto recs = r.records();
  ASSERT_EQ(recs.size(), 5u);
  const std::vector<std::string> order = {"H-RENT", "D-DEP", "F-FOOD", "A-PAY"};  // a deposit first within a day
  for (size_t k = 0; k < order.size(); ++k) EXPECT_EQ(recs[k + 1].payee.substr(0, order[k].size()), order[k]);
  r.expectRunningBalances();
  r.expectArraysMatchFile();
  EXPECT_DOUBLE_EQ(r.ledger.yourBalance(), recs.back().balance);

  // Sorted in memory, then a reload that cannot read: order, arrays and map stay as they were.
  r.ledger.sort(SortKey::Amount, orderBy(SortKey::Amount));
  const FilePositions sortedPos = r.ledger.trcFilePos();
  const Transactions sorted = r.ledger.trc();
  r.t.dos.setFaultHook([](int, const char* op) { return std::string(op) == "read" ? 5 : 0; });
  EXPECT_NE(r.ledger.reload(), 0);
  EXPECT_EQ(r.ledger.sortKey(), SortKey::Amount);
  EXPECT_EQ(r.ledger.trcFilePos(), sortedPos);
  EXPECT_EQ(r.ledger.trc().trcPayee, sorted.trcPayee);
  r.t.dos.setFaultHook(nullptr);
  EXPECT_EQ(r.ledger.reload(), 0);
  EXPECT_EQ(r.ledger.sortKey(), SortKey::Date);
  r.expectArraysMatchFile();
}

// A reread that has read the file but cannot open it again leaves the arrays in the file's order:
// the order and the position map must say so, or the next store would write an element over
// another transaction's record.
TEST(Ledger, ARereadThatCannotOpenTheFileAgainLeavesTheArraysInFileOrder) {
  LedgerRig r;
  r.write(100, {{105, 0, 50, "A-PAY"}, {110, 101, 20, "F-FOOD"}, {115, 102, 5, "G-GAS"}, {120, 103, 70, "H-RENT"}});
  r.load();
  r.ledger.sort(SortKey::Amount, orderBy(SortKey::Amount));
  int opens = 0;
  r.t.dos.setFaultHook([&](int, const char* op) { return std::string(op) == "open" && ++opens == 2 ? 5 : 0; });
  EXPECT_NE(r.ledger.reread(), 0);
  r.t.dos.setFaultHook(nullptr);
  ASSERT_EQ(r.ledger.reopen(), 0);  // as the error box does
  EXPECT_EQ(r.ledger.sortKey(), SortKey::Date);
  r.expectArraysMatchFile();
  // and a store after it goes to the element's own record (by amount, element 1 was G-GAS)
  r.ledger.setAmount(1, 51);
  ASSERT_EQ(r.ledger.store(1), 0);
  const auto recs = r.records();
  EXPECT_EQ(recs[1].payee.substr(0, 5), "A-PAY");
  EXPECT_EQ(recs[1].amount, 51);
  EXPECT_EQ(recs[3].payee.substr(0, 5), "G-GAS");
}

// A date sort whose rewrite failed and whose file cannot be read again: the arrays go back to the
// file's order, whether the read failed (the arrays still sorted) or only the open after it.
TEST(Ledger, AFailedDateSortPutsTheArraysBackAsTheFileHoldsThem) {
  for (const std::string failing : {"read", "open"}) {
    LedgerRig r;
    r.write(100, {{120, 0, 50, "A-PAY"}, {110, 101, 20, "F-FOOD"}, {115, 102, 5, "G-GAS"}, {105, 103, 70, "H-RENT"}});
    r.load();
    const std::string before = r.t.readFile(r.path());
    r.ledger.sort(SortKey::Amount, orderBy(SortKey::Amount));
    r.t.dos.setFaultHook([](int, const char* op) { return std::string(op) == "create" ? 28 : 0; });
    const Ledger::Rewrite done = r.ledger.sort(SortKey::Date, orderBy(SortKey::Date));
    ASSERT_NE(done.code, 0);
    ASSERT_FALSE(done.replaced);
    int opens = 0;
    r.t.dos.setFaultHook([&](int, const char* op) {
      if (std::string(op) != failing) return 0;
      return failing == "read" || ++opens == 2 ? 5 : 0;
    });
    EXPECT_NE(r.ledger.reread(), 0) << failing;
    r.t.dos.setFaultHook(nullptr);
    r.ledger.putBackUnsorted();
    ASSERT_EQ(r.ledger.reopen(), 0);
    EXPECT_EQ(r.t.readFile(r.path()), before) << failing;
    r.expectArraysMatchFile();
  }
}

// Appending: the old records stay byte for byte (an opening record the reader reads its own way
// too), the new ones get the running balance whatever balance they came with, and the arrays
// take the new file.
TEST(Ledger, AppendKeepsTheOldRecordsAndGivesTheNewOnesTheirRunningBalances) {
  const std::vector<TransactionRecord> added = {
      {201, 0, 30, "I-REFUND", 999}, {202, 104, 12.5, "A-FOOD", -1}, {203, 0, 0.25, "I-INTEREST", 0}};
  struct Case {
    const char* what;
    std::string file;    // the old bytes
    double lastBalance;  // the balance the first new record follows from
  };
  // An opening record as another writer left it: date 0, a balance field that is not its
  // amount. The reader takes it as date 0101 and the amount as balance; a rewrite from the
  // arrays would change its bytes.
  TransactionRecord foreign{0, 0, 100, "", 7};
  const RecordBytes fb = packRecord(foreign);
  LedgerRig shape;
  shape.write(100, kThree);
  const Case cases[] = {
      {"three transactions", shape.t.readFile(shape.path()), 100 + 50 - 20 - 5},
      {"a foreign opening record alone", std::string(fb.begin(), fb.end()), 100},
      {"an empty file", "", 0},
  };
  for (const Case& c : cases) {
    LedgerRig r;
    r.t.writeFile(r.path(), c.file);
    ASSERT_EQ(r.ledger.openAsIs(), 0) << c.what;
    EXPECT_EQ(r.ledger.year(), 88);
    EXPECT_EQ(r.t.readFile(r.path()), c.file) << c.what << ": opened as it is, nothing written";
    const int before = r.ledger.trcCount();
    const Transactions opening = r.ledger.trc();
    const Ledger::Rewrite done = r.ledger.append(added);
    ASSERT_EQ(done.code, 0) << c.what;
    EXPECT_TRUE(done.wrote && done.replaced) << c.what;
    const std::string now = r.t.readFile(r.path());
    const size_t keep = c.file.empty() ? static_cast<size_t>(kRecordSize) : c.file.size();
    ASSERT_EQ(now.size(), keep + added.size() * kRecordSize) << c.what;
    if (!c.file.empty()) {
      EXPECT_EQ(now.substr(0, c.file.size()), c.file) << c.what;
    }
    const auto recs = r.records();
    const size_t first = keep / kRecordSize;
    EXPECT_NEAR(recs[first].balance, c.lastBalance + 30, 1e-9) << c.what;
    EXPECT_NEAR(recs[first + 1].balance, c.lastBalance + 30 - 12.5, 1e-9) << c.what;
    EXPECT_NEAR(recs[first + 2].balance, c.lastBalance + 30 - 12.5 + 0.25, 1e-9) << c.what;
    for (size_t k = 0; k < added.size(); ++k) {
      EXPECT_EQ(recs[first + k].date, added[k].date);
      EXPECT_EQ(recs[first + k].checkNo, added[k].checkNo);
      EXPECT_EQ(recs[first + k].payee.substr(0, added[k].payee.size()), added[k].payee);
    }
    EXPECT_EQ(r.ledger.trcCount(), before + static_cast<int>(added.size())) << c.what;
    EXPECT_DOUBLE_EQ(r.ledger.yourBalance(), recs.back().balance) << c.what;
    // The arrays hold the new file as the reader would read it.
    Transactions reread;
    int records = 0;
    ASSERT_EQ(readDataFile(r.t.dos, nullptr, "C:88CHECK.DAT", reread, records), 0);
    for (int i = 0; i <= r.ledger.trcCount(); ++i)
      EXPECT_EQ(packElement(r.ledger.trc(), i), packElement(reread, i)) << c.what << " element " << i;
    EXPECT_EQ(r.ledger.trc().trcDate[0], opening.trcDate[0]) << c.what;
  }
}

// A failure at any file call of an append leaves the old file, untouched and still locked, or
// the new one, whole: never a part of it, never a scratch file beside it. A write that stops
// half way (a full disk) is among them.
TEST(Ledger, AnAppendThatFailsAtAnyFileCallLeavesTheOldFileOrTheWholeNewOne) {
  const std::vector<TransactionRecord> added = {{201, 0, 30, "I-REFUND", 0}, {202, 104, 12.5, "A-FOOD", 0}};
  LedgerRig clean;
  clean.write(100, kThree);
  const std::string old = clean.t.readFile(clean.path());
  ASSERT_EQ(clean.ledger.openAsIs(), 0);
  ASSERT_TRUE(clean.ledger.append(added).replaced);
  const std::string fresh = clean.t.readFile(clean.path());

  int sawOld = 0, sawNew = 0;
  for (const int errnoValue : {EIO, -ENOSPC}) {
    bool reachedEnd = false;
    for (int at = 0; !reachedEnd && at < 60; ++at) {
      LedgerRig r;
      r.write(100, kThree);
      ASSERT_EQ(r.ledger.openAsIs(), 0);
      bool failed = false;
      r.t.dos.setFaultHook([&](int n, const char* op) {
        if (n != at) return 0;
        failed = true;
        return errnoValue < 0 && std::string(op) != "write" ? -errnoValue : errnoValue;
      });
      const Ledger::Rewrite done = r.ledger.append(added);
      r.t.dos.setFaultHook(nullptr);
      reachedEnd = !failed;
      const std::string now = r.t.readFile(r.path());
      EXPECT_FALSE(std::filesystem::exists(r.t.drive("C") / "TEMP.DAT")) << "call " << at;
      if (done.replaced) {
        EXPECT_EQ(now, fresh) << "call " << at;
        ++sawNew;
      } else {
        EXPECT_EQ(now, old) << "call " << at;
        EXPECT_NE(done.code, 0) << "call " << at << ": a failure reported as success";
        EXPECT_EQ(r.ledger.trcCount(), 3) << "call " << at;
        // still locked: the program cannot take the file meanwhile
        DataFile other(r.t.dos);
        EXPECT_EQ(other.open("C:88CHECK.DAT"), doserr::kAccessDenied) << "call " << at;
        ++sawOld;
      }
    }
    EXPECT_TRUE(reachedEnd);
  }
  EXPECT_GT(sawOld, 4);
  EXPECT_GT(sawNew, 0);
}

TEST(Ledger, AnAppendPastAThousandTransactionsOrOntoATornFileWritesNothing) {
  LedgerRig r;
  std::vector<Rec> many;
  for (int i = 0; i < kMaxTransactions - 1; ++i) many.push_back({105, 0, 1, "I-X"});
  r.write(0, many);
  ASSERT_EQ(r.ledger.openAsIs(), 0);
  const std::string before = r.t.readFile(r.path());
  const Ledger::Rewrite over = r.ledger.append({{201, 0, 1, "A", 0}, {202, 0, 1, "B", 0}});
  EXPECT_FALSE(over.wrote);
  EXPECT_EQ(r.t.readFile(r.path()), before);
  EXPECT_TRUE(r.ledger.append({{201, 0, 1, "A", 0}}).replaced);
  EXPECT_EQ(r.ledger.trcCount(), kMaxTransactions);

  LedgerRig torn;
  torn.write(100, kThree);
  const std::string cut = torn.t.readFile(torn.path()).substr(0, 3 * kRecordSize + 20);
  torn.t.writeFile(torn.path(), cut);
  ASSERT_EQ(torn.ledger.openAsIs(), 0);
  const Ledger::Rewrite refused = torn.ledger.append({{201, 0, 1, "A", 0}});
  EXPECT_NE(refused.code, 0);
  EXPECT_FALSE(refused.replaced);
  EXPECT_EQ(torn.t.readFile(torn.path()), cut);
}

// Marks set in one rewrite as F1 sets them, and only where the numbers are the file's own.
TEST(Ledger, MarkReconciledWritesOnlyTheMarksAndOnlyInTheFilesOwnOrder) {
  LedgerRig r;
  r.write(100, {{105, 0, 50, "A-PAY"}, {110, 101, 20, "F-FOOD MART DOWNTOWN STORE 77"}, {115, 102, 5, "G-GAS"}});
  ASSERT_EQ(r.ledger.openAsIs(), 0);
  const std::string before = r.t.readFile(r.path());
  const Ledger::Rewrite w = r.ledger.markReconciled({2, 3, 3, 0, 9});  // out of range and twice: ignored
  ASSERT_TRUE(w.replaced);
  const std::string after = r.t.readFile(r.path());
  std::string want = before;  // every byte as it was, but character 28 of the two payees
  want[2 * kRecordSize + 41] = kReconciledMark;
  want[3 * kRecordSize + 41] = kReconciledMark;
  EXPECT_EQ(after, want);
  EXPECT_EQ(r.records()[2].payee, "F-FOOD MART DOWNTOWN STORE \x02");  // the 28th character gives way
  EXPECT_EQ(r.records()[3].payee.back(), kReconciledMark);
  EXPECT_DOUBLE_EQ(r.ledger.bankBalance(), 100 - 20 - 5);
  r.expectArraysMatchFile();
  // Marked already: nothing to write.
  EXPECT_FALSE(r.ledger.markReconciled({2, 3}).wrote);

  // Sorted on another key the numbers are places on the screen, not in the file.
  ASSERT_EQ(r.ledger.sort(SortKey::Amount, orderBy(SortKey::Amount)).code, 0);
  EXPECT_FALSE(r.ledger.markReconciled({1}).wrote);
  EXPECT_EQ(r.t.readFile(r.path()), after);

  // A file grown under the arrays is not the one they were read from.
  LedgerRig grown;
  grown.write(100, kThree);
  ASSERT_EQ(grown.ledger.openAsIs(), 0);
  grown.write(100, {kThree[0], kThree[1], kThree[2], {120, 0, 1, "X"}});
  const std::string four = grown.t.readFile(grown.path());
  const Ledger::Rewrite refused = grown.ledger.markReconciled({1});
  EXPECT_EQ(refused.code, doserr::kGeneralFailure);
  EXPECT_FALSE(refused.replaced);
  EXPECT_EQ(grown.t.readFile(grown.path()), four);
}

// A new data file takes its name only where no file of it is, in any spelling, and is whole.
TEST(Ledger, ANewDataFileNeverTakesTheNameOfOneThatIsThere) {
  test::TestMachine t;
  const RecordBytes opening = packRecord({101, 0, 10, "OPENING", 10});
  const std::vector<uint8_t> bytes(opening.begin(), opening.end());
  t.writeFile(t.drive("C") / "27check.dat", "theirs");
  EXPECT_EQ(writeNewDataFile(t.dos, nullptr, "C:", "27CHECK", bytes), doserr::kFileExists);
  EXPECT_EQ(t.readFile(t.drive("C") / "27check.dat"), "theirs");
  EXPECT_EQ(writeNewDataFile(t.dos, nullptr, "C:", "TEMP", bytes), doserr::kFileExists);
  ASSERT_EQ(writeNewDataFile(t.dos, nullptr, "C:", "28CHECK", bytes), 0);
  EXPECT_EQ(t.readFile(t.drive("C") / "28CHECK.DAT"), std::string(bytes.begin(), bytes.end()));
  EXPECT_EQ(t.dos.openHandles(), 0);
  // Nothing but the two data files: no scratch file stays behind either way.
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(t.drive("C"))) names.insert(e.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"27check.dat", "28CHECK.DAT"}));
}

}  // namespace
}  // namespace kobr
