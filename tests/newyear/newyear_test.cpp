// kobr-newyear: the new file's records and balances, the names it takes and refuses, the
// lock kobr holds, the options, the command itself, and a kill at any moment of it.
#include "newyear/newyear.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "datafile/datafile.h"
#include "platform/drives.h"
#include "support/command.h"
#include "support/kill.h"
#include "support/machine_fixture.h"
#include "support/records.h"

namespace kobr::newyear {
namespace {

namespace fs = std::filesystem;
using kobr::test::haveCommand;
using kobr::test::runCommand;

std::string tool(const std::string& name) { return std::string(KOBR_TOOL_DIR) + "/" + name; }

std::vector<uint8_t> bytesOf(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), {});
}

std::vector<TransactionRecord> recordsOf(const fs::path& p) {
  const auto b = bytesOf(p);
  std::vector<TransactionRecord> r;
  for (size_t i = 0; i + kRecordSize <= b.size(); i += kRecordSize) r.push_back(unpackRecord(b.data() + i));
  return r;
}

long long cents(double amount) { return std::llround(amount * 100.0); }

// A payee as the register stores one it has ticked: the mark in its 28th character.
std::string ticked(const std::string& text) {
  std::string p = text;
  p.resize(static_cast<size_t>(kPayeeSize) - 1, ' ');
  return p + kReconciledMark;
}
std::string padded(const std::string& text) {
  std::string p = text;
  p.resize(static_cast<size_t>(kPayeeSize), ' ');
  return p;
}

const std::string kOpening = padded("OPENING BALANCE").substr(0, kPayeeSize - 1) + kReconciledMark;

struct Trc {
  int16_t date;
  int32_t checkNo;
  double amount;
  std::string payee;
};

// A year of 2026, not in date order: salary and interest, checks cleared and not, a December
// check still outstanding, a deposit on its way, a payee with a PC letter (0x82 is é), and
// one marked where F1 of an old release put the mark, right after the text.
const std::vector<Trc> kYear = {
    {105, 0, 2400.00, ticked("I-SALARY")},       // 1
    {103, 1001, 85.20, ticked("A-GROCER")},      // 2
    {1228, 1045, 120.00, padded("B-ELECTRIC")},  // 3 outstanding
    {215, 1002, 45.50, ticked("A-GROCER")},      // 4
    {1230, 0, 300.00, padded("I-GIFT")},         // 5 on its way
    {1115, 1040, 60.00, ticked("C-GAS")},        // 6
    {1228, 1044, 33.33, padded("D-PHARM\x82")},  // 7 outstanding, same date as 3
    {601, 1020, 500.00, padded("E-RENT\x02")},   // 8
    {1201, 1041, 75.00, padded("F-INSUR")},      // 9 outstanding
    {1231, 0, 12.34, ticked("I-INTEREST")},      // 10
};

class NewYearTest : public ::testing::Test {
 protected:
  // The opening entry and the transactions, each with the balance by the file's rule.
  fs::path write(const std::string& name, double opening, const std::vector<Trc>& trcs) {
    std::vector<TransactionRecord> recs{{101, 0, opening, "", opening}};
    double balance = opening;
    for (const Trc& t : trcs) {
      balance = balanceAfter(balance, t.checkNo, t.amount);
      recs.push_back({t.date, t.checkNo, t.amount, t.payee, balance});
    }
    const fs::path p = dir_ / name;
    const std::vector<uint8_t> bytes = kobr::test::packedRecords(recs);
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return p;
  }
  fs::path year(const std::string& name = "26CHECK.DAT") { return write(name, 1500.00, kYear); }

  // Every file of the directory and its bytes: what "nothing written" must leave.
  std::map<std::string, std::vector<uint8_t>> listing() const {
    std::map<std::string, std::vector<uint8_t>> m;
    for (const auto& e : fs::directory_iterator(dir_)) m[e.path().filename().string()] = bytesOf(e.path());
    return m;
  }

  struct Ran {
    int status;
    std::string out, err;
  };
  Ran run(NewYearRequest req) {
    std::ostringstream out, err;
    const int status = runNewYear(req, out, err);
    return {status, out.str(), err.str()};
  }
  Ran run(const fs::path& old, const std::string& newName = "") {
    NewYearRequest req;
    req.dataFile = old.string();
    req.newName = newName;
    return run(req);
  }

  kobr::test::TempDir tmp_;
  const fs::path dir_ = tmp_.path();
};

// The lines of the listing's table of what is carried over.
std::vector<std::string> carriedLines(const std::string& listing) {
  std::istringstream in(listing);
  std::vector<std::string> lines;
  std::string line;
  bool inTable = false;
  while (std::getline(in, line)) {
    if (line.rfind("OLD TRC#", 0) == 0) inTable = true;
    else if (line.empty()) inTable = false;
    else if (inTable) lines.push_back(line);
  }
  return lines;
}

TEST_F(NewYearTest, CarriesTheUnreconciledOverAtTheBankBalance) {
  const fs::path old = year();
  const auto before = bytesOf(old);
  const auto r = run(old);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(bytesOf(old), before);
  const auto got = recordsOf(dir_ / "27CHECK.DAT");
  // The bank balance 1500 + 2400 - 85.20 - 45.50 - 60 - 500 + 12.34, then the outstanding ones
  // in date order (3 before 7: the same date, file order), all on 1/1.
  const struct {
    int32_t checkNo;
    double amount;
    std::string payee;
    double balance;
  } want[] = {
      {0, 3221.64, kOpening, 3221.64},
      {1041, 75.00, padded("F-INSUR"), 3146.64},
      {1045, 120.00, padded("B-ELECTRIC"), 3026.64},
      {1044, 33.33, padded("D-PHARM\x82"), 2993.31},
      {0, 300.00, padded("I-GIFT"), 3293.31},
  };
  ASSERT_EQ(got.size(), std::size(want));
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i + 1));
    EXPECT_EQ(got[i].date, 101);
    EXPECT_EQ(got[i].checkNo, want[i].checkNo);
    EXPECT_EQ(cents(got[i].amount), cents(want[i].amount));
    EXPECT_EQ(got[i].payee, want[i].payee);
    EXPECT_EQ(cents(got[i].balance), cents(want[i].balance));
  }
  EXPECT_EQ(bytesOf(dir_ / "27CHECK.DAT").size(), 5u * kRecordSize);

  // Both files as the program reads them: the same YOUR BALANCE and BANK BALANCE, and what was
  // carried is the difference between them.
  Drives drives(dir_.string(), dir_.string(), dir_.string(), dir_.string());
  Dos dos(drives);
  Ledger was(dos), now(dos);
  ASSERT_EQ(was.openAsIs("C:", "26CHECK"), 0);
  ASSERT_EQ(now.openAsIs("C:", "27CHECK"), 0);
  EXPECT_EQ(was.trcCount(), 10);
  EXPECT_EQ(now.trcCount(), 4);
  EXPECT_EQ(cents(now.yourBalance()), cents(was.yourBalance()));
  EXPECT_EQ(cents(now.bankBalance()), cents(was.bankBalance()));
  EXPECT_EQ(cents(was.yourBalance()), 329331);
  EXPECT_EQ(cents(was.bankBalance()), 322164);
  long long carried = 0;
  for (int i = 1; i <= now.trcCount(); ++i)
    carried += isDeposit(now.trc().trcCheckNo[i]) ? cents(now.trc().trcAmount[i]) : -cents(now.trc().trcAmount[i]);
  EXPECT_EQ(carried, cents(was.yourBalance()) - cents(was.bankBalance()));
  was.close();
  now.close();

  // The listing: old number and date, check or deposit, amount, payee without the mark, new number.
  const auto lines = carriedLines(r.out);
  ASSERT_EQ(lines.size(), 4u) << r.out;
  EXPECT_EQ(lines[0], "       9  12/1/26        1041       75.00  F-INSUR                             1");
  EXPECT_EQ(lines[3], "       5  12/30/26    DEPOSIT      300.00  I-GIFT                              4");
  EXPECT_EQ(r.out.rfind("26CHECK.DAT (2026) -> 27CHECK.DAT (2027)\n", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("YOUR BALANCE         3293.31       3293.31\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("BANK BALANCE         3221.64       3221.64\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("27CHECK.DAT written: 4 transactions carried over\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "");

  // Every balance of both files holds as hledger recomputes it from the export.
  std::vector<fs::path> journals;
  for (const char* name : {"26CHECK.DAT", "27CHECK.DAT"}) {
    const fs::path j = dir_ / (std::string(name) + ".journal");
    const auto e = runCommand(tool("kobr-export") + " " + (dir_ / name).string() + " > " + j.string());
    ASSERT_EQ(e.status, 0) << name << "\n" << e.out;
    journals.push_back(j);
  }
  if (!haveCommand("hledger")) GTEST_SKIP() << "hledger is not installed: the journals were not checked";
  ASSERT_EQ(journals.size(), 2u);
  for (const fs::path& j : journals) {
    const auto check = runCommand("hledger -f " + j.string() + " check");
    EXPECT_EQ(check.status, 0) << j << "\n" << check.out;
  }
}

// The payee in the terminal's characters: UTF-8 or Latin-1 where the locale says so, else plain ASCII.
TEST_F(NewYearTest, ListsThePayeeInTheTerminalsCharacters) {
  const fs::path old = year();
  const char* was = std::getenv("LC_ALL");
  const std::string saved = was ? was : "";
  const struct {
    const char* locale;
    const char* shown;
  } cases[] = {{"C.UTF-8", "D-PHARM\xC3\xA9 "}, {"en_US.ISO-8859-1", "D-PHARM\xE9 "}, {"C", "D-PHARMe "}};
  int seen = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    ::setenv("LC_ALL", c.locale, 1);
    NewYearRequest req;
    req.dataFile = old.string();
    req.dryRun = true;
    const auto r = run(req);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = carriedLines(r.out);
    ASSERT_EQ(lines.size(), 4u) << r.out;
    EXPECT_NE(lines[2].find(c.shown), std::string::npos) << lines[2];
    // The column after it stays where it is: a character is one column, in any encoding.
    EXPECT_EQ(lines[2].substr(lines[2].size() - 10), "         3") << lines[2];
    ++seen;
  }
  if (was) ::setenv("LC_ALL", saved.c_str(), 1);
  else ::unsetenv("LC_ALL");
  EXPECT_EQ(seen, 3);
}

TEST_F(NewYearTest, NamesTheNewFile) {
  const struct {
    const char* what;
    const char* old;
    const char* newName;  // NEWNAME, "" for none
    const char* made;
  } cases[] = {
      {"the next year", "26CHECK.DAT", "", "27CHECK.DAT"},
      {"into the next century", "99HOME.DAT", "", "00HOME.DAT"},
      {"a lower-case old name", "26check.dat", "", "27CHECK.DAT"},
      {"a new name", "26CHECK.DAT", "27HOME", "27HOME.DAT"},
      {"a new name with .DAT", "26CHECK.DAT", "27HOME.DAT", "27HOME.DAT"},
      {"a new name in lower case", "26CHECK.DAT", "27home.dat", "27HOME.DAT"},
  };
  int seen = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    write(c.old, 250.00, {{1230, 7, 20.00, padded("A-LATE")}, {1215, 6, 10.00, ticked("A-PAID")}});
    auto want = listing();
    const auto r = run(dir_ / c.old, c.newName);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");  // every new name here begins with the new year's digits
    want[c.made] = bytesOf(dir_ / c.made);
    EXPECT_EQ(listing(), want);
    const auto recs = recordsOf(dir_ / c.made);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(cents(recs[0].amount), 24000);
    EXPECT_EQ(recs[1].checkNo, 7);
    ++seen;
  }
  EXPECT_EQ(seen, 6);
}

TEST_F(NewYearTest, RefusesANameWritingNothing) {
  const struct {
    const char* what;
    const char* old;      // the file there is ("" none)
    const char* given;    // the data file named
    const char* newName;  // NEWNAME, "" for none
    const char* present;  // another file there beforehand ("" none)
    const char* message;
  } cases[] = {
      {"no year digits", "CHECK.DAT", "CHECK.DAT", "", "", "the year cannot be read from its name"},
      {"one year digit", "9CHECK.DAT", "9CHECK.DAT", "", "", "the year cannot be read from its name"},
      {"no year digits, a new name given", "CHECK.DAT", "CHECK.DAT", "27CHECK", "", "the year cannot be read from its name"},
      {"the new file there", "26CHECK.DAT", "26CHECK.DAT", "", "27CHECK.DAT", "27CHECK.DAT exists already"},
      {"the new file there in lower case", "26CHECK.DAT", "26CHECK.DAT", "", "27check.dat", "exists already"},
      {"the new name there in another spelling", "26CHECK.DAT", "26CHECK.DAT", "27HOME", "27Home.Dat", "exists already"},
      {"the old name as the new", "26CHECK.DAT", "26CHECK.DAT", "26check", "", "exists already"},
      {"a new name with a directory", "26CHECK.DAT", "26CHECK.DAT", "sub/27CHECK", "", "without a directory"},
      {"a new name of another extension", "26CHECK.DAT", "26CHECK.DAT", "27CHECK.TXT", "", "not a data file name"},
      {"the scratch file's name", "26CHECK.DAT", "26CHECK.DAT", "TEMP", "", "scratch file"},
      {"the old file missing", "", "26CHECK.DAT", "", "", "no such data file"},
      {"not a data file name", "26CHECK.TXT", "26CHECK.TXT", "", "", "not a data file name"},
  };
  int seen = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    if (*c.old) write(c.old, 250.00, {{1230, 7, 20.00, padded("A-LATE")}});
    if (*c.present) write(c.present, 1.00, {});
    const auto before = listing();
    const auto r = run(dir_ / c.given, c.newName);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(listing(), before);
    ++seen;
  }
  EXPECT_EQ(seen, 12);
}

// A new name without the new year's digits is taken, but kobr would show it under another year.
TEST_F(NewYearTest, WarnsOfANewNameWithoutTheNewYear) {
  const auto r = run(year(), "HOME");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir_ / "HOME.DAT"));
  EXPECT_NE(r.err.find("HOME.DAT will not be shown as of 2027"), std::string::npos) << r.err;
}

TEST_F(NewYearTest, RefusesADamagedFile) {
  const struct {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"a torn record", std::string(75, '\0'), "not a whole number of records"},
      {"an impossible amount",
       [] {
         const auto b = packRecord({101, 0, INFINITY, "", 0});
         return std::string(b.begin(), b.end());
       }(),
       "record 1 holds an impossible amount"},
  };
  int seen = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(dir_ / "26CHECK.DAT", std::ios::binary) << c.bytes;
    const auto before = listing();
    const auto r = run(dir_ / "26CHECK.DAT");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(listing(), before);
    ++seen;
  }
  EXPECT_EQ(seen, 2);
}

TEST_F(NewYearTest, RefusesWhileKobrHasTheFileOpen) {
  const fs::path old = year();
  const auto before = listing();
  // The program holds its data file through the record-access file for the whole session.
  Drives drives(dir_.string(), dir_.string(), dir_.string(), dir_.string());
  Dos dos(drives);
  DataFile open(dos);
  ASSERT_EQ(open.open("C:26CHECK.DAT"), 0);
  const auto r = run(old);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("26CHECK.DAT is in use (open in kobr?): close it there first; nothing written"), std::string::npos)
      << r.err;
  EXPECT_EQ(listing(), before);
  open.close();
  EXPECT_EQ(run(old).status, 0);
  EXPECT_TRUE(fs::exists(dir_ / "27CHECK.DAT"));
}

TEST_F(NewYearTest, BalanceOnlyCarriesNothing) {
  const fs::path old = year();
  const auto before = bytesOf(old);
  NewYearRequest req;
  req.dataFile = old.string();
  req.balanceOnly = true;
  const auto r = run(req);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(bytesOf(old), before);
  const auto got = recordsOf(dir_ / "27CHECK.DAT");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].date, 101);
  EXPECT_EQ(got[0].checkNo, 0);
  EXPECT_EQ(cents(got[0].amount), 329331);  // the old YOUR BALANCE
  EXPECT_EQ(cents(got[0].balance), 329331);
  EXPECT_EQ(got[0].payee, kOpening);
  EXPECT_EQ(carriedLines(r.out).size(), 0u);
  EXPECT_NE(r.out.find("balance only"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("27CHECK.DAT written: the opening balance only"), std::string::npos) << r.out;
}

// More than half of the transactions not reconciled is a file nobody reconciled: carrying
// them all would start the new year with the old one's muddle.
TEST_F(NewYearTest, RefusesToCarryOverMoreThanHalf) {
  const struct {
    int total, open;
    bool refused;
  } cases[] = {{5, 3, true}, {4, 2, false}, {1, 1, true}, {0, 0, false}, {60, 41, true}};
  int refused = 0, written = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.open) + " of " + std::to_string(c.total));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::vector<Trc> trcs;
    for (int i = 0; i < c.total; ++i)
      trcs.push_back({static_cast<int16_t>(201 + i % 28), 100 + i, 1.00, i < c.open ? padded("A-X") : ticked("A-X")});
    const fs::path old = write("26CHECK.DAT", 100.00, trcs);
    const auto before = listing();
    const auto r = run(old);
    const std::string count = std::to_string(c.open) + " of " + std::to_string(c.total) + " transaction" +
                              (c.total == 1 ? " is" : "s are") + " not reconciled";
    EXPECT_EQ(r.status, c.refused ? 1 : 0) << r.err;
    EXPECT_EQ(r.err.find(count) != std::string::npos, c.refused) << r.err;
    EXPECT_EQ(r.err.find("--balance-only") != std::string::npos, c.refused) << r.err;
    EXPECT_EQ(r.err.find("kobr-reconcile") != std::string::npos, c.refused) << r.err;
    EXPECT_EQ(listing() == before, c.refused);
    EXPECT_EQ(recordsOf(dir_ / "27CHECK.DAT").size(), c.refused ? 0u : static_cast<size_t>(c.open) + 1);
    ++(c.refused ? refused : written);
  }
  EXPECT_EQ(refused, 3);
  EXPECT_EQ(written, 2);
}

TEST_F(NewYearTest, DryRunListsTheSameAndWritesNothing) {
  const fs::path old = year();
  const auto before = listing();
  NewYearRequest req;
  req.dataFile = old.string();
  req.dryRun = true;
  const auto dry = run(req);
  ASSERT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(listing(), before);
  EXPECT_NE(dry.out.find("dry run: nothing written\n"), std::string::npos) << dry.out;
  EXPECT_EQ(dry.out.find("written:"), std::string::npos) << dry.out;
  const auto wet = run(old);
  ASSERT_EQ(wet.status, 0) << wet.err;
  EXPECT_EQ(carriedLines(dry.out).size(), 4u);
  EXPECT_EQ(carriedLines(dry.out), carriedLines(wet.out));
  // All but the last line are the same.
  EXPECT_EQ(dry.out.substr(0, dry.out.rfind("dry run")), wet.out.substr(0, wet.out.rfind("27CHECK.DAT written")));
}

// The command itself: its exit status, its help and version, its usage errors.
TEST_F(NewYearTest, TheCommand) {
  const fs::path old = year();
  const std::string cmd = tool("kobr-newyear");
  const auto first = runCommand(cmd + " " + old.string());
  EXPECT_EQ(first.status, 0) << first.out;
  EXPECT_NE(first.out.find("27CHECK.DAT written: 4 transactions carried over"), std::string::npos) << first.out;
  const auto made = bytesOf(dir_ / "27CHECK.DAT");
  EXPECT_EQ(made.size(), 5u * kRecordSize);
  const auto again = runCommand(cmd + " " + old.string());
  EXPECT_EQ(again.status, 1) << again.out;
  EXPECT_NE(again.out.find("exists already"), std::string::npos) << again.out;
  EXPECT_EQ(bytesOf(dir_ / "27CHECK.DAT"), made);

  const auto help = runCommand(cmd + " --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: kobr-newyear", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("The manual:\n  man"), std::string::npos) << help.out;
  const auto version = runCommand(cmd + " --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("kobr-newyear (K.O.B.R.) Rel ", 0), 0u) << version.out;

  const auto before = listing();
  const std::string o = old.string();
  const struct {
    std::string args;
    const char* message;
  } usage[] = {
      {"", "no data file given"},
      {"--frobnicate " + o, "unknown option --frobnicate"},
      {"--century 2x " + o, "--century needs a number"},
      {"--century 123 " + o, "--century needs a number"},
      {o + " --century", "--century needs a number"},
      {"--dry-run=yes " + o, "--dry-run takes no value"},
      {o + " 28CHECK 29CHECK", "too many arguments"},
  };
  int seen = 0;
  for (const auto& u : usage) {
    SCOPED_TRACE(u.args);
    const auto r = runCommand(cmd + " " + u.args);
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find(u.message), std::string::npos) << r.out;
    ++seen;
  }
  EXPECT_EQ(seen, 7);
  EXPECT_EQ(listing(), before);
  // --century names the years the listing shows.
  const auto c = runCommand(cmd + " --dry-run --century=19 " + o + " 28CHECK");
  EXPECT_EQ(c.status, 0) << c.out;
  EXPECT_NE(c.out.find("26CHECK.DAT (1926) -> 28CHECK.DAT (1927)"), std::string::npos) << c.out;
}

// A child runs the command and is killed with SIGKILL at each of its file calls in turn: the old
// file must stay as it was and the new one be absent or whole, and the command run again must
// end where one never interrupted ends.
TEST_F(NewYearTest, KilledAtEveryFileCallLeavesNoFileOrTheWholeOne) {
  const fs::path old = year(), made = dir_ / "27CHECK.DAT";
  const auto oldBytes = bytesOf(old);
  NewYearRequest req;
  req.dataFile = old.string();
  std::vector<std::string> calls;  // the file calls of an uninterrupted run
  NewYearRequest counted = req;
  counted.prepare = [&](Dos& dos) {
    dos.setFaultHook([&](int, const char* op) {
      calls.push_back(op);
      return 0;
    });
  };
  ASSERT_EQ(run(counted).status, 0);
  const auto newBytes = bytesOf(made);
  ASSERT_EQ(newBytes.size(), 5u * kRecordSize);
  auto clear = [&] {
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path() != old) fs::remove(e.path());  // the new file, and any scratch file a kill left
  };

  int sawNone = 0, sawWhole = 0;
  const int kills = kobr::test::killAtEveryFileCall(
      clear,
      [&](const kobr::test::FileLayerHook& hook) {
        NewYearRequest child = req;
        child.prepare = hook;
        std::ostringstream o, e;
        return runNewYear(child, o, e);
      },
      [&](int stopAt, bool stopped) {
        const std::string at = "killed at file call " + std::to_string(stopAt);
        EXPECT_EQ(bytesOf(old), oldBytes) << at;
        const bool there = fs::exists(made);
        EXPECT_TRUE(!there || bytesOf(made) == newBytes) << at << ": " << bytesOf(made).size() << " bytes";
        if (stopped) ++(there ? sawWhole : sawNone);
        // Whatever was left, the command again ends with the whole new file.
        const auto r = run(req);
        EXPECT_EQ(r.status, there ? 1 : 0) << at << "\n" << r.err;
        EXPECT_EQ(r.err.find("exists already") != std::string::npos, there) << at << "\n" << r.err;
        EXPECT_EQ(bytesOf(made), newBytes) << at;
        EXPECT_EQ(bytesOf(old), oldBytes) << at;
      });
  EXPECT_GT(sawNone, 3);
  EXPECT_GT(sawWhole, 0);
  EXPECT_EQ(sawNone + sawWhole, kills);
  EXPECT_EQ(kills, static_cast<int>(calls.size()));
  std::string names;
  for (const std::string& c : calls) names += " " + c;
  std::cout << "kobr-newyear killed at " << kills << " file calls (" << names.substr(1) << "): " << sawNone
            << " left no new file, " << sawWhole << " the whole new one\n";
}

}  // namespace
}  // namespace kobr::newyear
