/*
 * Runs the kobr-export program on small data files written for each test and checks its exit
 * status, messages and output. The fixture packs transaction records into a directory of its own,
 * a shell command turns them into a journal or CSV, and hledger or ledger, where installed, judges
 * the journal. Two tests also load the same file through loadForExport into a Ledger, so the
 * journal's balances are compared with what the register and the report compute. Status 1 stands
 * for a file that cannot be exported, 2 for a wrong command line.
 */
#include <gtest/gtest.h>

#include "support/command.h"

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "datafile/datafile.h"
#include "datafile/ledger.h"
#include "export/export.h"
#include "report/report_state.h"
#include "support/machine_fixture.h"

namespace fs = std::filesystem;

namespace kobr {
namespace {

using test::CommandResult;
using test::haveCommand;
using test::runCommand;

std::string exporter() { return std::string(KOBR_TOOL_DIR) + "/kobr-export"; }

// The directory name joins the process id and the test's name, so tests run at the same time in
// separate processes do not share files. A test sees only the files it wrote itself.
class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kobr-export-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A directory left by an earlier run under the same process id would mix old files into this
    // test, so it goes first.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes records and returns the file's path; balances follow the running-balance rule
  // unless a record gives its own.
  std::string write(const std::string& name, std::vector<TransactionRecord> recs, bool recompute = true) {
    // The list must not be empty here, as the first record is read without a check. A check number
    // of 0 or below adds the amount, one above 0 subtracts it: 1000.00, then check 101 over 45.20
    // gives 954.80, then a deposit of 1500.00 gives 2454.80. Pass false to store balances that are
    // wrong on purpose.
    if (recompute) {
      recs[0].balance = recs[0].amount;
      for (size_t i = 1; i < recs.size(); ++i)
        recs[i].balance = recs[i].checkNo <= 0 ? recs[i - 1].balance + recs[i].amount : recs[i - 1].balance - recs[i].amount;
    }
    const auto path = (dir_ / name).string();
    std::ofstream f(path, std::ios::binary);
    for (const auto& r : recs) {
      const auto b = packRecord(r);
      f.write(reinterpret_cast<const char*>(b.data()), b.size());
    }
    return path;
  }
  std::string file(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

// Dates are month * 100 + day, so 112 is January 12. The U-POWER text is 14 characters, filled
// with blanks to 27 so that the mark lands at index 27, which makes this the one reconciled
// record. Its ';' and '|' are there to test the cleaning of journal text, and -5 to test a deposit
// whose check number is not 0.
std::vector<TransactionRecord> sample(bool leapDay = true) {
  std::vector<TransactionRecord> recs{
      {101, 0, 1000.00, "", 0},
      {105, 101, 45.20, "A-FOOD MART", 0},
      {110, 0, 1500.00, "I-PAYCHECK", 0},
      {112, 102, 80.00, std::string("U-POWER; CO|OP") + std::string(27 - 14, ' ') + "\x02", 0},
      {115, -5, 10.00, "A-REFUND", 0},
      {120, 103, 19.99, "NO CODE HERE", 0},
      {229, 104, 5.00, "A-LEAP DAY", 0},
  };
  // The leap day has to stay the last record: this drops it for files of years such as 2026 that
  // have no February 29.
  if (!leapDay) recs.pop_back();
  return recs;
}

TEST_F(ExportTest, JournalPassesHledgerCheckWithEveryBalanceAsserted) {
  if (!haveCommand("hledger")) GTEST_SKIP() << "hledger is not installed";
  // The two digits at the start of the file name give the year, here 2024, which is why the leap
  // day is valid.
  write("24CHECK.DAT", sample());
  const auto out = runCommand(exporter() + " " + file("24CHECK.DAT") + " > " + file("out.journal"));
  ASSERT_EQ(out.status, 0) << out.out;
  const auto check = runCommand("hledger -f " + file("out.journal") + " check");
  EXPECT_EQ(check.status, 0) << check.out;

  std::ifstream j(file("out.journal"));
  std::stringstream ss;
  ss << j.rdbuf();
  const std::string text = ss.str();
  // In a journal ';' begins a comment and '|' parts payee from note, so the title has ',' and '/'
  // in their place. The '*' is the reconciled mark.
  EXPECT_NE(text.find("2024-01-12 * (102) U-POWER, CO/OP"), std::string::npos) << text;  // reconciled, made safe
  EXPECT_NE(text.find("payee: U-POWER; CO|OP"), std::string::npos);                      // original kept
  EXPECT_NE(text.find("2024-01-10 (DEP) I-PAYCHECK"), std::string::npos);
  EXPECT_NE(text.find("2024-02-29"), std::string::npos);
  EXPECT_NE(text.find("categories:uncategorized"), std::string::npos);
}

TEST_F(ExportTest, JournalIsReadByLedgerToo) {
  if (!haveCommand("ledger")) GTEST_SKIP() << "ledger is not installed";
  write("24CHECK.DAT", sample());
  const auto out = runCommand(exporter() + " " + file("24CHECK.DAT") + " > " + file("out.journal"));
  ASSERT_EQ(out.status, 0) << out.out;
  const auto l = runCommand("ledger -f " + file("out.journal") + " bal");
  EXPECT_EQ(l.status, 0) << l.out;
}

// The first number in a report's output ("$-45.20", "1,188.66", "0").
double firstAmount(const std::string& text) {
  // A minus may stand before or after the dollar sign, so each place has its own group: "-$45.20"
  // and "$-45.20" both give -45.20. Commas are taken out because stod would stop at one and read
  // "1,188.66" as 1. Text without a number gives NAN, which fails EXPECT_NEAR.
  std::smatch m;
  if (!std::regex_search(text, m, std::regex(R"((-?)\$?(-?[0-9][0-9,]*(?:\.[0-9]+)?))"))) return NAN;
  std::string digits = m[1].str() + m[2].str();
  digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
  return std::stod(digits);
}

// The cleared balance of the account is the BANK BALANCE the register shows for the file: the
// opening amount, marked or not, and the reconciled transactions.
TEST_F(ExportTest, ClearedBalanceIsTheRegistersBankBalance) {
  if (!haveCommand("hledger")) GTEST_SKIP() << "hledger is not installed";
  const std::string mark(1, kReconciledMark);
  // The resize pads or cuts the text to exactly 27 characters, so the mark or the blank after it
  // is always at index 27.
  auto payee = [&](const std::string& text, bool reconciled) {
    std::string p = text;
    p.resize(27, ' ');
    return p + (reconciled ? mark : " ");
  };
  // Three of the five are marked. With an opening of 1000.00 the cleared balance is 1000.00 -
  // 45.20 + 233.86 + 12.50 = 1201.16; the unmarked 1500.00 and 80.00 stay out of it.
  const std::vector<TransactionRecord> activity{
      {105, 101, 45.20, payee("A-FOOD MART", true), 0}, {110, 0, 1500.00, payee("I-PAYCHECK", false), 0},
      {115, 0, 233.86, payee("I-REFUND", true), 0},     {120, 102, 80.00, payee("U-POWER", false), 0},
      {125, -5, 12.50, payee("A-RETURN", true), 0},
  };
  const struct {
    const char* what;
    std::vector<TransactionRecord> opening;  // empty: a file of no records
    bool withActivity;
  } cases[] = {
      {"opening entry not marked", {{101, 0, 1000.00, "", 0}}, true},
      {"opening entry marked", {{101, 0, 1000.00, payee("OPENING", true), 0}}, true},
      {"overdrawn at the opening", {{101, 0, -250.00, payee("CARRIED OVER", false), 0}}, true},
      {"the opening entry alone", {{101, 0, 500.00, "", 0}}, false},
      {"a file of no records", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TransactionRecord> recs = c.opening;
    if (c.withActivity) recs.insert(recs.end(), activity.begin(), activity.end());
    // write() needs a first record to start the balances from, so the case of no records makes an
    // empty file by hand.
    const std::string path = recs.empty() ? file("26BANK.DAT") : write("26BANK.DAT", recs);
    if (recs.empty()) std::ofstream(path, std::ios::binary).close();
    ASSERT_EQ(runCommand(exporter() + " " + path + " > " + file("bank.journal")).status, 0);

    test::TestMachine t;
    ExportInput in;
    // An empty string means the file was loaded; otherwise the text is the error. The ledger below
    // is filled from the same file as the journal, so a difference comes from the export and not
    // from the data.
    ASSERT_EQ(loadForExport(path, std::nullopt, in), "");
    Ledger ledger(t.dos);
    ledger.holdInMemory(in.trc, in.records - 1, "C:", "26BANK");
    const double bank = ledger.bankBalance();

    // -C counts cleared transactions only, -N drops the total line, and -E keeps an account whose
    // balance is zero. Without -E a zero balance would print no amount and firstAmount would
    // return NAN.
    const auto h = runCommand("hledger -f " + file("bank.journal") + " bal -C -E -N assets:checking -O csv");
    ASSERT_EQ(h.status, 0) << h.out;
    EXPECT_NEAR(firstAmount(h.out), bank, 0.005) << h.out;
    if (haveCommand("ledger")) {
      const auto l =
          runCommand("ledger -f " + file("bank.journal") + " bal --cleared --empty --flat --no-total assets:checking");
      ASSERT_EQ(l.status, 0) << l.out;
      EXPECT_NEAR(firstAmount(l.out), bank, 0.005) << l.out;
    }
  }
}

TEST_F(ExportTest, BrokenBalanceIsExportedAsStoredAndHledgerRejectsThatRecord) {
  auto recs = sample();
  for (size_t i = 1; i < recs.size(); ++i) recs[i].balance = 0;
  double b = recs[0].amount;
  recs[0].balance = b;
  for (size_t i = 1; i < recs.size(); ++i) {
    b = recs[i].checkNo <= 0 ? b + recs[i].amount : b - recs[i].amount;
    recs[i].balance = b;
  }
  recs[4].balance += 1.00;  // record 5 is wrong, and so every later one is off from it
  // Moving every later balance by the same 1.00 keeps each of them right against the one before
  // it. Only the step to record 5 is broken: 2374.80 + 10.00 is 2384.80, but 2385.80 is stored.
  for (size_t i = 5; i < recs.size(); ++i) recs[i].balance += 1.00;
  // The false keeps write() from computing the balances again, which would repair the broken one.
  write("24CHECK.DAT", recs, false);
  const auto out = runCommand(exporter() + " " + file("24CHECK.DAT") + " 2>" + file("err") + " >" + file("out.journal"));
  EXPECT_EQ(out.status, 0);
  std::ifstream e(file("err"));
  std::string warning((std::istreambuf_iterator<char>(e)), {});
  EXPECT_NE(warning.find("record 5 breaks the running balance"), std::string::npos) << warning;
  // The skip comes this late so that the warning is checked even where hledger is missing.
  if (!haveCommand("hledger")) GTEST_SKIP() << "hledger is not installed";
  const auto check = runCommand("hledger -f " + file("out.journal") + " check");
  EXPECT_NE(check.status, 0);
  EXPECT_NE(check.out.find("A-REFUND"), std::string::npos) << check.out;
}

// Keeps only the totals block of a report part.
class TotalsOnly final : public ReportLayout {
 public:
  void partHeader(ReportPartKind) override {}
  void categoryHeading(const std::string&) override {}
  void detailLine(int) override {}
  void categoryTotal(double) override {}
  // The other callbacks are empty because only these two sums are needed. They are kept as given,
  // and a second totals block would replace the first.
  void totalsBlock(double inc, double exp) override {
    income = inc;
    expenses = exp;
  }
  void endLine(ReportPartKind) override {}
  void partSeparator() override {}
  double income = 0, expenses = 0;
};

TEST_F(ExportTest, ThousandTransactionsCheckAndCategoryBalancesMatchTheReport) {
  if (!haveCommand("hledger")) GTEST_SKIP() << "hledger is not installed";
  std::vector<TransactionRecord> recs{{101, 0, 5000.00, "OPENING", 0}};
  const char* codes[] = {"A-", "B-", "C-", "I-"};
  for (int i = 1; i <= 1000; ++i) {
    // The thousand entries are spread evenly over the year in rising date order, so no balance is
    // left unasserted. Entry 84 gives 83 * 12 = 996: month 1, day 1 + 27 = 28. Entry 85 gives
    // 1008: month 2, day 1. Days end at 28, so every date exists in any year.
    const int month = 1 + (i - 1) * 12 / 1000, day = 1 + ((i - 1) * 12 % 1000) * 28 / 1000;
    // Every seventh entry is a deposit. As 7 and 4 have no common factor, the deposits fall on all
    // four codes, and each category holds both income and expenses.
    const int cn = (i % 7 == 0) ? 0 : 1000 + i;
    recs.push_back({static_cast<int16_t>(month * 100 + day), cn, (i % 13) * 7.25 + 0.10,
                    std::string(codes[i % 4]) + "PAYEE " + std::to_string(i), 0});
  }
  write("26BIG.DAT", recs);
  ASSERT_EQ(runCommand(exporter() + " " + file("26BIG.DAT") + " > " + file("big.journal")).status, 0);
  const auto check = runCommand("hledger -f " + file("big.journal") + " check");
  ASSERT_EQ(check.status, 0) << check.out;

  // What the report computes for each category code over the whole year, from the same file
  // as the program loads it: its part's TOTAL less twice its INCOME is expenses less income,
  // which the category's journal account must hold.
  test::TestMachine t;
  ExportInput in;
  ASSERT_EQ(loadForExport(file("26BIG.DAT"), std::nullopt, in), "");
  Ledger ledger(t.dos);
  ledger.holdInMemory(in.trc, in.records - 1, "C:", "26BIG");
  for (const char* code : codes) {
    CategoryTable cat;
    cat.clear();
    cat.setMainLine(1, std::string(code) + "CATEGORY");
    cat.mainCategoryCount = 1;
    Report::State st;
    st.categoryChoice = CategoryChoice::Main;
    st.reportForm = ReportForm::Short;
    st.epsonAnswer = EpsonAnswer::No;
    st.reportPeriodStart = 101;
    st.reportPeriodEnd = 1231;
    TotalsOnly totals;
    runReportBody(t.m, st, ledger, cat, totals);
    // An expense raises the category's journal account and a deposit lowers it, so expenses of 30
    // and income of 10 must show there as 20.
    const double reportBalance = totals.expenses - totals.income;

    const auto bal = runCommand("hledger -f " + file("big.journal") +
                                " bal -N --flat --no-elide categories:" + std::string(code, 1) + "- -O csv");
    ASSERT_EQ(bal.status, 0) << bal.out;
    const auto dollar = bal.out.find('$');
    ASSERT_NE(dollar, std::string::npos) << bal.out;
    std::string num;
    // The minus sign follows the dollar sign in this output, as in "$-45.20", so reading on from
    // the dollar keeps it. Thousands commas are skipped, and the closing quote of the CSV field
    // ends the number.
    for (size_t p = dollar + 1; p < bal.out.size() && (std::isdigit(static_cast<unsigned char>(bal.out[p])) ||
                                                       bal.out[p] == '.' || bal.out[p] == '-' || bal.out[p] == ',');
         ++p)
      if (bal.out[p] != ',') num += bal.out[p];
    EXPECT_NEAR(std::stod(num), reportBalance, 0.005) << code << "\n" << bal.out;
  }
}

TEST_F(ExportTest, RecordsOutOfDateOrderKeepTheAssertionsThatStillHold) {
  // Entered as 1/5, 1/20, 1/10: neither the 1/20 nor the 1/10 balance holds in date order.
  std::vector<TransactionRecord> recs{{101, 0, 100.00, "", 0},
                                      {105, 1, 10.00, "A-ONE", 0},
                                      {120, 2, 20.00, "A-TWO", 0},
                                      {110, 3, 30.00, "A-THREE", 0},
                                      {125, 4, 5.00, "A-FOUR", 0}};
  write("24ORDER.DAT", recs);
  ExportInput in;
  ASSERT_EQ(loadForExport(file("24ORDER.DAT"), std::nullopt, in), "");
  // The stored balances are 100, 90, 70, 40 and 35 in the order of entry. By date the 1/10 entry
  // comes before 1/20, so the running sums are 100, 90, 60, 40 and 35: 1/10 has 40 stored against
  // 60, 1/20 has 70 against 40. By 1/25 all entries are in, and 35 holds again.
  EXPECT_EQ(assertableBalances(in), (std::vector<bool>{true, true, false, false, true}));
  const auto out = runCommand(exporter() + " " + file("24ORDER.DAT") + " 2>" + file("err") + " >" + file("o.journal"));
  ASSERT_EQ(out.status, 0);
  std::ifstream e(file("err"));
  std::string warning((std::istreambuf_iterator<char>(e)), {});
  EXPECT_NE(warning.find("not in date order; 2 balances are left unasserted"), std::string::npos) << warning;
  if (!haveCommand("hledger")) GTEST_SKIP() << "hledger is not installed";
  const auto check = runCommand("hledger -f " + file("o.journal") + " check");
  EXPECT_EQ(check.status, 0) << check.out;
}

TEST_F(ExportTest, CsvReadsBackFieldByField) {
  write("24CHECK.DAT", sample());
  const auto out = runCommand(exporter() + " --format csv " + file("24CHECK.DAT"));
  ASSERT_EQ(out.status, 0) << out.out;

  // A small RFC 4180 reader: quoted fields, doubled quotes, CR LF records.
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  bool quoted = false;
  for (size_t i = 0; i < out.out.size(); ++i) {
    const char c = out.out[i];
    if (quoted) {
      // A doubled quote inside a quoted field stands for one quote, so the second is jumped over.
      // This test must come before the one for a closing quote, or the field would end at the
      // first of the pair.
      if (c == '"' && i + 1 < out.out.size() && out.out[i + 1] == '"') field += '"', ++i;
      else if (c == '"') quoted = false;
      else field += c;
    } else if (c == '"') quoted = true;
    else if (c == ',') rows.back().push_back(field), field.clear();
    else if (c == '\r' && i + 1 < out.out.size() && out.out[i + 1] == '\n') {
      rows.back().push_back(field), field.clear();
      rows.emplace_back();
      ++i;
    } else field += c;
  }
  // The CR LF of the last record has opened one more row, which is empty. What remains is the
  // header and the seven records.
  rows.pop_back();
  ASSERT_EQ(rows.size(), 8u);
  const std::vector<std::string> header{"number", "date",     "check",      "deposit", "amount",
                                        "payee",  "category", "reconciled", "balance"};
  EXPECT_EQ(rows[0], header);
  // Numbers count from 0 for the opening entry, while the warnings and errors on stderr count
  // records from 1. Amounts carry no direction: the deposit column tells it, and -5 is a deposit.
  // Text that does not begin with a code, as in row 5, leaves the category empty.
  const std::vector<std::vector<std::string>> want{
      {"0", "2024-01-01", "0", "yes", "1000.00", "", "", "no", "1000.00"},
      {"1", "2024-01-05", "101", "no", "45.20", "A-FOOD MART", "A-", "no", "954.80"},
      {"2", "2024-01-10", "0", "yes", "1500.00", "I-PAYCHECK", "I-", "no", "2454.80"},
      {"3", "2024-01-12", "102", "no", "80.00", "U-POWER; CO|OP", "U-", "yes", "2374.80"},
      {"4", "2024-01-15", "-5", "yes", "10.00", "A-REFUND", "A-", "no", "2384.80"},
      {"5", "2024-01-20", "103", "no", "19.99", "NO CODE HERE", "", "no", "2364.81"},
      {"6", "2024-02-29", "104", "no", "5.00", "A-LEAP DAY", "A-", "no", "2359.81"},
  };
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(rows[i + 1], want[i]) << "row " << i + 1;
}

TEST_F(ExportTest, CategoryLinesBecomeCommentsAndCenturyIsChosen) {
  write("26CHECK.DAT", sample(false));
  std::ofstream cf(file("1.CF1"), std::ios::binary);
  for (const char* line : {"A-FOOD AND HOUSEHOLD", "I-INCOME"}) {
    std::string l(line);
    l.resize(36, ' ');
    cf << l << "\r\n";
  }
  // Closing writes out what the stream still buffers; the exporter would otherwise find a short or
  // empty file.
  cf.close();
  const auto out = runCommand(exporter() + " --categories " + file("1.CF1") + " --century 21 --account assets:bank " +
                              file("26CHECK.DAT"));
  ASSERT_EQ(out.status, 0) << out.out;
  EXPECT_NE(out.out.find("categories:A-    $45.20  ; A-FOOD AND HOUSEHOLD"), std::string::npos) << out.out;
  // Century 21 and the 26 of the file name make 2126.
  EXPECT_NE(out.out.find("2126-01-05"), std::string::npos);
  EXPECT_NE(out.out.find("assets:bank    $-45.20 = $954.80"), std::string::npos);
  write("26LEAP.DAT", sample(true));  // February 29 does not exist in 2026
  EXPECT_EQ(runCommand(exporter() + " " + file("26LEAP.DAT")).status, 1);
  EXPECT_EQ(runCommand(exporter() + " --century 20 " + file("24CHECK.DAT") + " >/dev/null").status, 1);
  EXPECT_EQ(fullYear(26, std::nullopt), 2026);
  EXPECT_EQ(fullYear(88, std::nullopt), 1988);
  EXPECT_EQ(fullYear(49, std::nullopt), 2049);
}

TEST_F(ExportTest, DamagedFilesAreRefusedAndNeverWritten) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  auto recs = sample();
  std::string good;
  for (auto& r : recs) {
    const auto b = packRecord(r);
    good.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  std::string nan = good;
  const double q = std::nan("");
  // The second record starts at byte 50, and its amount is the 8 bytes from offset 6 on. The other
  // bytes stay good, so only the amount can be the reason for the refusal.
  std::memcpy(nan.data() + 50 + 6, &q, 8);
  std::string badDate = good;
  const int16_t d = 1345;
  // The date is the first two bytes of a record, and byte 100 starts the third. 1345 reads as
  // month 13, day 45.
  std::memcpy(badDate.data() + 100, &d, 2);
  // 75 bytes are one record and a half. 1002 * 50 blanks are whole records but one too many;
  // blanks also make impossible dates, so the expected message shows that the count is checked
  // before the contents.
  const std::vector<Case> cases{
      {"partial record", good.substr(0, 75), "not a whole number of 50-byte records"},
      {"not a number", nan, "record 2 holds an impossible amount"},
      {"month 13", badDate, "record 3 holds the impossible date 1345"},
      {"too many records", std::string(1002 * 50, ' '), "more than 1001 records"},
  };
  for (const auto& c : cases) {
    {
      // The inner block closes the stream, so the bytes are on disk before the file's time is
      // noted. A later flush would change that time and look like a write by the exporter.
      std::ofstream f(file("24BAD.DAT"), std::ios::binary);
      f << c.bytes;
    }
    const auto before = fs::last_write_time(file("24BAD.DAT"));
    // Only stdout is thrown away, so the error text that reaches out.out comes from stderr.
    const auto out = runCommand(exporter() + " " + file("24BAD.DAT") + " >/dev/null");
    EXPECT_EQ(out.status, 1) << c.what;
    EXPECT_NE(out.out.find(c.message), std::string::npos) << c.what << ": " << out.out;
    EXPECT_EQ(fs::file_size(file("24BAD.DAT")), c.bytes.size()) << c.what;
    EXPECT_EQ(fs::last_write_time(file("24BAD.DAT")), before) << c.what;
  }
  EXPECT_EQ(runCommand(exporter() + " " + file("NOFILE.DAT")).status, 1);
  EXPECT_FALSE(fs::exists(file("NOFILE.DAT")));  // the reader must not create it
  // The data file is still a damaged one, so status 2 instead of 1 shows that the format is
  // refused before the file matters.
  EXPECT_EQ(runCommand(exporter() + " --format xml " + file("24BAD.DAT")).status, 2);
}

// A value option's value may also follow an equals sign, as GNU commands take it; a flag given
// a value, or a value option given none, is a usage error.
TEST_F(ExportTest, OptionValuesMayFollowAnEqualsSign) {
  write("26CHECK.DAT", sample(false));
  std::ofstream(file("1.CF1"), std::ios::binary) << "A-FOOD AND HOUSEHOLD                \r\n";
  const auto spaced = runCommand(exporter() + " --categories " + file("1.CF1") + " --century 21 --account assets:bank " +
                                 file("26CHECK.DAT"));
  const auto joined = runCommand(exporter() + " --categories=" + file("1.CF1") + " --century=21 --account=assets:bank " +
                                 file("26CHECK.DAT"));
  ASSERT_EQ(joined.status, 0) << joined.out;
  EXPECT_NE(joined.out.find("; A-FOOD AND HOUSEHOLD"), std::string::npos) << joined.out;
  EXPECT_NE(joined.out.find("2126-01-05"), std::string::npos);
  EXPECT_NE(joined.out.find("assets:bank    $-45.20 = $954.80"), std::string::npos);
  // The whole output is compared, so the two spellings must agree in every line and not just in
  // those looked for above.
  EXPECT_EQ(joined.out, spaced.out);
  const auto csv = runCommand(exporter() + " --format=csv " + file("26CHECK.DAT"));
  EXPECT_EQ(csv.status, 0);
  EXPECT_EQ(csv.out, runCommand(exporter() + " --format csv " + file("26CHECK.DAT")).out);

  const struct {
    const char* args;  // "@" stands for the data file
    const char* message;
  } refused[] = {
      {"--format= @", "--format needs journal or csv"},
      {"--format=xml @", "unknown format xml"},
      {"--century= @", "--century needs a number such as 19 or 20"},
      {"--century=2x @", "--century needs a number such as 19 or 20"},
      {"--account= @", "--account needs a name without ';' or two blanks"},
      {"--categories= @", "--categories needs a file"},
      {"@ --century", "--century needs a number such as 19 or 20"},
      {"--help=yes", "--help takes no value"},
      {"--version= @", "--version takes no value"},
      {"--formats=csv @", "unknown option --formats=csv"},
  };
  for (const auto& c : refused) {
    std::string args = c.args;
    // Only the first '@' is replaced, and a row without one, such as --help=yes, runs with no data
    // file.
    if (const size_t at = args.find('@'); at != std::string::npos) args.replace(at, 1, file("26CHECK.DAT"));
    const auto out = runCommand(exporter() + " " + args);
    EXPECT_EQ(out.status, 2) << c.args;
    // An exact match: a refused command line prints this one line and no part of an export.
    EXPECT_EQ(out.out, std::string("kobr-export: ") + c.message + " (kobr-export --help explains)\n") << c.args;
  }
  // After "--" an argument is a file name, however it looks.
  const auto named = runCommand(exporter() + " -- --format=csv");
  // Status 1 and not 2: the argument was taken as the name of a file that does not exist, not as
  // an option.
  EXPECT_EQ(named.status, 1);
  EXPECT_NE(named.out.find("--format=csv"), std::string::npos) << named.out;
}

}  // namespace
}  // namespace kobr
