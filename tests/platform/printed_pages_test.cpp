/*
 * Checks first how a printer stream is laid out as pages and runs of text, then the PDF drawn from
 * such streams. The layout tests call layoutPrinterStream directly; most PDF tests go through
 * convert, which runs kobr-print2pdf and reads the result back with poppler. The fixture gives
 * each PDF test a directory of its own, but convert writes the same in.prn and out.pdf there on
 * every call, so a check that reads out.pdf has to come before the next convert. The last test
 * leaves the tool's command line aside and prints two jobs through a PDF sink.
 */
#include <gtest/gtest.h>

#include "support/command.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "platform/pdf_words.h"
#include "platform/printlayout.h"

namespace fs = std::filesystem;

namespace kobr {
namespace {

using test::CommandResult;
using test::haveCommand;
using test::runCommand;

// With an empty argument this is a lone ESC, which the cut-short case below needs.
std::string esc(const std::string& s) { return "\x1b" + s; }

TEST(PrintLayout, PagesLinesAndControlCodes) {
  struct Case {
    const char* what;
    std::string stream;
    size_t pages;
    long long unknown;
  };
  // Seventy lines fill one sheet of 66 and put 4 on a second, hence the 2 pages expected below.
  std::string longJob;
  for (int i = 0; i < 70; ++i) longJob += "LINE " + std::to_string(i) + "\r\n";
  std::string skipping = esc("@") + esc("N") + "\x04";
  for (int i = 0; i < 124; ++i) skipping += "X\r\n";  // 62 lines a page when 4 are skipped
  // An escape and its letter count once as unknown, so BEL, SOH and ESC E make 3. The binary junk
  // gives its length, 6, because a string built from the bare literal would stop at the leading
  // NUL and be empty.
  const std::vector<Case> cases{
      {"one line", "HELLO\r\n", 1, 0},
      {"form feeds", "A\r\n\fB\r\n\fC\r\n", 3, 0},
      {"trailing form feed prints no empty sheet", "A\r\n\f", 1, 0},
      {"66 lines a page", longJob, 2, 0},
      {"skip over the perforation", skipping, 2, 0},
      {"skip cancelled by ESC O", esc("N") + "\x04" + esc("O") + longJob.substr(0, 0) + "A\r\n", 1, 0},
      {"unknown controls are counted", std::string("A\x07\x01") + esc("E") + "B\r\n", 1, 3},
      {"truncated escape", "A" + esc(""), 1, 1},
      {"truncated ESC W", "A\x1bW", 1, 1},
      {"binary junk", std::string("\x00\x1b\x1b\xff\xfe\x0b", 6), 1, 3},
  };
  for (const auto& c : cases) {
    const PrintLayout l = layoutPrinterStream(c.stream);
    EXPECT_EQ(l.pages.size(), c.pages) << c.what;
    EXPECT_EQ(l.unknownControls, c.unknown) << c.what;
    EXPECT_FALSE(l.truncated) << c.what;
  }
}

TEST(PrintLayout, ColumnsAndDoubleWidth) {
  const PrintLayout l = layoutPrinterStream("AB  C\r\n" + esc("W1") + "  WIDE" + esc("W0") + "X\r\nOVER\rO\r\n");
  ASSERT_EQ(l.pages.size(), 1u);
  const auto& r = l.pages[0].runs;
  // The two blanks between AB and C split that line into two runs and are not printed themselves;
  // the width change and the CR also start new runs, which makes AB, C, WIDE, X, OVER and O.
  ASSERT_EQ(r.size(), 6u);
  EXPECT_EQ(r[0].text, "AB");
  EXPECT_EQ(r[1].column, 4);
  EXPECT_EQ(r[2].line, 1);
  EXPECT_EQ(r[2].column, 4);  // two double-width blanks
  EXPECT_TRUE(r[2].doubleWidth);
  EXPECT_EQ(r[2].text, "WIDE");
  // Four letters of two cells each, from column 4: X follows at 4 + 8 = 12.
  EXPECT_EQ(r[3].column, 12);
  EXPECT_FALSE(r[3].doubleWidth);
  EXPECT_EQ(r[5].text, "O");  // overstruck at column 0 after CR
  EXPECT_EQ(r[5].column, 0);
}

// Form feeds with nothing printed between them still use up sheets, so 100000 of them run into the
// limit of kMaxPrintedPages; the layout stops there and says so in truncated.
TEST(PrintLayout, EndlessFormFeedsAreBounded) {
  const PrintLayout l = layoutPrinterStream(std::string(100000, '\f'));
  EXPECT_TRUE(l.truncated);
  EXPECT_LE(l.pages.size(), static_cast<size_t>(kMaxPrintedPages));
}

class PdfOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    if (runCommand("command -v pdfinfo >/dev/null && command -v pdftotext >/dev/null").status != 0)
      GTEST_SKIP() << "poppler-utils are not installed";
    dir_ = fs::temp_directory_path() / ("kobr-pdf-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A process number can come round again, and PDFs left from an earlier run would upset the
    // count of files in the last test.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // TearDown runs even when SetUp skipped the test, and the skip returns before dir_ is set.
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  std::string path(const std::string& n) const { return (dir_ / n).string(); }
  // Converts a stream with the command-line tool; returns its pdftotext -layout pages.
  std::string convert(const std::string& stream, int& pages) {
    {
      // The inner block closes the file, so all its bytes are written before the tool opens it.
      std::ofstream f(path("in.prn"), std::ios::binary);
      f << stream;
    }
    const CommandResult conv =
        runCommand(std::string(KOBR_TOOL_DIR) + "/kobr-print2pdf " + path("in.prn") + " " + path("out.pdf"));
    // EXPECT and not ASSERT, since an ASSERT can only be used in a function that returns void.
    EXPECT_EQ(conv.status, 0) << conv.out;
    const CommandResult info = runCommand("pdfinfo " + path("out.pdf"));
    std::smatch m;
    // Without a page count from pdfinfo the result is -1, which fails the callers' checks on
    // pages.
    pages = std::regex_search(info.out, m, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(m[1]) : -1;
    return runCommand("pdftotext -layout " + path("out.pdf") + " -").out;
  }
  fs::path dir_;
};

TEST_F(PdfOutput, ListingPagesFollowFormFeedsAndLinesStayInPlace) {
  std::string listing;
  for (int page = 1; page <= 3; ++page) {
    listing += "                              TRANSACTION LISTING PAGE " + std::to_string(page) + "\r\n\r\n";
    for (int i = 0; i < 20; ++i)
      listing += "   " + std::to_string(page * 100 + i) + "   1/5/26    101   45.20  A-FOOD MART\r\n";
    listing += "\f";
  }
  int pages = 0;
  const std::string text = convert(listing, pages);
  EXPECT_EQ(pages, 3);
  EXPECT_NE(text.find("TRANSACTION LISTING PAGE 2"), std::string::npos) << text;
  // The blanks here are those pdftotext rebuilds from the word positions; the stream itself has
  // four before 101 and two before A-FOOD.
  EXPECT_NE(text.find("219   1/5/26   101   45.20    A-FOOD MART"), std::string::npos) << text;
  // Each page starts with its own heading, and words sit at their column and line: a tenth
  // of an inch a column from the 0.2 inch margin, a little under a sixth of an inch a line.
  const CommandResult page2 = runCommand("pdftotext -f 2 -l 2 -layout " + path("out.pdf") + " -");
  EXPECT_EQ(page2.out.find("TRANSACTION LISTING PAGE 2"), page2.out.find_first_not_of(" \n")) << page2.out;
  const CommandResult bbox = runCommand("pdftotext -f 3 -l 3 -bbox " + path("out.pdf") + " -");
  std::smatch m, heading;
  ASSERT_TRUE(std::regex_search(bbox.out, m, std::regex("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>319<"))) << bbox.out;
  ASSERT_TRUE(std::regex_search(bbox.out, heading, std::regex("yMin=\"([0-9.]+)\"[^>]*>TRANSACTION<"))) << bbox.out;
  EXPECT_NEAR(std::stod(m[1]), 14.4 + 3 * 7.2, 0.5);             // column 3
  const double below = std::stod(m[2]) - std::stod(heading[1]);  // line 22 of the page, 21 below the first
  // At 12 points to a sixth of an inch, the 21 lines must measure between 231 and 252 points.
  EXPECT_GT(below, 21 * 11.0);
  EXPECT_LT(below, 21 * 12.0);
  // Box-drawing and other code page 437 characters arrive as their Unicode forms.
  const std::string boxed = convert("\xc9\xcd\xcd\xbb\r\n\xc8\xcd\xcd\xbc\r\n", pages);
  EXPECT_NE(boxed.find("╔══╗"), std::string::npos) << boxed;
}

TEST_F(PdfOutput, EveryLineIsWholeInsideThePrintableArea) {
  // A full sheet of 66 lines, each with an accented capital and descenders, the last one all
  // 81 columns wide; then a double-width line at the top of the next sheet.
  auto tag = [](size_t n) { return std::string(n < 10 ? "L0" : "L") + std::to_string(n); };
  std::string stream;
  for (size_t i = 1; i <= 66; ++i) {
    std::string line = tag(i) + " \x90gjpq|";
    // The line is 10 characters long so far and the blank makes 11, so 70 W's fill it up to column
    // 81.
    if (i == 66) line += ' ' + std::string(81 - line.size() - 1, 'W');
    stream += line + "\r\n";
  }
  stream += esc("W1") + "WIDE HEADING" + esc("W0") + "\r\n";
  int pages = 0;
  convert(stream, pages);
  EXPECT_EQ(pages, 2);
  const std::vector<test::PdfWord> words = test::pdfWords(path("out.pdf"));
  ASSERT_FALSE(words.empty());
  EXPECT_EQ(test::wordsOutsideTheMargins(words), "");

  std::vector<double> tops;  // of the lines of sheet 1, in the order poppler reads them
  // A wideTop still at -1 means the heading was not found on sheet 2, and the last check then
  // fails.
  double lastBottom = 0, wideTop = -1;
  for (const test::PdfWord& w : words) {
    // Picks out the tags L01 to L66 alone; the rest of each line is a separate word that starts
    // with the accented capital.
    if (w.page == 1 && w.text.size() == 3 && w.text[0] == 'L') {
      EXPECT_EQ(w.text, tag(tops.size() + 1));
      tops.push_back(w.yMin);
      lastBottom = w.yMax;
    }
    if (w.page == 2 && w.text == "WIDE") wideTop = w.yMin;
  }
  ASSERT_EQ(tops.size(), 66u);
  // Evenly spaced from the top margin down to the bottom one, a little under 6 lines an inch.
  const double pitch = (tops[65] - tops[0]) / 65;
  // Between the margins there are 792 - 24 = 768 points, about 11.6 for each of 66 lines; a full
  // 12 would need 792 and run into the margins.
  EXPECT_GT(pitch, 11.0);
  EXPECT_LE(pitch, 12.0);
  for (size_t i = 1; i < tops.size(); ++i) EXPECT_NEAR(tops[i] - tops[i - 1], pitch, 0.05) << tag(i + 1);
  EXPECT_NEAR(tops[0], test::kTopBottomMargin, 1.0);
  EXPECT_NEAR(lastBottom, test::kPageHeight - test::kTopBottomMargin, 1.0);
  EXPECT_NEAR(wideTop, tops[0], 0.1);  // every sheet starts at the same place
}

TEST_F(PdfOutput, EpsonDoubleWidthIsTwiceAsWide) {
  // The closing ESC @ follows the last printed line and must not bring out a second sheet.
  const std::string stream = esc("@") + esc("N") + "\x04" + esc("W1") + "WIDE" + esc("W0") + "\r\nNARROW\r\n" + esc("@");
  int pages = 0;
  const std::string text = convert(stream, pages);
  EXPECT_EQ(pages, 1);
  const CommandResult bbox = runCommand("pdftotext -bbox " + path("out.pdf") + " -");
  // Width of the first word that is exactly this text, or -1 if there is none, which the ASSERT_GT
  // checks stop before the division.
  auto widthOf = [&](const std::string& word) {
    std::smatch m;
    const std::regex re("xMin=\"([0-9.]+)\" yMin=\"[-0-9.]+\" xMax=\"([0-9.]+)\"[^>]*>" + word + "<");
    return std::regex_search(bbox.out, m, re) ? std::stod(m[2]) - std::stod(m[1]) : -1.0;
  };
  const double wide = widthOf("WIDE"), narrow = widthOf("NARROW");
  ASSERT_GT(wide, 0) << bbox.out;
  ASSERT_GT(narrow, 0) << bbox.out;
  // 4 double-width characters against 6 single ones: 8 cells against 6.
  EXPECT_NEAR(wide / narrow, 8.0 / 6.0, 0.1) << bbox.out;
}

TEST_F(PdfOutput, BadInputStillGivesAValidPdf) {
  std::string junk;
  // 7919 is odd, so the bytes run through all 256 values before they repeat, control codes and
  // escapes among them.
  for (int i = 0; i < 20000; ++i) junk += static_cast<char>((i * 7919) % 256);
  // Even the lone ESC and the empty stream must give a PDF of at least one page.
  for (const std::string& stream : {junk, std::string(100000, '\f'), std::string("\x1b"), std::string()}) {
    int pages = 0;
    convert(stream, pages);
    EXPECT_GE(pages, 1);
    EXPECT_LE(pages, kMaxPrintedPages);
    EXPECT_LT(fs::file_size(path("out.pdf")), 50u * 1024 * 1024);
  }
}

TEST_F(PdfOutput, PdfDestinationMakesOneFilePerJob) {
  auto sink = makePdfSink(dir_.string());
  ASSERT_EQ(sink->write("FIRST JOB\r\n"), 0);
  ASSERT_EQ(sink->endJob(), 0);
  ASSERT_EQ(sink->write("SECOND JOB\r\n\fPAGE TWO\r\n"), 0);
  ASSERT_EQ(sink->endJob(), 0);
  std::vector<std::string> pdfs;
  for (const auto& e : fs::directory_iterator(dir_))
    if (e.path().extension() == ".pdf") pdfs.push_back(e.path().string());
  // One file per job, not per sheet: the second job has two sheets. Both jobs may end within the
  // same second, and neither may replace the other's file.
  EXPECT_EQ(pdfs.size(), 2u);
  auto missing = makePdfSink(path("no-such-dir"));
  // Making the sink does not report the missing directory; the first write does, with printer code
  // 24.
  EXPECT_EQ(missing->write("X"), 24);
}

}  // namespace
}  // namespace kobr
