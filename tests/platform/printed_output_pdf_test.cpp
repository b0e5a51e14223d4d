// What the program itself prints, turned into PDF pages: listings, category lists and the
// general and Epson reports, checked through poppler.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "datafile/datafile.h"
#include "platform/pdf_words.h"
#include "platform/printlayout.h"
#include "shell/shell.h"
#include "support/command.h"
#include "support/flow.h"

namespace kobr {
namespace {

using test::CommandResult;
using test::haveCommand;
using test::runCommand;

std::string yearFile(int n) {
  std::string bytes;
  double balance = 0;
  auto add = [&](int16_t date, int32_t check, double amount, const std::string& payee) {
    balance = check <= 0 ? balance + amount : balance - amount;
    const auto b = packRecord({date, check, amount, payee, bytes.empty() ? amount : balance});
    bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
  };
  add(101, 0, 1000, "OPENING BALANCE");
  const char* payees[] = {"A-FOOD MART", "U-POWER CO", "A-BAKERY", "I-PAYCHECK"};
  for (int i = 1; i <= n; ++i)
    add(static_cast<int16_t>(100 * (1 + (i - 1) * 12 / n) + 1 + i % 28), i % 4 == 3 ? 0 : 1000 + i, 10.0 + i % 50,
        payees[i % 4]);
  return bytes;
}

struct Printed {
  std::string stream;
  int pages = 0;
  std::string text;
};

class ProgramPrintsToPdf : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!haveCommand("pdfinfo") || !haveCommand("pdftotext")) GTEST_SKIP() << "poppler-utils are not installed";
  }

  // Opens 26HOME.DAT with a category set, runs the main-menu keys and renders what printed.
  // With endsWaiting the keys run out on purpose at the last prompt (a continuous listing
  // reads every waiting key while it prints, so nothing can be typed ahead of it).
  Printed print(const std::string& menuKeys, int transactions = 40, bool endsWaiting = false) {
    return print(std::vector<std::string>{menuKeys}, transactions, endsWaiting);
  }
  // Several visits of the main menu in one run; all but the last may end waiting.
  Printed print(const std::vector<std::string>& visits, int transactions, bool endsWaiting) {
    test::Flow f;
    test::Rig r(f);
    f.write("26HOME.DAT", yearFile(transactions));
    const std::string line = [] {
      std::string s;
      for (const char* c : {"A-FOOD", "U-UTILITIES", "I-INCOME"}) {
        std::string l(c);
        l.resize(36, ' ');
        s += l + "\r\n";
      }
      return s;
    }();
    f.write("CATEGORY.MNU", "HOME      \r\n");
    f.write("1.CF1", line);
    f.write("1.CF2", line);
    EXPECT_TRUE(loadCategorySet(r.m, r.k->cat, 1));
    r.k->cat.categorySetName = "HOME      ";
    int records = 0;
    EXPECT_EQ(r.k->ledger.loadArrays("C:26HOME.DAT", nullptr, records), 0);
    r.k->ledger.choose("C:", "26HOME");
    openDataFile(r.m, *r.k);
    for (size_t v = 0; v < visits.size(); ++v) {
      f.console.type(visits[v]);
      try {
        EXPECT_EQ(mainMenu(r.m, *r.k), Place::MainMenu) << f.screen();
      } catch (const KeysExhausted&) {
        if (!endsWaiting && v + 1 == visits.size()) ADD_FAILURE() << "the keys ran out at\n" << f.screen();
      }
    }

    Printed p;
    p.stream = f.printed();
    const std::string pdf = (f.dir() / "out.pdf").string();
    EXPECT_EQ(writePrintLayoutPdf(layoutPrinterStream(p.stream), pdf), "");
    const CommandResult info = runCommand("pdfinfo " + pdf);
    std::smatch m;
    p.pages = std::regex_search(info.out, m, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(m[1]) : -1;
    p.text = runCommand("pdftotext -layout " + pdf + " -").out;
    // Every line whole on paper: nothing in the margins a dot-matrix printer leaves, the first
    // line of every page included.
    const std::vector<test::PdfWord> words = test::pdfWords(pdf);
    EXPECT_FALSE(words.empty());
    EXPECT_EQ(test::wordsOutsideTheMargins(words), "");
    if (const char* keep = std::getenv("KOBR_KEEP_PDF"))  // for looking at the pages
      std::filesystem::copy_file(
          pdf, std::string(keep) + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".pdf",
          std::filesystem::copy_options::overwrite_existing);
    return p;
  }

  // Sheets of 66 lines: a form feed ends one, and so does the 66th line; a form feed that
  // ends the stream leaves no sheet behind it.
  static int sheets(const std::string& stream, int linesPerPage = 66) {
    int pages = 1, lines = 0;
    bool printedSince = false;
    for (size_t i = 0; i < stream.size(); ++i) {
      if (stream[i] == '\x1b') {  // ESC and its letter, and the number after N and W
        i += (i + 1 < stream.size() && (stream[i + 1] == 'N' || stream[i + 1] == 'W')) ? 2 : 1;
      } else if (stream[i] == '\f') {
        ++pages, lines = 0, printedSince = false;
      } else if (stream[i] == '\n' && ++lines == linesPerPage) {
        ++pages, lines = 0, printedSince = false;
      } else if (static_cast<unsigned char>(stream[i]) > ' ') {
        printedSince = true;
      }
    }
    return printedSince || pages == 1 ? pages : pages - 1;
  }
};

TEST_F(ProgramPrintsToPdf, ListingModesPAndC) {
  const Printed p = print("241P.<Esc>", 8);  // fewer lines than one screen: no MORE?
  ASSERT_FALSE(p.stream.empty());
  EXPECT_EQ(p.pages, sheets(p.stream));
  EXPECT_NE(p.text.find("A-FOOD MART"), std::string::npos) << p.text;
  const Printed c = print("241C", 80, true);
  ASSERT_FALSE(c.stream.empty());
  EXPECT_EQ(c.pages, sheets(c.stream));
  EXPECT_GE(c.pages, 2);  // a new page after every 30 lines
}

TEST_F(ProgramPrintsToPdf, CategoryLists) {
  const Printed p = print("6<A-p><Esc>");
  ASSERT_FALSE(p.stream.empty());
  EXPECT_EQ(p.pages, sheets(p.stream));
  EXPECT_NE(p.text.find("U-UTILITIES"), std::string::npos) << p.text;
}

TEST_F(ProgramPrintsToPdf, GeneralAndEpsonReports) {
  const Printed g = print("401011231ymlpyn");
  ASSERT_FALSE(g.stream.empty());
  EXPECT_EQ(g.pages, sheets(g.stream));
  EXPECT_NE(g.text.find("HOME EXPENDITURE REPORT"), std::string::npos) << g.text;
  EXPECT_NE(g.text.find("TOTAL ="), std::string::npos) << g.text;

  const Printed e = print("401011231ymlpyy");
  ASSERT_NE(e.stream.find("\x1b@\x1bN\x04"), std::string::npos);
  ASSERT_NE(e.stream.find("\x1bW1"), std::string::npos);
  EXPECT_EQ(e.pages, sheets(e.stream, 66 - 4))
      << std::count(e.stream.begin(), e.stream.end(), '\n') << " lines, "
      << std::count(e.stream.begin(), e.stream.end(), '\f') << " form feeds";  // 4 lines skipped over each perforation
  EXPECT_NE(e.text.find("EXPENDITURE"), std::string::npos) << e.text;
  EXPECT_EQ(layoutPrinterStream(e.stream).unknownControls, 0);  // every Epson code is understood
}

TEST_F(ProgramPrintsToPdf, EpsonFramePrintout) {
  // A screen report is composed into frames (it reads waiting keys as it goes, so the first
  // visit ends at the question that follows); the second visit views frame 1 and prints it.
  const Printed p = print(std::vector<std::string>{"401011231ymlsy", "4y<A-p><Esc><Esc>"}, 40, false);
  ASSERT_EQ(p.stream.rfind("\x1bN\x04", 0), 0u) << "the set-up code comes first";
  EXPECT_NE(p.stream.find("\x1bW1"), std::string::npos);
  EXPECT_EQ(p.pages, 1);
  EXPECT_NE(p.text.find("C:26HOME.DAT"), std::string::npos) << p.text;  // double width, spaced out
  EXPECT_NE(p.text.find("HOME EXPENDITURE REPORT"), std::string::npos) << p.text;
}

}  // namespace
}  // namespace kobr
