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
      {3, "x<Up><Enter>", "FRAME 1 "},  // other keys do nothing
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
    st.epsonAnswer = epsonOf(epsonAnswer);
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
  const std::string body = ESC + "W1       FILE NAME: C:90HOME.DAT" + ESC + "W0" + CRLF + CRLF + padded("PLAIN ROW") + CRLF +
                           ESC + "W1TOTAL =  1,234,567.50" + ESC + "W0" + CRLF +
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
  // The letter after ESC counts as a column: with "O" or "N" in front, the 80-character row 1
  // fills column 81 and the line ends by itself. The general row 1 still sends its own line
  // end (an empty line follows); the Epson row 1 has none of its own.
  EXPECT_EQ(printed("N"), ESC + "O" + r1 + CRLF + CRLF + rest);
  EXPECT_EQ(printed("Y"), ESC + "N\x04" + r1 + CRLF + rest);
  EXPECT_EQ(printed(""), r1 + CRLF + rest);
  rows({});
  EXPECT_EQ(printed("N"), ESC + "O");
}

// A double-width row whose codes and text fill the line gets the automatic line end after
// its 81st printable byte and still its own line end after it.
TEST_F(FramePrint, AFullDoubleWidthRowStillEndsItsLine) {
  const std::string text(77, 'W');  // "W1" + 77 + "W0": 81 printable bytes
  rows({{1, "{" + text + "}"}, {2, "ROW 2"}});
  const std::string wide = ESC + "W1" + text + ESC + "W0" + CRLF + CRLF + padded("ROW 2") + CRLF;
  EXPECT_EQ(printed(""), wide);
  // after "N" the 81 bytes no longer fit the 80 left: a line end comes first
  EXPECT_EQ(printed("Y"), ESC + "N\x04" + CRLF + wide);
  EXPECT_EQ(printer.column(), 0);
}

// Rows go through the printer's line width as they are, blanks and all. The set-up letter and
// what an earlier job left on the line (the "@" that ends an Epson report) count towards it:
// a row that no longer fits the room left starts a line of its own.
TEST_F(FramePrint, RowsKeepThePrintersLineWidth) {
  setMain(1, "F-FOOD");
  setTrc(1, 105, 101, 40.0, "F-STORE 24");
  hold(1);
  const std::string detail =
      cols({{7, "     101"}, {16, "--"}, {19, "1/5/90"}, {28, "----"}, {33, "     40.00"}, {46, "F-STORE 24"}});
  const std::string deposit =
      cols({{8, "DEPOSIT"}, {16, "--"}, {19, "1/10/90"}, {28, "----"}, {33, "    100.00"}, {46, "F-REFUND"}});
  const std::string endLine = cols({{7, "END OF MAIN DISPERSEMENT CATEGORY REPORT FOR 1/1/90 THRU 12/31/90"}});
  const std::string r1 = padded(detail), r2 = padded(deposit);
  const std::string rest = r2 + CRLF + CRLF + endLine + "\f" + CRLF;  // row 3 is "."
  struct Case {
    const char* earlier;  // the print report printed before: "" none, else its Epson answer
    const char* epson;
    std::string printed;
  };
  const Case cases[] = {
      {"", "N", ESC + "O" + r1 + CRLF + CRLF + rest},  {"", "Y", ESC + "N\x04" + r1 + CRLF + rest},
      {"N", "N", ESC + "O" + r1 + CRLF + CRLF + rest}, {"N", "Y", ESC + "N\x04" + r1 + CRLF + rest},
      {"Y", "N", ESC + "O" + CRLF + r1 + CRLF + rest}, {"Y", "Y", ESC + "N\x04" + CRLF + r1 + CRLF + rest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("after report '") + c.earlier + "', answer " + c.epson);
    PrinterChannel channel(std::make_unique<MemorySink>());
    auto& out = static_cast<MemorySink&>(channel.sink());
    Machine mm{scr, dos, channel, commands, m.colours};
    if (*c.earlier) {
      settings("M", "S", c.earlier);
      PrinterLayout report(mm, st, ledger, cat);
      runReportBody(mm, st, ledger, cat, report);
      report.endOfReport();
      ASSERT_EQ(out.data().substr(out.data().size() - 2), *c.earlier == 'Y' ? "\x1b@" : CRLF);
    }
    rows({{1, detail}, {2, deposit}, {3, "."}, {4, endLine + "^"}});
    out.data().clear();
    st.epsonAnswer = epsonOf(c.epson);
    printFrame(mm, st);
    EXPECT_EQ(out.data(), c.printed);
    EXPECT_EQ(channel.column(), 0);
  }
}

// Only the end line of a part breaks the page. A "^" or a "}" typed in a payee, a category
// name or a file name prints as itself and never cuts its row.
TEST_F(FramePrint, MarkersInTheDataAreText) {
  setMain(1, "B-BILLS ^ AND {}S");
  setTrc(1, 105, 101, 40.0, "B-^Z");
  setTrc(2, 106, 0, 5.0, "B-PAY^");
  hold(2);
  for (const char* epson : {"N", "Y"}) {
    SCOPED_TRACE(epson);
    settings("M", "L", epson);
    prepareReportFile(m, st);
    // Markers in the file name too; its "9" would make the year 9, the dates below are of 90.
    hold(2, "9^}");
    ledger.holdUnderYear(90);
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
    EXPECT_NE(all.find(e ? ESC + "W1" + heading.substr(1) + ESC + "W0" + CRLF : padded(heading) + CRLF), std::string::npos);
    EXPECT_NE(
        all.find(padded(cols({{12, "101"}, {16, "--"}, {19, "1/5/90"}, {28, "----"}, {38, "40.00"}, {46, "B-^Z"}})) + CRLF),
        std::string::npos);
    EXPECT_NE(
        all.find(padded(cols({{8, "DEPOSIT"}, {16, "--"}, {19, "1/6/90"}, {28, "----"}, {39, "5.00"}, {46, "B-PAY^"}})) +
                 CRLF),
        std::string::npos);
    EXPECT_NE(all.find("FILE NAME: C:9^}.DAT" + std::string(e ? ESC + "W0" : "")), std::string::npos);
    // one page end, right after the end line
    EXPECT_EQ(std::count(all.begin(), all.end(), '\f'), 1);
    EXPECT_NE(all.find("END OF MAIN DISPERSEMENT CATEGORY REPORT FOR 1/1/90 THRU 12/31/90\f" + CRLF), std::string::npos);
  }
}

}  // namespace
}  // namespace kobr::test
