#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>

#include "core/errors.h"
#include "search/listing.h"
#include "search_fixture.h"
#include "support/flow.h"

namespace kobr::test {
namespace {

const std::string kCrLf = "\r\n";
const std::string kScreenHeader = " TRC#    DATE   CHECK#/DEP     AMOUNT   ISSUED TO                       BALANCE ";
const std::string kPrinterHeader = "TRC#     DATE   CHECK#/DEP    AMOUNT    ISSUED TO                      BALANCE ";

TEST(ListingLine, ColumnsOfEachKindOfTransaction) {
  struct Case {
    int i, date, checkNo;
    double amount;
    const char* payee;
    double balance;
    const char* line;
  };
  //                              1234567890123456789012345678901234567890123456789012345678901234567890123456789012
  const Case cases[] = {
      {0, 101, 0, 1234.5, "OPENING BALANCE", 1234.5,
       " 0      1/ 1/90  DEPOSIT   $  1234.50   OPENING BALANCE              $  1234.50 "},
      {12, 1225, 1051, 12.34, "A-FOOD MART", 1222.16,
       " 12    12/25/90  1051      $    12.34   A-FOOD MART                  $  1222.16 "},
      {7, 309, -5, 100, "C-REFUND", -50, " 7      3/ 9/90 -5         $   100.00   C-REFUND                     $   -50.00 "},
      // a balance too wide for its picture is shown whole and runs past column 80
      {1000, 630, 0, 250, "Z-BIG WIN", 1000000,
       " 1000   6/30/90  DEPOSIT   $   250.00   Z-BIG WIN                    $%1000000.00 "},
      // the reconciled mark in character 28 stays where it is
      {3, 1231, 77, 2.5, "B-BANK FEE                 \x02", 999.99,
       " 3     12/31/90  77        $     2.50   B-BANK FEE                 \x02 $   999.99 "},
  };
  for (const Case& c : cases) {
    SearchWorld w;
    w.trc.trcDate[c.i] = static_cast<int16_t>(c.date);
    w.trc.trcCheckNo[c.i] = c.checkNo;
    w.trc.trcAmount[c.i] = c.amount;
    w.trc.trcPayee[c.i] = c.payee;
    w.trc.trcBalance[c.i] = c.balance;
    w.hold(c.i);
    EXPECT_EQ(listingLineText(w.ledger, c.i), c.line) << "transaction " << c.i;
  }
}

TEST(ListingLine, YearFromAFileNameWithoutDigitsShowsZero) {
  SearchWorld w;
  w.load({{704, 5, 1, "X"}}, "HOME");
  EXPECT_EQ(listingLineText(w.ledger, 1).substr(7, 8), " 7/ 4/ 0");
}

// The list menu's "list all" on the screen only, stopped at the first MORE?.
TEST(Listing, SetUpScreenAndBars) {
  SearchWorld w;
  w.load({{315, 1051, 12.34, "A-FOOD MART"}});
  const ColourScheme& c = w.t.m.colours;
  {
    SearchWorld q;
    ASSERT_FALSE(q.run("41"));  // stops at the output question
    expectRun(q.t, 10, 15, "(", c.textColor, 0);
    expectRun(q.t, 10, 16, "S", 15, 0);
    expectRun(q.t, 10, 17, ")creen only / (", c.textColor, 0);
    expectRun(q.t, 10, 32, "P", 15, 0);
    expectRun(q.t, 10, 33, ")rint too / Print (", c.textColor, 0);
    expectRun(q.t, 10, 52, "C", 15, 0);
    expectRun(q.t, 10, 53, ")ontinuous", c.textColor, 0);
  }
  ASSERT_FALSE(w.run("41S"));  // stops at the closing prompt
  expectRun(w.t, 1, 30, "BALANCE: $ ", 15, 0);
  expectRun(w.t, 1, 41, "    987.66 ", c.fieldForeground, c.fieldBackground);
  expectRun(w.t, 3, 1, kScreenHeader, c.textColor, 0);
  expectRun(w.t, 4, 1, std::string(80, '\xC4'), c.textColor, 0);
  expectRun(w.t, 25, 1, kScreenHeader, c.promptColor, c.frameColor);
  expectRun(w.t, 5, 1, " 0      1/ 1/90  DEPOSIT   $  1000.00   OPENING BALANCE              $  1000.00 ", c.fieldForeground,
            c.fieldBackground);
  expectRun(w.t, 6, 1, std::string(80, ' '), c.textColor, 0);
  expectRun(w.t, 7, 1, " 1      3/15/90  1051      $    12.34   A-FOOD MART                  $   987.66 ", c.fieldForeground,
            c.fieldBackground);
  expectRun(w.t, 24, 1, "Press Any Key to Continue.....", 15, 0);
  EXPECT_TRUE(w.t.printed().empty());
}

TEST(Listing, MonochromeFooterInFieldColours) {
  SearchWorld w(false);
  w.load({});
  ASSERT_FALSE(w.run("41S"));
  expectRun(w.t, 25, 1, kScreenHeader, w.t.m.colours.fieldForeground, w.t.m.colours.fieldBackground);
}

TEST(Listing, AnyAnswerButPOrCListsOnTheScreenOnly) {
  for (const char* answer : {"S", "s", "x", "<Enter>", "p"}) {
    SearchWorld w;
    w.loadChecks(3);
    ASSERT_FALSE(w.run(std::string("41") + answer));
    EXPECT_EQ(w.listedNumbers(), range(0, 3)) << answer;
    if (std::string(answer) == "p") EXPECT_FALSE(w.t.printed().empty());
    else EXPECT_TRUE(w.t.printed().empty()) << answer;
  }
}

TEST(Listing, MoreAfterElevenTransactions) {
  SearchWorld w;
  w.loadChecks(15);
  ASSERT_FALSE(w.run("41S"));  // waits at MORE?
  const ColourScheme& c = w.t.m.colours;
  expectRun(w.t, 24, 1, "MORE? (", c.textColor, 0);
  expectRun(w.t, 24, 8, "Y/N", 15, 0);
  expectRun(w.t, 24, 11, ")", c.textColor, 0);
  std::vector<int> shown = w.listedNumbers();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), 10);                                        // the 11th transaction, number 10
  expectRun(w.t, 25, 1, kScreenHeader, c.promptColor, c.frameColor);  // the footer stays put

  {
    SearchWorld n;
    n.loadChecks(15);
    ASSERT_FALSE(n.run("41SN"));  // N: straight to the closing prompt
    expectRun(n.t, 24, 1, "Press Any Key to Continue.....", 15, 0);
    EXPECT_EQ(n.listedNumbers().back(), 10);
  }
  {
    SearchWorld y;
    y.loadChecks(15);
    ASSERT_FALSE(y.run("41Sy"));  // any other answer goes on to the end
    expectRun(y.t, 24, 1, "Press Any Key to Continue.....", 15, 0);
    EXPECT_EQ(y.listedNumbers().back(), 15);
  }
}

// The printer output of one listing per mode, byte for byte.
TEST(ListingPrinter, PrintTooListsTheRangeThenEndsThePage) {
  SearchWorld w;
  w.load({{315, 1051, 12.34, "A-FOOD MART"}, {320, -5, 100, "C-REFUND"}});
  ASSERT_FALSE(w.run("421<Enter>2<Enter>P"));  // numbers 1 to 2 list 0 to 2
  const std::string expected =
      kPrinterHeader + kCrLf + kCrLf + " 0      1/ 1/90  DEPOSIT   $  1000.00   OPENING BALANCE              $  1000.00 " +
      kCrLf + kCrLf + " 1      3/15/90  1051      $    12.34   A-FOOD MART                  $   987.66 " + kCrLf + kCrLf +
      " 2      3/20/90 -5         $   100.00   C-REFUND                     $  1087.66 " + kCrLf + kCrLf + "\f" + kCrLf;
  EXPECT_EQ(w.t.printed(), expected);
  EXPECT_EQ(static_cast<MemorySink&>(w.t.printer.sink()).jobs(), 1);
}

// The printed line of transaction k of loadChecks and the blank line after it, each item at its
// column: the number at 2, the date at 8, the check number at 18, "$" and the amount at 28,
// the payee at 41, "$" and the balance at 70. Transaction 1 is
// " 1      2/ 1/90  101       $     1.00   B-SHOP 1                     $   999.00 ".
std::string printedLine(int k) {
  if (k == 0) return " 0      1/ 1/90  DEPOSIT   $  1000.00   OPENING BALANCE              $  1000.00 " + kCrLf + kCrLf;
  char line[160];
  std::snprintf(line, sizeof line, " %-6d 2/%2d/90  %-10d$%9.2f   %-29s$%9.2f ", k, k, 100 + k, static_cast<double>(k),
                ("B-SHOP " + std::to_string(k)).c_str(), 1000 - k * (k + 1) / 2.0);
  return line + kCrLf + kCrLf;
}

TEST(ListingPrinter, ContinuousPagesEveryThirtyAndNeverAsksMore) {
  SearchWorld w;
  w.loadChecks(30);
  ASSERT_FALSE(w.run("41C"));  // 31 transactions, 0 to 30, no keys waiting
  std::string expected = kPrinterHeader + kCrLf + kCrLf;
  for (int i = 0; i < 30; ++i) expected += printedLine(i);
  expected += "\f" + kPrinterHeader + kCrLf + kCrLf;
  expected += printedLine(30);
  expected += "\f" + kCrLf;
  EXPECT_EQ(w.t.printed(), expected);
  expectRun(w.t, 24, 1, "Press Any Key to Continue.....", 15, 0);
  EXPECT_EQ(w.listedNumbers().back(), 30);
}

TEST(ListingPrinter, EscStopsContinuousWithAFinalFormFeed) {
  SearchWorld w;
  w.loadChecks(30);
  // each line looks at the keyboard once: two other keys are passed over, Esc stops after line 2
  ASSERT_FALSE(w.run("41Cxx<Esc>"));
  std::string expected = kPrinterHeader + kCrLf + kCrLf;
  for (int i = 0; i <= 2; ++i) expected += printedLine(i);
  expected += "\f" + kCrLf;
  EXPECT_EQ(w.t.printed(), expected);
  EXPECT_EQ(w.listedNumbers(), range(0, 2));
  expectRun(w.t, 24, 1, "Press Any Key to Continue.....", 15, 0);
}

TEST(ListingPrinter, NoAtMoreEndsThePrintedPage) {
  SearchWorld w;
  w.loadChecks(20);
  ASSERT_FALSE(w.run("41PN"));
  std::string expected = kPrinterHeader + kCrLf + kCrLf;
  for (int i = 0; i <= 10; ++i) expected += printedLine(i);
  expected += "\f" + kCrLf;
  EXPECT_EQ(w.t.printed(), expected);
}

}  // namespace
}  // namespace kobr::test

namespace kobr::test {
namespace {

// Keeps the bytes, but write number `failAt` (from 1) fails with `code` the first time.
class FlakySink final : public PrinterSink {
 public:
  FlakySink(int failAt, int code) : failAt_(failAt), code_(code) {}
  int write(std::string_view bytes) override {
    if (++writes_ == failAt_) return code_;
    data.append(bytes);
    return 0;
  }
  int endJob() override {
    ++jobs;
    return 0;
  }
  std::string data;
  int jobs = 0;

 private:
  int failAt_, code_, writes_ = 0;
};

struct FlakyWorld {
  FlakyWorld() : printer(std::make_unique<FlakySink>(2, 27)), m{w.t.screen, w.t.dos, printer, w.t.runner, w.t.m.colours} {
    w.load({{315, 1051, 12.34, "A-FOOD MART"}, {320, -5, 100, "C-REFUND"}});
  }
  FlakySink& sink() { return static_cast<FlakySink&>(printer.sink()); }
  void run(const std::string& keys) {
    w.t.type(keys);
    runSearchMenu(m, w.ledger, w.cat, w.t.console.isColorDisplay());
  }
  SearchWorld w;
  PrinterChannel printer;
  Machine m;
};

TEST(ListingPrinter, FailureShowsTheMainBoxAndRetryPrintsTheItemAgain) {
  {
    FlakyWorld f;
    EXPECT_THROW(f.run("41P"), KeysExhausted);  // the box waits for a choice
    expectRun(f.w.t, 20, 23, "[K.O.B.R. MAIN MODULE ERROR]", 15, 0);
    EXPECT_EQ(f.w.t.text(22, 23, 22), "---> 502 /Out of paper");
  }
  FlakyWorld f;
  EXPECT_THROW(f.run("41PR"), KeysExhausted);  // at the closing prompt
  std::string expected = kPrinterHeader + kCrLf + kCrLf;
  expected += " 0      1/ 1/90  DEPOSIT   $  1000.00   OPENING BALANCE              $  1000.00 " + kCrLf + kCrLf +
              " 1      3/15/90  1051      $    12.34   A-FOOD MART                  $   987.66 " + kCrLf + kCrLf +
              " 2      3/20/90 -5         $   100.00   C-REFUND                     $  1087.66 " + kCrLf + kCrLf;
  expected += "\f" + kCrLf;
  EXPECT_EQ(f.sink().data, expected);  // the failed line once, nothing lost or doubled
  EXPECT_EQ(f.sink().jobs, 1);
  EXPECT_EQ(f.w.listedNumbers(), range(0, 2));  // the screen came back after the box
}

TEST(ListingPrinter, MenuInTheBoxAbandonsTheListing) {
  FlakyWorld f;
  EXPECT_THROW(f.run("41PM"), BackToMainMenu);
  EXPECT_EQ(f.sink().data, kPrinterHeader + kCrLf + kCrLf);
  EXPECT_EQ(f.sink().jobs, 1);  // what was printed is handed on as a finished job
}

}  // namespace
}  // namespace kobr::test

namespace kobr::test {
namespace {

// The printer is a named pipe (KOBR_PRINTER naming a file) with a real reader. The sink runs
// `beforeWrite` with the number of each write (from 1) before the bytes go to the pipe.
class WatchedFifo final : public PrinterSink {
 public:
  WatchedFifo(const std::string& path, std::function<void(int)> beforeWrite)
      : file_(makeFileSink(path)), beforeWrite_(std::move(beforeWrite)) {}
  int write(std::string_view bytes) override {
    beforeWrite_(++writes_);
    return file_->write(bytes);
  }
  int endJob() override { return file_->endJob(); }

 private:
  std::unique_ptr<PrinterSink> file_;
  std::function<void(int)> beforeWrite_;
  int writes_ = 0;
};

std::string drainFifo(int fd) {
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  return out;
}

// The whole program lists to a named pipe whose reader goes away after the column header.
// Whatever SIGPIPE did in this process before, the program must come through with its error
// box: before, the next line ended the process.
struct FifoListing {
  FifoListing() {
    std::signal(SIGPIPE, SIG_DFL);
    fifo = (f.dir() / "LPT1").string();
    EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    EXPECT_GE(reader, 0);
  }
  ~FifoListing() {
    if (reader >= 0) ::close(reader);
  }
  // Runs from start-up: a new set HOME, a new file 90HOME on C:, out of the register, then
  // "list all" printing too; `keys` answer from the first error box on.
  FlowResult run(const std::string& keys, std::function<void(int)> beforeWrite) {
    PrinterChannel printer(std::make_unique<WatchedFifo>(fifo, std::move(beforeWrite)));
    f.console.type(std::string("x"
                               "HOME<Enter>"
                               "C"
                               "90HOME<Enter>"
                               "<Esc>"
                               "241P") +
                   keys);
    FlowResult r;
    try {
      r.status = runProgram(f.console, printer, f.commands, f.drives);
      r.ended = true;
    } catch (const KeysExhausted&) {
    }
    return r;
  }
  void readerGoes() {
    first += drainFifo(reader);
    ::close(reader);
    reader = -1;
  }
  void readerComesBack() { reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK); }

  Flow f;
  std::string fifo;
  int reader = -1;
  std::string first;  // what the first reader took
};

// A new file's opening entry: no payee, nothing on it.
const std::string kOpeningLine = " 0      1/ 1/90  DEPOSIT   $     0.00                                $     0.00 ";

TEST(ListingToANamedPipe, AReaderThatGoesAwayIsAPrinterOffLine) {
  FifoListing t;
  // write 1 is the column header; the reader goes before write 2, the opening entry's line
  t.run("", [&](int n) {
    if (n == 2) t.readerGoes();
  });
  EXPECT_EQ(t.f.text(20, 23, 28), "[K.O.B.R. MAIN MODULE ERROR]") << t.f.screen();
  EXPECT_EQ(t.f.text(22, 23, 27), "---> 502 /Printer is not ON");
  EXPECT_EQ(t.first, kPrinterHeader + kCrLf + kCrLf);
}

TEST(ListingToANamedPipe, RetryPrintsTheLineOnceWhenTheReaderComesBack) {
  FifoListing t;
  // Retry while nobody reads gives the box again; the reader is back before the second Retry.
  t.run("rr.<Esc>", [&](int n) {
    if (n == 2) t.readerGoes();
    if (n == 4) t.readerComesBack();
  });
  EXPECT_EQ(t.f.console.keysLeft(), 0u);
  EXPECT_EQ(t.f.text(5, 13, 9), "MAIN MENU") << t.f.screen();
  ASSERT_GE(t.reader, 0);
  EXPECT_EQ(t.first, kPrinterHeader + kCrLf + kCrLf);
  EXPECT_EQ(drainFifo(t.reader), kOpeningLine + kCrLf + kCrLf + "\f" + kCrLf);
}

TEST(ListingToANamedPipe, MenuAbandonsTheListingAndTheNextJobPrints) {
  FifoListing t;
  t.run(
      "m"
      "241P.<Esc>",
      [&](int n) {
        if (n == 2) t.readerGoes();
        if (n == 3) t.readerComesBack();  // before the second listing's header
      });
  EXPECT_EQ(t.f.console.keysLeft(), 0u);
  EXPECT_EQ(t.f.text(5, 13, 9), "MAIN MENU") << t.f.screen();
  ASSERT_GE(t.reader, 0);
  EXPECT_EQ(t.first, kPrinterHeader + kCrLf + kCrLf);
  EXPECT_EQ(drainFifo(t.reader), kPrinterHeader + kCrLf + kCrLf + kOpeningLine + kCrLf + kCrLf + "\f" + kCrLf);
}

}  // namespace
}  // namespace kobr::test
