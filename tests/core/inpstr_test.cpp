#include "core/inpstr.h"

#include <gtest/gtest.h>

#include <array>

#include "core/errors.h"

#include "support/machine_fixture.h"

namespace kobr {
namespace {

using test::TestMachine;

constexpr int kRow = 5, kCol = 10;
// An attribute is background * 16 + foreground, so the editing colours give 0x17 and the done
// colours give 15. The tests compare against those numbers directly, so a change here must be
// carried over to them.
constexpr int kDoneFg = 15, kDoneBg = 0, kEditFg = 7, kEditBg = 1;

// The cases fill this by position and leave trailing members at their defaults: Field{9, 0, 0, 1}
// is a nine-cell amount field, Field{10, 0, 1} a ten-cell field with word wrap. The flags take 0
// or 1, and dateMask also takes 2 for a date followed by a time.
struct Field {
  int width = 10;
  int autoExit = 0;
  int wordWrap = 0;
  int numeric = 0;
  int dateMask = 0;
};

struct Result {
  std::string text, carry;
  int exitCode = 0;
  // True when the edit ended before it had read all the queued keys, which shows that an earlier
  // key than intended ended it.
  bool keysLeftOver = false;
};

// The test field f at row 5, column 10, in the test colours.
InputField fieldAt(std::string& text, std::string& carry, int& exitCode, Field f) {
  return {.fieldText = text,
          .carryText = carry,
          .exitCode = exitCode,
          .doneFg = kDoneFg,
          .doneBg = kDoneBg,
          .editFg = kEditFg,
          .editBg = kEditBg,
          .fieldWidth = f.width,
          .fieldRow = kRow,
          .fieldCol = kCol,
          .autoExit = f.autoExit,
          .wordWrap = f.wordWrap,
          .numericField = f.numeric,
          .dateMask = f.dateMask};
}

// Edits one field at row 5, column 10 with the given keys; the keys must end the edit.
Result edit(TestMachine& t, std::string text, const std::string& keys, Field f, std::string carry = "unchanged") {
  t.type(keys);
  Result r;
  INPSTR(t.m, fieldAt(text, carry, r.exitCode, f));
  r.text = text;
  r.carry = carry;
  r.keysLeftOver = t.console.keysLeft() > 0;
  return r;
}

// Runs the keys into a field whose edit is still going when they run out, to look at the
// screen in the middle of an edit.
void editUnfinished(TestMachine& t, std::string text, const std::string& keys, Field f) {
  t.type(keys);
  std::string carry;
  int code = 0;
  EXPECT_THROW(INPSTR(t.m, fieldAt(text, carry, code, f)), KeysExhausted);
}

struct EditCase {
  const char* name;
  std::string initial;
  std::string keys;
  Field field;
  std::string text;  // fieldText on return
  int exitCode;
  std::string shown;  // the field's cells after the edit
  int beeps = 0;
};

// googletest finds this by argument-dependent lookup and prints the case name in a failure;
// otherwise it would dump the bytes of the struct.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class EditTable : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditTable, TextExitCodeAndScreen) {
  const EditCase& c = GetParam();
  TestMachine t;
  const Result r = edit(t, c.initial, c.keys, c.field);
  EXPECT_EQ(r.text, c.text);
  EXPECT_EQ(r.exitCode, c.exitCode);
  // For an automatic exit this pins down the moment: "ABCD" in a four-cell field must end on the
  // D, with no Enter behind it.
  EXPECT_FALSE(r.keysLeftOver) << "the edit ended before the last key";
  // The expected string has to be exactly as long as the field is wide, with its blanks written
  // out.
  EXPECT_EQ(t.text(kRow, kCol, c.field.width), c.shown);
  EXPECT_EQ(t.console.beeps(), c.beeps);
  // The final redraw is in the done colours, and those are the current colour afterwards.
  for (int i = 0; i < c.field.width; ++i) EXPECT_EQ(t.attr(kRow, kCol + i), 15) << i;
  EXPECT_EQ(t.screen.foreground(), kDoneFg);
  EXPECT_EQ(t.screen.background(), kDoneBg);
  // The cursor is visible while the editor waits for a key, as CursorPositionAndShapes checks, and
  // must be hidden again on return.
  EXPECT_FALSE(t.console.cursor().visible);
}

const Field kText4{4}, kText10{10}, kText20{20};
const Field kAuto4{4, 1};
// The decimal point takes one of the nine cells, so eight digits fit: 123456789 gives "123456.78",
// and the 9 beeps, or is never needed when autoExit ends the edit on the 8.
const Field kAmount{9, 0, 0, 1}, kAmountAuto{9, 1, 0, 1};

INSTANTIATE_TEST_SUITE_P(
    Inpstr, EditTable,
    ::testing::Values(
        EditCase{"BlankEnter", "", "<Enter>", kText4, "", 13, "    "},
        EditCase{"BlankEsc", "  ", "<Esc>", kText4, "    ", 27, "    "},
        EditCase{"TrailingBlanksDropped", "AB   ", "<Esc>", kText4, "AB", 27, "AB  "},
        EditCase{"OverwriteFromFirstCell", "HELLO", "J<Enter>", kText10, "JELLO", 13, "JELLO     "},
        EditCase{"EscKeepsEdits", "HELLO", "J<Esc>", kText10, "JELLO", 27, "JELLO     "},
        EditCase{"AutoExitOnLastCell", "", "ABCD", kAuto4, "ABCD", 13, "ABCD"},
        EditCase{"FullFieldBeeps", "", "ABCDE<Enter>", kText4, "ABCD", 13, "ABCD", 1},
        EditCase{"BackspaceCutsAtCursor", "HELLO WORLD", "<Right><Right><Right><Right><Right><BS><Enter>", kText20, "HELL",
                 13, "HELL                "},
        EditCase{"BackspaceInFirstCell", "AB", "<BS><Enter>", kText4, "AB", 13, "AB  "},
        EditCase{"BackspaceThenType", "HELLO", "<End><BS><BS>P!<Enter>", kText10, "HELP!", 13, "HELP!     "},
        EditCase{"InsertThenEnter", "ACD", "<Right><Ins>B<Enter>", kText10, "ABCD", 13, "ABCD      "},
        EditCase{"InsertThenIns", "ACD", "<Right><Ins>B<Ins><Enter>", kText10, "ABCD", 13, "ABCD      "},
        EditCase{"InsertFullBeeps", "ABCD", "<Ins>XY<Enter>", Field{5}, "XABCD", 13, "XABCD", 1},
        EditCase{"InsertAutoExit", "ABC", "<Ins>X", kAuto4, "XABC", 13, "XABC"},
        EditCase{"InsertThenBackspace", "ACD", "<Right><Ins>B<BS><Enter>", kText10, "A", 13, "A         "},
        EditCase{"InsertThenLeftOverwrites", "ACD", "<Right><Ins>B<Left>X<Enter>", kText10, "AXCD", 13, "AXCD      "},
        EditCase{"DeleteThenType", "ABCDEF", "<Right><Del><Del>X<Enter>", kText10, "AXEF", 13, "AXEF      "},
        EditCase{"DeleteThenHomeErases", "ABCDEF", "<Right><Del><Home><Enter>", kText10, "", 13, "          "},
        EditCase{"DeleteEmptyTailBeeps", "AB", "<End><Del><Enter>", kText10, "AB", 13, "AB        ", 1},
        EditCase{"DeleteThenInsert", "ABCD", "<Del><Ins>X<Enter>", kText10, "XBCD", 13, "XBCD      "},
        EditCase{"DeleteThenEnd", "ABCD", "<Del><End>Z<Enter>", kText10, "BCDZ", 13, "BCDZ      "},
        EditCase{"HomeInInsertKeepsText", "ABC", "<End><Ins>D<Home>X<Enter>", kText10, "XBCD", 13, "XBCD      "},
        EditCase{"CtrlYCutsToEnd", "HELLO", "<Right><Right><C-y><Enter>", kText10, "HE", 13, "HE        "},
        EditCase{"EndThenType", "AB", "<End>C<Enter>", kText10, "ABC", 13, "ABC       "},
        EditCase{"DateMaskOne", "", "122590<Enter>", Field{10, 0, 0, 0, 1}, "12-25-90", 13, "12-25-90  "},
        EditCase{"DateMaskTwo", "", "1225901230<Enter>", Field{16, 0, 0, 0, 2}, "12-25-90 12:30", 13, "12-25-90 12:30  "},
        EditCase{"AmountFiveDigits", "", "12345<Enter>", kAmount, "123.45", 13, "   123.45"},
        EditCase{"AmountOneDigit", "", "5<Enter>", kAmount, ".5", 13, "       .5"},
        EditCase{"AmountBlankEnter", "", "<Enter>", kAmount, "         ", 13, "         "},
        EditCase{"AmountNinthBeeps", "", "123456789<Enter>", kAmount, "123456.78", 13, "123456.78", 1},
        EditCase{"AmountAutoExitTakesEight", "", "123456789", kAmountAuto, "123456.78", 13, "123456.78"},
        EditCase{"AmountIgnoresLettersAndPoint", "", "1A.,2<BS><C-y>3<Enter>", kAmount, "1.23", 13, "     1.23"},
        EditCase{"AmountFirstKeyClears", "45.00", "7<Enter>", kAmount, ".7", 13, "       .7"},
        EditCase{"AmountUntouched", "45.00", "<Enter>", kAmount, "45.00", 13, "    45.00"},
        EditCase{"AmountDelStartsOver", "", "123<Del>9<Enter>", kAmount, ".9", 13, "       .9"},
        EditCase{"AmountCursorKeysIgnored", "", "1<Left><Home><Ins>2<Enter>", kAmount, ".12", 13, "      .12"},
        EditCase{"AmountFullCursorKeyBeeps", "", "12345678<Left><Enter>", kAmount, "123456.78", 13, "123456.78", 1},
        EditCase{"AmountFullAutoExitOnCursorKey", "", "12345678<Right>", kAmountAuto, "123456.78", 13, "123456.78"},
        EditCase{"AmountSignsAccepted", "", "-5/*+<Enter>", kAmount, "-5/.*+", 13, "   -5/.*+"}),
    [](const ::testing::TestParamInfo<EditCase>& p) { return std::string(p.param.name); });

// Every key that ends an edit, with its code, in the mode it is pressed in.
TEST(Inpstr, ExitCodesOfEndingKeys) {
  struct K {
    const char* keys;
    int code;
  };
  const K keys[] = {{"<Enter>", 13},     {"<Esc>", 27},     {"<Tab>", 2009},   {"<Up>", 1072},  {"<Down>", 1080},
                    {"<PgUp>", 1073},    {"<PgDn>", 1081},  {"<F1>", 1059},    {"<F10>", 1068}, {"<S-F1>", 1084},
                    {"<S-F10>", 1093},   {"<A-F1>", 1104},  {"<A-F10>", 1113}, {"<A-Q>", 2016}, {"<A-P>", 2025},
                    {"<A-A>", 2030},     {"<A-L>", 2038},   {"<A-Z>", 2044},   {"<A-M>", 2050}, {"<C-Left>", 2115},
                    {"<C-Right>", 2116}, {"<C-End>", 2117}, {"<C-Home>", 2119}};
  for (const K& k : keys) {
    for (int numeric = 0; numeric <= 1; ++numeric) {
      TestMachine t;
      const Result r = edit(t, "12", std::string("3") + k.keys, Field{9, 0, 0, numeric});
      EXPECT_EQ(r.exitCode, k.code) << k.keys << " numeric " << numeric;
      EXPECT_EQ(r.text, numeric ? ".3" : "32") << k.keys;
    }
  }
}

// Up, Down, PgUp and PgDn end the edit in every mode and keep the text as it stands; Esc, Tab,
// function and Alt keys are ignored in insert and delete mode.
TEST(Inpstr, ModeEndingKeys) {
  struct C {
    const char* keys;
    const char* text;
    int code;
  };
  // <Right><Ins>X turns "ABCD" into "AXBCD" with the cursor on the B. In the last case <Del>
  // therefore removes the B and leaves insert mode for delete mode, where Enter gives 13. The <BS>
  // in the first delete case is ignored too, or "ACD" would be cut.
  const C cases[] = {
      {"<Right><Ins>X<Esc><Tab><F1><A-C><C-Left><Up>", "AXBCD", 1072},
      {"<Right><Ins>X<Down>", "AXBCD", 1080},
      {"<Right><Ins>X<PgUp>", "AXBCD", 1073},
      {"<Right><Ins>X<PgDn>", "AXBCD", 1081},
      {"<Right><Del><Esc><Tab><F1><A-C><C-Left><BS><Up>", "ACD", 1072},
      {"<Right><Del><Down>", "ACD", 1080},
      {"<Right><Del><PgUp>", "ACD", 1073},
      {"<Right><Del><PgDn>", "ACD", 1081},
      {"<Right><Ins>X<Del><Enter>", "AXCD", 13},
  };
  for (const C& c : cases) {
    TestMachine t;
    const Result r = edit(t, "ABCD", c.keys, kText10);
    EXPECT_EQ(r.text, c.text) << c.keys;
    EXPECT_EQ(r.exitCode, c.code) << c.keys;
    EXPECT_FALSE(r.keysLeftOver) << c.keys;
  }
}

// Keys that never end an edit: Ctrl+F keys, Ctrl+PrtSc, Alt+digits, unnamed extended keys,
// control characters.
TEST(Inpstr, IgnoredKeys) {
  for (int numeric = 0; numeric <= 1; ++numeric) {
    TestMachine t;
    t.type("<C-F1><C-F10><A-1><A-0><C-PgDn><C-PgUp><C-a><C-z>");
    t.console.pushKey({0, scan::kCtrlPrtSc});
    t.console.pushKey({0, scan::kPadMinus});
    const Result r = edit(t, "", "7<Enter>", Field{6, 0, 0, numeric});
    EXPECT_EQ(r.exitCode, 13);
    EXPECT_EQ(r.text, numeric ? ".7" : "7");
    EXPECT_EQ(t.console.beeps(), 0);
  }
}

// The carry goes in as "unchanged", so an empty one can only come from INPSTR clearing it. One
// machine serves all three edits because each uses up its own keys.
TEST(Inpstr, EnterClearsCarryOtherKeysKeepIt) {
  TestMachine t;
  EXPECT_EQ(edit(t, "A", "<Enter>", kText10).carry, "");
  EXPECT_EQ(edit(t, "A", "<Esc>", kText10).carry, "unchanged");
  EXPECT_EQ(edit(t, "A", "<Up>", kText10).carry, "unchanged");
}

TEST(Inpstr, WordWrap) {
  struct C {
    const char* initial;
    const char* keys;
    const char* text;
    const char* carry;
  };
  const C cases[] = {
      {"", "HELLO WORL", "HELLO ", "WORL "},  // the unfinished word goes to the next line
      {"", "HELLO WOR.", "HELLO WOR.", ""},   // punctuation stays on the line
      {"", "HELLO WOR ", "HELLO WOR", ""},    // a blank ends the line
      {"", "ABCDEFGHIJ", "", "ABCDEFGHIJ "},  // one long word is carried whole
      {"", "  ABC DEFG", "ABC ", "DEFG "},    // leading blanks leave the text
      {"HELLO", " WORL", "HELLO ", "WORL "},  // typing starts after the given text
      {"HELLO", "!<Enter>", "HELLO!", ""},
  };
  for (const C& c : cases) {
    TestMachine t;
    const Result r = edit(t, c.initial, c.keys, Field{10, 0, 1});
    EXPECT_EQ(r.exitCode, 13) << c.keys;
    EXPECT_EQ(r.text, c.text) << c.keys;
    EXPECT_EQ(r.carry, c.carry) << c.keys;
    EXPECT_FALSE(r.keysLeftOver) << c.keys;
  }
}

TEST(Inpstr, AmountShowsEachDigitRightAligned) {
  const char* steps[] = {"       .1", "      .12", "     1.23", "    12.34", "   123.45"};
  std::string keys;
  for (int i = 0; i < 5; ++i) {
    // The script grows by one digit each round and is typed from the start into a new machine,
    // since an unfinished edit cannot be resumed after its exception.
    keys += static_cast<char>('1' + i);
    TestMachine t;
    editUnfinished(t, "", keys, kAmount);
    EXPECT_EQ(t.text(kRow, kCol, 9), steps[i]);
    EXPECT_EQ(t.console.cursor().col, kCol + 8) << "the cursor stays on the last cell";
    // The first cell is still blank at this point, yet it must already have the editing colours.
    EXPECT_EQ(t.attr(kRow, kCol), 0x17);
  }
}

TEST(Inpstr, AmountWithTextLeavesCellsLeftOfItAlone) {
  TestMachine t;
  t.screen.writeCells(kRow, kCol, "#########", 0x07);
  // With no keys, only the first drawing is seen. "1.50" fills the last four of nine cells, so
  // five marks remain; typing a digit would blank the cells to the left instead.
  editUnfinished(t, "1.50", "", kAmount);
  EXPECT_EQ(t.text(kRow, kCol, 9), "#####1.50");
  EXPECT_EQ(t.console.cursor().col, kCol + 8);
}

TEST(Inpstr, CursorPositionAndShapes) {
  struct C {
    bool color;
    const char* keys;
    int col;  // offset from the first cell
    int first, last;
    int beeps;
  };
  const C cases[] = {
      {true, "", 0, 6, 7, 0},
      {true, "<Right><Right><Right><Right>", 4, 6, 7, 0},         // one cell past the field
      {true, "<Right><Right><Right><Right><Right>", 3, 6, 7, 1},  // beeps, shown on the last cell
      {true, "<Left><Left>", 0, 6, 7, 0},
      {true, "<Ins>", 0, 1, 7, 0},
      {true, "<Del>", 0, 3, 4, 0},
      {true, "<Del><Ins>", 0, 1, 7, 0},
      {true, "<Ins><Ins>", 0, 6, 7, 0},
      {true, "<End>", 3, 6, 7, 0},
      {false, "", 0, 11, 12, 0},
      {false, "<Ins>", 0, 1, 12, 0},
      {false, "<Del>", 0, 6, 7, 0},
      {true, "ABCDE", 3, 6, 7, 1},  // full field
  };
  for (const C& c : cases) {
    TestMachine t(c.color);
    editUnfinished(t, "XYZ", c.keys, kText4);
    EXPECT_EQ(t.console.cursor().row, kRow) << c.keys;
    EXPECT_EQ(t.console.cursor().col, kCol + c.col) << c.keys;
    EXPECT_TRUE(t.console.cursor().visible) << c.keys;
    EXPECT_EQ(t.console.cursor().firstLine, c.first) << c.keys;
    EXPECT_EQ(t.console.cursor().lastLine, c.last) << c.keys;
    EXPECT_EQ(t.console.beeps(), c.beeps) << c.keys;
  }
}

TEST(Inpstr, EditScreenStates) {
  struct C {
    const char* initial;
    const char* keys;
    const char* shown;
  };
  const C cases[] = {
      {"ABCDEF", "<Right><Del><Del>", "ADEF      "},  // tail moves left, a blank after it
      {"ACD", "<Right><Ins>B", "ABCD      "},         // tail moves right
      {"HELLO", "<Right><Right><C-y>", "HE        "},
      {"", "", "          "},
      {"HELLO WORLD", "<Right><Right><Right><Right><Right><BS>", "HELL      "},
  };
  for (const C& c : cases) {
    TestMachine t;
    editUnfinished(t, c.initial, c.keys, kText10);
    EXPECT_EQ(t.text(kRow, kCol, 10), c.shown) << c.keys;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(t.attr(kRow, kCol + i), 0x17) << c.keys << i;
  }
}

// A caller's text longer than the field shows whole; the first typed key shows OVERFLOW for two
// seconds, then the field's part of the text, and the text is cut at the cursor.
TEST(Inpstr, OverflowOfALongText) {
  {
    TestMachine t;
    editUnfinished(t, "ABCDEFGHIJK", "", Field{8});
    // Reads three cells beyond the eight-cell field, because the uncut text runs on to the right
    // until a key is typed.
    EXPECT_EQ(t.text(kRow, kCol, 11), "ABCDEFGHIJK");
  }
  TestMachine t;
  const Result r = edit(t, "ABCDEFGHIJK", "<Right><Right>Z<Enter>", Field{8});
  EXPECT_EQ(t.console.beeps(), 1);
  // The PC timer ticks about 18.2 times a second, so two seconds come to 36 whole ticks. The fake
  // clock only counts them, and the test does not wait.
  EXPECT_EQ(t.console.fakeClock().ticksSlept(), 36u);
  // The cursor stood at offset 2 when Z was pressed, so two letters remain and the Z itself is not
  // stored.
  EXPECT_EQ(r.text, "AB");
  EXPECT_EQ(r.exitCode, 13);
  EXPECT_EQ(t.text(kRow, kCol, 8), "AB      ");

  TestMachine t2;
  editUnfinished(t2, "ABCDEFGHIJK", "Z", Field{4});
  EXPECT_EQ(t2.text(kRow, kCol, 4), "ABCD") << "OVERFLOW is cut to the field and replaced again";
}

// A field that does not fit on the screen is a failure inside the editor: its error box comes
// up; Next goes on editing (nothing is written outside the screen), Alt-F1 shows the help
// notes and leaves the box waiting, Stop ends the program.
TEST(Inpstr, MisplacedFieldGoesToTheInputErrorBox) {
  auto call = [](TestMachine& t, int row, int col, int width) {
    std::string text = "A", carry;
    int code = 0;
    INPSTR(t.m, {.fieldText = text,
                 .carryText = carry,
                 .exitCode = code,
                 .doneFg = 15,
                 .doneBg = 0,
                 .editFg = 7,
                 .editBg = 1,
                 .fieldWidth = width,
                 .fieldRow = row,
                 .fieldCol = col});
    return std::make_pair(text, code);
  };
  for (auto [row, col, width] :
       {std::array{26, 1, 10}, std::array{0, 1, 10}, std::array{5, 75, 10}, std::array{5, 0, 3}, std::array{5, 1, 0}}) {
    TestMachine t;
    EXPECT_THROW(call(t, row, col, width), KeysExhausted);
    const std::string screen = t.dump();
    EXPECT_NE(screen.find("[INPUT STRING SUB-MODULE ERROR]"), std::string::npos) << row << "," << col;
    EXPECT_EQ(t.text(22, 23, 31), "---> 201 /Illegal function call") << screen;
  }
  {
    TestMachine t;
    const ScreenImage before = t.console.cells();
    t.type("<A-F1><Esc>xNB<Enter>");
    const auto [text, code] = call(t, 26, 1, 10);
    EXPECT_EQ(code, 13);
    EXPECT_EQ(text, "B");
    EXPECT_EQ(t.console.cells(), before) << "the box is gone and nothing else was drawn";
    EXPECT_EQ(t.console.keysLeft(), 0u);
  }
  {
    TestMachine t;
    t.type("S");
    EXPECT_THROW(call(t, 26, 1, 10), ProgramExit);
  }
  {
    TestMachine t;  // a field that ends in column 80 is fine
    t.type("<Enter>");
    EXPECT_EQ(call(t, 25, 71, 10).second, 13);
  }
}

}  // namespace
}  // namespace kobr
