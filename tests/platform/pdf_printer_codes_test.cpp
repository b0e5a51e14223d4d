// What kobr-print2pdf makes of the codes EPSON and the program send: none left over as not
// understood, and a reconciled transaction printed with its mark in a cell of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "datafile/ledger.h"
#include "platform/pdf_words.h"
#include "platform/printlayout.h"
#include "search/listing.h"
#include "support/command.h"
#include "support/machine_fixture.h"

namespace kobr {
namespace {

namespace fs = std::filesystem;
using test::runCommand;

// The bytes scripts/EPSON sends, as it sends them to a printer file.
std::string epsonSetUp(const test::TempDir& dir) {
  const fs::path out = dir.path() / "SETUP.PRN";
  const test::CommandResult r = runCommand("cd '" + dir.str() + "' && env -i PATH=/usr/bin:/bin KOBR_PRINTER='" +
                                           out.string() + "' /bin/sh '" + KOBR_SOURCE_DIR + "/scripts/EPSON'");
  EXPECT_EQ(r.status, 0) << r.out;
  return test::TestMachine().readFile(out);
}

// The page as lines of cells: what each run put where (blank where nothing was printed).
std::vector<std::string> cells(const PrintedPage& page) {
  std::vector<std::string> lines;
  for (const PrintedRun& r : page.runs) {
    if (lines.size() <= static_cast<size_t>(r.line)) lines.resize(static_cast<size_t>(r.line) + 1);
    std::string& l = lines[static_cast<size_t>(r.line)];
    const size_t end = static_cast<size_t>(r.column) + r.text.size();
    if (l.size() < end) l.resize(end, ' ');
    l.replace(static_cast<size_t>(r.column), r.text.size(), r.text);
  }
  return lines;
}

std::string esc(const std::string& s) { return "\x1b" + s; }

std::string lines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "LINE " + std::to_string(i) + "\r\n";
  return s;
}

TEST(PrintLayout, EpsonsSetUpIsUnderstoodAndPrintsNothing) {
  test::TempDir dir;
  const std::string setUp = epsonSetUp(dir);
  ASSERT_FALSE(setUp.empty());
  const PrintLayout l = layoutPrinterStream(setUp + "FIRST\r\n");
  EXPECT_EQ(l.unknownControls, 0);
  ASSERT_EQ(l.pages.size(), 1u);
  ASSERT_EQ(l.pages[0].runs.size(), 1u);
  EXPECT_EQ(l.pages[0].runs[0].text, "FIRST");
  EXPECT_EQ(l.pages[0].runs[0].line, 0);
  EXPECT_EQ(l.pages[0].runs[0].column, 0);
  // Its 11-inch form is the sheet's 66 lines.
  EXPECT_EQ(layoutPrinterStream(setUp + lines(66)).pages.size(), 1u);
  EXPECT_EQ(layoutPrinterStream(setUp + lines(67)).pages.size(), 2u);
}

TEST(PrintLayout, SetUpCodesAndTheirParameters) {
  const struct {
    const char* what;
    std::string stream;
    size_t pages;
    long long unknown;
  } cases[] = {
      {"pica, 6 lines an inch, draft and letter quality", esc("P") + esc("2") + esc("x") + '\0' + esc("x1") + lines(66), 1,
       0},
      {"a 6-inch form holds 36 lines", esc("C") + '\0' + '\6' + lines(37), 2, 0},
      {"a form of 30 lines", esc("C") + '\x1e' + lines(60), 2, 0},
      {"a form longer than the sheet is the sheet", esc("C") + '\0' + '\x16' + lines(67), 2, 0},
      {"reset gives the 66 lines back", esc("C") + '\x1e' + esc("@") + lines(66), 1, 0},
      {"the skip counts within the form", esc("C") + '\x1e' + esc("N") + '\4' + lines(27), 2, 0},
      {"no form of 0 inches", esc("C") + '\0' + '\0' + "A\r\n", 1, 1},
      {"no quality 5", esc("x") + '\5' + "A\r\n", 1, 1},
      {"ESC C cut short", "A" + esc("C"), 1, 1},
      {"ESC C NUL cut short", "A" + esc("C") + '\0', 1, 1},
  };
  for (const auto& c : cases) {
    const PrintLayout l = layoutPrinterStream(c.stream);
    EXPECT_EQ(l.pages.size(), c.pages) << c.what;
    EXPECT_EQ(l.unknownControls, c.unknown) << c.what;
  }
}

// A ledger of two transactions alike but for the mark, as the register leaves them.
struct TwoChecks {
  test::TestMachine t;
  Ledger ledger{t.dos};
  TwoChecks() {
    Transactions trc;
    trc.trcAmount[0] = trc.trcBalance[0] = 1000;
    for (int i : {1, 2}) {
      trc.trcDate[i] = 105;
      trc.trcCheckNo[i] = static_cast<int32_t>(100 + i);
      trc.trcAmount[i] = 45.2;
      trc.trcPayee[i] = "A-FOOD MART";
      trc.trcPayee[i].resize(27, ' ');
      trc.trcPayee[i] += i == 1 ? std::string(1, kReconciledMark) : std::string(" ");
      trc.trcBalance[i] = 1000 - 45.2 * static_cast<double>(i);
    }
    ledger.holdInMemory(trc, 2, "C:", "26HOME");
  }
  std::string printed(int i) const { return listingLineText(ledger, i) + "\r\n"; }
};

TEST(PrintLayout, TheReconciledMarkHasACellOfItsOwn) {
  TwoChecks two;
  const std::string marked = two.printed(1), plain = two.printed(2);
  const size_t mark = marked.find(kReconciledMark);
  ASSERT_NE(mark, std::string::npos);
  const PrintLayout l = layoutPrinterStream(marked + plain);
  EXPECT_EQ(l.unknownControls, 0);
  ASSERT_EQ(l.pages.size(), 1u);
  const std::vector<std::string> page = cells(l.pages[0]);
  ASSERT_EQ(page.size(), 2u);
  // Each line cell for cell as the screen shows it (the blank at its end prints nothing), so
  // the mark stands where the screen has it and the balance column is the unmarked line's.
  auto shown = [](const std::string& line) { return line.substr(0, line.find_last_not_of(" \r\n") + 1); };
  EXPECT_EQ(page[0], shown(marked));
  EXPECT_EQ(page[1], shown(plain));
  EXPECT_EQ(page[0][mark], kReconciledMark);
  EXPECT_EQ(page[0].find('$', mark), page[1].find('$', mark));
}

TEST(PrintToPdf, EpsonSetUpAndAReconciledListingDrawnWhole) {
  if (!test::haveCommand("pdftotext")) GTEST_SKIP() << "poppler-utils are not installed";
  test::TempDir dir;
  TwoChecks two;
  const fs::path prn = dir.path() / "PRINTER.PRN", pdf = dir.path() / "out.pdf";
  two.t.writeFile(prn, epsonSetUp(dir) + two.printed(1) + two.printed(2));
  const test::CommandResult r =
      runCommand(std::string(KOBR_TOOL_DIR) + "/kobr-print2pdf '" + prn.string() + "' '" + pdf.string() + "'");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, pdf.string() + ": 1 page\n");  // no word of codes not understood

  // Each word where its columns put it: a tenth of an inch a column from the 0.2-inch margin.
  std::map<std::string, std::vector<double>> at;
  for (const test::PdfWord& w : test::pdfWords(pdf.string())) at[w.text].push_back(w.xMin);
  const double column = static_cast<double>(two.printed(1).find(kReconciledMark)) * 7.2 + test::kSideMargin;
  ASSERT_EQ(at["☻"].size(), 1u) << "the mark as the screen shows it";
  EXPECT_NEAR(at["☻"][0], column, 1.0);
  ASSERT_EQ(at["954.80"].size(), 1u);
  ASSERT_EQ(at["909.60"].size(), 1u);
  EXPECT_NEAR(at["954.80"][0], at["909.60"][0], 0.1) << "the balance column of both lines";
  ASSERT_EQ(at["MART"].size(), 2u);
  EXPECT_NEAR(at["MART"][0], at["MART"][1], 0.1);
}

}  // namespace
}  // namespace kobr
