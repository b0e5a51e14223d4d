// kobr-import stores what the bank said: its dates, every transaction it lists once, each
// check once however late it clears, one account, and the text as the bank wrote it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <sstream>

#include <string>
#include <vector>

#include "import/import_fixture.h"

namespace kobr::import {
namespace {

using namespace kobr::import::test;

// An OFX 1 statement of one checking account with the transactions given (SGML, unclosed
// leaf elements, as banks send it).
std::string ofx1(const std::string& transactions, const std::string& account = "000111222",
                 const std::string& header = "ENCODING:USASCII\r\nCHARSET:1252\r\n") {
  return "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\n" + header +
         "COMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n"
         "<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS><DTSERVER>20260201120000"
         "<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1>\r\n"
         "<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>\r\n"
         "<STMTRS><CURDEF>USD<BANKACCTFROM><BANKID>123456789<ACCTID>" +
         account +
         "<ACCTTYPE>CHECKING</BANKACCTFROM>\r\n"
         "<BANKTRANLIST><DTSTART>20260101<DTEND>20260131\r\n" +
         transactions +
         "</BANKTRANLIST><LEDGERBAL><BALAMT>0.00<DTASOF>20260131</LEDGERBAL></STMTRS></STMTTRNRS></BANKMSGSRSV1>"
         "</OFX>\r\n";
}

std::string trn(const std::string& type, const std::string& posted, const std::string& amount, const std::string& fitid,
                const std::string& name, const std::string& checkNum = "") {
  return "<STMTTRN><TRNTYPE>" + type + "<DTPOSTED>" + posted + "<TRNAMT>" + amount + "<FITID>" + fitid +
         (checkNum.empty() ? "" : "<CHECKNUM>" + checkNum) + "<NAME>" + name + "</STMTTRN>\r\n";
}

// The bank's posting date is the date it wrote, whatever the zone beside it or the machine's.
TEST_F(ImportTest, DatesAreTheDatesTheBankWrote) {
  const fs::path st = text("zones.ofx", ofx1(trn("DEBIT", "20251231230000.000[-5:EST]", "-1.00", "Z1", "Last year") +
                                             trn("DEBIT", "20260101003000.000[+9:JST]", "-2.00", "Z2", "New year") +
                                             trn("DEBIT", "20260105080000.000[+10:AEST]", "-3.00", "Z3", "Morning") +
                                             trn("DEBIT", "20260131230000.000[-5:EST]", "-4.00", "Z4", "Month end") +
                                             trn("DEBIT", "20261231200000[-8:PST]", "-5.00", "Z5", "Year end") +
                                             trn("DEBIT", "20270101000000[0:GMT]", "-6.00", "Z6", "Next year")));
  for (const char* tz : {"UTC0", "EST5EDT", "AEST-10", "<+14>-14", "<-12>12"}) {
    const fs::path dat = fresh();
    fs::remove(dir_ / "26CHECK.IMP");
    const auto r = runCommand(std::string("TZ='") + tz + "' " + importer() + " " + dat.string() + " " + st.string());
    ASSERT_EQ(r.status, 0) << tz << "\n" << r.out;
    const auto recs = recordsOf(dat);
    ASSERT_EQ(recs.size(), 5u) << tz << "\n" << r.out;
    const int16_t want[] = {101, 105, 131, 1231};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(recs[i + 1].date, want[i]) << tz << " #" << i + 1;
    EXPECT_NE(r.out.find("zones.ofx:15        12/31/25"), std::string::npos) << tz << "\n" << r.out;
    EXPECT_NE(r.out.find("1/1/27"), std::string::npos) << tz << "\n" << r.out;
  }
}

TEST_F(ImportTest, LinesWithDifferentFitidsAreDifferentTransactions) {
  const fs::path dat = fresh();
  // Two coffees of the same amount two days apart, and two transfers on one day; the first
  // statement was downloaded after the first of each.
  const std::string c1 = trn("DEBIT", "20260105", "-3.50", "C1", "Corner Coffee"),
                    c2 = trn("DEBIT", "20260107", "-3.50", "C2", "Corner Coffee"),
                    t1 = trn("XFER", "20260110", "-100.00", "T1", "Transfer to savings"),
                    t2 = trn("XFER", "20260110", "-100.00", "T2", "Transfer to savings");
  const fs::path early = text("early.ofx", ofx1(c1 + t1)), st = text("month.ofx", ofx1(c1 + c2 + t1 + t2));
  ASSERT_EQ(run(dat.string() + " " + early.string()).status, 0);
  const auto r = run(dat.string() + " " + st.string());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(recordsOf(dat).size(), 5u) << r.out;
  EXPECT_NE(r.out.find("2 added, now 4 transactions"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("duplicate of"), std::string::npos) << r.out;
  const auto once = bytesOf(dat);
  // Every one of them is remembered: the next import of the same statement adds nothing.
  const auto again = run(dat.string() + " " + st.string());
  EXPECT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(bytesOf(dat), once) << again.out;
  for (const char* id : {"C1", "C2", "T1", "T2"})
    EXPECT_NE(again.out.find(std::string("imported before (FITID ") + id + ")"), std::string::npos) << again.out;
  // Lines of one statement with different FITIDs are all added.
  const fs::path other = fresh("26ONE.DAT");
  const auto all = run(other.string() + " " + st.string());
  EXPECT_NE(all.out.find("4 added, now 4 transactions"), std::string::npos) << all.out;

  // A transaction typed in the register (it has no FITID) is the bank's line of the same
  // amount within three days; a second line of another FITID is a transaction of its own.
  const fs::path typed = write("26TYPED.DAT", {{101, 0, 100, "", 100}, {106, 1, 3.50, "FOOD-COFFEE", 96.50}});
  const auto t = run(typed.string() + " " + st.string());
  ASSERT_EQ(t.status, 0) << t.out;
  EXPECT_NE(t.out.find("duplicate of 1"), std::string::npos) << t.out;
  EXPECT_EQ(recordsOf(typed).size(), 5u) << t.out;  // the typed coffee and three new lines
}

// FILE.IMP speaks for the transactions still in the file: a file made again, brought back
// from a backup, or with an imported transaction deleted takes those lines again.
TEST_F(ImportTest, AnIdCountsAsImportedOnlyWhileItsTransactionIsInTheFile) {
  const fs::path st = text("jan.ofx", ofx1(trn("CHECK", "20260105", "-45.20", "A1", "Food Mart", "1041") +
                                           trn("CREDIT", "20260110", "1500.00", "A2", "Acme payroll") +
                                           trn("DEBIT", "20260131", "-12.50", "A3", "Coffee")));
  const fs::path dat = fresh();
  ASSERT_EQ(run(dat.string() + " " + st.string()).status, 0);
  ASSERT_EQ(recordsOf(dat).size(), 4u);
  ASSERT_TRUE(fs::exists(dir_ / "26CHECK.IMP"));

  // The file as it was before the import (a restored backup, or deleted and made again).
  fresh();
  const auto back = run(dat.string() + " " + st.string());
  ASSERT_EQ(back.status, 0) << back.out;
  EXPECT_EQ(recordsOf(dat).size(), 4u) << back.out;
  EXPECT_NE(back.out.find("3 added"), std::string::npos) << back.out;
  EXPECT_NE(back.out.find("(FITID A2 imported before: that transaction is no longer in the file)"), std::string::npos)
      << back.out;

  // One transaction deleted in the register: only its line comes back.
  auto recs = recordsOf(dat);
  recs.erase(recs.begin() + 2);  // the payroll deposit
  recs[2].balance = 1000 - 45.20 - 12.50;
  write("26CHECK.DAT", recs);
  const auto one = run(dat.string() + " " + st.string());
  ASSERT_EQ(one.status, 0) << one.out;
  EXPECT_NE(one.out.find("1 added, now 3 transactions"), std::string::npos) << one.out;
  EXPECT_NE(one.out.find("imported before (FITID A1)"), std::string::npos) << one.out;

  // Moved by a date sort and edited in amount and payee: still the same transactions.
  recs = recordsOf(dat);
  ASSERT_EQ(recs.size(), 4u);
  std::swap(recs[1], recs[3]);
  recs[1].amount = 1600.00;  // the payroll, moved to the front and corrected
  recs[3].payee = "FOOD-FOOD MART";
  write("26CHECK.DAT", recs);
  const auto moved = run(dat.string() + " " + st.string());
  ASSERT_EQ(moved.status, 0) << moved.out;
  EXPECT_NE(moved.out.find("0 added"), std::string::npos) << moved.out;
  for (const char* id : {"A1", "A2", "A3"})
    EXPECT_NE(moved.out.find(std::string("imported before (FITID ") + id + ")"), std::string::npos) << moved.out;
}

// A check is written days or weeks before the bank clears it.
TEST_F(ImportTest, AChequeIsKnownByItsNumberHoweverLateItClears) {
  const fs::path dat = write("26CHECK.DAT", {{101, 0, 1000, "", 1000},
                                             {101, 101, 45.20, "FOOD-GROCERY MART", 954.80},
                                             {102, 102, 45.02, "HOME-HARDWARE", 909.78}});
  const auto before = bytesOf(dat);
  const fs::path st = text("cleared.ofx", ofx1(trn("CHECK", "20260105", "-45.20", "K1", "Check 101", "101") +
                                               trn("CHECK", "20260128", "-45.20", "K2", "Check 102", "102")));
  const auto r = run(dat.string() + " " + st.string());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(bytesOf(dat), before) << r.out;  // nothing added: the balance stays 909.78
  EXPECT_NE(r.out.find("duplicate of 1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("check 102: the file has 45.02, the bank 45.20"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("cleared.ofx         OFX             0           1            1"), std::string::npos) << r.out;
  // The same from a QIF, which has no bank ids.
  const fs::path q = text("cleared.qif", "!Type:Bank\nD1/20/26\nT-45.20\nN101\nPCheck\n^\nD1/21/26\nT-45.20\nN102\n^\n");
  const auto qr = run(dat.string() + " " + q.string());
  ASSERT_EQ(qr.status, 0) << qr.out;
  EXPECT_EQ(bytesOf(dat), before) << qr.out;
  EXPECT_NE(qr.out.find("check 102: the file has 45.02, the bank 45.20"), std::string::npos) << qr.out;
  // Once corrected in the register, the difference is gone and the id is kept.
  auto recs = recordsOf(dat);
  recs[2].amount = 45.20;
  recs[2].balance = 909.60;
  write("26CHECK.DAT", recs);
  const auto fixed = run(dat.string() + " " + st.string());
  EXPECT_NE(fixed.out.find("duplicate of 2"), std::string::npos) << fixed.out;
  EXPECT_EQ(fixed.out.find("differ"), std::string::npos) << fixed.out;
}

TEST_F(ImportTest, AStatementOfSeveralAccountsIsRefusedUnlessOneIsNamed) {
  const std::string two =
      "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:USASCII\nCHARSET:1252\nCOMPRESSION:NONE\n"
      "OLDFILEUID:NONE\nNEWFILEUID:NONE\n\n<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS>"
      "<DTSERVER>20260201<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1><BANKMSGSRSV1>\n"
      "<STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS><STMTRS><CURDEF>USD<BANKACCTFROM><BANKID>1"
      "<ACCTID>111<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST><DTSTART>20260101<DTEND>20260131\n" +
      trn("DEBIT", "20260105", "-10.00", "C1", "Checking one") + trn("DEBIT", "20260106", "-11.00", "C2", "Checking two") +
      "</BANKTRANLIST><LEDGERBAL><BALAMT>0<DTASOF>20260131</LEDGERBAL></STMTRS></STMTTRNRS>\n"
      "<STMTTRNRS><TRNUID>2<STATUS><CODE>0<SEVERITY>INFO</STATUS><STMTRS><CURDEF>USD<BANKACCTFROM><BANKID>1"
      "<ACCTID>222<ACCTTYPE>SAVINGS</BANKACCTFROM><BANKTRANLIST><DTSTART>20260101<DTEND>20260131\n" +
      trn("CREDIT", "20260107", "5.00", "S1", "Interest") +
      "</BANKTRANLIST><LEDGERBAL><BALAMT>0<DTASOF>20260131</LEDGERBAL></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";
  const fs::path st = text("both.ofx", two);
  const fs::path dat = fresh();
  const auto before = bytesOf(dat);
  const auto r = run(dat.string() + " " + st.string());
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("both.ofx holds 2 accounts"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("111"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("CHECKING     2 lines"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("SAVINGS      1 line"), std::string::npos) << r.out;
  EXPECT_EQ(bytesOf(dat), before);

  const auto savings = run("--account 222 " + dat.string() + " " + st.string());
  ASSERT_EQ(savings.status, 0) << savings.out;
  const auto recs = recordsOf(dat);
  ASSERT_EQ(recs.size(), 2u) << savings.out;
  EXPECT_EQ(trimmedPayee(recs[1].payee), "INTEREST");
  EXPECT_EQ(run("--account 333 " + dat.string() + " " + st.string()).status, 1);

  // A credit-card statement only when named.
  std::string cc = ofx1(trn("DEBIT", "20260105", "-20.00", "V1", "Card shop"), "4111");
  cc.replace(cc.find("<STMTRS>"), 8, "<CCSTMTRS>");
  cc.replace(cc.find("</STMTRS>"), 9, "</CCSTMTRS>");
  cc.replace(cc.find("<BANKACCTFROM><BANKID>123456789<ACCTID>4111<ACCTTYPE>CHECKING</BANKACCTFROM>"),
             std::string("<BANKACCTFROM><BANKID>123456789<ACCTID>4111<ACCTTYPE>CHECKING</BANKACCTFROM>").size(),
             "<CCACCTFROM><ACCTID>4111</CCACCTFROM>");
  cc.replace(cc.find("<BANKMSGSRSV1><STMTTRNRS>"), 25, "<CREDITCARDMSGSRSV1><CCSTMTTRNRS>");
  cc.replace(cc.find("</STMTTRNRS></BANKMSGSRSV1>"), 27, "</CCSTMTTRNRS></CREDITCARDMSGSRSV1>");
  const fs::path card = text("card.ofx", cc);
  const fs::path other = fresh("26CARD.DAT");
  const auto refused = run(other.string() + " " + card.string());
  EXPECT_EQ(refused.status, 1) << refused.out;
  EXPECT_NE(refused.out.find("card.ofx is a credit-card statement"), std::string::npos) << refused.out;
  EXPECT_EQ(run("--account 4111 " + other.string() + " " + card.string()).status, 0);
  EXPECT_EQ(recordsOf(other).size(), 2u);

  // A QIF of two accounts, and two statements of different accounts.
  const fs::path qif = text("two.qif",
                            "!Account\nNChecking\nTBank\n^\n!Type:Bank\nD1/5/26\nT-1.00\nPA\n^\n"
                            "!Account\nNSavings\nTBank\n^\n!Type:Bank\nD1/6/26\nT2.00\nPB\n^\n");
  const auto q = run(fresh("26Q.DAT").string() + " " + qif.string());
  EXPECT_EQ(q.status, 1) << q.out;
  EXPECT_NE(q.out.find("two.qif holds 2 accounts"), std::string::npos) << q.out;
  const fs::path second = text("second.ofx", ofx1(trn("DEBIT", "20260205", "-9.00", "D1", "Other"), "999"));
  const auto mixed = run(fresh("26M.DAT").string() + " " + fixture("jan.ofx") + " " + second.string());
  EXPECT_EQ(mixed.status, 1) << mixed.out;
  EXPECT_NE(mixed.out.find("second.ofx is of account 999"), std::string::npos) << mixed.out;
}

// Payees as the bank wrote them, in whatever character set it wrote them in.
TEST_F(ImportTest, TextIsReadInItsOwnCharacterSet) {
  const fs::path rules = text("shops.rules", "if bäckerei\n  category FOOD-\n");  // a UTF-8 rules file
  struct Case {
    const char* name;
    std::string content;
  } cases[] = {
      {"latin1.qif",
       "!Type:Bank\nD1/5/26\nT-3.20\nPB\xC4"
       "CKEREI M\xDCLLER\n^\n"},
      {"utf8.qif",
       "!Type:Bank\nD1/5/26\nT-3.20\nPB\xC3\xA4"
       "ckerei M\xC3\xBCller\n^\n"},
      {"bom.qif",
       "\xEF\xBB\xBF!Type:Bank\nD1/5/26\nT-3.20\nPB\xC3\x84"
       "CKEREI M\xC3\x9CLLER\n^\n"},
      {"cp1252.ofx", ofx1(trn("DEBIT", "20260105", "-3.20", "B1",
                              "B\xE4"
                              "ckerei M\xFCller"))},
      {"utf8.ofx", ofx1(trn("DEBIT", "20260105", "-3.20", "B1",
                            "B\xC3\xA4"
                            "ckerei M\xC3\xBCller"),
                        "000111222", "ENCODING:UTF-8\r\nCHARSET:NONE\r\n")},
  };
  for (const Case& c : cases) {
    const fs::path dat = fresh();
    fs::remove(dir_ / "26CHECK.IMP");
    const fs::path st = text(c.name, c.content);
    const auto r =
        runCommand("LC_ALL=C.UTF-8 " + importer() + " --rules " + rules.string() + " " + dat.string() + " " + st.string());
    ASSERT_EQ(r.status, 0) << c.name << "\n" << r.out;
    const auto recs = recordsOf(dat);
    ASSERT_EQ(recs.size(), 2u) << c.name;
    EXPECT_EQ(trimmedPayee(recs[1].payee),
              "FOOD-B\x8E"
              "CKEREI M\x9A"
              "LLER")
        << c.name;  // code page 437
    // The listing is in the terminal's character set.
    EXPECT_NE(r.out.find("FOOD-B\xC3\x84"
                         "CKEREI M\xC3\x9CLLER"),
              std::string::npos)
        << c.name << "\n"
        << r.out;
  }
  // A control character in a payee is dropped, not made a blank.
  const fs::path dat = fresh();
  const fs::path bel = text("bel.qif", "!Type:Bank\nD1/5/26\nT-20.00\nPCash mach\x07ine\tnorth\n^\n");
  ASSERT_EQ(run(dat.string() + " " + bel.string()).status, 0);
  EXPECT_EQ(trimmedPayee(recordsOf(dat)[1].payee), "CASH MACHINENORTH");
}

TEST_F(ImportTest, MessagesSayWhatHappened) {
  const fs::path dat = fresh();
  const auto before = bytesOf(dat);
  // Neither OFX nor QIF nor CSV, and no --format.
  for (const auto& [name, content] :
       std::vector<std::pair<std::string, std::string>>{{"empty.txt", ""},
                                                        {"blank.txt", "\n\n  \n"},
                                                        {"picture.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)}}) {
    const fs::path st = text(name, content);
    const auto r = run("--rules " + fixture("bank.rules") + " " + dat.string() + " " + st.string());
    EXPECT_EQ(r.status, 1) << name << "\n" << r.out;
    EXPECT_NE(r.out.find("cannot tell the format of " + st.string() + " (not OFX, QIF or CSV; --format names it)"),
              std::string::npos)
        << name << "\n"
        << r.out;
  }
  // A named pipe nobody writes, a directory: refused at once, never opened to wait.
  const fs::path fifo = dir_ / "pipe.ofx";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directories(dir_ / "folder.ofx");
  for (const fs::path& st : {fifo, dir_ / "folder.ofx", fs::path("/dev/null")}) {
    const auto r = runCommand("timeout 10 " + importer() + " " + dat.string() + " " + st.string());
    EXPECT_EQ(r.status, 1) << st << "\n" << r.out;
    EXPECT_NE(r.out.find(st.string() + ": not a regular file"), std::string::npos) << st << "\n" << r.out;
    const auto rules =
        runCommand("timeout 10 " + importer() + " --rules " + st.string() + " " + dat.string() + " " + fixture("apr.qif"));
    EXPECT_NE(rules.out.find(st.string() + ": not a regular file"), std::string::npos) << st << "\n" << rules.out;
  }
  EXPECT_EQ(bytesOf(dat), before);
  // A comma as the decimal mark of TRNAMT, as some banks write it.
  const fs::path comma = text("comma.ofx", ofx1(trn("DEBIT", "20260105", "-45,20", "M1", "Market")));
  const auto c = run(dat.string() + " " + comma.string());
  ASSERT_EQ(c.status, 0) << c.out;
  EXPECT_DOUBLE_EQ(recordsOf(dat)[1].amount, 45.20);
  // Long options as NAME=VALUE.
  const fs::path other = fresh("26EQ.DAT");
  const auto eq = run("--rules=" + fixture("bank.rules") + " --format=csv " + other.string() + " " + fixture("may.csv"));
  EXPECT_EQ(eq.status, 0) << eq.out;
  EXPECT_EQ(recordsOf(other).size(), 5u) << eq.out;
}

// A disk that fills up during the rewrite: the old file stays, and the listing and the table
// say what would have been added, never that it was.
TEST_F(ImportTest, AWriteThatFailsIsARefusalThatAddsNothing) {
  const fs::path dat = fresh();
  const auto before = bytesOf(dat);
  ImportRequest req;
  req.dataFile = dat.string();
  req.statements = {fixture("jan.ofx")};
  req.prepare = [](Dos& dos) {
    dos.setFaultHook([](int, const char* op) { return std::string(op) == "write" ? -ENOSPC : 0; });
  };
  std::ostringstream out, err;
  EXPECT_EQ(runImport(req, out, err), 1) << out.str();
  EXPECT_EQ(bytesOf(dat), before);
  EXPECT_FALSE(fs::exists(dir_ / "26CHECK.IMP"));
  EXPECT_EQ(out.str().find("added as"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("ADDED"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("would add as 3"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("refused: "), std::string::npos) << out.str();
  EXPECT_NE(err.str().find("nothing written"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace kobr::import
