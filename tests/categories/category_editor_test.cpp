/*
 * Feeds scripted keys to the category editor on a test machine and checks what it leaves on the
 * screen, in the table, in the two category files and on the printer. Each test builds an Editor
 * with a small set already loaded. run is for key scripts that leave the editor; runUntilKeysEnd
 * lets the keys give out while it is still open, so the screen can be examined as the user would
 * see it. A hook on the file layer records calls, or makes one fail, which shows what was written
 * and in what order.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "categories/categories.h"
#include "core/errors.h"
#include "support/machine_fixture.h"

namespace kobr {
namespace {

namespace fs = std::filesystem;

// Attribute bytes hold the ink in the low four bits and the ground above them: kField is ink 7 on
// ground 1, the others are on ground 0.
constexpr uint8_t kText = 0x02, kBright = 0x0F, kField = 0x17, kPrompt = 0x0E;

// Pads to the 36 characters of a list line, and would cut a longer text.
std::string line36(const std::string& s) {
  std::string t = s;
  t.resize(36, ' ');
  return t;
}

std::string repeat(const std::string& keys, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += keys;
  return out;
}

// The editor on a loaded set "HOUSE" (place 1) with the given main and sub lines.
struct Editor : test::TestMachine {
  CategoryTable cat;
  std::vector<std::string> ops;  // file-layer calls, to see what was written

  // A count of -1 means as many as the lines given. An explicit count can exceed them, which gives
  // a list of counted but blank lines.
  Editor(const std::vector<std::string>& mainLines, const std::vector<std::string>& subLines, int mainCount = -1,
         int subCount = -1) {
    cat.clear();
    for (size_t k = 0; k < mainLines.size(); ++k) cat.setMainLine(static_cast<int>(k) + 1, mainLines[k]);
    for (size_t k = 0; k < subLines.size(); ++k) cat.setSubLine(static_cast<int>(k) + 1, subLines[k]);
    cat.mainCategoryCount = mainCount >= 0 ? mainCount : static_cast<int>(mainLines.size());
    cat.subCategoryCount = subCount >= 0 ? subCount : static_cast<int>(subLines.size());
    // Stored padded to ten characters; the titles on screen and paper show it without the blanks.
    cat.categorySetName = "HOUSE     ";
    cat.mainCategoryFile = "1.CF1";
    cat.subCategoryFile = "1.CF2";
    // Returning 0 lets the call go ahead. The hook keeps a pointer to this Editor, so the object
    // must not be copied or moved.
    dos.setFaultHook([this](int, const char* op) {
      ops.push_back(op);
      return 0;
    });
  }
  // The keys must lead out of the editor, normally with Esc; otherwise KeysExhausted escapes and
  // fails the test.
  void run(const std::string& keys) {
    type(keys);
    editCategories(m, cat);
  }
  // The opposite of run: here it is a failure if the editor returns before the keys are used up.
  void runUntilKeysEnd(const std::string& keys) {
    type(keys);
    EXPECT_THROW(editCategories(m, cat), KeysExhausted);
  }
  // Looks at the calls and not at the files, so a save that leaves the same bytes is noticed too.
  bool wroteAnything() const { return std::find(ops.begin(), ops.end(), "create") != ops.end(); }
  std::string file(const char* name) const { return readFile(drive("") / name); }
  // The number of the first main (or sub) line that holds `text`; 0 when none does.
  int lineHolding(const std::string& text, bool sub = false) const {
    // Compares the whole padded line, so text left over behind the words sought prevents a match.
    for (int k = 1; k <= kCategoryLines; ++k)
      if ((sub ? cat.subLine(k) : cat.mainLine(k)) == line36(text)) return k;
    return 0;
  }
};

std::vector<std::string> numbered(const char* prefix, int n) {
  std::vector<std::string> v;
  for (int k = 1; k <= n; ++k) {
    // The buffer has room for a prefix of 12 characters, three digits and the closing zero.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s%03d", prefix, k);
    v.push_back(buf);
  }
  return v;
}

// What a saved list looks like: 36 characters and CR LF for each line, so five lines take 190
// bytes.
std::string fileOf(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += line36(l) + "\r\n";
  return out;
}

TEST(CategoryEditor, OpeningScreen) {
  Editor t({"A-FOOD", "B-CAR"}, {"A-MARKET", "A-BAKERY", "B-GAS"});
  t.runUntilKeysEnd("");
  // The frame is in code page 437: 0xDA is the top left corner and 0xC4 the horizontal line.
  EXPECT_EQ(t.text(1, 1, 22), "\xDA[HOUSE - CATEGORIES]\xC4");
  EXPECT_EQ(t.text(1, 41, 25), "\xDA[HOUSE - DISPERSEMENTS]\xC4");
  EXPECT_EQ(t.attr(1, 2), kBright);
  EXPECT_EQ(t.attr(1, 42), kBright);
  EXPECT_EQ(t.attr(1, 1), 0x04);
  EXPECT_EQ(t.text(1, 29, 8), " PAGE 1 ");
  EXPECT_EQ(t.text(1, 69, 8), " PAGE 1 ");
  EXPECT_EQ(t.attr(1, 29), kBright);
  EXPECT_EQ(t.console.charAt(1, 38), 0xBF);
  EXPECT_EQ(t.console.charAt(24, 1), 0xC0);
  EXPECT_EQ(t.console.charAt(24, 78), 0xD9);
  EXPECT_EQ(t.console.charAt(12, 38), 0xB3);
  EXPECT_EQ(t.console.charAt(12, 41), 0xB3);
  EXPECT_EQ(t.text(2, 2, 36), line36("A-FOOD"));
  EXPECT_EQ(t.text(3, 2, 36), line36("B-CAR"));
  EXPECT_EQ(t.text(4, 2, 36), line36(""));
  EXPECT_EQ(t.text(2, 42, 36), line36("A-MARKET"));
  EXPECT_EQ(t.text(4, 42, 36), line36("B-GAS"));
  EXPECT_EQ(t.attr(2, 2), kField);  // the line being edited
  EXPECT_EQ(t.attr(3, 2), kText);
  EXPECT_EQ(t.attr(2, 42), kText);
  EXPECT_EQ(t.text(25, 1, 80), "PgUp/PgDn = PAGE -/+ * Alt-I/D = Ins/Del Line * F1 = Toggle Windows * Esc = Exit");
  // The columns lie on both sides of the colour changes, so a shift by one column shows. "Alt-I/D"
  // fills columns 24 to 30, hence 23 and 31 must have the prompt colour.
  struct {
    int col;
    uint8_t attr;
  } inks[] = {{1, kBright},  {9, kBright},  {10, kPrompt}, {23, kPrompt}, {24, kBright}, {30, kBright}, {31, kPrompt},
              {49, kBright}, {50, kBright}, {51, kPrompt}, {71, kBright}, {73, kBright}, {74, kPrompt}, {80, kPrompt}};
  for (const auto& i : inks) EXPECT_EQ(t.attr(25, i.col), i.attr) << "column " << i.col;
}

TEST(CategoryEditor, MovingAndPaging) {
  struct Case {
    std::string keys;  // before the marker line is typed
    int line;          // the line the marker lands on
    bool sub;
    const char* leftLabel;
  } cases[] = {
      {"", 1, false, " PAGE 1 "},
      {repeat("<PgDn>", 5), 111, false, " PAGE 6 "},
      {repeat("<PgDn>", 6), 111, false, " PAGE 6 "},
      {"<PgUp>", 1, false, " PAGE 1 "},
      {"<PgDn><PgDn><PgUp>", 23, false, " PAGE 2 "},
      {"<Down><PgDn>", 24, false, " PAGE 2 "},
      {"<PgDn>" + repeat("<Down>", 22), 23, false, " PAGE 2 "},  // row 23 of page 2, Down: line 23
      {"<Up>", 22, false, " PAGE 1 "},                           // row 2 of page 1, Up: line 22
      {"<PgDn><Up><Up>", 43, false, " PAGE 2 "},
      {"<Down><Down><F1>", 3, true, " PAGE 1 "},
      {"<PgDn><Down><F1>", 2, true, " PAGE 2 "},
      {"<F1><PgDn><PgDn><F1>", 1, false, " PAGE 1 "},
      {"<F1><PgDn><PgDn><F1><F1>", 45, true, " PAGE 1 "},
  };
  for (const auto& c : cases) {
    Editor t(numbered("M", 132), numbered("S", 132));
    // The marker shows where the cursor was: Ctrl-Y empties that line, the text goes in, and Down
    // leaves the line so that it is stored, in upper case.
    t.runUntilKeysEnd(c.keys + "<C-y>marker<Down>");
    EXPECT_EQ(t.lineHolding("MARKER", c.sub), c.line) << c.keys;
    EXPECT_EQ(t.text(1, 29, 8), c.leftLabel) << c.keys;
  }
  // The page shown after five PgDn: lines 111-132, and its label.
  Editor t(numbered("M", 132), {});
  t.runUntilKeysEnd(repeat("<PgDn>", 5));
  EXPECT_EQ(t.text(2, 2, 4), "M111");
  EXPECT_EQ(t.text(23, 2, 4), "M132");
  EXPECT_EQ(t.text(1, 69, 8), " PAGE 1 ");
}

TEST(CategoryEditor, TypedTextIsStoredAndShownInUpperCase) {
  Editor t({"A-FOOD"}, {});
  t.runUntilKeysEnd("<C-y>b-car<Down>");
  EXPECT_EQ(t.cat.mainLine(1), line36("B-CAR"));
  EXPECT_EQ(t.text(2, 2, 36), line36("B-CAR"));
  EXPECT_EQ(t.attr(2, 2), kText);
}

TEST(CategoryEditor, InsertAndDelete) {
  const std::vector<std::string> five = {"A", "B", "C", "D", "E"};
  struct Case {
    std::string keys;
    std::vector<std::string> lines;  // lines 1 .. after the keys
    int count;                       // the count written on Esc
  } cases[] = {
      {"<Down><Down><A-d>", {"A", "B", "D", "E", ""}, 4},
      {"<A-d>", {"B", "C", "D", "E", ""}, 4},
      {"<Down><Down><A-i>", {"A", "B", "", "C", "D", "E"}, 6},
      {repeat("<Down>", 9) + "<A-i>", {"A", "B", "C", "D", "E", "", "", "", "", "", ""}, 5},
      {repeat("<Down>", 9) + "<A-d>", {"A", "B", "C", "D", "E", "", "", "", "", ""}, 5},
  };
  for (const auto& c : cases) {
    Editor t(five, {"S1"});
    t.run(c.keys + "<Esc>");
    for (size_t k = 0; k < c.lines.size(); ++k)
      EXPECT_EQ(t.cat.mainLine(static_cast<int>(k) + 1), line36(c.lines[k])) << c.keys << " line " << k + 1;
    EXPECT_EQ(t.cat.mainCategoryCount, c.count) << c.keys;
    // The count cuts off the blank lines listed only for checking the table, so a case must list
    // at least as many lines as its count.
    std::vector<std::string> written(c.lines.begin(), c.lines.begin() + c.count);
    EXPECT_EQ(t.file("1.CF1"), fileOf(written)) << c.keys;
    EXPECT_FALSE(fs::exists(t.drive("") / "1.CF2")) << c.keys;  // the other list did not change
  }
  // Insert at line 10 of 5 raises the count to 10 and then 11: the printed list has 11 lines.
  Editor t(five, {"S1"});
  t.run(repeat("<Down>", 9) + "<A-i><A-p><Esc>");
  // Two line ends for the heading and the blank line below it, eleven for the list and one after
  // the form feed.
  EXPECT_EQ(std::count(t.printed().begin(), t.printed().end(), '\n'), 2 + 11 + 1);
  // Delete line 3 of 5 shows the page again.
  Editor u(five, {});
  u.runUntilKeysEnd("<Down><Down><A-d>");
  EXPECT_EQ(u.text(4, 2, 36), line36("D"));
  EXPECT_EQ(u.text(6, 2, 36), line36(""));
}

TEST(CategoryEditor, InsertIntoAFullListOnlyBeeps) {
  Editor t(numbered("M", 132), {});
  t.run("<PgDn><A-i><Esc>");
  EXPECT_EQ(t.console.beeps(), 1);
  EXPECT_EQ(t.cat.mainCategoryCount, 132);
  EXPECT_EQ(t.cat.mainLine(23), line36("M023"));
  EXPECT_EQ(t.cat.mainLine(132), line36("M132"));
}

TEST(CategoryEditor, EnterSavesTheListAtOnce) {
  Editor t({"A-FOOD"}, {"A-MARKET"});
  // There is no Esc here, so the file can only come from Enter. The text goes into the blank
  // second line, which raises the count to 2.
  t.runUntilKeysEnd("<Down><C-y>b-car<Enter>");
  EXPECT_EQ(t.file("1.CF1"), fileOf({"A-FOOD", "B-CAR"}));
  EXPECT_EQ(t.cat.mainCategoryCount, 2);
  // A list of blank lines keeps its count and is written as that many blank lines.
  Editor b({}, {}, 23, 23);
  // Enter saves only the list of the current window, hence once on each side of F1.
  b.run("<Enter><F1><Enter><Esc>");
  EXPECT_EQ(b.file("1.CF1"), fileOf(std::vector<std::string>(23, "")));
  EXPECT_EQ(b.file("1.CF2"), fileOf(std::vector<std::string>(23, "")));
  EXPECT_EQ(b.cat.mainCategoryCount, 23);
  // Lines loaded in lower case are written in upper case.
  Editor l({"a-food"}, {});
  l.run("<Enter><Esc>");
  EXPECT_EQ(l.file("1.CF1"), fileOf({"A-FOOD"}));
}

TEST(CategoryEditor, EscWithoutChangesWritesNothing) {
  // The third script clears the line and types the same text again: what counts is the content,
  // not that keys were pressed.
  for (const char* keys : {"<Esc>", "<Down><PgDn><F1><Up><PgUp><F1><Esc>", "<C-y>A-FOOD<Esc>", "<F1><Tab><F2><Esc>"}) {
    Editor t({"A-FOOD"}, {"A-MARKET"});
    t.run(keys);
    EXPECT_FALSE(t.wroteAnything()) << keys;
    EXPECT_FALSE(fs::exists(t.drive("") / "1.CF1")) << keys;
  }
}

// Both lists are changed, and the first create is made to fail. The number in the error box then
// tells which list was being saved: 631 when Esc is pressed in the main window, 632 in the other.
TEST(CategoryEditor, EscSavesTheEditedWindowFirstAndRetryWritesAgain) {
  struct Case {
    const char* keys;
    int firstLocation;
  } cases[] = {{"<C-y>x<F1><C-y>y<F1><Esc>", 631}, {"<C-y>x<F1><C-y>y<Esc>", 632}};
  for (const auto& c : cases) {
    Editor t({"A-FOOD"}, {"A-MARKET"});
    bool failed = false;
    // Only the first create fails, so a retry succeeds. The value returned is the error the file
    // call reports.
    t.dos.setFaultHook([&](int, const char* op) {
      if (std::strcmp(op, "create") != 0 || failed) return 0;
      failed = true;
      return EACCES;
    });
    // The keys give out while the error box waits for an answer, which leaves it on the screen to
    // be read.
    t.runUntilKeysEnd(c.keys);
    EXPECT_EQ(t.text(20, 23, 28), "[K.O.B.R. MAIN MODULE ERROR]") << c.keys;
    EXPECT_EQ(t.text(22, 23, 32), "---> " + std::to_string(c.firstLocation) + " /Path/file access error") << c.keys;
    // Holds in both cases: either this file's own create failed, or the other list came first and
    // this one was not reached.
    EXPECT_FALSE(fs::exists(t.drive("") / "1.CF1"));

    Editor r({"A-FOOD"}, {"A-MARKET"});
    failed = false;
    r.dos.setFaultHook([&](int, const char* op) {
      if (std::strcmp(op, "create") != 0 || failed) return 0;
      failed = true;
      return EACCES;
    });
    // The added "r" answers the error box with a retry, after which both lists must be on disk.
    r.run(std::string(c.keys) + "r");
    EXPECT_EQ(r.file("1.CF1"), fileOf({"X"})) << c.keys;
    EXPECT_EQ(r.file("1.CF2"), fileOf({"Y"})) << c.keys;
  }
}

TEST(CategoryEditor, PrintsBothListsSideBySide) {
  Editor t({"A-FOOD", "B-CAR"}, {"A-MARKET", "A-BAKERY", "B-GAS"});
  t.run("<A-p><Esc>");
  const std::string gap(4, ' ');
  // Both headings line up with their lists: 1 + 23 + 17 = 41 characters come before the second
  // heading, as 1 + 36 + 4 = 41 come before the second list. The longer list sets the number of
  // rows, so the third has a blank left half.
  const std::string expected = " HOUSE - MAIN CATEGORIES" + std::string(17, ' ') +
                               "HOUSE - SUB/DISPERSEMENT CATEGORIES\r\n"
                               "\r\n"
                               " " +
                               line36("A-FOOD") + gap + line36("A-MARKET") +
                               "\r\n"
                               " " +
                               line36("B-CAR") + gap + line36("A-BAKERY") +
                               "\r\n"
                               " " +
                               line36("") + gap + line36("B-GAS") +
                               "\r\n"
                               "\f\r\n";
  EXPECT_EQ(t.printed(), expected);
  EXPECT_FALSE(t.wroteAnything());
  // A ten-character set name fills the heading line to the last column.
  Editor w({"A"}, {"B"});
  w.cat.categorySetName = "ABCDEFGHIJ";
  w.run("<A-p><Esc>");
  // The second heading starts after 41 characters and is 40 long, 81 in all. With two line ends
  // and the first blank of the list that makes the 86 compared.
  EXPECT_EQ(w.printed().substr(0, 86),
            " ABCDEFGHIJ - MAIN CATEGORIES" + std::string(12, ' ') + "ABCDEFGHIJ - SUB/DISPERSEMENT CATEGORIES\r\n\r\n ");
  // After a reset left on the line by an Epson report the heading still starts at column 2.
  Editor e({"A"}, {"B"});
  // These two bytes go out without a line end, so the heading is printed on a line already begun.
  ASSERT_EQ(e.printer.print("\x1b@"), 0);
  e.run("<A-p><Esc>");
  const std::string heading =
      "\x1b@HOUSE - MAIN CATEGORIES" + std::string(17, ' ') + "HOUSE - SUB/DISPERSEMENT CATEGORIES\r\n";
  EXPECT_EQ(e.printed().substr(0, heading.size()), heading);
}

}  // namespace
}  // namespace kobr
