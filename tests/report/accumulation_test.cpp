// The body of the report: which transactions land under which category, the sums, stopping.
#include <sstream>

#include "register/numform.h"
#include "report_fixture.h"

namespace kobr::testing {
namespace {

// Writes down what the body emits, one short text per element.
class Recorder final : public ReportLayout {
 public:
  void partHeader(ReportPartKind p) override { log.push_back(p == ReportPartKind::Main ? "HEADER M" : "HEADER S"); }
  void categoryHeading(const std::string& name) override {
    std::string n = name;
    while (!n.empty() && n.back() == ' ') n.pop_back();
    log.push_back("HEADING " + n);
  }
  void detailLine(int slot) override { log.push_back("LINE " + std::to_string(slot)); }
  void categoryTotal(double t) override { log.push_back("TOTAL" + formatPicture("#######.##", t)); }
  void totalsBlock(double income, double expenses) override {
    log.push_back("INCOME" + formatPicture("#######.##", income) + " EXPENSES" + formatPicture("#######.##", expenses));
  }
  void endLine(ReportPartKind p) override { log.push_back(p == ReportPartKind::Main ? "END M" : "END S"); }
  void partSeparator() override { log.push_back("SEPARATOR"); }
  std::string text() const {
    std::string s;
    for (const auto& l : log) s += l + "\n";
    return s;
  }
  std::vector<std::string> log;
};

using Accumulation = ReportWorld;

TEST_F(Accumulation, SumsAndMatchingRules) {
  struct Case {
    const char* what;
    std::vector<std::tuple<int, int, double, std::string>> trcs;  // date, check no, amount, payee
    std::vector<std::string> mains;
    const char* expected;
  };
  const Case cases[] = {
      {"deposit and check in one category",
       {{105, 101, 40.0, "F-STORE"}, {110, 0, 100.0, "F-REFUND"}},
       {"F-FOOD"},
       "HEADER M\nHEADING F-FOOD\nLINE 1\nLINE 2\nTOTAL    140.00\n"
       "INCOME    100.00 EXPENSES     40.00\nEND M\n"},
      {"only deposits (a negative check number is a deposit too)",
       {{105, 0, 10.0, "F-A"}, {106, -3, 5.0, "F-B"}},
       {"F-FOOD"},
       "HEADER M\nHEADING F-FOOD\nLINE 1\nLINE 2\nTOTAL     15.00\nINCOME     15.00 EXPENSES      0.00\nEND M\n"},
      {"only checks",
       {{105, 7, 10.0, "F-A"}},
       {"F-FOOD"},
       "HEADER M\nHEADING F-FOOD\nLINE 1\nTOTAL     10.00\nINCOME      0.00 EXPENSES     10.00\nEND M\n"},
      {"lower-case payee code, and a payee without a dash",
       {{105, 7, 10.0, "f-store"}, {106, 8, 20.0, "FSTORE"}},
       {"F-FOOD"},
       "HEADER M\nHEADING F-FOOD\nLINE 1\nTOTAL     10.00\nINCOME      0.00 EXPENSES     10.00\nEND M\n"},
      {"two main names with one code: listed and counted under both",
       {{105, 7, 10.0, "F-A"}},
       {"F-FOOD", "F-FUN"},
       "HEADER M\nHEADING F-FOOD\nLINE 1\nTOTAL     10.00\nHEADING F-FUN\nLINE 1\nTOTAL     10.00\n"
       "INCOME      0.00 EXPENSES     20.00\nEND M\n"},
      {"a longer code matches the name's first characters; blank names are skipped",
       {{105, 7, 10.0, "HO-RENT"}, {106, 7, 1.0, "H-X"}},
       {"HO-HOUSE", "", "h-house"},
       "HEADER M\nHEADING HO-HOUSE\nLINE 1\nTOTAL     10.00\nHEADING h-house\nLINE 2\nTOTAL      1.00\n"
       "INCOME      0.00 EXPENSES     11.00\nEND M\n"},
      {"outside the period: no heading, no total",
       {{1231, 7, 10.0, "F-A"}, {105, 7, 2.0, "H-B"}},
       {"F-FOOD", "H-HOUSE"},
       "HEADER M\nHEADING H-HOUSE\nLINE 2\nTOTAL      2.00\nINCOME      0.00 EXPENSES      2.00\nEND M\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cat.clear();
    cat.mainCategoryCount = 0;
    trc.clear();
    for (size_t i = 0; i < c.mains.size(); ++i) setMain(static_cast<int>(i) + 1, c.mains[i]);
    int i = 0;
    for (const auto& [date, check, amount, payee] : c.trcs) setTrc(++i, date, check, amount, payee);
    trcCount = i;
    settings("M", "L", "N", 101, 1230);
    Recorder r;
    runReportBody(m, st, input(), r);
    EXPECT_EQ(r.text(), c.expected);
  }
}

TEST_F(Accumulation, OpeningEntryCountsOnlyInsideThePeriod) {
  setMain(1, "O-OPENING");
  setTrc(0, 101, 0, 500.0, "O-BALANCE");
  setTrc(1, 301, 5, 1.0, "O-FEE");
  trcCount = 1;
  Recorder in, out;
  settings("M", "S", "N", 101, 1231);
  runReportBody(m, st, input(), in);
  EXPECT_EQ(in.text(), "HEADER M\nHEADING O-OPENING\nTOTAL    501.00\nINCOME    500.00 EXPENSES      1.00\nEND M\n");
  settings("M", "S", "N", 102, 1231);
  runReportBody(m, st, input(), out);
  EXPECT_EQ(out.text(), "HEADER M\nHEADING O-OPENING\nTOTAL      1.00\nINCOME      0.00 EXPENSES      1.00\nEND M\n");
}

TEST_F(Accumulation, SubNamesMatchTheirWholeLeadingText) {
  setSub(1, "F-STORE");
  setSub(2, " X");   // a leading blank must be in the payee too
  setTrc(1, 105, 1, 1.0, "F-STORE");
  setTrc(2, 105, 2, 2.0, "f-store 24");
  setTrc(3, 105, 3, 4.0, "F-STOR");
  setTrc(4, 105, 4, 8.0, "X-ONE");
  setTrc(5, 105, 0, 16.0, " X-TWO");
  trcCount = 5;
  settings("S", "L", "N");
  Recorder r;
  runReportBody(m, st, input(), r);
  EXPECT_EQ(r.text(),
            "HEADER S\nHEADING F-STORE\nLINE 1\nLINE 2\nTOTAL      3.00\nHEADING  X\nLINE 5\nTOTAL     16.00\n"
            "INCOME     16.00 EXPENSES      3.00\nEND S\n");
}

TEST_F(Accumulation, BothPartsWithSeparatorAndEscStops) {
  setMain(1, "F-FOOD");
  setMain(2, "H-HOUSE");
  setSub(1, "F-STORE");
  setTrc(1, 105, 1, 1.0, "F-STORE");
  setTrc(2, 106, 2, 2.0, "H-RENT");
  trcCount = 2;
  settings("B", "S", "N");
  {
    Recorder r;
    runReportBody(m, st, input(), r);
    EXPECT_EQ(r.text(),
              "HEADER M\nHEADING F-FOOD\nTOTAL      1.00\nHEADING H-HOUSE\nTOTAL      2.00\n"
              "INCOME      0.00 EXPENSES      3.00\nEND M\nSEPARATOR\n"
              "HEADER S\nHEADING F-STORE\nTOTAL      1.00\nINCOME      0.00 EXPENSES      1.00\nEND S\n");
  }
  // Each category polls once, then once per slot searched and once per slot listed. Other keys
  // are taken and dropped.
  struct StopCase {
    const char* what;
    const char* keys;
    const char* expected;
  };
  const StopCase stops[] = {
      {"before the first category", "<Esc>", "HEADER M\n"},
      {"while searching the first entry of category 1 (slot 1)", "ab<Esc>", "HEADER M\n"},
      {"while listing category 1", "abc<Esc>", "HEADER M\nHEADING F-FOOD\n"},
      {"at category 2, no total for it, no sub part", "abcdef<Esc>", "HEADER M\nHEADING F-FOOD\nTOTAL      1.00\n"},
  };
  for (const StopCase& s : stops) {
    SCOPED_TRACE(s.what);
    HeadlessConsole fresh;
    Screen freshScr(fresh);
    Machine mm{freshScr, dos, printer, commands, m.colours};
    fresh.type(s.keys);
    Recorder r;
    EXPECT_THROW(runReportBody(mm, st, input(), r), ReportStopped);
    EXPECT_EQ(r.text(), s.expected);
  }
}

TEST(ReportRules, PeriodNarrowingAndText) {
  Transactions trc;
  trc.clear();
  trc.trcDate[1] = 125;
  trc.trcDate[2] = 110;
  trc.trcDate[3] = 1231;
  trc.trcDate[0] = 106;  // the opening entry is not looked at here
  struct Case {
    int start, end;
    const char* text;
  };
  const Case cases[] = {
      {105, 131, "1/10/90 THRU 1/25/90"},
      {201, 228, "2/1/90 THRU 2/28/90"},        // nothing inside: as typed
      {0, 9999, "1/10/90 THRU 12/31/90"},       // past the table: the check keeps to it
      {-5, 1231, "1/10/90 THRU 12/31/90"},
      {1300, 9999, "13/0/90 THRU 99/99/90"},
      {111, 111, "1/11/90 THRU 1/11/90"},
  };
  for (const Case& c : cases) {
    auto s = static_cast<int16_t>(c.start), e = static_cast<int16_t>(c.end);
    narrowPeriod(trc, 3, s, e);
    EXPECT_EQ(periodTextOf(s, e, 90), c.text) << c.start << " " << c.end;
  }
  EXPECT_EQ(periodTextOf(501, 1225, 5), "5/1/5 THRU 12/25/5");
}

TEST(ReportRules, TypedDatesAndRounding) {
  const std::pair<const char*, int> typed[] = {{"0105", 105}, {"1231", 1231}, {"", 0}, {"AB", 0}, {"12x", 12},
                                               {" 7", 7},     {"-5", -5},     {"2.5", 2}, {"3.5", 4}};
  for (const auto& [text, value] : typed) EXPECT_EQ(leadingNumber(text), value) << text;
  EXPECT_EQ(roundHalfEven(23.5), 24);
  EXPECT_EQ(roundHalfEven(24.5), 24);
  EXPECT_EQ(reportSetName("HOUSEHOLD BUDGET"), "HOUSEHOLD");
  EXPECT_EQ(reportSetName("AB  "), "AB");
}

}  // namespace
}  // namespace kobr::testing
