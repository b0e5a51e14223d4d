// kobr-import as the user runs it: statements of each format into a data file, duplicates,
// refusals, and the file whole after a kill at any of its file calls.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "import/import_fixture.h"
#include "support/kill.h"

namespace kobr::import {
namespace {

using namespace kobr::import::test;
using kobr::test::haveCommand;
using kobr::test::runCommand;

TEST_F(ImportTest, EachFormatIntoAFreshFileAsTheRegisterStoresIt) {
  struct Case {
    const char* statement;
    const char* options;
    std::vector<Want> want;
  } cases[] = {
      // OFX 1.0.2: header block, unclosed elements, a time zone, an entity in a name.
      {"jan.ofx",
       "",
       {{105, 1041, 45.20, "FOOD MART", 954.80},
        {110, 0, 1500.00, "ACME PAYROLL", 2454.80},
        {131, 1042, 12.50, "COFFEE & CO", 2442.30}}},  // no CHECKNUM: the nearest earlier + 1
      // OFX 2: XML; a debit with no earlier check number at all gets 1.
      {"feb-v2.ofx", "", {{203, 1, 60.00, "CITY POWER", 940.00}, {215, 0, 1500.00, "ACME PAYROLL", 2440.00}}},
      // QFX: OFX with the Intuit elements.
      {"mar.qfx",
       "",
       {{305, 1043, 88.10, "FOOD MART #12", 911.90},
        {310, 0, 1500.00, "ACME PAYROLL", 2411.90},
        {331, 1044, 12.50, "CORNER HARDWARE", 2399.40}}},
      // QIF: 4/2'26, 04/15/2026 and 4/ 9/26; added in date order; a 2025 line left out.
      {"apr.qif",
       "",
       {{402, 1044, 23.45, "GROCERY OUTLET", 976.55},
        {409, 1045, 9.99, "STREAMING SERVICE", 966.56},
        {415, 0, 1500.00, "ACME PAYROLL", 2466.56}}},
      // CSV: quoted fields with the separator and quotes in them, comma decimals, debit and
      // credit columns, the category codes from the rules.
      {"may.csv",
       "--rules ",
       {{502, 1, 45.10, "A-GROCERY OUTLET; MAIN ST", 954.90},
        {504, 0, 1500.00, "I-ACME \"PAYROLL\"", 2454.90},
        {507, 1046, 60.00, "U-CITY POWER", 2394.90},
        {520, 1047, 12.35, "A-GROCERY OUTLET", 2382.55}}},
  };
  std::vector<std::pair<std::string, fs::path>> journals;
  for (const Case& c : cases) {
    const fs::path dat = fresh();
    fs::remove(dir_ / "26CHECK.IMP");
    std::string opts = c.options;
    if (opts == "--rules ") opts += fixture("bank.rules");
    const auto r = run(opts + " " + dat.string() + " " + fixture(c.statement));
    ASSERT_EQ(r.status, 0) << c.statement << "\n" << r.out;
    expectRecords(recordsOf(dat), c.want, c.statement);
    EXPECT_NE(r.out.find(std::to_string(c.want.size()) + " added"), std::string::npos) << r.out;
    const fs::path journal = dir_ / (std::string(c.statement) + ".journal");
    const auto e = runCommand(exporter() + " " + dat.string() + " > " + journal.string());
    ASSERT_EQ(e.status, 0) << e.out;
    journals.emplace_back(c.statement, journal);
  }
  // Every balance the import stored must hold as hledger recomputes it.
  if (!haveCommand("hledger")) GTEST_SKIP() << "hledger is not installed: the journals were not checked";
  ASSERT_EQ(journals.size(), std::size(cases));
  for (const auto& [statement, journal] : journals) {
    const auto check = runCommand("hledger -f " + journal.string() + " check");
    EXPECT_EQ(check.status, 0) << statement << "\n" << check.out;
  }
}

TEST_F(ImportTest, TheSecondImportAddsNothing) {
  const fs::path dat = fresh();
  const std::string all = fixture("jan.ofx") + " " + fixture("feb-v2.ofx") + " " + fixture("mar.qfx") + " " +
                          fixture("apr.qif") + " " + fixture("may.csv");
  const std::string args = "--rules " + fixture("bank.rules") + " " + dat.string() + " " + all;
  const auto first = run(args);
  ASSERT_EQ(first.status, 0) << first.out;
  const auto once = bytesOf(dat);
  EXPECT_EQ(once.size(), 16u * kRecordSize);  // 15 of the 17 lines are of 2026
  const auto second = run(args);
  EXPECT_EQ(second.status, 0) << second.out;
  EXPECT_EQ(bytesOf(dat), once);
  EXPECT_NE(second.out.find("0 added, now 15 transactions"), std::string::npos) << second.out;
  EXPECT_NE(second.out.find("duplicate of 9"), std::string::npos) << second.out;
  EXPECT_NE(second.out.find("imported before (FITID A1)"), std::string::npos) << second.out;
  EXPECT_NE(second.out.find("total                               0          15            0                 2         0"),
            std::string::npos)
      << second.out;

  // Without the ids kept beside the file, the same lines are found by amount, side, check
  // number and date.
  fs::remove(dir_ / "26CHECK.IMP");
  const auto third = run(args);
  EXPECT_EQ(third.status, 0) << third.out;
  EXPECT_EQ(bytesOf(dat), once) << third.out;
}

TEST_F(ImportTest, AnOfxIdSeenBeforeIsKnownEvenAfterTheAmountWasEdited) {
  const fs::path dat = fresh();
  ASSERT_EQ(run(dat.string() + " " + fixture("jan.ofx")).status, 0);
  auto recs = recordsOf(dat);
  recs[1].amount = 46.00;  // the user corrected the food mart check in the register
  recs[1].balance = 954.00;
  recs[2].balance = 2454.00;
  recs[3].balance = 2441.50;
  write("26CHECK.DAT", recs);
  const auto edited = bytesOf(dat);
  const auto again = run(dat.string() + " " + fixture("jan.ofx"));
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(bytesOf(dat), edited) << again.out;
  EXPECT_NE(again.out.find("imported before (FITID A1)"), std::string::npos) << again.out;

  // Without them the check is still known by its number, and the amounts differ: it is
  // shown, not added a second time.
  fs::remove(dir_ / "26CHECK.IMP");
  const auto without = run(dat.string() + " " + fixture("jan.ofx"));
  EXPECT_EQ(without.status, 0) << without.out;
  EXPECT_EQ(bytesOf(dat), edited) << without.out;
  EXPECT_NE(without.out.find("check 1041: the file has 46.00, the bank 45.20"), std::string::npos) << without.out;
}

TEST_F(ImportTest, MatchingTakesAmountSideCheckNumberAndThreeDays) {
  Drives drives(dir_.string(), dir_.string(), dir_.string(), dir_.string());
  Dos dos(drives);
  Transactions arrays;
  arrays.trcAmount[0] = arrays.trcBalance[0] = 100;
  const struct {
    int16_t date;
    int32_t check;
    double amount;
  } existing[] = {{110, 500, 20.00}, {110, 0, 20.00}, {120, 501, 7.25}, {120, 502, 7.25}};
  for (int i = 0; i < 4; ++i) {
    arrays.trcDate[i + 1] = existing[i].date;
    arrays.trcCheckNo[i + 1] = existing[i].check;
    arrays.trcAmount[i + 1] = existing[i].amount;
  }
  Ledger in(dos);
  in.holdInMemory(arrays, 4, "C:", "26CHECK");
  struct Case {
    int month, day;
    int64_t cents;
    int32_t check;
    Outcome outcome;
    int matched;
  } cases[] = {
      {1, 13, -2000, 0, Outcome::Duplicate, 1},     // three days later, no number on the statement
      {1, 14, -2000, 0, Outcome::Added, 0},         // four days: a new one
      {1, 7, 2000, 0, Outcome::Duplicate, 2},       // the deposit, three days before
      {1, 10, -2000, 499, Outcome::Added, 0},       // another check number
      {1, 10, -2001, 500, Outcome::Difference, 1},  // the same check with another amount
      {1, 20, -725, 502, Outcome::Duplicate, 4},    // the same number wins over the first
      {12, 20, -725, 0, Outcome::OutsideYear, 0},   // (dated 2025 below)
  };
  for (const Case& c : cases) {
    NamedStatement st;
    StatementLine s;
    s.year = c.month == 12 ? 2025 : 2026;
    s.month = c.month;
    s.day = c.day;
    s.cents = c.cents;
    s.checkNo = c.check;
    st.statement.lines.push_back(s);
    const ImportPlan plan = planImport(in, 2026, {st}, {}, false);
    ASSERT_EQ(plan.items.size(), 1u);
    EXPECT_EQ(plan.items[0].outcome, c.outcome) << c.month << "/" << c.day << " " << c.cents;
    if (c.outcome == Outcome::Duplicate || c.outcome == Outcome::Difference) {
      EXPECT_EQ(plan.items[0].matched, c.matched) << c.day;
    }
  }

  // Each transaction is matched at most once: two like lines against one transaction.
  NamedStatement two;
  StatementLine s;
  s.year = 2026;
  s.month = 1;
  s.day = 10;
  s.cents = 2000;
  two.statement.lines = {s, s};
  const ImportPlan plan = planImport(in, 2026, {two}, {}, false);
  EXPECT_EQ(plan.items[0].outcome, Outcome::Duplicate);
  EXPECT_EQ(plan.items[1].outcome, Outcome::Added);
  // A second statement of the same run (overlapping the first) finds the transaction of the
  // file and the line the first one added.
  const ImportPlan overlap = planImport(in, 2026, {two, two}, {}, false);
  EXPECT_EQ(overlap.added.size(), 1u);
  EXPECT_EQ(overlap.items[2].outcome, Outcome::Duplicate);
  EXPECT_EQ(overlap.items[2].matched, 2);
  EXPECT_EQ(overlap.items[3].outcome, Outcome::Duplicate);
  EXPECT_EQ(overlap.items[3].matched, 5);
}

TEST_F(ImportTest, ReconciledMarkAndPayeeLimits) {
  const fs::path dat = fresh();
  const fs::path qif = text("s.qif",
                            "!Type:Bank\nD1/5/26\nT-1.00\nN7\nPA payee name far longer than the field\n^\n"
                            "D1/6/26\nT2.00\nP\x02sneaky\n^\n");
  ASSERT_EQ(run("--reconciled " + dat.string() + " " + qif.string()).status, 0);
  auto recs = recordsOf(dat);
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[1].payee, std::string("A PAYEE NAME FAR LONGER THA") + kReconciledMark);
  EXPECT_EQ(recs[2].payee.substr(0, 7), "SNEAKY ");
  EXPECT_EQ(recs[2].payee[27], kReconciledMark);

  const fs::path other = fresh("26OTHER.DAT");
  ASSERT_EQ(run(other.string() + " " + qif.string()).status, 0);
  recs = recordsOf(other);
  EXPECT_EQ(recs[1].payee, "A PAYEE NAME FAR LONGER THAN");           // cut at 28
  EXPECT_EQ(recs[2].payee.find(kReconciledMark), std::string::npos);  // the statement's 0x02 is dropped
}

TEST_F(ImportTest, CheckNumbersFromTheStatementOrProposedAfterTheNearestEarlierOne) {
  const fs::path dat = write("26CHECK.DAT", {{101, 0, 500, "", 500}, {102, 1041, 10, "A-X", 490}, {103, 0, 5, "I-Y", 495}});
  const fs::path qif = text("s.qif",
                            "!Type:Bank\nD1/9/26\nT-1.00\n^\nD1/8/26\nT-2.00\nN2000\n^\nD1/10/26\nT-3.00\n^\n"
                            "D1/11/26\nT4.00\nN77\n^\n");
  const auto r = run(dat.string() + " " + qif.string());
  ASSERT_EQ(r.status, 0) << r.out;
  const auto recs = recordsOf(dat);
  ASSERT_EQ(recs.size(), 7u);
  EXPECT_EQ(recs[3].checkNo, 2000);  // 1/8 from the statement
  EXPECT_EQ(recs[4].checkNo, 2001);  // 1/9 proposed after it
  EXPECT_EQ(recs[5].checkNo, 2002);
  EXPECT_EQ(recs[6].checkNo, 0);  // a credit is a deposit whatever number it has
  EXPECT_NEAR(recs[6].balance, 495 - 2 - 1 - 3 + 4, 1e-9);
}

// The plan is still worked out and listed with the numbers the transactions would get, but neither
// the data file, the id file nor TEMP.DAT may be touched or created.
TEST_F(ImportTest, DryRunListsAndWritesNothing) {
  const fs::path dat = fresh();
  const auto before = bytesOf(dat);
  const auto r = run("--dry-run " + dat.string() + " " + fixture("jan.ofx"));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("would add as 1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("dry run: nothing written"), std::string::npos) << r.out;
  EXPECT_EQ(bytesOf(dat), before);
  EXPECT_FALSE(fs::exists(dir_ / "26CHECK.IMP"));
  EXPECT_FALSE(fs::exists(dir_ / "TEMP.DAT"));
}

TEST_F(ImportTest, RefusesWhileTheProgramHasTheFileOpen) {
  const fs::path dat = fresh();
  const auto before = bytesOf(dat);
  // The program holds its data file through the record-access file for the whole session.
  Drives drives(dir_.string(), dir_.string(), dir_.string(), dir_.string());
  // The file is held by this test process while the importer runs as another one, so the refusal
  // has to work between processes.
  Dos dos(drives);
  DataFile open(dos);
  ASSERT_EQ(open.open("C:26CHECK.DAT"), 0);
  const auto r = run(dat.string() + " " + fixture("jan.ofx"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("is in use"), std::string::npos) << r.out;
  EXPECT_EQ(bytesOf(dat), before);
  open.close();
  // The same command succeeds once the file is closed, which shows that the open file was the
  // reason for the refusal.
  EXPECT_EQ(run(dat.string() + " " + fixture("jan.ofx")).status, 0);
}

TEST_F(ImportTest, RefusesToPassAThousandTransactions) {
  std::vector<TransactionRecord> recs{{101, 0, 0, "", 0}};
  for (int i = 0; i < 998; ++i) recs.push_back({101, 0, 1.0, "I-X", static_cast<double>(i + 1)});
  const fs::path dat = write("26CHECK.DAT", recs);
  const auto before = bytesOf(dat);
  const auto r = run(dat.string() + " " + fixture("jan.ofx"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("refused: 26CHECK.DAT would hold 1001 transactions; a data file holds at most 1000: nothing written"),
            std::string::npos)
      << r.out;
  // Nothing was added, and the listing and the table never say so.
  EXPECT_EQ(r.out.find("added as"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("ADDED"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("would add as 1001"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("WOULD ADD"), std::string::npos) << r.out;
  EXPECT_EQ(bytesOf(dat), before);
  EXPECT_FALSE(fs::exists(dir_ / "26CHECK.IMP"));
  // Two more fit.
  const fs::path qif = text("s.qif", "!Type:Bank\nD1/5/26\nT1\n^\nD1/6/26\nT1\n^\n");
  EXPECT_EQ(run(dat.string() + " " + qif.string()).status, 0);
  EXPECT_EQ(bytesOf(dat).size(), 1001u * kRecordSize);
}

TEST_F(ImportTest, RefusesDamagedStatementsWithTheLineAndTheReason) {
  std::ifstream f(fixture("jan.ofx"), std::ios::binary);
  const std::string ofx((std::istreambuf_iterator<char>(f)), {});
  // Changes the first occurrence in a copy of the good statement. Text that is not found makes
  // replace throw, so a changed fixture cannot quietly leave a case undamaged.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = ofx;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  // The expected text starts with the file name and, where there is one, the line number, so a
  // right reason on the wrong line fails too.
  struct Case {
    std::string name, content, expect;
  } cases[] = {
      {"cut.ofx", ofx.substr(0, ofx.find("</BANKTRANLIST>") + 5), "cut.ofx:19: "},
      {"amount.ofx", replaced("<TRNAMT>-45.20", "<TRNAMT>-45,2O"), "amount.ofx:16: amount \"-45,2O\" is not an OFX amount"},
      {"date.ofx", replaced("<DTPOSTED>20260105", "<DTPOSTED>2026"), "date.ofx:16: date \"2026\" is not an OFX date"},
      {"tags.ofx", replaced("</STMTRS>", "</STMTRX>"), "tags.ofx:19: "},
      {"bad.qif", "!Type:Bank\nD1/5/26\nT-1\n^\nD2/30/26\nT-1\n^\n", "bad.qif:5: date \"2/30/26\" is not a date"},
      {"open.csv", "h\n01.05.2026;\"x;1,00;;\n", "open.csv:2: CSV: "},
      {"empty.ofx", "OFXHEADER:100\r\n\r\n", "empty.ofx: no <OFX> element"},
  };
  for (const Case& c : cases) {
    const fs::path dat = fresh();
    const auto before = bytesOf(dat);
    const fs::path st = text(c.name, c.content);
    // The rules file is given for all formats because the CSV case needs it; without one, a CSV
    // statement is a usage error with status 2 and would not get as far as the damage.
    const auto r = run("--rules " + fixture("bank.rules") + " " + dat.string() + " " + st.string());
    EXPECT_EQ(r.status, 1) << c.name << "\n" << r.out;
    EXPECT_NE(r.out.find(c.expect), std::string::npos) << c.name << "\n" << r.out;
    EXPECT_EQ(bytesOf(dat), before) << c.name;
  }
  // A damaged rules file names its line too.
  const fs::path rules = text("bad.rules", "skip 1\nif\n  category A-\n");
  const auto r = run("--rules " + rules.string() + " " + fresh().string() + " " + fixture("may.csv"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("bad.rules:2: \"if\" without a pattern"), std::string::npos) << r.out;
}

// 1345 would be month 13, day 45. The importer must keep such a record, not refuse the file, so
// the result is the opening record, this one and the three added.
TEST_F(ImportTest, DataFilesTheRegisterLeavesAreTakenAndDamagedOnesRefused) {
  // The register stores any date typed (1345 here): that transaction just matches nothing.
  const fs::path dat = write("26CHECK.DAT", {{101, 0, 100, "", 100}, {1345, 0, 1500.00, "I-ACME", 1600}});
  const auto r = run(dat.string() + " " + fixture("jan.ofx"));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(recordsOf(dat).size(), 5u) << r.out;

  const fs::path cut = text("26CUT.DAT", std::string(75, ' '));
  const auto c = run(cut.string() + " " + fixture("jan.ofx"));
  EXPECT_EQ(c.status, 1);
  EXPECT_NE(c.out.find("damaged: 75 bytes"), std::string::npos) << c.out;
  EXPECT_EQ(fs::file_size(cut), 75u);

  // The record number in the message counts the opening record as 1, so the bad transaction in
  // element 1 is record 2. The comparison below is on bytes because a NaN never equals itself.
  const fs::path nan = write("26NAN.DAT", {{101, 0, 100, "", 100}, {102, 0, std::nan(""), "X", 0}});
  const auto before = bytesOf(nan);
  const auto n = run(nan.string() + " " + fixture("jan.ofx"));
  EXPECT_EQ(n.status, 1);
  EXPECT_NE(n.out.find("record 2 holds an impossible amount"), std::string::npos) << n.out;
  EXPECT_EQ(bytesOf(nan), before);
}

TEST_F(ImportTest, UsageErrorsAndHelp) {
  const std::string dat = fresh().string();
  for (const std::string& args : {std::string(""), dat, "--format xls " + dat + " x", "--bogus " + dat + " x",
                                  "--century 2026 " + dat + " " + fixture("jan.ofx"), dat + " " + fixture("may.csv")}) {
    const auto r = run(args);
    EXPECT_EQ(r.status, 2) << args << "\n" << r.out;
  }
  const auto h = run("--help");
  EXPECT_EQ(h.status, 0);
  EXPECT_NE(h.out.find("usage: kobr-import"), std::string::npos);
  EXPECT_EQ(run(dat + " " + (dir_ / "missing.qif").string()).status, 1);
  EXPECT_EQ(run((dir_ / "27NONE.DAT").string() + " " + fixture("jan.ofx")).status, 1);
  EXPECT_FALSE(fs::exists(dir_ / "27NONE.DAT"));
}

// The file name gives the year 26 and the option its century, here 1926. Of the three April lines
// just 4/ 9/26 leaves the century open, so it alone joins the opening record.
TEST_F(ImportTest, TheCenturyDecidesWhichLinesAreOfTheFilesYear) {
  const fs::path dat = fresh();
  const auto r = run("--century 19 " + dat.string() + " " + fixture("jan.ofx") + " " + fixture("apr.qif"));
  EXPECT_EQ(r.status, 0) << r.out;
  // 1926: the OFX dates and the four-digit or apostrophe QIF dates are not of it; "1/ 5/26"
  // style dates say only "26" and are taken.
  const auto recs = recordsOf(dat);
  ASSERT_EQ(recs.size(), 2u) << r.out;
  EXPECT_EQ(recs[1].date, 409);
}

// Totals per category of the imported CSV, through kobr-export, equal what hledger itself
// makes of the same CSV with a rules file of the same meaning.
TEST_F(ImportTest, CsvCategoryTotalsEqualHledgersOwnReadingOfTheCsv) {
  if (!haveCommand("hledger")) GTEST_SKIP() << "hledger is not installed";
  const fs::path dat = fresh();
  ASSERT_EQ(run("--rules " + fixture("bank.rules") + " " + dat.string() + " " + fixture("may.csv")).status, 0);
  const fs::path journal = dir_ / "x.journal";
  ASSERT_EQ(runCommand(exporter() + " " + dat.string() + " > " + journal.string()).status, 0);
  // Reads lines such as "categories:A-","57.45" into whole cents, so the two maps compare exactly.
  // Headings and other accounts are skipped.
  auto totals = [](const std::string& csv) {
    std::map<std::string, long long> t;
    std::istringstream in(csv);
    std::string line;
    while (std::getline(in, line)) {
      // Finds the quote, comma, quote between the two fields; the amount starts three characters
      // further on.
      const size_t mid = line.find("\",\"");
      if (line.rfind("\"categories:", 0) != 0 || mid == std::string::npos) continue;
      long long cents = 0;
      bool minus = false;
      // Gathers digits and ignores everything else, so a currency sign or a thousands separator
      // does no harm: 57.45 becomes 5745.
      for (char c : line.substr(mid + 3)) {
        if (c == '-') minus = true;
        if (c >= '0' && c <= '9') cents = cents * 10 + (c - '0');  // both print two decimals
      }
      t[line.substr(1, mid - 1)] = minus ? -cents : cents;
    }
    return t;
  };
  // Both queries are limited to 2026, since the importer leaves out lines of other years while
  // hledger reads the whole CSV.
  const auto ours = runCommand("hledger -f " + journal.string() + " bal categories date:2026 -N -O csv");
  const auto theirs = runCommand("hledger -f " + fixture("may.csv") + " --rules-file " + fixture("bank.hledger.rules") +
                                 " bal categories date:2026 -N -O csv");
  ASSERT_EQ(ours.status, 0) << ours.out;
  ASSERT_EQ(theirs.status, 0) << theirs.out;
  const auto a = totals(ours.out), b = totals(theirs.out);
  EXPECT_EQ(a, b) << ours.out << "\n" << theirs.out;
  EXPECT_EQ(a.size(), 3u) << ours.out;
  // 45.10 + 12.35 = 57.45 for the two grocery lines. Income is negative in hledger's books, so the
  // 1500.00 deposit appears below as -150000.
  EXPECT_EQ(a.at("categories:A-"), 5745);
  EXPECT_EQ(a.at("categories:I-"), -150000);
}

// A child runs the import and is killed with SIGKILL at each file call of it in turn: the
// data file must then hold the old or the new bytes and FILE.IMP its old or new list (never
// the new list beside the old file), and the import run again must end where an import that
// was never interrupted ends: nothing twice, nothing left out. Once into a new file, once
// into a file with a list of ids to replace.
TEST_F(ImportTest, KilledAtEveryFileCallLeavesTheOldOrTheNewFiles) {
  struct Scenario {
    const char* name;
    std::vector<std::string> first;  // imported before, uninterrupted
    std::string statement;           // the import that is killed
  } scenarios[] = {
      {"into a new file", {}, fixture("jan.ofx")},
      {"replacing the ids", {fixture("jan.ofx")}, fixture("feb-v2.ofx")},
  };
  const fs::path dat = dir_ / "26CHECK.DAT", imp = dir_ / "26CHECK.IMP";
  auto importing = [&](const std::string& statement) {
    ImportRequest req;
    req.dataFile = dat.string();
    req.statements = {statement};
    return req;
  };
  auto prepare = [&](const Scenario& sc) {
    fs::remove(imp);
    fs::remove(dir_ / "TEMP.DAT");
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().extension() == ".$$$") fs::remove(e.path());  // a scratch file a kill left
    fresh();
    for (const std::string& st : sc.first) {
      std::ostringstream o, e;
      ASSERT_EQ(runImport(importing(st), o, e), 0) << e.str();
    }
  };
  for (const Scenario& sc : scenarios) {
    prepare(sc);
    const auto oldDat = bytesOf(dat), oldImp = bytesOf(imp);
    std::ostringstream sink, errs;
    ASSERT_EQ(runImport(importing(sc.statement), sink, errs), 0) << errs.str();
    const auto newDat = bytesOf(dat), newImp = bytesOf(imp);
    ASSERT_GT(newDat.size(), oldDat.size()) << sc.name;
    ASSERT_NE(newImp, oldImp) << sc.name;

    int sawOld = 0, sawNew = 0, sawBetween = 0;
    const int calls = kobr::test::killAtEveryFileCall(
        [&] { prepare(sc); },
        [&](const kobr::test::FileLayerHook& hook) {
          ImportRequest child = importing(sc.statement);
          child.prepare = hook;
          std::ostringstream o, e;
          return runImport(child, o, e);
        },
        [&](int stopAt, bool) {
          const auto nowDat = bytesOf(dat), nowImp = bytesOf(imp);
          const std::string at = std::string(sc.name) + ", killed at file call " + std::to_string(stopAt);
          EXPECT_TRUE(nowDat == oldDat || nowDat == newDat) << at << ": " << nowDat.size() << " bytes";
          EXPECT_TRUE(nowImp == oldImp || nowImp == newImp) << at << ": FILE.IMP of " << nowImp.size() << " bytes";
          EXPECT_FALSE(nowDat == oldDat && nowImp == newImp && oldImp != newImp)
              << at << ": the new ids beside the old file";
          if (nowDat == newDat && nowImp == newImp) ++sawNew;
          else if (nowDat == oldDat) ++sawOld;
          else ++sawBetween;
          // Whatever was left, the same import again finishes the work exactly.
          std::ostringstream o, e;
          EXPECT_EQ(runImport(importing(sc.statement), o, e), 0) << at << "\n" << e.str();
          EXPECT_EQ(bytesOf(dat), newDat) << at << "\n" << o.str();
          EXPECT_EQ(bytesOf(imp), newImp) << at << "\n" << o.str();
        });
    EXPECT_GT(calls, 0) << sc.name << ": no run finished";
    EXPECT_GT(sawOld, 3) << sc.name;
    EXPECT_GT(sawNew, 0) << sc.name;
    EXPECT_GT(sawBetween, 0) << sc.name << ": no kill landed between the data file and its ids";
  }
}

}  // namespace
}  // namespace kobr::import
