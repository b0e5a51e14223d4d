// Paging through a stored report and printing one frame.
#include <algorithm>

#include "report_fixture.h"

namespace kobr::test {
namespace {

const std::string ESC = "\x1b";
const std::string CRLF = "\r\n";

struct Viewer : ReportWorld {
  // A report file of `frames` frames, frame k holding "FRAME k" on row 1.
  void makeFile(int frames) {
    std::string bytes;
    for (int k = 1; k <= frames; ++k) {
      ScreenImage img{};
      for (size_t i = 0; i < img.size(); i += 2) {
        img[i] = ' ';
        img[i + 1] = 7;
      }
      const std::string t = "FRAME " + std::to_string(k);
      for (size_t c = 0; c < t.size(); ++c) img[2 * c] = static_cast<uint8_t>(t[c]);
      bytes.append(reinterpret_cast<const char*>(img.data()), img.size());
    }
    std::ofstream(dir / "KOBRRPT.GEN", std::ios::binary) << bytes;
    st.reportFileName = "KOBRRPT.GEN";
    st.frameCount = frames;
  }
  std::string shown() const { return con.textAt(1, 1, 8); }
};

TEST_F(Viewer, PagingWrapsAround) {
  struct Case {
    int frames;
    const char* keys;
    const char* shown;
  };
  const Case cases[] = {
      {3, "", "FRAME 1 "},
      {3, "<PgUp>", "FRAME 3 "},
      {3, "<PgDn><PgDn>", "FRAME 3 "},
      {3, "<PgDn><PgDn><PgDn>", "FRAME 1 "},
      {3, "<F10><PgUp>", "FRAME 2 "},
      {3, "<F10><F9>", "FRAME 1 "},
      {3, "x<Up><Enter>", "FRAME 1 "},   // other keys do nothing
      {1, "<PgUp>", "FRAME 1 "},
      {1, "<PgDn>", "FRAME 1 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    makeFile(c.frames);
    con.type(c.keys);
    EXPECT_THROW(viewReportFile(m, st), KeysExhausted);
    EXPECT_EQ(shown(), c.shown);
  }
  con.type("<PgDn><Esc>");
  makeFile(2);
  viewReportFile(m, st);  // Esc leaves
  EXPECT_EQ(shown(), "FRAME 2 ");
}

TEST_F(Viewer, AShortOrMissingFrameShowsTheLoadBox) {
  std::ofstream(dir / "KOBRRPT.GEN", std::ios::binary) << std::string(6000, 'x');  // 1.5 frames: 2
  st.reportFileName = "KOBRRPT.GEN";
  st.frameCount = 2;
  con.type("<PgDn>");
  EXPECT_THROW(viewReportFile(m, st), ReportLeave);
  // "Unable to load Report File" is 26 long: inside columns 19-57, "[ERROR]" at column 20.
  EXPECT_EQ(con.textAt(20, 20, 7), "[ERROR]");
  EXPECT_EQ(con.textAt(22, 20, 30), "--->Unable to load Report File");
  EXPECT_EQ(con.charAt(20, 18), 0xDA);
  EXPECT_EQ(con.charAt(20, 58), 0xBF);
}

struct FramePrint : Viewer {
  void rows(std::initializer_list<std::pair<int, std::string>> rs) {
    scr.setColor(7, 0);
    scr.clearScreen();
    for (const auto& [r, t] : rs) scr.put(r, 1, 14, 0, t);
  }
  std::string printed(const std::string& epsonAnswer) {
    st.epsonAnswer = epsonAnswer;
    sink.data().clear();
    printFrame(m, st);
    return sink.data();
  }
};

TEST_F(FramePrint, MarkersBecomePrinterActions) {
  rows({{1, "{       FILE NAME: C:90HOME.DAT}"},
        {2, "."},
        {3, "PLAIN ROW"},
        {4, "{TOTAL =  1,234,567.50}"},
        {5, "      END OF MAIN DISPERSEMENT CATEGORY REPORT FOR 1/1/90 THRU 12/31/90^"},
        {7, "AFTER A BLANK ROW"}});
  const std::string body = ESC + "W1       FILE NAME: C:90HOME.DAT" + ESC + "W0" + CRLF + CRLF + padded("PLAIN ROW") +
                           CRLF + ESC + "W1TOTAL =  1,234,567.50" + ESC + "W0" + CRLF +
                           "      END OF MAIN DISPERSEMENT CATEGORY REPORT FOR 1/1/90 THRU 12/31/90\f" + CRLF;
  EXPECT_EQ(printed("Y"), ESC + "N\x04" + body);
  EXPECT_EQ(printed("N"), ESC + "O" + body);
  EXPECT_EQ(printed(""), body);   // no report set up in this run: no set-up code
  EXPECT_EQ(printed("X"), body);  // a general printer answered with another key
  EXPECT_EQ(printer.column(), 0);
}

TEST_F(FramePrint, PlainRowsBracesAndTheEpsonFirstRow) {
  // A payee may hold braces: only a "{" in column 1 with a "}" after it is a double-width row.
  rows({{1, "      1001 -- 1/1/90 ---- 1.00 {A-X"}, {2, "{NO CLOSING BRACE"}, {3, "  {A} NOT AT COLUMN 1"}});
  const std::string r1 = padded("      1001 -- 1/1/90 ---- 1.00 {A-X");
  const std::string rest = padded("{NO CLOSING BRACE") + CRLF + padded("  {A} NOT AT COLUMN 1") + CRLF;
  // The letter after ESC counts as a column: with "O" in front, the 80-character row 1 fills
  // column 81 and gets the automatic line end before its own.
  // The letter after ESC counts as a column: with "O" or "N" in front, the 80-character row 1
  // fills column 81 and the automatic line end is its only one.
  EXPECT_EQ(printed("N"), ESC + "O" + r1 + CRLF + rest);
  EXPECT_EQ(printed("Y"), ESC + "N\x04" + r1 + CRLF + rest);
  EXPECT_EQ(printed(""), r1 + CRLF + rest);
  rows({});
  EXPECT_EQ(printed("N"), ESC + "O");
}

// An earlier job may leave bytes on the line (the reset that ends an Epson report). Row 1
// still prints as one line, and row 2 never runs on behind it.
TEST_F(FramePrint, TheFirstRowCountsWhatTheLineAlreadyHolds) {
  const std::string text = "      1001 -- 1/1/90 ---- 1.00 A-X";
  const std::string full = std::string(79, 'F') + "|";  // text up to column 80
  struct Case {
    const char* what;
    std::string row1, epson, printed;
  };
  const Case cases[] = {
      {"trailing blanks that do not fit are left off", text, "Y",
       ESC + "N\x04" + padded(text, 79) + CRLF + "ROW 2" + std::string(75, ' ') + CRLF},
      {"the same after ESC O", text, "N", ESC + "O" + padded(text, 79) + CRLF + "ROW 2" + std::string(75, ' ') + CRLF},
      {"a row with text in column 80 starts a line of its own", full, "Y",
       ESC + "N\x04" + CRLF + full + CRLF + "ROW 2" + std::string(75, ' ') + CRLF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rows({{1, c.row1}, {2, "ROW 2"}});
    ASSERT_EQ(printer.lineEnd(), 0);
    ASSERT_EQ(printer.print(ESC + "@"), 0);  // what the last Epson report left on the line
    EXPECT_EQ(printed(c.epson), c.printed);
    EXPECT_EQ(printer.column(), 0);
  }
}

// Only the end line of a part breaks the page. A "^" or a "}" typed in a payee, a category
// name or a file name prints as itself and never cuts its row.
TEST_F(FramePrint, MarkersInTheDataAreText) {
  setMain(1, "B-BILLS ^ AND {}S");
  setTrc(1, 105, 101, 40.0, "B-^Z");
  setTrc(2, 106, 0, 5.0, "B-PAY^");
  trcCount = 2;
  for (const char* epson : {"N", "Y"}) {
    SCOPED_TRACE(epson);
    settings("M", "L", epson);
    prepareReportFile(m, st);
    ledger.path = "C:9^}.DAT";
    ScreenLayout out(m, st, ledger, cat);
    runReportBody(m, st, ledger, cat, out);
    const std::string file = fileBytes(st.reportFileName);
    ASSERT_EQ(file.size() % 4000, 0u);
    std::string all;
    for (size_t k = 0; k * 4000 < file.size(); ++k) {
      ScreenImage img{};
      std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(k * 4000), 4000, img.begin());
      scr.restoreScreen(img);
      sink.data().clear();
      printFrame(m, st);
      all += sink.data();
    }
    const bool e = std::string(epson) == "Y";
    const std::string heading = cols({{5, padded("B-BILLS ^ AND {}S", 36)}});
    EXPECT_NE(all.find(e ? ESC + "W1" + heading.substr(1) + ESC + "W0" + CRLF : padded(heading) + CRLF),
              std::string::npos);
    EXPECT_NE(all.find(padded(detailLineText(trc, 1, 90)) + CRLF), std::string::npos);
    EXPECT_NE(all.find(padded(detailLineText(trc, 2, 90)) + CRLF), std::string::npos);
    EXPECT_NE(all.find("FILE NAME: C:9^}.DAT" + std::string(e ? ESC + "W0" : "")), std::string::npos);
    // one page end, right after the end line
    EXPECT_EQ(std::count(all.begin(), all.end(), '\f'), 1);
    EXPECT_NE(all.find("END OF MAIN DISPERSEMENT CATEGORY REPORT FOR 1/1/90 THRU 12/31/90\f" + CRLF),
              std::string::npos);
  }
}

}  // namespace
}  // namespace kobr::test
