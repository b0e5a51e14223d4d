/*
 * Checks the error box and what surrounds it: the message table of each module, the turning of DOS
 * and printer results into codes, the cells the box draws, and how runStep makes an answer into a
 * repeat, a skip or an exception. Tests of the drawing give the box no key that answers it, so
 * KeysExhausted breaks it off and leaves it on the screen. Tests of the outcomes mostly go through
 * runFailingStep, which counts the runs and compares the screen before and after. Box tests use a
 * fresh Rig for each case, because its console, screen and directory keep their state.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "core/errors.h"
#include "core/machine.h"
#include "help/help.h"
#include "support/fakes.h"

namespace kobr {
namespace {

namespace fs = std::filesystem;

// A machine on the scripted console with a temp directory as the current directory and C:.
struct Rig {
  // The drive paths are built from dir, which works because dir is declared before drives and so
  // is initialised first.
  Rig() : dir(makeDir()), drives((dir / "A").string(), (dir / "B").string(), dir.string(), dir.string()) {}
  // Runs before the members are destroyed, so the directory goes while dos may still hold files
  // open in it.
  ~Rig() { fs::remove_all(dir); }
  static fs::path makeDir() {
    // mkdtemp replaces the six X in place, so it needs a writable string, and the changed string
    // is the path returned.
    std::string t = (fs::temp_directory_path() / "kobr-errbox-XXXXXX").string();
    if (!mkdtemp(t.data())) throw std::runtime_error("mkdtemp");
    return t;
  }
  // A recognisable screen under the box: every cell 'x' in 7 on 1.
  void fillScreen() {
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= kCols; ++c) scr.writeCell(r, c, 'x', 0x17);
    // A cursor position and colours a test can recognise later: runFailingStep looks for 5,7 and
    // the repeated-retry test for 6 on 1.
    scr.locate(5, 7);
    scr.setColor(6, 1);
  }

  // The order of these members matters: scr is built on con, drives on dir, dos on drives, and m
  // on nearly all of them. They are destroyed in reverse, so m goes before what it refers to.
  fs::path dir;
  HeadlessConsole con{true};
  Screen scr{con};
  Drives drives;
  Dos dos{drives};
  PrinterChannel printer{std::make_unique<MemorySink>()};
  test::FakeCommands commands;
  // The machine starts with the scheme for a colour display; a monochrome test has to change both
  // the console and m.colours. The help viewer is handed in as a function.
  Machine m{scr, dos, printer, commands, colourSchemeFor(true), showHelpNotes};
};

uint8_t attr(int fg, int bg = 0) { return textAttribute(fg, bg); }

// Shows the box with no keys left, so the screen can be read while the box waits.
void showWaitingBox(Rig& rig, Module module, int code, int location) {
  // An answered box may put the old screen back, so the tests of its looks leave it unanswered and
  // read the console after the exception.
  EXPECT_THROW(showErrorBox(rig.m, module, code, location), KeysExhausted);
}

// --- message tables ---

TEST(ErrorMessages, LookupPerModule) {
  struct Case {
    Module module;
    int code;
    const char* text;
  };
  // A code a module's table lacks gets the text of its last entry, 999. That depends on the
  // module: 3 is unknown to Main but known to Register. Zero and negative codes get a text ending
  // in 00, which differs from the 000 of the tables' own first entry.
  const Case cases[] = {
      {Module::Main, 53, "File not found"},
      {Module::Main, 3, "Cannot identify error! 999"},  // not in the main table
      {Module::Main, 61, "Disk full"},                  // a lookup after a miss starts afresh
      {Module::Main, 1, "Cannot identify error! 999"},
      {Module::Main, 76, "Path not found"},
      {Module::Main, 4, "Out of data"},
      {Module::DataFile, 1, "NEXT without FOR"},
      {Module::DataFile, 69, "Communication buffer overflow"},
      {Module::Register, 3, "RETURN without GOSUB"},
      {Module::Input, 75, "Path/file access error"},
      // 25 in its two spellings
      {Module::Main, 25, "Turn Printer On"},
      {Module::Register, 25, "Turn Printer On"},
      {Module::Report, 25, "Turn Printer On"},
      {Module::DataFile, 25, "Turn on Printer"},
      {Module::Help, 25, "Turn on Printer"},
      {Module::Input, 25, "Turn on Printer"},
      // codes outside every table, and the end marker itself
      {Module::Register, 21, "Cannot identify error! 999"},
      {Module::Report, 28, "Cannot identify error! 999"},
      {Module::Input, 1000, "Cannot identify error! 999"},
      {Module::Input, 999, "Cannot identify error! 999"},
      {Module::Help, 21, "Cannot identify error! ERR=999"},
      {Module::Help, 77, "Cannot identify error! ERR=999"},
      {Module::Help, 999, "Cannot identify error! ERR=999"},
      // zero and negative codes never reach a table
      {Module::Main, 0, "Cannot identify error! 00"},
      {Module::Help, 0, "Cannot identify error! 00"},
      {Module::Input, -1, "Cannot identify error! 00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(errorMessage(c.module, c.code), c.text) << "module " << static_cast<int>(c.module) << " code " << c.code;
}

TEST(ErrorMessages, TablesRunFromZeroTo999) {
  // The number of pairs includes the two end entries, 0 and 999.
  const struct {
    Module module;
    size_t pairs;
    const char* first;
    const char* last;
  } cases[] = {
      {Module::Main, 39, "Cannot identify error! 000", "Cannot identify error! 999"},
      {Module::DataFile, 53, "Cannot identify error! 000", "Cannot identify error! 999"},
      {Module::Register, 53, "Cannot identify error! 000", "Cannot identify error! 999"},
      {Module::Report, 53, "Cannot identify error! 000", "Cannot identify error! 999"},
      {Module::Help, 53, "Cannot identify error! ERR=0", "Cannot identify error! ERR=999"},
      {Module::Input, 53, "Cannot identify error! 000", "Cannot identify error! 999"},
  };
  for (const auto& c : cases) {
    const auto& t = messageTable(c.module);
    // Stops the test on a wrong size, since front and back may not be called on an empty table.
    ASSERT_EQ(t.size(), c.pairs) << static_cast<int>(c.module);
    EXPECT_EQ(t.front().code, 0);
    EXPECT_STREQ(t.front().text, c.first);
    EXPECT_EQ(t.back().code, 999);
    EXPECT_STREQ(t.back().text, c.last);
    // Strictly rising codes also mean that no code stands in a table twice.
    for (size_t i = 1; i < t.size(); ++i) EXPECT_LT(t[i - 1].code, t[i].code) << "order at " << i;
  }
  // The main table keeps exactly these codes.
  const int mainCodes[] = {0,  4,  5,  6,  7,  9,  10, 11, 12, 14, 15, 16, 17, 22, 23, 24, 25, 27, 50, 51,
                           52, 53, 54, 55, 57, 58, 61, 62, 63, 64, 67, 68, 71, 72, 73, 74, 75, 76, 999};
  const auto& t = messageTable(Module::Main);
  // The index stays inside mainCodes because the size check above has already held Main's table to
  // 39 pairs, as many as are listed here.
  for (size_t i = 0; i < t.size(); ++i) EXPECT_EQ(t[i].code, mainCodes[i]);
}

TEST(ErrorCodes, FileAndPrinterResultsMapOntoTableCodes) {
  // A short transfer depends on the direction: 61 when writing, 62 when reading. Read and write
  // faults both become 57.
  const struct {
    int dosError;
    bool writing;
    int code;
  } cases[] = {
      {doserr::kFileNotFound, false, 53}, {doserr::kPathNotFound, false, 76}, {doserr::kNotReady, false, 71},
      {doserr::kFileExists, true, 58},    {doserr::kAccessDenied, true, 70},  {doserr::kShort, true, 61},
      {doserr::kShort, false, 62},        {doserr::kWriteFault, true, 57},    {doserr::kReadFault, false, 57},
  };
  for (const auto& c : cases) {
    // Caught by hand because the code and the location inside the exception are to be checked;
    // ADD_FAILURE covers the case that nothing is thrown.
    try {
      checkDos(c.dosError, 123, c.writing);
      ADD_FAILURE() << "no error for " << c.dosError;
    } catch (const KobrError& e) {
      EXPECT_EQ(e.code, c.code) << c.dosError;
      EXPECT_EQ(e.location, 123);
    }
  }
  // Zero means success for both functions, and they return without throwing.
  EXPECT_NO_THROW(checkDos(0, 1));
  EXPECT_NO_THROW(checkCode(0, 1));
  // checkCode passes its number on unchanged, where checkDos translates it first.
  for (int printerCode : {24, 25, 27, 57}) {
    try {
      checkCode(printerCode, 7);
      ADD_FAILURE();
    } catch (const KobrError& e) {
      EXPECT_EQ(e.code, printerCode);
    }
  }
}

// --- the box on the screen ---

// Checks a frame of border style 3 around an inside area, in attribute a.
void expectFrame(const Console& con, int top, int left, int bottom, int right, uint8_t a) {
  // The arguments give the inside area, and the frame lies one cell further out: rows 21 to 23 and
  // columns 22 to 62 put the corners on rows 20 and 24, columns 21 and 63. The horizontal lines
  // are left to the callers, because the header and the choices interrupt them.
  const int t = top - 1, b = bottom + 1, l = left - 1, r = right + 1;
  EXPECT_EQ(con.charAt(t, l), 0xD6);
  EXPECT_EQ(con.charAt(t, r), 0xB7);
  EXPECT_EQ(con.charAt(b, l), 0xD3);
  EXPECT_EQ(con.charAt(b, r), 0xBD);
  for (int row = top; row <= bottom; ++row) {
    EXPECT_EQ(con.charAt(row, l), 0xBA) << row;
    EXPECT_EQ(con.charAt(row, r), 0xBA) << row;
    EXPECT_EQ(con.attrAt(row, l), a);
    EXPECT_EQ(con.attrAt(row, r), a);
  }
  EXPECT_EQ(con.attrAt(t, l), a);
  EXPECT_EQ(con.attrAt(b, r), a);
}

// Checks the attribute of each cell as well as the text, so a string that changes colour midway
// has to be checked in parts.
void expectText(const Console& con, int row, int col, const std::string& text, uint8_t a) {
  EXPECT_EQ(con.textAt(row, col, static_cast<int>(text.size())), text) << "row " << row << " col " << col;
  for (size_t i = 0; i < text.size(); ++i)
    EXPECT_EQ(con.attrAt(row, col + static_cast<int>(i)), a) << "row " << row << " col " << col + static_cast<int>(i);
}

// The choices line: the words in textColor, the key letters in 15.
void expectChoices(const Console& con, int row, int col, const std::string& text, int textColor) {
  EXPECT_EQ(con.textAt(row, col, static_cast<int>(text.size())), text);
  for (size_t i = 0; i < text.size(); ++i) {
    // A key letter is the character right after an opening bracket; the brackets keep the text
    // colour. The test for i > 0 keeps the index from going below the start.
    const bool keyLetter = i > 0 && text[i - 1] == '(';
    EXPECT_EQ(con.attrAt(row, col + static_cast<int>(i)), attr(keyLetter ? 15 : textColor)) << "col " << col + i;
  }
}

TEST(ErrorBox, MainModuleBoxCellByCell) {
  Rig rig;
  rig.fillScreen();
  // Taken after the fill, so that a cell changed outside the box stands out against the x pattern.
  const ScreenImage before = rig.con.cells();
  showWaitingBox(rig, Module::Main, 53, 123);
  const Console& con = rig.con;

  expectFrame(con, 21, 22, 23, 62, attr(3));
  // Top frame line: the horizontal line, the header from column 23 in 15 on 0.
  EXPECT_EQ(con.charAt(20, 22), 0xC4);
  // The header is 28 characters long and ends in column 50, so the horizontal line must go on from
  // column 51.
  expectText(con, 20, 23, "[K.O.B.R. MAIN MODULE ERROR]", attr(15));
  for (int c = 51; c <= 62; ++c) EXPECT_EQ(con.charAt(20, c), 0xC4) << c;
  // The blinking arrow, then the location number and message in promptColor.
  expectText(con, 22, 23, "--->", 0x8F);
  // These 20 characters fill columns 27 to 46, and the inside of the box is blank from 47 to 62.
  expectText(con, 22, 27, " 123 /File not found", attr(14));
  EXPECT_EQ(con.textAt(22, 47, 16), std::string(16, ' '));
  EXPECT_EQ(con.textAt(21, 22, 41), std::string(41, ' '));
  EXPECT_EQ(con.textAt(23, 22, 41), std::string(41, ' '));
  for (int c = 22; c <= 62; ++c) EXPECT_EQ(con.attrAt(21, c), attr(3));
  // Bottom frame line with the choices from column 29.
  for (int c = 22; c <= 28; ++c) EXPECT_EQ(con.charAt(24, c), 0xC4) << c;
  // The 27 characters end in column 55, with the frame line on both sides of them.
  expectChoices(con, 24, 29, "(R)etry or (M)enu or (S)top", 2);
  for (int c = 56; c <= 62; ++c) EXPECT_EQ(con.charAt(24, c), 0xC4) << c;
  // Nothing outside rows 20-24, columns 21-63 is touched.
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c)
      if (r < 20 || r > 24 || c < 21 || c > 63) {
        // A screen image holds two bytes for a cell, the character and then its attribute, hence
        // the + 1 below. ASSERT stops at the first wrong cell, where EXPECT could report hundreds.
        ASSERT_EQ(con.charAt(r, c), before[cellOffset(r, c)]) << r << "," << c;
        ASSERT_EQ(con.attrAt(r, c), before[cellOffset(r, c) + 1]) << r << "," << c;
      }
  EXPECT_EQ(rig.con.beeps(), 1);
}

TEST(ErrorBox, HelpViewerBoxCellByCellOnMonochrome) {
  Rig rig;
  // Both settings are needed, since the Rig built its machine with the colour scheme already.
  rig.con.setColorDisplay(false);
  rig.m.colours = colourSchemeFor(false);
  // Help's table has no code 21, so the message is that of its 999 entry, while the location 0 is
  // printed as it is.
  showWaitingBox(rig, Module::Help, 21, 0);
  const Console& con = rig.con;

  // In monochrome the frame, the message and the words of the choices are all in 7; the header and
  // the key letters stay 15.
  expectFrame(con, 22, 3, 24, 48, attr(7));
  expectText(con, 21, 4, "[HELPTEXT SUB-MODULE ERROR]", attr(15));
  expectText(con, 23, 4, "--->", 0x8F);
  expectText(con, 23, 8, " 0 /Cannot identify error! ERR=999", attr(7));
  EXPECT_EQ(con.charAt(25, 11), 0xC4);
  expectChoices(con, 25, 12, "(R)etry or (N)ext or (S)top", 7);
  EXPECT_EQ(con.charAt(25, 39), 0xC4);
  // The frame's right side is in column 49, so column 50 is the first cell beyond it. The screen
  // was not filled here, so an untouched cell is blank.
  EXPECT_EQ(con.charAt(21, 50), ' ');  // right of the frame: untouched
}

TEST(ErrorBox, EveryModulesHeaderArrowAndChoices) {
  // Help is the one module whose box lies elsewhere, further left and a row lower. Main is the
  // only one that offers Menu instead of Next. The message is in 14 for Main, Help and Input and
  // in 15 for the others.
  const struct {
    Module module;
    const char* header;
    int headerRow, headerCol;
    int arrowRow, arrowCol;
    int messageColour;
    int choicesRow, choicesCol;
    const char* choices;
  } cases[] = {
      {Module::Main, "[K.O.B.R. MAIN MODULE ERROR]", 20, 23, 22, 23, 14, 24, 29, "(R)etry or (M)enu or (S)top"},
      {Module::DataFile, "[KOBRFILE SUB-MODULE ERROR]", 20, 23, 22, 23, 15, 24, 29, "(R)etry or (N)ext or (S)top"},
      {Module::Register, "[KOBR INPUT/EDIT SUB-MODULE ERROR]", 20, 23, 22, 23, 15, 24, 29, "(R)etry or (N)ext or (S)top"},
      {Module::Report, "[KOBRPRNT SUB-MODULE ERROR]", 20, 23, 22, 23, 15, 24, 29, "(R)etry or (N)ext or (S)top"},
      {Module::Help, "[HELPTEXT SUB-MODULE ERROR]", 21, 4, 23, 4, 14, 25, 12, "(R)etry or (N)ext or (S)top"},
      {Module::Input, "[INPUT STRING SUB-MODULE ERROR]", 20, 23, 22, 23, 14, 24, 29, "(R)etry or (N)ext or (S)top"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    Rig rig;
    // Code 61 and location 42 serve all modules, so the message line is the same and only its
    // position and colour vary.
    showWaitingBox(rig, c.module, 61, 42);
    expectText(rig.con, c.headerRow, c.headerCol, c.header, attr(15));
    EXPECT_EQ(rig.con.textAt(c.arrowRow, c.arrowCol, 18), "---> 42 /Disk full");
    // The arrow takes four cells, so this is the first cell after it, already in the message's
    // colour.
    EXPECT_EQ(rig.con.attrAt(c.arrowRow, c.arrowCol + 4), attr(c.messageColour));
    expectChoices(rig.con, c.choicesRow, c.choicesCol, c.choices, 2);
  }
}

// --- outcomes through runStep ---

enum class Outcome { Done, Skipped, Menu, Stopped };

// What a failing step came to. A successful retry shows as two runs, any other single answer as
// one.
struct StepResult {
  Outcome outcome;
  int runs;
  bool screenRestored;
  bool cursorBack;
};

// A step that fails once with `code` (or always), under `module`'s box, answered by `keys`.
StepResult runFailingStep(Rig& rig, Module module, const std::string& keys, bool failAlways = false) {
  rig.fillScreen();
  // Taken before the step runs, so the comparison at the end tells whether the box was removed
  // without a trace.
  const ScreenImage before = rig.con.cells();
  rig.con.type(keys);
  int runs = 0;
  Outcome outcome = Outcome::Done;
  try {
    // True means the step was completed in the end, false that Next skipped it. Menu and Stop
    // arrive as exceptions instead. KeysExhausted is not caught here, so too few keys make the
    // test fail.
    const bool done = runStep(rig.m, module, 321, [&] {
      ++runs;
      // Thrown without a location, so the box falls back on the step's own 321. Unless failAlways
      // is set, the second run succeeds.
      if (failAlways || runs == 1) throw KobrError(53);
    });
    outcome = done ? Outcome::Done : Outcome::Skipped;
  } catch (const BackToMainMenu&) {
    outcome = Outcome::Menu;
  } catch (const ProgramExit&) {
    outcome = Outcome::Stopped;
  }
  // Row 5 and column 7 are where fillScreen left the cursor.
  return {outcome, runs, rig.con.cells() == before, rig.scr.cursorRow() == 5 && rig.scr.cursorCol() == 7};
}

TEST(ErrorBox, RetryNextMenuStop) {
  // The strings of several keys put keys the box must ignore before the one that counts: in "NnxM"
  // the first three do nothing and M ends the box.
  const struct {
    Module module;
    const char* keys;
    Outcome outcome;
    int runs;
    bool screenRestored;
  } cases[] = {
      {Module::Main, "R", Outcome::Done, 2, true},
      {Module::Main, "r", Outcome::Done, 2, true},
      {Module::Main, "M", Outcome::Menu, 1, false},  // the main menu redraws the screen
      {Module::Main, "m", Outcome::Menu, 1, false},
      {Module::Main, "s", Outcome::Stopped, 1, false},
      {Module::Main, "NnxM", Outcome::Menu, 1, false},  // no Next in the main box
      {Module::Main, "<Ins>", Outcome::Done, 2, true},  // read as 0, then scan 82 = "R"
      {Module::DataFile, "n", Outcome::Skipped, 1, true},
      {Module::Register, "MmN", Outcome::Skipped, 1, true},  // no Menu outside the main box
      {Module::Report, "S", Outcome::Stopped, 1, false},
      {Module::Help, "r", Outcome::Done, 2, true},
      {Module::Help, "<A-F1>N", Outcome::Skipped, 1, true},  // no help key in the viewer's own box
      {Module::Input, "s", Outcome::Stopped, 1, false},
      {Module::Input, "m<Ins><Right>1N", Outcome::Skipped, 1, true},  // whole keys: Ins is no "R"
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("keys ") + c.keys + " module " + std::to_string(static_cast<int>(c.module)));
    Rig rig;
    const StepResult r = runFailingStep(rig, c.module, c.keys);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.runs, c.runs);
    if (c.outcome != Outcome::Stopped) {  // after Stop the stop screen follows
      EXPECT_EQ(r.screenRestored, c.screenRestored);
      EXPECT_TRUE(r.cursorBack);
    }
    // No key may be left over; one that remained would mean an ignored key had ended the box too
    // early.
    EXPECT_EQ(rig.con.keysLeft(), 0u);
  }
}

TEST(ErrorBox, RetryWhileTheCauseLastsShowsTheBoxAgain) {
  Rig rig;
  // The step runs, R runs it again, R once more, and n gives up: three runs, and a box with a beep
  // for each.
  const StepResult r = runFailingStep(rig, Module::Register, "RRn", true);
  EXPECT_EQ(r.outcome, Outcome::Skipped);
  EXPECT_EQ(r.runs, 3);
  EXPECT_TRUE(r.screenRestored);
  EXPECT_EQ(rig.con.beeps(), 3);
  EXPECT_EQ(rig.scr.foreground(), 6);  // the caller's colour is back too
  EXPECT_EQ(rig.scr.background(), 1);
}

TEST(ErrorBox, StopClosesAllFiles) {
  Rig rig;
  // The temporary stream is closed at the end of this statement, so the file is complete before it
  // is opened through dos.
  std::ofstream(rig.dir / "A.DAT") << "x";
  int h1 = 0, h2 = 0;
  ASSERT_EQ(rig.dos.dosOpen("A.DAT", 0, 0, h1), 0);
  ASSERT_EQ(rig.dos.dosCreate("B.DAT", 0, h2), 0);
  ASSERT_EQ(rig.dos.openHandles(), 2);
  EXPECT_EQ(runFailingStep(rig, Module::Report, "s").outcome, Outcome::Stopped);
  // The two files were opened outside the failing step, so Stop closes whatever is open, not just
  // what the step was using.
  EXPECT_EQ(rig.dos.openHandles(), 0);
}

TEST(ErrorBox, StandardExceptionsShowTheirTableMessages) {
  const struct {
    // Selects the exception thrown in the step: out_of_range, overflow_error or bad_alloc. The 9
    // in the messages is the location given to runStep, not an error code, and is therefore the
    // same in all three.
    int which;
    const char* message;
  } cases[] = {{0, " 9 /Subscript out of range"}, {1, " 9 /Overflow"}, {2, " 9 /Out of memory"}};
  for (const auto& c : cases) {
    Rig rig;
    EXPECT_THROW(runStep(rig.m, Module::Register, 9,
                         [&] {
                           if (c.which == 0) throw std::out_of_range("x");
                           if (c.which == 1) throw std::overflow_error("x");
                           throw std::bad_alloc();
                         }),
                 KeysExhausted);
    // Column 27 follows the four cells of the arrow, so the text begins with the blank before the
    // location.
    EXPECT_EQ(rig.con.textAt(22, 27, static_cast<int>(std::string(c.message).size())), c.message);
  }
}

TEST(ErrorBox, LocationOfTheErrorWinsOverTheStepsOwn) {
  Rig rig;
  // The exception carries 145 itself, so the 100 of the step is not shown.
  EXPECT_THROW(runStep(rig.m, Module::Main, 100, [] { throw KobrError(61, 145); }), KeysExhausted);
  EXPECT_EQ(rig.con.textAt(22, 23, 20), "---> 145 /Disk full ");
}

// Alt-F1 in the input editor's box shows the help notes over the box; Esc puts the box back
// and it waits on for R, N or S.
TEST(ErrorBox, InputBoxAltF1ShowsHelpAndKeepsWaiting) {
  Rig rig;
  std::ofstream(rig.dir / "ERRORMES.HLP", std::ios::binary) << "01\nFIRST HELP LINE\n";

  showWaitingBox(rig, Module::Input, 53, 201);
  // The waiting box as it should look; both rigs that come back from the help are compared with
  // this image.
  const ScreenImage boxScreen = rig.con.cells();

  // Each stage gets its own Rig, because a call that has run out of keys is over and cannot be
  // continued.
  Rig inHelp;
  std::ofstream(inHelp.dir / "ERRORMES.HLP", std::ios::binary) << "01\nFIRST HELP LINE\n";
  inHelp.con.type("<A-F1>");
  EXPECT_THROW(showErrorBox(inHelp.m, Module::Input, 53, 201), KeysExhausted);
  expectText(inHelp.con, 1, 3, "[HELP NOTES]", attr(15));
  expectText(inHelp.con, 2, 2, "FIRST HELP LINE", attr(14));  // promptColor as text colour
  EXPECT_EQ(inHelp.con.charAt(1, 1), 0xC9);
  EXPECT_EQ(inHelp.con.attrAt(1, 1), attr(4));   // frameColor
  EXPECT_EQ(inHelp.con.attrAt(25, 6), attr(3));  // " Press" in accentColor

  Rig back;
  std::ofstream(back.dir / "ERRORMES.HLP", std::ios::binary) << "01\nFIRST HELP LINE\n";
  back.con.type("<A-F1><Esc>");
  // The exception shows that Esc closed only the help: the input box was waiting for a key again.
  EXPECT_THROW(showErrorBox(back.m, Module::Input, 53, 201), KeysExhausted);
  EXPECT_EQ(back.con.cells(), boxScreen);

  Rig choose;
  choose.con.type("<A-F1><Esc>n");
  std::ofstream(choose.dir / "ERRORMES.HLP", std::ios::binary) << "01\n";
  // An answer after the visit to the help is taken as usual and comes back as a return value.
  EXPECT_EQ(showErrorBox(choose.m, Module::Input, 53, 201), ErrorChoice::Next);

  // A help file that cannot be read brings the viewer's own box over the input box; Next
  // shows one empty page, and Esc puts the input box back as it was.
  Rig nested;
  // The single line of 40000 characters is what makes the viewer fail on this file.
  std::ofstream(nested.dir / "ERRORMES.HLP", std::ios::binary) << "01\n" << std::string(40000, 'Z') << "\n";
  nested.con.type("<A-F1>");
  EXPECT_THROW(showErrorBox(nested.m, Module::Input, 53, 201), KeysExhausted);
  // Both headers can be read at once: the viewer's box begins on row 21, below the input box's
  // header on row 20.
  EXPECT_EQ(nested.con.textAt(21, 4, 27), "[HELPTEXT SUB-MODULE ERROR]");
  EXPECT_EQ(nested.con.textAt(20, 23, 31), "[INPUT STRING SUB-MODULE ERROR]");
  Rig nestedBack;
  std::ofstream(nestedBack.dir / "ERRORMES.HLP", std::ios::binary) << "01\n" << std::string(40000, 'Z') << "\n";
  // n answers the viewer's own box and Esc leaves the empty page. Were either missing, the screen
  // would not match the plain input box.
  nestedBack.con.type("<A-F1>n<Esc>");
  EXPECT_THROW(showErrorBox(nestedBack.m, Module::Input, 53, 201), KeysExhausted);
  EXPECT_EQ(nestedBack.con.cells(), boxScreen);

  // Other boxes take Alt-F1 as any other key.
  Rig mainBox;
  mainBox.con.type("<A-F1>");
  EXPECT_THROW(showErrorBox(mainBox.m, Module::Main, 53, 1), KeysExhausted);
  // The box keeps waiting and no help title appears on row 1, so the key was read and ignored.
  EXPECT_NE(mainBox.con.textAt(1, 3, 12), "[HELP NOTES]");
}

}  // namespace
}  // namespace kobr
