/*
 * Drives the category-set menu with scripted keys and checks what it leaves on the screen, in the
 * category table and in the files of the current directory. A menu test sets up files, then uses
 * run where the keys should end the menu, or runUntilKeysEnd where it should still be waiting so
 * that its screen can be read. The table and the state live in the fixture and carry over between
 * calls, which lets one test continue a session. The CategoryFiles tests leave the menu out and
 * call the file and text helpers directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "categories/categories.h"
#include "categories/catfiles.h"
#include "core/errors.h"
#include "support/machine_fixture.h"

namespace kobr {
namespace {

namespace fs = std::filesystem;

// Screen attributes: the low four bits are the foreground, the next three the background, the top
// bit blinks. So 0x17 is 7 on 1, and 0x8F is blinking 15 on 0.
constexpr uint8_t kText = 0x02, kBright = 0x0F, kField = 0x17, kBlink = 0x8F;

// Pads with blanks to 36 characters and cuts what is longer, which is the form mainLine and
// subLine give back.
std::string line36(const std::string& s) {
  std::string t = s;
  t.resize(36, ' ');
  return t;
}
// A category file of 38-byte lines.
std::string categoryFile(std::initializer_list<const char*> lines) {
  std::string out;
  // With CR LF each entry takes 38 bytes, so five entries make 190; the line counts tested below
  // are worked out from such sizes.
  for (const char* l : lines) out += line36(l) + "\r\n";
  return out;
}

// One menu session: an empty table in the StartUp state on a scripted machine. Tests change cat
// and state before a call to begin from a later point.
struct Menu : test::TestMachine {
  CategoryTable cat;
  CategoryState state = CategoryState::StartUp;
  CategoryOutcome outcome{};

  // The keys must be queued before the call, because the menu reads them while it runs. They must
  // also bring it to an end: if they run out first, KeysExhausted escapes and the test fails.
  void run(const std::string& keys) {
    type(keys);
    outcome = selectCategorySet(m, cat, state);
  }
  // The exception breaks off the menu at its next key read, so the screen stays as a waiting user
  // would see it. The outcome is not assigned here and keeps its earlier value.
  void runUntilKeysEnd(const std::string& keys) {
    type(keys);
    EXPECT_THROW(selectCategorySet(m, cat, state), KeysExhausted);
  }
  fs::path cur(const std::string& name) const { return drive("") / name; }
  // Writes the bytes as given, without padding or upper case, so tests can supply lists the
  // program itself would not have written.
  void setList(const std::string& text) const { writeFile(cur("CATEGORY.MNU"), text); }
};

TEST(CategoryMenu, WithoutASetListTheMenuShowsTenEmptyPlacesAndWaitsForALoad) {
  Menu t;
  // With no set loaded, Esc does not leave the menu and Enter does nothing on blank places 1 and
  // 2. The single Down leaves the cursor on place 2, which is why row 6 is the one in field
  // colours at the end.
  t.runUntilKeysEnd("<Esc><Enter><Down><Enter><Esc>");
  EXPECT_TRUE(fs::exists(t.cur("CATEGORY.MNU")));
  EXPECT_EQ(fs::file_size(t.cur("CATEGORY.MNU")), 0u);
  EXPECT_EQ(t.state, CategoryState::StartUp);
  EXPECT_FALSE(fs::exists(t.cur("1.CF1")));  // Enter on an empty place loads nothing
  EXPECT_FALSE(fs::exists(t.cur("2.CF1")));
  // The screen, row by row.
  EXPECT_EQ(t.text(3, 28, 25), " CATEGORY SELECTION MENU ");
  EXPECT_EQ(t.attr(3, 28), kBright);
  EXPECT_EQ(t.console.charAt(3, 23), 0xC9);  // double frame around rows 4-18, columns 24-57
  EXPECT_EQ(t.console.charAt(3, 58), 0xBB);
  EXPECT_EQ(t.console.charAt(19, 23), 0xC8);
  EXPECT_EQ(t.console.charAt(10, 58), 0xBA);
  EXPECT_EQ(t.attr(3, 23), 0x04);
  // Place k stands on row k + 4, with its digit in column 32 and its name from column 36.
  for (int k = 1; k <= 9; ++k) {
    EXPECT_EQ(t.text(k + 4, 32, 14), std::to_string(k) + " = " + std::string(10, ' '));
    EXPECT_EQ(t.attr(k + 4, 32), kBright);
    EXPECT_EQ(t.attr(k + 4, 33), kText);
  }
  // Two digits start one column further left, so the equals sign and the name stay in the same
  // columns as for places 1 to 9.
  EXPECT_EQ(t.text(14, 31, 15), "10 = " + std::string(10, ' '));
  EXPECT_EQ(t.text(16, 27, 27), "   \x18/\x19 = Select/Create File");
  EXPECT_EQ(t.text(17, 27, 28), "   Esc = Allow Hi-Lited File");
  EXPECT_EQ(t.text(18, 27, 27), "Return = Load Category File");
  // The samples sit around the changes of colour. On row 18 "Return" starts bright in column 27
  // and column 33 is plain, then "Load" is bright from 36 and column 40 is plain again. On row 17
  // the bright part already covers the blank in column 28.
  struct {
    int row, col;
    uint8_t attr;
  } inks[] = {{16, 30, kBright}, {16, 31, kText},   {16, 32, kBright}, {16, 33, kText},   {16, 36, kBright},
              {16, 48, kBright}, {16, 49, kText},   {17, 28, kBright}, {17, 33, kText},   {17, 36, kBright},
              {17, 50, kText},   {18, 27, kBright}, {18, 33, kText},   {18, 36, kBright}, {18, 40, kText}};
  for (const auto& i : inks) EXPECT_EQ(t.attr(i.row, i.col), i.attr) << i.row << "," << i.col;
  // The place being edited shows in the field colours.
  EXPECT_EQ(t.attr(6, 36), kField);
}

TEST(CategoryMenu, NamingPlaceFourWritesTheListAndCreatesAnEmptySet) {
  Menu t;
  // The cursor starts on place 1, so three Downs reach place 4, and the set's files take that
  // number.
  t.run("<Down><Down><Down>house<Enter>");
  EXPECT_EQ(t.outcome, CategoryOutcome::ResetTransactions);
  EXPECT_EQ(t.state, CategoryState::FirstLoad);
  const std::string blank = std::string(10, ' ') + "\r\n";
  // The blank lines in front must be kept, since a name's line number is its place; nothing is
  // written after the last named place.
  EXPECT_EQ(t.readFile(t.cur("CATEGORY.MNU")), blank + blank + blank + "HOUSE     \r\n");
  EXPECT_EQ(fs::file_size(t.cur("4.CF1")), 0u);
  EXPECT_EQ(fs::file_size(t.cur("4.CF2")), 0u);
  // An empty file counts as 23 blank lines, not as none.
  EXPECT_EQ(t.cat.mainCategoryCount, 23);
  EXPECT_EQ(t.cat.subCategoryCount, 23);
  EXPECT_EQ(t.cat.categorySetName, "HOUSE     ");
  EXPECT_EQ(t.cat.mainCategoryFile, "4.CF1");
  EXPECT_EQ(t.cat.subCategoryFile, "4.CF2");
  // An entry is 72 characters wide, twice the 36 of a main or sub line.
  for (int k = 0; k < kCategoryEntries; ++k) EXPECT_EQ(t.cat.categoryTable[k], std::string(72, ' '));
  EXPECT_EQ(t.text(22, 37, 7), "LOADING");
  EXPECT_EQ(t.attr(22, 37), kBlink);
  EXPECT_FALSE(fs::exists(t.cur("CATEGORY.$$$")));
}

TEST(CategoryMenu, TheSetListIsReadLineByLine) {
  Menu t;
  // Each line tries one rule: leading blanks are dropped, a comma ends the name, lower case stays,
  // a blank line still uses up a place, the eleventh character and those after it are cut, a lone
  // LF ends a line, and an eleventh line is ignored.
  t.setList("  HOME,EXTRA\r\nwork\r\n\r\nVERYLONGNAME123\nLF ONLY\r\n6\r\n7\r\n8\r\n9\r\nTEN\r\nELEVEN\r\n");
  t.runUntilKeysEnd("");
  const char* shown[] = {"HOME      ", "work      ", "          ", "VERYLONGNA", "LF ONLY   ",
                         "6         ", "7         ", "8         ", "9         ", "TEN       "};
  for (int k = 0; k < 10; ++k) EXPECT_EQ(t.text(k + 5, 36, 10), shown[k]) << k + 1;
  // The byte 0x1A ends the text, so B behind it is not read and place 2 stays blank.
  EXPECT_EQ(parseSetNames({'A', '\r', '\n', 0x1A, 'B', '\r', '\n'})[1], std::string(10, ' '));
}

TEST(CategoryMenu, ArrowsWrapAndEnterLoadsThePlace) {
  // Up from place 1 goes to 10 and Down from 10 to 1, so Up, Down, Down passes 10 and 1 and ends
  // on 2. Tab, F1 and PgDn do not move the cursor.
  struct Case {
    const char* keys;
    int place;
  } cases[] = {{"<Up><Enter>", 10},
               {"<Up><Down><Down><Enter>", 2},
               {"<Down><Up><Up><Enter>", 10},
               {"<Enter>", 1},
               {"<Tab><F1><PgDn><Enter>", 1}};
  for (const auto& c : cases) {
    Menu t;
    // The names are left unpadded on purpose: writing the list again would pad them to ten
    // characters, and the comparison at the end of the loop would show it.
    t.setList("ONE\r\nTWO\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\nTEN\r\n");
    t.writeFile(t.cur("10.CF1"), categoryFile({"A-FOOD", "B-CAR"}));
    t.run(c.keys);
    EXPECT_EQ(t.cat.mainCategoryFile, std::to_string(c.place) + ".CF1") << c.keys;
    EXPECT_EQ(t.cat.subCategoryFile, std::to_string(c.place) + ".CF2") << c.keys;
    if (c.place == 10) {
      EXPECT_EQ(t.cat.mainCategoryCount, 2);
      EXPECT_EQ(t.cat.mainLine(2), line36("B-CAR"));
      EXPECT_EQ(t.cat.categorySetName, "TEN       ");
    }
    // Names did not change: the list is not written again.
    EXPECT_EQ(t.readFile(t.cur("CATEGORY.MNU")), "ONE\r\nTWO\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\nTEN\r\n");
  }
}

TEST(CategoryMenu, LineCountsFollowTheFileSize) {
  // Eight lines more than the 132 that are loaded, so L133 to L140 must be dropped.
  std::string many;
  for (int k = 1; k <= 140; ++k) many += line36('L' + std::to_string(k)) + "\r\n";
  const std::string five = categoryFile({"A-FOOD", "B-CAR", "C-HOUSE", "D-FUN", "E-LAST"});
  // The count is the size divided by 38, rounded to the nearest. 188 / 38 = 4.95 gives 5. With 171
  // bytes the fifth line's 19 bytes are dropped, although they hold the whole name; one byte more
  // and the line is loaded and padded.
  struct Case {
    std::string bytes;
    int count;
    const char* lastLine;
  } cases[] = {
      {five, 5, "E-LAST"},
      {five.substr(0, 188), 5, "E-LAST"},  // last line without CR LF
      {five.substr(0, 171), 4, "D-FUN"},   // 4.5 lines: half to even
      {five.substr(0, 172), 5, "E-LAST"},  // 4.53 lines: the fifth is short
      {"", 23, ""},
      {many, 132, "L132"},
  };
  for (const auto& c : cases) {
    Menu t;
    t.setList("SET\r\n");
    t.writeFile(t.cur("1.CF1"), c.bytes);
    t.writeFile(t.cur("1.CF2"), categoryFile({"A-MARKET"}));
    t.run("<Enter>");
    EXPECT_EQ(t.cat.mainCategoryCount, c.count) << c.bytes.size();
    EXPECT_EQ(t.cat.subCategoryCount, 1);
    EXPECT_EQ(t.cat.mainLine(c.count), line36(c.lastLine)) << c.bytes.size();
    // The line after the last one must be blank, so neither half of a dropped line nor L133 gets
    // into the table.
    EXPECT_EQ(t.cat.mainLine(c.count + 1), std::string(36, ' '));
    EXPECT_EQ(t.cat.subLine(1), line36("A-MARKET"));
    // The expected first letter follows from the count: 23 stands for the empty file, 132 for the
    // generated lines, and the other cases start with A-FOOD.
    EXPECT_EQ(t.cat.mainLine(1).substr(0, 1), c.count == 23 ? " " : c.count == 132 ? "L" : "A");
  }
}

TEST(CategoryMenu, TheLoadedSetIsBrightAndEscFromTheMainMenuKeepsIt) {
  Menu t;
  t.setList("HOME\r\nWORK\r\n");
  t.writeFile(t.cur("1.CF1"), categoryFile({"A-FOOD"}));
  // Puts the session in the state after a load of HOME without loading it. The file holds A-FOOD
  // and the table KEPT, so a reload by Esc would show.
  t.state = CategoryState::Running;
  t.cat.categorySetName = "HOME      ";
  t.cat.clear();
  t.cat.setMainLine(1, "KEPT");
  t.run("<Down><Esc>");
  EXPECT_EQ(t.outcome, CategoryOutcome::AfterCategoryReload);
  EXPECT_EQ(t.cat.mainLine(1), line36("KEPT"));  // Esc loads nothing
  EXPECT_EQ(t.attr(5, 36), kBright);             // written again after Down: the loaded set
  EXPECT_EQ(t.attr(7, 36), kText);

  // Loading WORK from the main menu: now WORK is the bright one.
  t.run("<Down><Enter>");
  // A load in the Running state reports AfterCategoryReload and leaves the state alone, where the
  // first load from StartUp gives ResetTransactions and FirstLoad.
  EXPECT_EQ(t.outcome, CategoryOutcome::AfterCategoryReload);
  EXPECT_EQ(t.state, CategoryState::Running);
  EXPECT_EQ(t.cat.categorySetName, "WORK      ");
  // Each call starts on place 1 again, so two Downs leave places 1 and 2 behind in their resting
  // colours, with the field colours on place 3.
  t.runUntilKeysEnd("<Down><Down>");
  EXPECT_EQ(t.attr(5, 36), kText);
  EXPECT_EQ(t.attr(6, 36), kBright);
}

TEST(CategoryMenu, RenamedPlacesAreWrittenInUpperCaseOnEnterOrEsc) {
  Menu t;
  t.setList("HOME\r\nWORK\r\n");
  t.state = CategoryState::Running;
  // Ctrl-Y empties the field before the new name is typed. Esc then saves the list without loading
  // a set.
  t.run("<Down><C-y>trip,2<Down><Esc>");
  EXPECT_EQ(t.outcome, CategoryOutcome::AfterCategoryReload);
  // Stored as typed (upper case), read back only up to the comma.
  EXPECT_EQ(t.readFile(t.cur("CATEGORY.MNU")), "HOME      \r\nTRIP,2    \r\n");
  // A new call reads the list from the file again, and only there does the comma cut the name.
  t.runUntilKeysEnd("");
  EXPECT_EQ(t.text(6, 36, 10), "TRIP      ");

  // Enter saves the change as well as loading. Up moves from the emptied place 3 to place 2, hence
  // 2.CF1.
  Menu u;
  u.setList("A\r\nB\r\nC\r\n");
  u.run("<Down><Down><C-y><Up><Enter>");  // place 3 emptied: the list gets shorter
  EXPECT_EQ(u.readFile(u.cur("CATEGORY.MNU")), "A         \r\nB         \r\n");
  EXPECT_EQ(u.cat.mainCategoryFile, "2.CF1");
}

TEST(CategoryMenu, LoadErrorBox) {
  auto failReads = [](Menu& t) {
    t.setList("HOME\r\n");
    t.writeFile(t.cur("1.CF1"), categoryFile({"A-FOOD"}));
    t.writeFile(t.cur("1.CF2"), categoryFile({"A-MARKET"}));
    // The set list reads; the category file's read fails.
    auto reads = std::make_shared<int>(0);
    // Returning 0 lets a call through. The counter is shared, so copies of the hook go on with one
    // count, and it rises for reads only because the comparison of the name comes first.
    t.dos.setFaultHook([reads](int, const char* op) { return std::strcmp(op, "read") == 0 && ++*reads > 1 ? EIO : 0; });
  };
  {
    Menu t;
    failReads(t);
    // A marker value: if it is still 77 afterwards, the load did not get as far as the sub file.
    t.cat.subCategoryCount = 77;
    // The x is no choice of the box, so the box goes on waiting and the keys end there.
    t.runUntilKeysEnd("<Enter>x");
    EXPECT_EQ(t.text(20, 23, 25), "[BUDGET ECODE LOAD ERROR]");
    EXPECT_EQ(t.attr(20, 23), kBright);
    EXPECT_EQ(t.text(22, 23, 37), "---> 30 /Cannot identify ECODE error!");
    EXPECT_EQ(t.attr(22, 23), kBlink);
    EXPECT_EQ(t.attr(22, 28), 0x0E);  // promptColor
    EXPECT_EQ(t.text(24, 9, 27), "(R)etry or (N)ext or (S)top");
    EXPECT_EQ(t.attr(24, 9), 0x07);
    EXPECT_EQ(t.attr(24, 10), kBright);
    EXPECT_EQ(t.console.charAt(20, 21), 0xD6);
    EXPECT_EQ(t.attr(20, 21), 0x03);
    EXPECT_EQ(t.console.beeps(), 1);
  }
  // Both answers end the load with a single key although reads still fail. R therefore does not
  // bring up the box a second time; that would use up the keys and throw.
  for (const char* answer : {"r", "N"}) {
    Menu t;
    failReads(t);
    t.cat.subCategoryCount = 77;
    t.run(std::string("<Enter>") + answer);
    EXPECT_EQ(t.outcome, CategoryOutcome::ResetTransactions);
    EXPECT_EQ(t.cat.mainCategoryCount, 1);  // computed before the read failed
    EXPECT_EQ(t.cat.subCategoryCount, 77);  // never reached: keeps its value
    EXPECT_EQ(t.cat.mainLine(1), std::string(36, ' '));
    // The handle of the file whose read failed must be closed on this path too.
    EXPECT_EQ(t.dos.openHandles(), 0);
  }
  Menu t;
  failReads(t);
  t.type("<Enter>s");
  EXPECT_THROW(selectCategorySet(t.m, t.cat, t.state), ProgramExit);
}

TEST(CategoryMenu, APlaceNamedWithControlBytesIsNotWrittenBackAsASet) {
  Menu t;
  // The literal is split after \x01 because a hex escape takes in all hex digits that follow, and
  // B, A and D are hex digits.
  t.setList(
      "HOME\r\n\x01"
      "BAD\r\n\x02\r\n");
  // Renaming place 1 writes the list again: places 2 and 3 are empty and are dropped.
  t.run("house<Enter>");
  EXPECT_EQ(t.readFile(t.cur("CATEGORY.MNU")), "HOUSE     \r\n");
  EXPECT_EQ(t.cat.categorySetName, "HOUSE     ");

  // Enter on such a place loads nothing, as on a blank one: no set files are made for it.
  Menu u;
  u.setList(
      "HOME\r\n\x01"
      "BAD\r\n");
  u.runUntilKeysEnd("<Down><Enter>");
  EXPECT_FALSE(fs::exists(u.cur("2.CF1")));
  EXPECT_FALSE(fs::exists(u.cur("2.CF2")));
  EXPECT_EQ(u.cat.categorySetName, "");
}

// The lists are written through a scratch file of a name of its own: files and links of the
// user's with the names a scratch file might have had, and a link in the list's own place,
// lead nothing outside to be written; and no scratch file stays behind, written or not.
TEST(CategoryFiles, WholeFileWritesNeverWriteThroughWhatIsThere) {
  test::TestMachine t;
  const fs::path outside = t.dir.path() / "outside.txt";
  t.writeFile(outside, "OUTSIDE");
  t.writeFile(t.drive("") / "CATEGORY.$$$", "MINE");
  // A relative link is resolved from the directory it lies in, so this one leads to outside.txt
  // one level above the drive.
  fs::create_symlink("../outside.txt", t.drive("") / "1.$$$");
  fs::create_symlink("../outside.txt", t.drive("") / "2.CF1");
  EXPECT_EQ(writeWholeFile(t.dos, kSetListFile, "HOME      \r\n"), 0);
  EXPECT_EQ(writeWholeFile(t.dos, "1.CF1", "A-FOOD\r\n"), 0);
  EXPECT_EQ(writeWholeFile(t.dos, "2.CF1", "B-CAR\r\n"), 0);
  EXPECT_EQ(t.readFile(t.drive("") / "CATEGORY.MNU"), "HOME      \r\n");
  EXPECT_EQ(t.readFile(t.drive("") / "1.CF1"), "A-FOOD\r\n");
  EXPECT_FALSE(fs::is_symlink(t.drive("") / "2.CF1")) << "the link's place holds the list now";
  EXPECT_EQ(t.readFile(t.drive("") / "2.CF1"), "B-CAR\r\n");
  EXPECT_EQ(t.readFile(outside), "OUTSIDE");
  EXPECT_EQ(t.readFile(t.drive("") / "CATEGORY.$$$"), "MINE");
  // A failed write must be reported and must leave the earlier contents of 1.CF1 as they were.
  t.dos.setFaultHook([](int, const char* op) { return std::strcmp(op, "write") == 0 ? ENOSPC : 0; });
  EXPECT_NE(writeWholeFile(t.dos, "1.CF1", "A-LOST\r\n"), 0);
  t.dos.setFaultHook({});
  EXPECT_EQ(t.readFile(t.drive("") / "1.CF1"), "A-FOOD\r\n");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(t.drive(""))) names.push_back(e.path().filename().string());
  // Directory order is unspecified, so the names are sorted. The full list shows that neither the
  // three good writes nor the failed one left a file behind.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"1.$$$", "1.CF1", "2.CF1", "CATEGORY.$$$", "CATEGORY.MNU"}));
}

// A category file that is a link gives the box of a file that cannot be read.
TEST(CategoryMenu, ALinkedCategoryFileIsNotLoaded) {
  Menu t;
  const fs::path outside = t.dir.path() / "outside.txt";
  t.writeFile(outside, categoryFile({"X-OUTSIDE"}));
  t.setList("HOME\r\n");
  fs::create_symlink("../outside.txt", t.cur("1.CF1"));
  // Enter meets the link and n answers the box. Its text is still on the screen after the return,
  // so it can be checked there.
  t.run("<Enter>n");
  EXPECT_EQ(t.text(22, 23, 21), "---> 5 /Access Denied");
  EXPECT_EQ(t.cat.mainLine(1), std::string(36, ' '));
  EXPECT_EQ(t.readFile(outside), categoryFile({"X-OUTSIDE"}));
  EXPECT_FALSE(fs::exists(t.cur("1.CF2"))) << "the load went no further";
}

TEST(CategoryFiles, SetListTextAndLineCounts) {
  CategorySetNames names;
  names.fill(std::string(10, ' '));
  EXPECT_EQ(setNamesText(names), "");
  names[1] = "car";
  EXPECT_EQ(setNamesText(names), std::string(10, ' ') + "\r\nCAR       \r\n");
  // A place is empty when its name compares at or below a single blank, byte by byte.
  const struct {
    // Ten blanks are empty although a plain string comparison ranks them above one blank. The
    // bytes 0x80 and 0xFF must count as above a blank, which a comparison of signed characters
    // would get wrong.
    const char* name;
    bool empty;
  } places[] = {{"", true},
                {"          ", true},
                {"\x01", true},
                {"\x01"
                 "ABC      ",
                 true},
                {"\x1f"
                 "X",
                 true},
                {"\x09TAB", true},
                {" A", false},
                {"!", false},
                {"\x80", false},
                {"\xff"
                 "X",
                 false},
                {"HOME      ", false}};
  for (const auto& p : places) EXPECT_EQ(isEmptySetName(p.name), p.empty) << testing::PrintToString(std::string(p.name));
  // Such a place is no set: it neither counts as the last one nor keeps its bytes.
  names[4] =
      "\x01"
      "JUNK";
  names[7] = std::string("\x1f", 1) + "         ";
  EXPECT_EQ(setNamesText(names), std::string(10, ' ') + "\r\nCAR       \r\n");
  // With place 6 named, place 5 lies before the last name and becomes a blank line in place of its
  // bytes, while place 8 lies after it and is left out.
  names[5] = "work";
  const std::string blank = std::string(10, ' ') + "\r\n";
  EXPECT_EQ(setNamesText(names), blank + "CAR       \r\n" + blank + blank + blank + "WORK      \r\n");
  // Only a size of exactly 0 gives 23; 18 bytes give 0 lines. Halves go to the even number: 57 /
  // 38 = 1.5 gives 2, and 95 / 38 = 2.5 gives 2 as well. 5016 is 132 times 38, where the count
  // stops rising.
  struct {
    long long size;
    int lines;
  } cases[] = {{0, 23}, {18, 0}, {19, 0}, {20, 1}, {38, 1}, {57, 2}, {95, 2}, {190, 5}, {188, 5}, {5016, 132}, {9999, 132}};
  for (const auto& c : cases) EXPECT_EQ(categoryLineCount(c.size), c.lines) << c.size;
}

}  // namespace
}  // namespace kobr
