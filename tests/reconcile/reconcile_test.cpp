// kobr-reconcile: a February statement, in each format a bank sends, against a February file
// with an outstanding check and deposit, a check marked by hand, a check typed with another
// amount than the bank's and a bank fee the file lacks.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "datafile/ledger.h"
#include "import/import_fixture.h"
#include "reconcile/reconcile.h"
#include "support/kill.h"
#include "support/tmux.h"

namespace kobr::reconcile {
namespace {

using namespace kobr::import::test;

std::string reconciler() { return toolDir() + "/kobr-reconcile"; }
std::string statementFile(const std::string& name) {
  return std::string(KOBR_SOURCE_DIR) + "/tests/reconcile/fixtures/" + name;
}

class ReconcileTest : public ImportTest {
 protected:
  // January reconciled (the payroll and check 1041), then February as typed: check 1042 of
  // January cleared in February; 1043 typed as 62.50 where the bank took 65.20; 1044 and the
  // refund not yet at the bank; 1045 ticked by hand already; a March check after the
  // statement.
  fs::path february() {
    struct Row {
      int16_t date;
      int32_t checkNo;
      double amount;
      const char* payee;
      bool marked;
    } rows[] = {
        {101, 0, 1000.00, "OPENING BALANCE", true}, {103, 0, 1500.00, "I-ACME PAYROLL", true},
        {120, 1041, 45.20, "A-FOOD MART", true},    {128, 1042, 120.00, "H-CITY WATER", false},
        {201, 0, 1500.00, "I-ACME PAYROLL", false}, {205, 1043, 62.50, "A-GROCER", false},
        {210, 1044, 300.00, "R-RENT", false},       {214, 1045, 25.00, "M-FLORIST", true},
        {226, 0, 40.00, "O-REFUND", false},         {305, 1046, 80.00, "A-FOOD MART", false},
    };
    std::vector<TransactionRecord> recs;
    double balance = 0;
    for (const Row& r : rows) {
      std::string payee = r.payee;
      payee.resize(static_cast<size_t>(kPayeeSize), ' ');
      if (r.marked) payee.back() = kReconciledMark;
      balance = recs.empty() ? r.amount : balanceAfter(balance, r.checkNo, r.amount);
      recs.push_back({r.date, r.checkNo, r.amount, payee, balance});
    }
    return write("26CHECK.DAT", recs);
  }
  kobr::test::CommandResult reconcile(const std::string& args) { return runCommand(reconciler() + " " + args); }
};

// The transactions whose record holds the mark in character 28 (byte 41).
std::set<int> marked(const std::vector<uint8_t>& bytes) {
  std::set<int> m;
  for (size_t r = 1; (r + 1) * kRecordSize <= bytes.size(); ++r)
    if (bytes[r * kRecordSize + 41] == kReconciledMark) m.insert(static_cast<int>(r));
  return m;
}

// Every byte of `after` is that of `before` but the marks of `trcs`.
void expectOnlyMarksAdded(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after, const std::set<int>& trcs,
                          const std::string& what) {
  ASSERT_EQ(after.size(), before.size()) << what;
  for (size_t i = 0; i < before.size(); ++i) {
    const int trc = static_cast<int>(i / kRecordSize);
    if (i % kRecordSize == 41 && trcs.count(trc)) {
      EXPECT_EQ(before[i], ' ') << what << ": transaction " << trc;
      EXPECT_EQ(after[i], kReconciledMark) << what << ": transaction " << trc;
    } else {
      EXPECT_EQ(after[i], before[i]) << what << ": byte " << i << " of transaction " << trc;
    }
  }
}

bool has(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }

// The statement of each format gives the same month: the same marks, outstanding lines and
// BANK BALANCE; the balance is the OFX LEDGERBAL of the checking account (not the savings
// account's of the same file), or --balance.
TEST_F(ReconcileTest, EachFormatMarksWhatTheBankShowsAndListsTheRest) {
  struct Case {
    const char* statement;
    std::string options;
    const char* balanceFrom;
    const char* throughFrom;
  } cases[] = {
      {"feb.ofx", "", "(LEDGERBAL of 2/28/26 in feb.ofx)", "up to 2/28/26 (DTEND of feb.ofx)"},
      {"feb-accounts.qfx", "--account 4455667788", "(LEDGERBAL of 2/28/26 in feb-accounts.qfx)",
       "up to 3/1/26 (DTEND of feb-accounts.qfx)"},
      {"feb.qif", "--balance 3,740.60", "(--balance)", "up to 2/27/26 (the last line of feb.qif)"},
      {"feb.csv", "--balance=3740.60 --through 0228 --rules " + statementFile("feb.rules"), "(--balance)",
       "up to 2/28/26 (--through)"},
  };
  for (const Case& c : cases) {
    const fs::path dat = february();
    const auto before = bytesOf(dat);
    const auto r = reconcile(c.options + " " + dat.string() + " " + statementFile(c.statement));
    EXPECT_EQ(r.status, 4) << c.statement << "\n" << r.out;
    // The payroll of 2/1 and check 1042 marked; 1045 stays as the hand left it; 1043 not.
    expectOnlyMarksAdded(before, bytesOf(dat), {3, 4}, c.statement);
    EXPECT_EQ(marked(bytesOf(dat)), (std::set<int>{1, 2, 3, 4, 7})) << c.statement;
    EXPECT_TRUE(has(r.out, "marked (transaction 4)")) << c.statement << "\n" << r.out;
    EXPECT_TRUE(has(r.out, "marked (transaction 3)")) << r.out;
    EXPECT_TRUE(has(r.out, "reconciled before (transaction 7)")) << r.out;
    EXPECT_TRUE(has(r.out, "check 1043: the file has 62.50, the bank 65.20 (transaction 5), not marked")) << r.out;
    // The fee, whatever the terminal makes of its accented letters.
    const size_t fee = r.out.find("2/27/26                    4.00  ");
    ASSERT_NE(fee, std::string::npos) << c.statement << "\n" << r.out;
    EXPECT_EQ(r.out.substr(r.out.find('\n', fee) - 15, 15), "not in the file") << r.out;
    EXPECT_TRUE(has(r.out, "1 statement line is not in the file: kobr-import 26CHECK.DAT STATEMENT adds it")) << r.out;
    // Outstanding: check 1044 and the refund; not 1043 (the bank shows it), not March's 1046.
    EXPECT_TRUE(has(r.out, "OUTSTANDING: in the file " + std::string(c.throughFrom))) << c.statement << "\n" << r.out;
    EXPECT_TRUE(has(r.out, "    6  2/10/26        1044      300.00  R-RENT\n")) << r.out;
    EXPECT_TRUE(has(r.out, "    8  2/26/26     DEPOSIT       40.00  O-REFUND\n")) << r.out;
    EXPECT_FALSE(has(r.out, "    5  2/5/26")) << r.out;
    EXPECT_FALSE(has(r.out, "    9  3/5/26")) << r.out;
    EXPECT_TRUE(has(r.out, "1 check outstanding: 300.00; 1 deposit outstanding: 40.00")) << r.out;
    // 1000 + 1500 - 45.20 - 120 + 1500 - 25; the bank's 3740.60 less it is 1043's 65.20 and the fee.
    EXPECT_TRUE(has(r.out, "STATEMENT BALANCE:       3740.60  " + std::string(c.balanceFrom))) << c.statement << "\n"
                                                                                               << r.out;
    EXPECT_TRUE(has(r.out, "BANK BALANCE:            3809.80")) << r.out;
    EXPECT_TRUE(has(r.out, "DIFFERENCE:               -69.20")) << r.out;
    EXPECT_TRUE(has(r.out, "a difference of -69.20 remains")) << r.out;
    EXPECT_TRUE(has(r.out, "26CHECK.DAT: 2 transactions marked reconciled")) << r.out;
  }
}

// The month finished as a user does it: the fee imported, check 1043 corrected, and the
// reconcile run again says 0.00; a third run then changes no byte.
TEST_F(ReconcileTest, CorrectedAndImportedTheMonthReconcilesAndStaysSo) {
  const fs::path dat = february();
  const std::string statement = statementFile("feb.ofx");
  ASSERT_EQ(reconcile(dat.string() + " " + statement).status, 4);
  auto recs = recordsOf(dat);
  recs[5].amount = 65.20;  // as the register stores an edited amount: the balances follow
  for (size_t i = 5; i < recs.size(); ++i)
    recs[i].balance = balanceAfter(recs[i - 1].balance, recs[i].checkNo, recs[i].amount);
  write("26CHECK.DAT", recs);
  const auto imported = run(dat.string() + " " + statement);
  ASSERT_EQ(imported.status, 0) << imported.out;
  ASSERT_EQ(recordsOf(dat).size(), 11u) << imported.out;

  const auto r = reconcile(dat.string() + " " + statement);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(has(r.out, "marked (transaction 10)")) << r.out;
  EXPECT_TRUE(has(r.out, "marked (transaction 5)")) << r.out;
  EXPECT_TRUE(has(r.out, "BANK BALANCE:            3740.60")) << r.out;
  EXPECT_TRUE(has(r.out, "DIFFERENCE:                 0.00  reconciled")) << r.out;
  EXPECT_EQ(marked(bytesOf(dat)), (std::set<int>{1, 2, 3, 4, 5, 7, 10}));

  const auto settled = bytesOf(dat);
  const auto again = reconcile(dat.string() + " " + statement);
  EXPECT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(bytesOf(dat), settled);
  EXPECT_TRUE(has(again.out, "26CHECK.DAT: 0 transactions marked reconciled")) << again.out;
}

TEST_F(ReconcileTest, DryRunAndASecondRunChangeNoByte) {
  const fs::path dat = february();
  const std::string args = dat.string() + " " + statementFile("feb.ofx");
  const auto before = bytesOf(dat);
  const auto dry = reconcile("--dry-run " + args);
  EXPECT_EQ(dry.status, 4) << dry.out;
  EXPECT_EQ(bytesOf(dat), before);
  EXPECT_FALSE(fs::exists(dir_ / "TEMP.DAT"));
  EXPECT_TRUE(has(dry.out, "would mark (transaction 4)")) << dry.out;
  EXPECT_TRUE(has(dry.out, "BANK BALANCE:            3809.80")) << dry.out;  // the balance the marks would give
  EXPECT_TRUE(has(dry.out, "dry run: nothing written (2 transactions would be marked reconciled)")) << dry.out;

  ASSERT_EQ(reconcile(args).status, 4);
  const auto once = bytesOf(dat);
  ASSERT_NE(once, before);
  const auto twice = reconcile(args);
  EXPECT_EQ(twice.status, 4) << twice.out;
  EXPECT_EQ(bytesOf(dat), once);
  EXPECT_TRUE(has(twice.out, "reconciled before (transaction 4)")) << twice.out;
  EXPECT_TRUE(has(twice.out, "BANK BALANCE:            3809.80")) << twice.out;
}

// F1's mark is character 28; a payee of the full 28 characters loses its last one to it, as in
// the register, and one marked elsewhere counts as marked and keeps its bytes.
TEST_F(ReconcileTest, TheMarkIsTheOneF1Sets) {
  std::string full = "A-FOOD MART DOWNTOWN STORE 7";  // 28 characters
  std::string elsewhere = "A-FOOD MART \x02" + std::string(15, ' ');
  const fs::path dat = write("26CHECK.DAT", {{101, 0, 100.0, "", 100.0},
                                             {203, 1042, 120.00, full, -20.0},
                                             {204, 0, 1500.00, "I-ACME PAYROLL", 1480.0},
                                             {205, 1043, 65.20, elsewhere, 1414.8}});
  const auto r = reconcile("--balance 1414.80 " + dat.string() + " " + statementFile("feb.ofx"));
  EXPECT_EQ(r.status, 0) << r.out;
  const auto recs = recordsOf(dat);
  EXPECT_EQ(recs[1].payee, full.substr(0, 27) + '\x02');
  EXPECT_EQ(recs[2].payee.back(), '\x02');
  EXPECT_EQ(recs[3].payee, elsewhere);
  EXPECT_TRUE(has(r.out, "reconciled before (transaction 3)")) << r.out;
}

// The day the statement ends, for the outstanding list: --through, DTEND, else the last line;
// one after the file's year takes the whole year, one before it none.
TEST(StatementEndTest, ThroughAndBalanceFromTheOptionsOrTheStatements) {
  import::NamedStatement ofx{"a.ofx", import::Format::Ofx, {}};
  ofx.statement.accounts = {{"1", "CHECKING", false, 1}};
  ofx.statement.lines.resize(1);
  ofx.statement.lines[0] = {1, 2026, false, 2, 20, -100, 0, "", "", "", "1", ""};
  ofx.statement.ends = {{"1", 50000, import::StatementDate{2026, 2, 28}, import::StatementDate{2026, 2, 28}},
                        {"2", 99999, import::StatementDate{2026, 3, 1}, import::StatementDate{2026, 3, 1}}};
  import::NamedStatement qif{"b.qif", import::Format::Qif, {}};
  qif.statement.lines.resize(1);
  qif.statement.lines[0] = {1, 26, true, 3, 4, -100, 0, "", "", "", "", ""};
  import::NamedStatement late{"c.ofx", import::Format::Ofx, {}};
  late.statement.accounts = {{"1", "CHECKING", false, 0}};
  late.statement.ends = {{"1", 70000, import::StatementDate{2027, 1, 2}, import::StatementDate{2027, 1, 2}}};

  const EndOfStatement a = statementEnd({ofx}, 2026, std::nullopt, std::nullopt);
  EXPECT_EQ(a.through, 228);
  EXPECT_EQ(a.throughFrom, "DTEND of a.ofx");
  EXPECT_EQ(a.balanceCents, 50000);  // the account's own statement, not the other's later one
  const EndOfStatement b = statementEnd({ofx, qif}, 2026, std::nullopt, std::nullopt);
  EXPECT_EQ(b.through, 304);
  EXPECT_EQ(b.throughFrom, "the last line of b.qif");
  const EndOfStatement c = statementEnd({late, ofx}, 2026, std::nullopt, std::nullopt);
  EXPECT_EQ(c.through, 1231);
  EXPECT_EQ(c.balanceCents, 70000);  // the latest balance, whatever the order given
  const EndOfStatement d = statementEnd({ofx}, 2027, 131, 123);
  EXPECT_EQ(d.through, 131);
  EXPECT_EQ(d.balanceCents, 123);
  EXPECT_EQ(d.balanceFrom, "--balance");
  EXPECT_EQ(statementEnd({ofx}, 2027, std::nullopt, std::nullopt).through, 0);
}

TEST_F(ReconcileTest, RefusalsWriteNothingAndUsageErrorsSayWhy) {
  const fs::path dat = february();
  const auto before = bytesOf(dat);
  {
    // The program holds its data file through the record-access file for the whole session.
    Drives drives(dir_.string(), dir_.string(), dir_.string(), dir_.string());
    Dos dos(drives);
    DataFile open(dos);
    ASSERT_EQ(open.open("C:26CHECK.DAT"), 0);
    const auto r = reconcile(dat.string() + " " + statementFile("feb.ofx"));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.out, "is in use (open in kobr?)")) << r.out;
  }
  struct Case {
    std::string args;
    int status;
    const char* says;
  } cases[] = {
      {dat.string() + " " + statementFile("feb-accounts.qfx"), 1, "holds 2 accounts"},
      {dat.string() + " " + statementFile("feb.csv"), 2, "needs --rules"},
      {(dir_ / "27CHECK.DAT").string() + " " + statementFile("feb.ofx"), 1, "no such data file"},
      {dat.string(), 2, "no statement given"},
      {"--through 0230 " + dat.string() + " " + statementFile("feb.ofx"), 2, "--through 0230 is no day of a year"},
      {"--through 228 " + dat.string() + " " + statementFile("feb.ofx"), 2, "as MMDD"},
      {"--balance 12.345 " + dat.string() + " " + statementFile("feb.ofx"), 2, "--balance 12.345"},
      {"--balance " + dat.string() + " " + statementFile("feb.ofx"), 2, "--balance"},
      {"--dry-run=yes " + dat.string() + " " + statementFile("feb.ofx"), 2, "--dry-run takes no value"},
      {"--reconciled " + dat.string() + " " + statementFile("feb.ofx"), 2, "unknown option --reconciled"},
  };
  for (const Case& c : cases) {
    const auto r = reconcile(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
    EXPECT_TRUE(has(r.out, c.says)) << c.args << "\n" << r.out;
  }
  EXPECT_EQ(bytesOf(dat), before);
  const auto help = reconcile("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(has(help.out, "usage: kobr-reconcile")) << help.out;
  EXPECT_TRUE(has(help.out, "man kobr-reconcile") || has(help.out, "kobr-reconcile.1")) << help.out;
  const auto version = reconcile("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(has(version.out, "kobr-reconcile")) << version.out;
}

// A child reconciles and is killed with SIGKILL at each file call of it in turn: the data file
// then holds the old or the new bytes, and the reconcile run again ends where one that was never
// interrupted ends.
TEST_F(ReconcileTest, KilledAtEveryFileCallLeavesTheOldOrTheNewFile) {
  const fs::path dat = dir_ / "26CHECK.DAT";
  auto request = [&] {
    ReconcileRequest req;
    req.files.dataFile = dat.string();
    req.files.statements = {statementFile("feb.ofx")};
    return req;
  };
  auto prepare = [&] {
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename() != "26CHECK.DAT") fs::remove(e.path());  // TEMP.DAT or a scratch file a kill left
    february();
  };
  prepare();
  const auto oldDat = bytesOf(dat);
  {
    std::ostringstream o, e;
    ASSERT_EQ(runReconcile(request(), o, e), 4) << e.str();
  }
  const auto newDat = bytesOf(dat);
  ASSERT_NE(newDat, oldDat);

  int sawOld = 0, sawNew = 0;
  const int calls = kobr::test::killAtEveryFileCall(
      prepare,
      [&](const kobr::test::FileLayerHook& hook) {
        ReconcileRequest child = request();
        child.files.prepare = hook;
        std::ostringstream o, e;
        return runReconcile(child, o, e);
      },
      [&](int stopAt, bool stopped) {
        const auto nowDat = bytesOf(dat);
        const std::string at = "killed at file call " + std::to_string(stopAt);
        EXPECT_TRUE(nowDat == oldDat || nowDat == newDat) << at << ": " << nowDat.size() << " bytes";
        if (stopped) ++(nowDat == newDat ? sawNew : sawOld);
        else EXPECT_EQ(nowDat, newDat) << "the run to its end";
        std::ostringstream o, e;
        EXPECT_EQ(runReconcile(request(), o, e), 4) << at << "\n" << e.str();
        EXPECT_EQ(bytesOf(dat), newDat) << at << "\n" << o.str();
      });
  EXPECT_GT(calls, 3);
  EXPECT_GT(sawOld, 3);
  EXPECT_EQ(sawOld + sawNew, calls);
  // The replace is the last file call: each kill before it leaves the old file.
  std::cout << "kobr-reconcile killed at " << calls << " file calls: " << sawOld << " left the old file, " << sawNew
            << " the new one\n";
}

// What the command wrote is what the register shows: the marks in column 68 and the BANK
// BALANCE the command printed, in the real program in a real terminal.
TEST_F(ReconcileTest, TheRegisterShowsTheMarksAndTheSameBankBalance) {
  if (!haveCommand("tmux")) GTEST_SKIP() << "tmux is not installed";
  const fs::path work = dir_ / "work";
  kobr::test::prepareWorkingDirectory(work);
  ImportTest::write("work/26CHECK.DAT", recordsOf(february()));
  const fs::path dat = work / "26CHECK.DAT";
  const auto r = reconcile(dat.string() + " " + statementFile("feb.ofx"));
  ASSERT_EQ(r.status, 4) << r.out;
  ASSERT_TRUE(has(r.out, "BANK BALANCE:            3809.80")) << r.out;

  kobr::test::TmuxSession t("reconcile", "cd " + work.string() + " && env -u NO_COLOR TERM=xterm-256color LANG=C.UTF-8 " +
                                             KOBR_BINARY + "; sleep 60");
  ASSERT_TRUE(t.waitFor("Press Any Key to Continue.....")) << t.pane();
  t.keys("x");
  ASSERT_TRUE(t.waitFor("CATEGORY SELECTION MENU")) << t.pane();
  t.keys("H O M E Enter");
  ASSERT_TRUE(t.waitFor("ENTER DRIVE")) << t.pane();
  t.keys("C");
  ASSERT_TRUE(t.waitFor("Select")) << t.pane();
  t.keys("2 6 C H E C K Enter");
  ASSERT_TRUE(t.waitFor("BANK BALANCE: $ ")) << t.pane();
  ASSERT_TRUE(t.waitFor("YOUR BALANCE: $    3407.30")) << t.pane();
  const std::string p = t.pane();
  EXPECT_TRUE(has(p, "BANK BALANCE: $    3809.80")) << p;
  // Transactions 3 and 4, marked by the command, show the mark where F1 puts it.
  EXPECT_TRUE(has(p, " 3      1/28/26  1042      $   120.00   H-CITY WATER               \u263b")) << p;
  EXPECT_TRUE(has(p, " 4      2/1/26   DEPOSIT   $  1500.00   I-ACME PAYROLL             \u263b")) << p;
  EXPECT_TRUE(has(p, " 6      2/10/26  1044      $   300.00   R-RENT                       ")) << p;
}

}  // namespace
}  // namespace kobr::reconcile
