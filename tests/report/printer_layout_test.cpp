// The report on the printer, byte for byte, in both printer variants, both forms and all
// three category choices.
#include "core/errors.h"
#include "report_fixture.h"

#include <utility>

namespace kobr::test {
namespace {

const std::string ESC = "\x1b";
const std::string W1 = ESC + "W1", W0 = ESC + "W0";
const std::string CRLF = "\r\n";
const std::string STARS(79, '*');
const std::string D42(42, '-'), D68(68, '-');

std::string lines(std::initializer_list<std::string> ls) {
  std::string s;
  for (const auto& l : ls) s += l + CRLF;
  return s;
}

struct PrinterLayoutTest : ReportWorld {
  PrinterLayoutTest() {
    setMain(1, "F-FOOD");
    setMain(2, "H-HOUSE");
    setSub(1, "F-STORE");
    setTrc(1, 105, 101, 40.0, "F-STORE 24");
    setTrc(2, 110, 0, 100.0, "F-REFUND");
    setTrc(3, 1231, 102, 1234567.5, "H-RENT");
    hold(3);
  }
  // One report on a fresh printer line (an Epson report leaves its reset on the line).
  std::string print(const std::string& choice, const std::string& form, const std::string& epson) {
    settings(choice, form, epson);
    if (printer.column() != 0) printer.lineEnd();
    sink.data().clear();
    PrinterLayout out(m, st, ledger, cat);
    runReportBody(m, st, ledger, cat, out);
    out.endOfReport();
    return sink.data();
  }
};

// --- the expected pieces, written from the column tables ---

std::string header(bool epson, bool sub, bool shortForm) {
  std::string s = epson ? W1 + std::string(10, ' ') + "FILE NAME: C:90HOME.DAT" + W0 + CRLF + CRLF
                        : cols({{28, "FILE NAME: C:90HOME.DAT"}}) + CRLF;
  s += lines({cols({{1, "PRINTOUT DATE: 12-23-26"}, {57, "PRINTOUT TIME: 12:00:00"}}), "", STARS, "",
              cols({{28, "HOME EXPENDITURE REPORT"}}), "",
              sub ? cols({{26, "by SUB-DISPERSEMENT CATEGORY"}}) : cols({{25, "by MAIN DISPERSEMENT CATEGORY"}}), "",
              cols({{21, "for the PERIOD of 1/1/90 THRU 12/31/90"}}), "", STARS});
  if (shortForm) s += CRLF;
  return s;
}

std::string longHeading(bool epson, const std::string& name) {
  const std::string n = cols({{4, padded(name, 36)}});
  return epson ? lines({W1, n, W0, ""}) : lines({"", n, "", ""});
}

std::string longTotal(bool epson, const std::string& value13) {
  return epson ? lines({D42, W1 + "TOTAL = " + value13, W0 + D42, "", STARS})
               : lines({D42, "TOTAL = " + value13, D42, "", STARS});
}

std::string shortLine(const std::string& name, const std::string& value12) {
  return lines({cols({{14, padded(name, 36)}, {53, value12}})});
}

std::string totals(bool epson, bool shortForm, const std::string& income, const std::string& expenses) {
  std::string s = shortForm ? lines({"", STARS}) : "";
  const std::string in = cols({{1, "HOME INCOME   = "}, {23, income}});
  const std::string ex = cols({{1, "HOME EXPENSES = "}, {23, expenses}});
  if (epson) s += lines({"", D68 + W1, in, W0 + D68, D68 + W1, ex, W0 + D68, "", STARS, ""});
  else s += lines({"", D68, in, D68, D68, ex, D68, "", STARS, ""});
  return s;
}

const std::string kMainEnd = cols({{7, "END OF MAIN DISPERSEMENT CATEGORY REPORT FOR 1/1/90 THRU 12/31/90"}});
const std::string kSubEnd = cols({{12, "END OF SUB-DISPERSEMENT REPORT FOR 1/1/90 THRU 12/31/90"}});
const std::string kFormFeed = "\f" + CRLF;

std::string detail101() {
  return lines({cols(
      {{7, "     101"}, {16, "--"}, {19, "1/5/90"}, {28, "----"}, {33, "     40.00"}, {46, padded("F-STORE 24", 28)}})});
}
std::string detailDeposit() {
  return lines(
      {cols({{8, "DEPOSIT"}, {16, "--"}, {19, "1/10/90"}, {28, "----"}, {33, "    100.00"}, {46, padded("F-REFUND", 28)}})});
}
// 1,234,567.50 does not fit "###,###.##": written whole after "%", the payee follows directly.
std::string detail102() {
  return lines({cols(
      {{7, "     102"}, {16, "--"}, {19, "12/31/90"}, {28, "----"}, {33, "%1,234,567.50"}, {46, padded("H-RENT", 28)}})});
}

TEST_F(PrinterLayoutTest, StreamsByteForByte) {
  struct Case {
    const char *choice, *form, *epson;
    std::string expected;
  };
  const Case cases[] = {
      {"M", "L", "N",
       header(false, false, false) + longHeading(false, "F-FOOD") + detail101() + detailDeposit() +
           longTotal(false, "       140.00") + longHeading(false, "H-HOUSE") + detail102() +
           longTotal(false, " 1,234,567.50") + totals(false, false, "      100.00", "1,234,607.50") + kMainEnd + kFormFeed},
      {"S", "L", "Y",
       header(true, true, false) + longHeading(true, "F-STORE") + detail101() + longTotal(true, "        40.00") +
           totals(true, false, "        0.00", "       40.00") + kSubEnd + kFormFeed + ESC + "@"},
      {"B", "S", "N",
       header(false, false, true) + shortLine("F-FOOD", "      140.00") + shortLine("H-HOUSE", "1,234,567.50") +
           totals(false, true, "      100.00", "1,234,607.50") + kMainEnd + kFormFeed + header(false, true, true) +
           shortLine("F-STORE", "       40.00") + totals(false, true, "        0.00", "       40.00") + kSubEnd + kFormFeed},
      {"B", "S", "Y",
       header(true, false, true) + shortLine("F-FOOD", "      140.00") + shortLine("H-HOUSE", "1,234,567.50") +
           totals(true, true, "      100.00", "1,234,607.50") + kMainEnd + kFormFeed + header(true, true, true) +
           shortLine("F-STORE", "       40.00") + totals(true, true, "        0.00", "       40.00") + kSubEnd + kFormFeed +
           ESC + "@"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.choice) + c.form + c.epson);
    EXPECT_EQ(print(c.choice, c.form, c.epson), c.expected);
    EXPECT_EQ(printer.column(), c.epson == std::string("Y") ? 1 : 0);
  }
  EXPECT_EQ(sink.jobs(), 4);
}

// Codes sent with no line end leave their letters on the line: "@" and "N" of the Epson set-up,
// the "@" that ended the report before. The first line's blanks count from there.
TEST_F(PrinterLayoutTest, TheFirstLineCountsWhatTheLineAlreadyHolds) {
  // "FILE NAME: C:90CHECKS.DAT" centres on 40 at column 8
  hold(ledger.trcCount(), "90CHECKS");
  const std::string name = "FILE NAME: C:90CHECKS.DAT";
  const std::string dateLine = cols({{1, "PRINTOUT DATE: 12-23-26"}, {57, "PRINTOUT TIME: 12:00:00"}}) + CRLF;
  struct Case {
    const char* what;
    std::string before;  // sent with no line end ahead of the report
    std::string epson;
    std::string firstLines;
  };
  const Case cases[] = {
      {"the Epson set-up: the line holds 2, ESC W1 two more", ESC + "@" + ESC + "N\x04", "Y",
       W1 + std::string(8, ' ') + name + W0 + CRLF + CRLF + dateLine},
      {"a fresh line", "", "Y", W1 + std::string(10, ' ') + name + W0 + CRLF + CRLF + dateLine},
      {"the reset of an earlier report and this one's set-up", ESC + "@" + ESC + "@" + ESC + "N\x04", "Y",
       W1 + std::string(7, ' ') + name + W0 + CRLF + CRLF + dateLine},
      {"a general report after an Epson one (centred on 80 at column 28)", ESC + "@", "N",
       std::string(26, ' ') + name + CRLF + dateLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settings("M", "S", c.epson);
    if (printer.column() != 0) printer.lineEnd();
    ASSERT_EQ(printer.print(c.before), 0);
    sink.data().clear();
    PrinterLayout out(m, st, ledger, cat);
    runReportBody(m, st, ledger, cat, out);
    out.endOfReport();
    EXPECT_EQ(sink.data().substr(0, c.firstLines.size()), c.firstLines);
  }
}

TEST_F(PrinterLayoutTest, WideValuesAndTheLongestSetName) {
  cat.categorySetName = "HOUSEHOLDS";  // 10 characters: " INCOME   = " ends at column 22
  trc.clear();
  setTrc(1, 105, 123456789, 10000000.0, "F-BIG");
  hold(1);
  const std::string out = print("M", "L", "N");
  EXPECT_NE(out.find(CRLF +
                     cols({{7, "%123456789"},
                           {17, "--"},
                           {19, "1/5/90"},
                           {28, "----"},
                           {33, "%10,000,000.00"},
                           {47, padded("F-BIG", 28)}}) +
                     CRLF),
            std::string::npos);
  EXPECT_NE(out.find(CRLF + "TOTAL =  %10,000,000.00" + CRLF), std::string::npos);
  EXPECT_NE(out.find(CRLF + "HOUSEHOLDS INCOME   =         0.00" + CRLF), std::string::npos);
  EXPECT_NE(out.find(CRLF + "HOUSEHOLDS EXPENSES = %10,000,000.00" + CRLF), std::string::npos);
}

// A detail line puts each item at its column, or straight after the item before when that
// one runs past: check numbers, dates and amounts on both sides of their room, payees with a
// control byte and of full length.
TEST_F(PrinterLayoutTest, DetailLinesAtTheirColumnsOrPushedOn) {
  struct Case {
    int date, year, checkNo;
    double amount;
    std::string payee;
  };
  const Case cases[] = {
      {1231, 90, 1001, 45.2, "A-GROCERY"},
      {105, 90, 0, 10.0, "B-PAY"},
      {105, 90, -5, 10.0, "B-PAY"},
      {105, 90, 99999999, 999999.99, "C-EIGHT DIGITS"},
      {105, 90, 100000000, 1000000.0, "C-NINE DIGITS"},  // the check number runs into "--"
      {105, 90, 1, 10000000.0, "C-WIDE AMOUNT"},         // the amount runs on to the payee
      {105, 90, 1, -5.25, "D-NEGATIVE"},
      {9999, 90, 1, 1.0, "E-ODD DATE"},
      {-105, 90, 1, 1.0, "E-NEGATIVE DATE"},
      {1231, 1990, 1, 1.0, "E-LONG YEAR"},  // the date runs into "----"
      {1231, 123456, 1, 1.0, "E-LONGER YEAR"},
      {101, 90, 7, 7.0, std::string("F-\x01CONTROL")},
      {101, 90, 7, 7.0, std::string(28, 'P')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payee + " " + std::to_string(c.checkNo));
    setTrc(1, c.date, c.checkNo, c.amount, c.payee);
    const std::string check = c.checkNo <= 0 ? "" : formatPicture("########", c.checkNo);
    const std::string want = cols({{c.checkNo <= 0 ? 8 : 7, c.checkNo <= 0 ? "DEPOSIT" : check},
                                   {16, "--"},
                                   {19, dateText(c.date, c.year)},
                                   {28, "----"},
                                   {33, formatPicture("###,###.##", c.amount)},
                                   {46, padded(c.payee, 28)}});
    DetailLine line;
    EXPECT_EQ(line.compose(trc, 1, c.year, 0), want);
  }
}

TEST_F(PrinterLayoutTest, EscStopsAndTheReportStillEnds) {
  con.type("abc<Esc>");  // taken while the F-FOOD entries are listed
  settings("B", "S", "Y");
  PrinterLayout out(m, st, ledger, cat);
  EXPECT_THROW(runReportBody(m, st, ledger, cat, out), ReportStopped);
  out.endOfReport();
  EXPECT_EQ(sink.data(), header(true, false, true) + cols({{14, padded("F-FOOD", 36)}}) + kFormFeed + ESC + "@");
  EXPECT_EQ(con.textAt(23, 1, 80), padded(cols({{21, "END OF REPORT FOR  1/1/90 THRU 12/31/90 "}})));
  EXPECT_EQ(con.attrAt(23, 21), 2);           // textColor on black
  EXPECT_EQ(con.attrAt(23, 39), 1 * 16 + 7);  // fieldForeground on fieldBackground
}

TEST_F(PrinterLayoutTest, PrinterErrorGoesToTheReportBox) {
  sink.failWith(27);  // out of paper; "S" in the box stops the program
  con.type("s");
  settings("M", "S", "N");
  PrinterLayout out(m, st, ledger, cat);
  EXPECT_THROW(runReportBody(m, st, ledger, cat, out), ProgramExit);
}

// Fails the first write with a printer code, then keeps the bytes.
class FailOnce final : public PrinterSink {
 public:
  explicit FailOnce(int code) : code_(code) {}
  int write(std::string_view bytes) override {
    if (code_) return std::exchange(code_, 0);
    data.append(bytes);
    return 0;
  }
  std::string data;

 private:
  int code_;
};

TEST_F(PrinterLayoutTest, RetryResendsAndNextSkipsTheFailedItem) {
  const std::string whole = print("M", "S", "N");
  const std::string firstLine = cols({{28, "FILE NAME: C:90HOME.DAT"}});
  for (const char* key : {"r", "n"}) {
    SCOPED_TRACE(key);
    auto failing = std::make_unique<FailOnce>(24);  // not on line
    FailOnce& f = *failing;
    PrinterChannel channel(std::move(failing));
    Machine mm{scr, dos, channel, commands, m.colours};
    con.type(key);
    PrinterLayout out(mm, st, ledger, cat);
    runReportBody(mm, st, ledger, cat, out);
    out.endOfReport();
    EXPECT_EQ(f.data, std::string(key) == "r" ? whole : whole.substr(firstLine.size()));
    EXPECT_EQ(con.keysLeft(), 0u);
  }
}

// A print job the printer refuses only when it is finished (a print command that fails).
class FailAtJobEnd final : public PrinterSink {
 public:
  int write(std::string_view bytes) override {
    data.append(bytes);
    return 0;
  }
  int endJob() override { return std::exchange(code_, 0); }
  std::string data;

 private:
  int code_ = 25;
};

TEST_F(PrinterLayoutTest, AFailedPrintJobGoesToTheReportBox) {
  // Each run types the answer for the box just before the job ends (the body takes keys itself).
  struct Case {
    const char* what;
    void (*run)(PrinterLayoutTest& t, Machine& mm, const char* answer);
  };
  const Case cases[] = {
      {"the end of a print report",
       [](PrinterLayoutTest& t, Machine& mm, const char* answer) {
         t.settings("M", "S", "N");
         PrinterLayout out(mm, t.st, t.ledger, t.cat);
         runReportBody(mm, t.st, t.ledger, t.cat, out);
         t.con.type(answer);
         out.endOfReport();
       }},
      {"a frame printout",
       [](PrinterLayoutTest& t, Machine& mm, const char* answer) {
         t.st.epsonAnswer = EpsonAnswer::No;
         t.scr.put(1, 1, 14, 0, "A ROW");
         t.con.type(answer);
         printFrame(mm, t.st);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      PrinterChannel channel(std::make_unique<FailAtJobEnd>());
      Machine mm{scr, dos, channel, commands, m.colours};
      c.run(*this, mm, "n");  // (N)ext in the report's box
      EXPECT_EQ(con.keysLeft(), 0u) << "no error box was shown";
    }
    PrinterChannel channel(std::make_unique<FailAtJobEnd>());
    Machine mm{scr, dos, channel, commands, m.colours};
    EXPECT_THROW(c.run(*this, mm, "s"), ProgramExit);  // (S)top ends the program
  }
}

}  // namespace
}  // namespace kobr::test
