// The body of the report: which transactions land under which category, the sums, stopping.
#include <iterator>
#include <random>
#include <sstream>
#include <string>

#include "core/numform.h"
#include "report_fixture.h"

namespace kobr::test {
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
    hold(i);
    settings("M", "L", "N", 101, 1230);
    Recorder r;
    runReportBody(m, st, ledger, cat, r);
    EXPECT_EQ(r.text(), c.expected);
  }
}

TEST_F(Accumulation, OpeningEntryCountsOnlyInsideThePeriod) {
  setMain(1, "O-OPENING");
  setTrc(0, 101, 0, 500.0, "O-BALANCE");
  setTrc(1, 301, 5, 1.0, "O-FEE");
  hold(1);
  Recorder in, out;
  settings("M", "S", "N", 101, 1231);
  runReportBody(m, st, ledger, cat, in);
  EXPECT_EQ(in.text(), "HEADER M\nHEADING O-OPENING\nTOTAL    501.00\nINCOME    500.00 EXPENSES      1.00\nEND M\n");
  settings("M", "S", "N", 102, 1231);
  runReportBody(m, st, ledger, cat, out);
  EXPECT_EQ(out.text(), "HEADER M\nHEADING O-OPENING\nTOTAL      1.00\nINCOME      0.00 EXPENSES      1.00\nEND M\n");
}

TEST_F(Accumulation, SubNamesMatchTheirWholeLeadingText) {
  setSub(1, "F-STORE");
  setSub(2, " X");  // a leading blank must be in the payee too
  setTrc(1, 105, 1, 1.0, "F-STORE");
  setTrc(2, 105, 2, 2.0, "f-store 24");
  setTrc(3, 105, 3, 4.0, "F-STOR");
  setTrc(4, 105, 4, 8.0, "X-ONE");
  setTrc(5, 105, 0, 16.0, " X-TWO");
  hold(5);
  settings("S", "L", "N");
  Recorder r;
  runReportBody(m, st, ledger, cat, r);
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
  hold(2);
  settings("B", "S", "N");
  {
    Recorder r;
    runReportBody(m, st, ledger, cat, r);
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
  const auto stopOn = [&](const std::string& kind, bool consoleCanTell) {
    for (const StopCase& s : stops) {
      SCOPED_TRACE(kind + s.what);
      HeadlessConsole fresh;
      if (!consoleCanTell) fresh.pollWith([] { return std::optional<DosKey>{}; });
      Screen freshScr(fresh);
      Machine mm{freshScr, dos, printer, commands, m.colours};
      fresh.type(s.keys);
      Recorder r;
      EXPECT_THROW(runReportBody(mm, st, ledger, cat, r), ReportStopped);
      EXPECT_EQ(r.text(), s.expected);
    }
  };
  // A console with a hook asked at every poll cannot tell whether a key waits: each poll is made.
  stopOn("", false);
  // The headless console on its own tells the report when no key is left, and the report
  // then skips the polls that would find nothing: the keys still go to the same polls.
  stopOn("headless: ", true);
}

// Keys typed ahead that are not Esc are used up by the polls, one each, and the report runs on.
// Slot 1 is F-FOOD's, slot 2 H-HOUSE's; the part polls 1 (category) + 2 (search, slots 0-1) +
// 3 (listing, slots 1-3) + 1 (category) + 3 (search, slots 0-2) + 2 (listing, slots 2-3) times.
TEST_F(Accumulation, KeysTypedAheadAreTakenOnePerPoll) {
  setMain(1, "F-FOOD");
  setMain(2, "H-HOUSE");
  setTrc(1, 105, 1, 1.0, "F-STORE");
  setTrc(2, 106, 2, 2.0, "H-RENT");
  setTrc(3, 107, 3, 4.0, "X-OTHER");
  hold(3);
  settings("M", "S", "N");
  for (int typed : {11, 12, 13, 30}) {
    SCOPED_TRACE(typed);
    HeadlessConsole headless;
    Screen hs(headless);
    Machine mm{hs, dos, printer, commands, m.colours};
    std::string keys(static_cast<size_t>(typed), 'x');
    keys += "<Esc>";
    headless.type(keys);
    Recorder r;
    if (typed < 12) {  // the Esc falls on the last poll
      EXPECT_THROW(runReportBody(mm, st, ledger, cat, r), ReportStopped);
      EXPECT_EQ(headless.keysLeft(), 0u);
      // A key that comes once none was left is seen by the next poll.
      EXPECT_FALSE(escPending(mm));
      headless.pushKey({27, 0});
      EXPECT_TRUE(escPending(mm));
      continue;
    }
    runReportBody(mm, st, ledger, cat, r);  // twelve polls: the Esc is left for whatever comes next
    EXPECT_EQ(headless.keysLeft(), static_cast<size_t>(typed - 12 + 1));
    EXPECT_EQ(r.text(),
              "HEADER M\nHEADING F-FOOD\nTOTAL      1.00\nHEADING H-HOUSE\nTOTAL      2.00\n"
              "INCOME      0.00 EXPENSES      3.00\nEND M\n");
  }
}

// The report files the payees once and looks each category up; listed slots must be exactly
// those the matching rules take, for payees and names that share codes and leading text.
TEST_F(Accumulation, LookedUpSlotsAreThoseTheMatchingRulesTake) {
  const char* pieces[] = {"F", "f", "FO", "F-", "-", "X", " ", "AB", "a"};
  std::mt19937 rng(5);
  const auto piece = [&] {
    return std::string(pieces[std::uniform_int_distribution<size_t>(0, std::size(pieces) - 1)(rng)]);
  };
  const auto text = [&](int parts) {
    std::string t;
    for (int k = 0; k < parts; ++k) t += piece();
    return t;
  };
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    cat.clear();
    cat.mainCategoryCount = cat.subCategoryCount = 0;
    trc.clear();
    const int count = 60;
    for (int i = 0; i <= count; ++i)
      setTrc(i, std::uniform_int_distribution<int>(101, 160)(rng), i % 3, 1.0,
             text(std::uniform_int_distribution<int>(0, 5)(rng)));
    hold(count);
    for (int k = 1; k <= 12; ++k) {
      setMain(k, text(std::uniform_int_distribution<int>(1, 4)(rng)));
      setSub(k, text(std::uniform_int_distribution<int>(1, 4)(rng)));
    }
    for (const char* choice : {"M", "S"}) {
      const bool main = std::string(choice) == "M";
      settings(choice, "L", "N", 110, 150);
      Recorder r;
      runReportBody(m, st, ledger, cat, r);
      std::string want = main ? "HEADER M\n" : "HEADER S\n";
      for (int k = 1; k <= 12; ++k) {
        const std::string name = main ? cat.mainLine(k) : cat.subLine(k);
        if (name.find_first_not_of(' ') == std::string::npos) continue;
        std::string lines;
        for (int i = 0; i <= ledger.trcCount(); ++i) {
          const int d = trc.trcDate[i];
          const std::string& payee = trc.trcPayee[i];
          if (d >= 110 && d <= 150 && (main ? matchesMainCategory(payee, name) : matchesSubCategory(payee, name)))
            lines += "LINE " + std::to_string(i) + "\n";
        }
        if (lines.empty()) continue;
        want += "HEADING " + name.substr(0, name.find_last_not_of(' ') + 1) + "\n" + lines;
      }
      // Only the headings and lines are compared: the sums are other tests' business.
      std::string got;
      for (const std::string& l : r.log)
        if (l.starts_with("HEADER") || l.starts_with("HEADING") || l.starts_with("LINE")) got += l + "\n";
      EXPECT_EQ(got, want) << choice;
    }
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
      {105, 131, "1/10/90 THRU 1/25/90"},  {201, 228, "2/1/90 THRU 2/28/90"},  // nothing inside: as typed
      {0, 9999, "1/10/90 THRU 12/31/90"},                                      // past the table: the check keeps to it
      {-5, 1231, "1/10/90 THRU 12/31/90"}, {1300, 9999, "13/0/90 THRU 99/99/90"}, {111, 111, "1/11/90 THRU 1/11/90"},
  };
  for (const Case& c : cases) {
    auto s = static_cast<int16_t>(c.start), e = static_cast<int16_t>(c.end);
    narrowPeriod(trc, 3, s, e);
    EXPECT_EQ(periodTextOf(s, e, 90), c.text) << c.start << " " << c.end;
  }
  EXPECT_EQ(periodTextOf(501, 1225, 5), "5/1/5 THRU 12/25/5");
}

TEST(ReportRules, TypedDatesAndRounding) {
  const std::pair<const char*, int> typed[] = {{"0105", 105}, {"1231", 1231}, {"", 0},    {"AB", 0}, {"12x", 12},
                                               {" 7", 7},     {"-5", -5},     {"2.5", 2}, {"3.5", 4}};
  for (const auto& [text, value] : typed) EXPECT_EQ(leadingNumber(text), value) << text;
  EXPECT_EQ(roundHalfEven(23.5), 24);
  EXPECT_EQ(roundHalfEven(24.5), 24);
  EXPECT_EQ(reportSetName("HOUSEHOLD BUDGET"), "HOUSEHOLD");
  EXPECT_EQ(reportSetName("AB  "), "AB");
}

}  // namespace
}  // namespace kobr::test
