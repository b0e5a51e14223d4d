// runReport from the first question to the end, typed through the headless console.
#include <cstring>

#include "report_fixture.h"

namespace kobr::test {
namespace {

const std::string ESC = "\x1b";

struct ReportFlow : ReportWorld {
  ReportFlow() {
    setMain(1, "F-FOOD");
    setMain(2, "H-HOUSE");
    setSub(1, "F-STORE");
    setTrc(1, 110, 101, 10.0, "F-STORE");
    setTrc(2, 125, 0, 20.0, "H-REFUND");
    setTrc(3, 301, 102, 5.0, "F-MARKET");
    hold(3);
  }
  // Types the keys and runs the report: true when runReport returned, false when it was
  // still waiting for a key when they ran out.
  bool run(const std::string& keys) {
    con.type(keys);
    try {
      report.runReport(m, ledger, cat);
      return true;
    } catch (const KeysExhausted&) {
      return false;
    }
  }
  // A stored report of one frame whose row 1 says who made it.
  void storedReport(const std::string& name, const std::string& row1) {
    std::string bytes(4000, '\0');
    for (size_t i = 0; i < 4000; i += 2) {
      bytes[i] = ' ';
      bytes[i + 1] = 7;
    }
    for (size_t c = 0; c < row1.size(); ++c) bytes[2 * c] = row1[c];
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  std::string text(int row, int col, int len) const { return con.textAt(row, col, len); }

  Report report;
  static constexpr uint8_t kWhite = 0x0F, kText = 0x02, kPrompt = 0x0E, kField = 0x17, kAccent = 0x03;
};

TEST_F(ReportFlow, WithoutReportFilesThePeriodEntryComesFirst) {
  EXPECT_FALSE(run(""));
  EXPECT_EQ(text(5, 30, 20), " EXPENDITURE REPORT ");
  EXPECT_EQ(con.attrAt(5, 30), kField);
  EXPECT_EQ(con.charAt(3, 14), 0xDA);  // window inside 15-67, 4-13
  EXPECT_EQ(con.charAt(14, 68), 0xD9);
  EXPECT_EQ(con.attrAt(3, 14), 0x04);  // frameColor on black
  // START DATE of FISCAL PERIOD of report (MMDD): with its field at 62-65
  struct Piece {
    int col;
    const char* text;
    uint8_t attr;
  };
  const Piece pieces[] = {{17, "START DATE", kWhite}, {27, " of ", kText},      {31, "FISCAL PERIOD", kWhite},
                          {44, " of report", kText},  {54, " (MMDD):", kWhite}, {62, "    ", kField}};
  for (const Piece& p : pieces) {
    EXPECT_EQ(text(8, p.col, static_cast<int>(std::strlen(p.text))), p.text) << p.col;
    EXPECT_EQ(con.attrAt(8, p.col), p.attr) << p.col;
  }
}

TEST_F(ReportFlow, CheckingNarrowsThePeriodAndAsksTheChoices) {
  storedReport("KOBRRPT.EPS", "OLD");
  EXPECT_FALSE(run("n0105"));  // the end date's field waits
  EXPECT_EQ(text(8, 62, 4), "0105");
  EXPECT_EQ(text(10, 17, 45), "END  DATE  of FISCAL PERIOD of report (MMDD):");
  EXPECT_FALSE(run("n01050131"));  // each run starts the report afresh; ARE YOU SURE? waits
  EXPECT_EQ(text(12, 30, 19), "ARE YOU SURE? (Y/N)");
  EXPECT_EQ(text(13, 26, 30), "Press <Esc> Key to Main Menu  ");
  EXPECT_EQ(con.attrAt(13, 26), kAccent);
  EXPECT_EQ(con.attrAt(13, 33), kWhite);
  EXPECT_FALSE(run("n01050131Y"));
  EXPECT_EQ(text(6, 28, 25), " HOME EXPENDITURE REPORT ");
  EXPECT_EQ(con.attrAt(6, 28), kField);
  EXPECT_EQ(text(8, 35, 11), "by CATEGORY");
  EXPECT_EQ(text(10, 21, 41), "for the PERIOD of  1/10/90 THRU 1/25/90  ");
  EXPECT_EQ(con.attrAt(10, 21), kPrompt);
  EXPECT_EQ(con.attrAt(10, 39), kField);
  EXPECT_EQ(text(13, 23, 36), "(M)ain, (S)ub or (B)oth Categories: ");
  EXPECT_EQ(con.attrAt(13, 24), kWhite);
  EXPECT_EQ(con.attrAt(13, 58), kField);
  EXPECT_EQ(con.cursor().row, 13);
  EXPECT_EQ(con.cursor().col, 58);
  EXPECT_TRUE(con.cursor().visible);
  // Nothing touched yet: the old file is still there.
  EXPECT_TRUE(fileThere("KOBRRPT.EPS"));
}

TEST_F(ReportFlow, NAtAreYouSureAsksBothDatesAgain) {
  EXPECT_FALSE(run("01010131n"));
  EXPECT_EQ(text(8, 62, 4), "    ");
  EXPECT_EQ(text(10, 17, 20), std::string(20, ' '));
  EXPECT_EQ(text(12, 30, 15), std::string(15, ' '));
}

TEST_F(ReportFlow, ScreenReportReplacesTheFilesAndOffersTheNewOne) {
  storedReport("KOBRRPT.EPS", "OLD");
  EXPECT_FALSE(run("n01011231ymlsn"));
  // back at the start: the new report is offered
  EXPECT_EQ(text(10, 6, 69), "A Report File Exists on disk...Would You Like to View the File? (Y/N)");
  EXPECT_EQ(con.attrAt(10, 6), kPrompt);
  EXPECT_EQ(con.attrAt(10, 71), kWhite);
  EXPECT_FALSE(fileThere("KOBRRPT.EPS"));
  EXPECT_EQ(dos.openHandles(), 0);  // the report file was closed when the report ended
  const std::string file = fileBytes("KOBRRPT.GEN");
  ASSERT_EQ(file.size(), 4u * 4000);  // header, F-FOOD, H-HOUSE, totals
  // (80 - 37) / 2 = 21.5: column 22
  EXPECT_EQ(frameRow(file, 1, 10), padded(cols({{22, "for the PERIOD of 1/10/90 THRU 3/1/90"}})));
  EXPECT_EQ(frameRow(file, 2, 4), padded(cols({{5, "F-FOOD"}})));
  // Viewing it, then Esc twice: the viewer, then the start question.
  EXPECT_TRUE(run("y<PgDn><Esc><Esc>"));
  EXPECT_TRUE(sink.data().empty());
}

TEST_F(ReportFlow, EscWhileComposingOffersWhatWasStored) {
  EXPECT_FALSE(
      run("01011231ymls"
          "n<Esc>"));  // Esc taken as the header frame is stored
  EXPECT_EQ(fileBytes("KOBRRPT.GEN").size(), 4000u);
  EXPECT_EQ(text(10, 6, 20), "A Report File Exists");
  EXPECT_EQ(dos.openHandles(), 0);
}

TEST_F(ReportFlow, PrintReportWithLowerCaseAnswersAndIgnoredKeys) {
  EXPECT_TRUE(
      run("01011231"
          "x"
          "y"
          "q"
          "m"
          "9"
          "s"
          "z"
          "p"
          "y"
          "n"));
  const std::string& out = sink.data();
  EXPECT_EQ(out.substr(0, 27 + 23), std::string(27, ' ') + "FILE NAME: C:90HOME.DAT");
  EXPECT_EQ(out.substr(out.size() - 3), "\f\r\n");
  EXPECT_EQ(sink.jobs(), 1);
  EXPECT_EQ(con.charAt(13, 58), 'M');
  EXPECT_EQ(con.charAt(15, 52), 'S');
  EXPECT_EQ(con.charAt(17, 54), 'P');
  EXPECT_EQ(con.charAt(19, 61), 'N');
  EXPECT_EQ(con.attrAt(19, 61), kField);
  EXPECT_EQ(text(19, 20, 41), "Is your Printer Epson Compatible ? <Y/N>:");
  EXPECT_EQ(text(23, 21, 41), "END OF REPORT FOR  1/10/90 THRU 3/1/90   ");
  EXPECT_EQ(text(22, 1, 79), std::string(79, ' '));
  EXPECT_FALSE(fileThere("KOBRRPT.GEN"));
}

TEST_F(ReportFlow, EpsonPrintReportStartsAndEndsWithItsCodes) {
  EXPECT_TRUE(
      run("01011231"
          "ybsp"
          "yy"));
  const std::string& out = sink.data();
  // the set-up leaves "@" and "N" on the line: the blanks to column 13 start from column 4
  EXPECT_EQ(out.substr(0, 8 + 8 + 23 + 5),
            ESC + "@" + ESC + "N\x04" + ESC + "W1" + std::string(8, ' ') + "FILE NAME: C:90HOME.DAT" + ESC + "W0\r\n");
  EXPECT_EQ(out.substr(out.size() - 5), "\f\r\n" + ESC + "@");
  // both parts, separated by a form feed
  EXPECT_NE(out.find("END OF MAIN DISPERSEMENT CATEGORY REPORT FOR 1/10/90 THRU 3/1/90\f\r\n"), std::string::npos);
  EXPECT_NE(out.find("by SUB-DISPERSEMENT CATEGORY"), std::string::npos);
}

TEST_F(ReportFlow, PrinterNotReadyPrintsNothing) {
  EXPECT_TRUE(
      run("01011231"
          "ymsp"
          "n"));
  EXPECT_TRUE(sink.data().empty());
  EXPECT_EQ(sink.jobs(), 0);
}

TEST_F(ReportFlow, EscAtEveryQuestionLeavesWithNothingWritten) {
  const char* scripts[] = {
      "<Esc>",               // start date field
      "0101<Esc>",           // end date field
      "01011231<Esc>",       // ARE YOU SURE?
      "01011231y<Esc>",      // main, sub or both
      "01011231ym<Esc>",     // long or short
      "01011231yml<Esc>",    // screen or print
      "01011231ymls<Esc>",   // Epson, screen only
      "01011231ymlp<Esc>",   // printer ready
      "01011231ymlpy<Esc>",  // Epson, print only
  };
  for (const char* s : scripts) {
    SCOPED_TRACE(s);
    EXPECT_TRUE(run(s));
    EXPECT_EQ(con.keysLeft(), 0u);
    EXPECT_FALSE(fileThere("KOBRRPT.GEN"));
    EXPECT_FALSE(fileThere("KOBRRPT.EPS"));
    EXPECT_TRUE(sink.data().empty());
  }
  storedReport("KOBRRPT.GEN", "KEEP");
  EXPECT_TRUE(run("<Esc>"));  // at the view question
  EXPECT_TRUE(fileThere("KOBRRPT.GEN"));
}

TEST_F(ReportFlow, GenIsOfferedBeforeEpsAndAltPBeforeAnyReportSendsNoCode) {
  storedReport("KOBRRPT.GEN", "GENERAL");
  storedReport("KOBRRPT.EPS", "EPSON");
  EXPECT_FALSE(run("y<A-p>"));
  EXPECT_EQ(text(1, 1, 8), "GENERAL ");
  EXPECT_EQ(sink.data(), padded("GENERAL") + "\r\n");
}

TEST_F(ReportFlow, TheEpsonAnswerIsKeptForLaterFramePrintouts) {
  EXPECT_FALSE(
      run("01011231ymls"
          "y"));  // an Epson screen report, back at the start
  EXPECT_TRUE(fileThere("KOBRRPT.EPS"));
  EXPECT_FALSE(fileThere("KOBRRPT.GEN"));
  EXPECT_TRUE(run("<Esc>"));
  // A later call: view and print frame 1 (the Epson header)
  EXPECT_FALSE(run("y<A-p>"));
  EXPECT_EQ(sink.data().substr(0, 6), ESC + "N\x04" + ESC + "W1");
}

TEST_F(ReportFlow, AnEmptyReportFileEndsTheReportWithTheLoadBox) {
  std::ofstream(dir / "KOBRRPT.GEN", std::ios::binary) << "";
  EXPECT_TRUE(run("y"));
  EXPECT_EQ(text(22, 20, 30), "--->Unable to load Report File");
}

}  // namespace
}  // namespace kobr::test
