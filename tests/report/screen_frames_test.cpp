// The report composed on the screen and stored frame by frame in the report file.
#include <cerrno>
#include <string>
#include <vector>

#include "report_fixture.h"

namespace kobr::test {
namespace {

const std::string STARS(79, '*');
const std::string D42(42, '-'), D68(68, '-');
const std::string kKeyHelp = "Esc = Exit * Alt-P = Print Frame * PgUp/PgDn = Frame -/+ * F9/F10 = 1st/L Frame";
const std::string kBlank(80, ' ');

struct ScreenFrames : ReportWorld {
  // Runs the body to the screen; returns the report file's bytes.
  std::string compose(const std::string& choice, const std::string& form, const std::string& epson) {
    settings(choice, form, epson);
    prepareReportFile(m, st);
    ScreenLayout out(m, st, ledger, cat);
    runReportBody(m, st, ledger, cat, out);
    return fileBytes(st.reportFileName);
  }
  // Rows 1-24 of a frame as texts, then its key-help row.
  static void expectFrame(const std::string& file, int k, const std::vector<std::pair<int, std::string>>& rows) {
    SCOPED_TRACE("frame " + std::to_string(k));
    std::vector<std::string> want(25, kBlank);
    for (const auto& [r, text] : rows) want[static_cast<size_t>(r - 1)] = padded(text);
    want[24] = padded(kKeyHelp);
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(frameRow(file, k, r), want[static_cast<size_t>(r - 1)]) << "row " << r;
  }
  // The general header of the main part.
  static std::vector<std::pair<int, std::string>> mainHeader() {
    return {{1, cols({{28, "FILE NAME: C:90HOME.DAT"}})},
            {2, cols({{1, "PRINTOUT DATE: 12-23-26"}, {57, "PRINTOUT TIME: 12:00:00"}})},
            {3, "."},
            {4, STARS},
            {5, "."},
            {6, cols({{28, "HOME EXPENDITURE REPORT"}})},
            {7, "."},
            {8, cols({{25, "by MAIN DISPERSEMENT CATEGORY"}})},
            {9, "."},
            {10, cols({{21, "for the PERIOD of 1/1/90 THRU 12/31/90"}})}};
  }
};

// Category k: "Cnn-NAME nn" with one check of k dollars on day k of January.
void addCategories(ReportWorld& w, int count) {
  for (int k = 1; k <= count; ++k) {
    const std::string code = 'C' + std::to_string(k) + "-";
    w.setMain(k, code + "NAME " + std::to_string(k));
    w.setTrc(k, 100 + k, k, k, code + "PAYEE");
  }
  w.hold(count);
}

TEST_F(ScreenFrames, ShortFormOfAtMost21CategoriesIsThreeFrames) {
  addCategories(*this, 21);
  const std::string file = compose("M", "S", "N");
  ASSERT_EQ(file.size(), 12000u);
  expectFrame(file, 1, mainHeader());
  std::vector<std::pair<int, std::string>> body = {{1, "."}, {2, STARS}, {3, "."}};
  for (int k = 1; k <= 21; ++k) {
    char total[16];
    std::snprintf(total, sizeof total, "%12s", (std::to_string(k) + ".00").c_str());
    body.push_back({3 + k, cols({{14, padded('C' + std::to_string(k) + "-NAME " + std::to_string(k), 36)}, {53, total}})});
  }
  expectFrame(file, 2, body);
  expectFrame(file, 3,
              {{1, "."},
               {2, STARS},
               {3, "."},
               {4, D68},
               {5, cols({{1, "HOME INCOME   = "}, {24, "        0.00"}})},
               {6, D68},
               {7, D68},
               {8, cols({{1, "HOME EXPENSES = "}, {24, "      231.00"}})},
               {9, D68},
               {10, "."},
               {11, STARS},
               {12, "."},
               {13, cols({{7, "END OF MAIN DISPERSEMENT CATEGORY REPORT FOR 1/1/90 THRU 12/31/90^"}})}});
  // Everything in promptColor on black, the key help in white and accentColor.
  EXPECT_EQ(frameAttr(file, 2, 4, 14), 14);
  EXPECT_EQ(frameAttr(file, 2, 24, 1), 14);
  EXPECT_EQ(frameAttr(file, 1, 25, 1), 15);
  EXPECT_EQ(frameAttr(file, 1, 25, 4), 3);
  EXPECT_EQ(frameAttr(file, 1, 25, 14), 15);
  EXPECT_EQ(frameAttr(file, 1, 25, 79), 3);
}

TEST_F(ScreenFrames, ShortFormRunsOnFromRowOne) {
  addCategories(*this, 22);
  const std::string file = compose("M", "S", "N");
  ASSERT_EQ(file.size(), 16000u);
  EXPECT_EQ(frameRow(file, 3, 1), padded(cols({{14, padded("C22-NAME 22", 36)}, {53, "       22.00"}})));
  EXPECT_EQ(frameRow(file, 3, 2), kBlank);
  EXPECT_EQ(frameRow(file, 4, 4), padded(D68));
}

TEST_F(ScreenFrames, LongFormStartsEveryCategoryOnRow4OfItsOwnFrame) {
  setMain(1, "A-FIRST");
  setMain(2, "B-SECOND");
  for (int i = 1; i <= 20; ++i) setTrc(i, 101, 1000 + i, 1.0, "A-X");  // 20 lines: runs on into a second frame
  setTrc(21, 102, 0, 5.0, "B-Y");
  hold(21);
  const std::string file = compose("M", "L", "N");
  // header | A-FIRST rows 4-24 | its run-on | B-SECOND | totals and end line
  ASSERT_EQ(file.size(), 5u * 4000);
  auto detail = [](int check, const std::string& date, const std::string& amount, const std::string& payee) {
    return cols({{7, check ? "    " + std::to_string(check) : ""},
                 {8, check ? "" : "DEPOSIT"},
                 {16, "--"},
                 {19, date},
                 {28, "----"},
                 {33, amount},
                 {46, padded(payee, 28)}});
  };
  std::vector<std::pair<int, std::string>> a = {{1, "."}, {2, STARS}, {3, "."}, {4, cols({{5, padded("A-FIRST", 36)}})},
                                                {5, "."}, {6, "."}};
  for (int i = 1; i <= 18; ++i) a.push_back({6 + i, detail(1000 + i, "1/1/90", "      1.00", "A-X")});
  expectFrame(file, 2, a);
  expectFrame(file, 3,
              {{1, detail(1019, "1/1/90", "      1.00", "A-X")},
               {2, detail(1020, "1/1/90", "      1.00", "A-X")},
               {3, D42},
               {4, "TOTAL = " + std::string(8, ' ') + "20.00"},
               {5, D42}});
  expectFrame(file, 4,
              {{1, "."},
               {2, STARS},
               {3, "."},
               {4, cols({{5, padded("B-SECOND", 36)}})},
               {5, "."},
               {6, "."},
               {7, detail(0, "1/2/90", "      5.00", "B-Y")},
               {8, D42},
               {9, "TOTAL = " + std::string(9, ' ') + "5.00"},
               {10, D42}});
  EXPECT_EQ(frameRow(file, 5, 4), padded(D68));
  EXPECT_EQ(frameRow(file, 5, 13),
            padded(cols({{7, "END OF MAIN DISPERSEMENT CATEGORY REPORT FOR 1/1/90 THRU 12/31/90^"}})));
}

TEST_F(ScreenFrames, EpsonMarkersAndTheSubPartHeader) {
  cat.categorySetName = "HOUSEHOLDS";
  setSub(1, "F-STORE");
  setTrc(1, 105, 0, 1234567.5, "F-STORE 24");
  hold(1);
  const std::string file = compose("S", "L", "Y");
  EXPECT_TRUE(fileThere("KOBRRPT.EPS"));
  EXPECT_FALSE(fileThere("KOBRRPT.GEN"));
  // "{" at column 1, the name centred on 40 plus one, "}" right after it
  // the name at column 8 + 1
  EXPECT_EQ(frameRow(file, 1, 1), padded("{" + std::string(7, ' ') + "FILE NAME: C:90HOME.DAT}"));
  EXPECT_EQ(frameRow(file, 1, 2), padded("."));
  EXPECT_EQ(frameRow(file, 1, 3), padded(cols({{1, "PRINTOUT DATE: 12-23-26"}, {57, "PRINTOUT TIME: 12:00:00"}})));
  EXPECT_EQ(frameRow(file, 1, 7), padded(cols({{26, "HOUSEHOLDS EXPENDITURE REPORT"}})));
  EXPECT_EQ(frameRow(file, 1, 9), padded(cols({{26, "by SUB-DISPERSEMENT CATEGORY"}})));
  EXPECT_EQ(frameRow(file, 1, 11), padded(cols({{21, "for the PERIOD of 1/1/90 THRU 12/31/90"}})));
  EXPECT_EQ(frameRow(file, 1, 12), kBlank);
  EXPECT_EQ(frameRow(file, 2, 4), padded("{   " + padded("F-STORE", 36) + "}"));
  EXPECT_EQ(frameRow(file, 2, 9), padded("{TOTAL =  1,234,567.50}"));
  EXPECT_EQ(frameRow(file, 3, 5), padded("{HOUSEHOLDS INCOME   = 1,234,567.50}"));
  EXPECT_EQ(frameRow(file, 3, 8), padded("{HOUSEHOLDS EXPENSES = " + std::string(8, ' ') + "0.00}"));
  EXPECT_EQ(frameRow(file, 3, 13), padded(cols({{12, "END OF SUB-DISPERSEMENT REPORT FOR 1/1/90 THRU 12/31/90^"}})));
}

TEST_F(ScreenFrames, PrepareRemovesBothEarlierFiles) {
  for (const char* n : {"KOBRRPT.GEN", "KOBRRPT.EPS"}) std::ofstream(dir / n) << "old";
  st.epsonAnswer = EpsonAnswer::No;
  prepareReportFile(m, st);
  EXPECT_EQ(st.reportFileName, "KOBRRPT.GEN");
  EXPECT_FALSE(fileThere("KOBRRPT.GEN"));
  EXPECT_FALSE(fileThere("KOBRRPT.EPS"));
}

TEST_F(ScreenFrames, EscWhileComposingKeepsTheFramesStoredSoFar) {
  addCategories(*this, 30);
  // Polls: one as each frame is stored; per category one, then one per slot searched
  // (slots 0 and 1 for category 1) and one per slot listed (1 .. 30).
  struct Case {
    const char* what;
    std::string keys;
    size_t bytes;
  };
  const Case cases[] = {
      {"as the header frame is stored", "<Esc>", 4000},
      {"before category 1: the frame being composed is not stored", "a<Esc>", 4000},
      {"as category 1's frame is stored", std::string(34, 'x') + "<Esc>", 8000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settings("M", "L", "N");
    prepareReportFile(m, st);
    ScreenLayout out(m, st, ledger, cat);
    con.type(c.keys);
    EXPECT_THROW(runReportBody(m, st, ledger, cat, out), ReportStopped);
    EXPECT_EQ(fileBytes("KOBRRPT.GEN").size(), c.bytes);
    EXPECT_EQ(con.keysLeft(), 0u);
  }
  EXPECT_EQ(dos.openHandles(), 0);  // each stopped layout closed the file
}

// The report file is opened once, when the first frame is stored, and stays open while the
// report runs; each frame is then one write, and the file is closed when the layout is done.
TEST_F(ScreenFrames, TheFileIsOpenedOnceAndEachFrameIsOneWrite) {
  addCategories(*this, 30);
  settings("M", "L", "N");
  prepareReportFile(m, st);
  std::vector<std::string> ops;
  dos.setFaultHook([&](int, const char* op) {
    ops.emplace_back(op);
    return 0;
  });
  {
    ScreenLayout out(m, st, ledger, cat);
    runReportBody(m, st, ledger, cat, out);
    EXPECT_EQ(dos.openHandles(), 1);
  }
  EXPECT_EQ(dos.openHandles(), 0);
  const size_t frames = fileBytes("KOBRRPT.GEN").size() / 4000;
  ASSERT_GE(frames, 3u);
  std::vector<std::string> want{"create", "open"};
  want.insert(want.end(), frames, "write");
  EXPECT_EQ(ops, want);
}

// The key help is drawn on the first frame and copied onto the others: every frame must carry
// the same cells, in the colours of the report being made, not those of an earlier one.
TEST_F(ScreenFrames, EveryFrameCarriesTheKeyHelpInTheReportsOwnColours) {
  addCategories(*this, 30);
  const auto row25 = [](const std::string& file, int k) {
    return file.substr(static_cast<size_t>(k - 1) * 4000 + 24 * 160, 160);
  };
  for (const int accent : {11, 12}) {
    SCOPED_TRACE("accent colour " + std::to_string(accent));
    m.colours.accentColor = accent;
    const std::string file = compose("M", "L", "N");
    const int frames = static_cast<int>(file.size() / 4000);
    ASSERT_GE(frames, 3);
    EXPECT_EQ(frameAttr(file, 1, 25, 5), accent);  // "= Exit" in the accent colour
    EXPECT_EQ(frameAttr(file, 1, 25, 1), 15);      // the key letters stand out
    for (int k = 2; k <= frames; ++k) {
      EXPECT_EQ(row25(file, k), row25(file, 1)) << "frame " << k;
      EXPECT_EQ(frameRow(file, k, 25), padded(kKeyHelp)) << "frame " << k;
    }
  }
}

TEST_F(ScreenFrames, AFailedAppendShowsTheBoxAndEndsTheReport) {
  addCategories(*this, 1);
  settings("M", "S", "N");
  prepareReportFile(m, st);
  dos.setFaultHook([](int, const char* op) { return std::string(op) == "write" ? ENOSPC : 0; });
  ScreenLayout out(m, st, ledger, cat);
  EXPECT_THROW(runReportBody(m, st, ledger, cat, out), ReportLeave);
  // "Unable to Save Current Screen" is 29 long: inside columns 18-59, "[ERROR]" at column 18.
  EXPECT_EQ(con.textAt(20, 18, 7), "[ERROR]");
  EXPECT_EQ(con.textAt(22, 19, 33), "--->Unable to Save Current Screen");
  EXPECT_EQ(con.charAt(20, 17), 0xDA);
  EXPECT_EQ(con.charAt(20, 60), 0xBF);
  EXPECT_EQ(con.charAt(21, 17), 0xB3);
  EXPECT_EQ(con.attrAt(22, 19), 0x8F);  // blinking bright white
  EXPECT_EQ(con.beeps(), 1);
  EXPECT_EQ(dos.openHandles(), 0);
}

}  // namespace
}  // namespace kobr::test
