/*
 * Checks the ways the program ends, comparing the console cell by cell where the whole screen
 * matters. A test::Flow holds the data files and the console, and the test::Rig built on it gives
 * the objects that the shell functions work on. exitProgram and COMPSTOP end by throwing
 * ProgramExit, so the tests catch it, read its status and then look at what was left behind:
 * screen, cursor, colours, clock and open files. The supplier texts are used to build the expected
 * screens, and the last tests check their wording and width directly.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/errors.h"
#include "core/supplier.h"
#include "shell/shell.h"
#include "support/flow.h"

namespace kobr {
namespace {

// Takes the first img.size() bytes and ignores the rest. The string must be at least that long,
// because copy_n does not check its source.
ScreenImage imageOf(const std::string& bytes) {
  ScreenImage img{};
  std::copy_n(bytes.begin(), img.size(), img.begin());
  return img;
}

// The error is 0 on success, 2 for a missing file and -1 when the file ends before the requested
// image is complete. Image 2 starts at byte 4000, so the 4000 bytes of EXACT.SCR have nothing left
// for it. The lower-case name must find the file written in upper case.
TEST(LoadScreenFile, ImageNumbersAndShortFiles) {
  test::Flow f;
  std::string two(8000, '\0');
  // Each image has its own letter, so the target's content tells which of the two was read.
  for (size_t i = 0; i < two.size(); ++i) two[i] = static_cast<char>(i < 4000 ? 'a' : 'b');
  f.write("TWO.SCR", two);
  f.write("EXACT.SCR", two.substr(0, 4000));
  f.write("SHORT.SCR", two.substr(0, 3999));
  struct Case {
    const char* file;
    int image;
    int error;
    char fill;  // what the target holds afterwards
  } cases[] = {
      {"EXACT.SCR", 1, 0, 'a'},  {"TWO.SCR", 1, 0, 'a'},  {"TWO.SCR", 2, 0, 'b'},   {"SHORT.SCR", 1, -1, 'z'},
      {"EXACT.SCR", 2, -1, 'z'}, {"NONE.SCR", 1, 2, 'z'}, {"exact.scr", 1, 0, 'a'},
  };
  test::Rig r(f);
  for (const Case& c : cases) {
    ScreenImage target;
    // No file contains 'z', so finding it afterwards proves that a failed load left the target
    // alone. SHORT.SCR has 3999 usable bytes, and even those must not reach the target.
    target.fill('z');
    const int error = loadScreenFile(r.dos, c.file, target, c.image);
    SCOPED_TRACE(std::string(c.file) + " image " + std::to_string(c.image));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(target[0], c.fill);
    EXPECT_EQ(target[3999], c.fill);
    // Checked after the failures too: a load that gives up must still close its file.
    EXPECT_EQ(r.dos.openHandles(), 0);
  }
}

// The supplied pictures: whole images with the farewell line's panel where the line goes.
TEST(ExitPictures, SuppliedFilesHoldOneImageWithRoomForTheFarewell) {
  test::Flow f;
  for (const char* name : {"COLOR.SCR", "MONO.SCR"}) {
    const std::string bytes = f.read(name);
    ASSERT_EQ(bytes.size(), 4000u) << name;
    const bool color = std::string(name) == "COLOR.SCR";
    const ColourScheme c = colourSchemeFor(color);
    // makeAttribute takes the foreground first. In colour the farewell therefore has the field
    // colours swapped, while in mono it has them as they are.
    const uint8_t farewell = static_cast<uint8_t>(color ? makeAttribute(c.fieldBackground, c.fieldForeground)
                                                        : makeAttribute(c.fieldForeground, c.fieldBackground));
    // The panel is columns 38 to 77 of row 13. Each cell is two bytes, the character at cellOffset
    // and its attribute right after it.
    for (int col = 38; col < 38 + 40; ++col) {
      EXPECT_EQ(static_cast<uint8_t>(bytes[cellOffset(13, col)]), ' ') << name << " col " << col;
      EXPECT_EQ(static_cast<uint8_t>(bytes[cellOffset(13, col) + 1]), farewell) << name << " col " << col;
    }
    // Rows 24 and 25 are left plain for the prompt.
    for (int row = 24; row <= 25; ++row)
      for (int col = 1; col <= 80; ++col) {
        EXPECT_EQ(bytes[cellOffset(row, col)], ' ');
        EXPECT_EQ(bytes[cellOffset(row, col) + 1], 0x07);
      }
  }
}

TEST(ExitSequence, ShowsThePictureWithTheFarewellAndEnds) {
  for (bool color : {true, false}) {
    test::Flow f(color);
    test::Rig r(f);
    SCOPED_TRACE(color ? "colour" : "mono");
    const ColourScheme& c = r.m.colours;
    // One 50-byte record is enough for the ledger to have a file open, which gives the exit
    // something to close.
    f.write("89HOME.DAT", std::string(50, '\0'));
    r.k->ledger.choose("C:", "89HOME");
    ASSERT_EQ(r.k->ledger.reopen(), 0);
    // Starts at a value the exit does not use, so a return without ProgramExit fails the status
    // check below.
    int status = -1;
    try {
      exitProgram(r.m, *r.k);
    } catch (const ProgramExit& e) {
      status = e.status;
    }
    EXPECT_EQ(status, 0);

    ScreenImage want = imageOf(f.read(color ? "COLOR.SCR" : "MONO.SCR"));
    const uint8_t attr = static_cast<uint8_t>(color ? makeAttribute(c.fieldBackground, c.fieldForeground)
                                                    : makeAttribute(c.fieldForeground, c.fieldBackground));
    const std::string exitText = supplier::exitText();
    for (size_t i = 0; i < exitText.size(); ++i) {
      // Only as many cells as the text has are replaced; the rest of the panel must still show the
      // picture's own blanks.
      want[cellOffset(13, 38 + static_cast<int>(i))] = static_cast<uint8_t>(exitText[i]);
      want[cellOffset(13, 38 + static_cast<int>(i)) + 1] = attr;
    }
    for (int row = 1; row <= 25; ++row)
      for (int col = 1; col <= 80; ++col) {
        ASSERT_EQ(f.ch(row, col), want[cellOffset(row, col)]) << row << "," << col;
        ASSERT_EQ(f.attr(row, col), want[cellOffset(row, col) + 1]) << row << "," << col;
      }
    EXPECT_EQ(r.dos.openHandles(), 0);
    EXPECT_FALSE(r.k->ledger.fileOpen());
    // The farewell stays for four seconds, counted at 18 clock ticks each.
    EXPECT_EQ(f.console.fakeClock().ticksSlept(), 4u * 18u);
    EXPECT_EQ(f.console.cursor().row, 24);
    EXPECT_EQ(f.console.cursor().col, 1);
    EXPECT_TRUE(f.console.cursor().visible);
    // The colours go back to 7 on 0, the same plain 0x07 that the pictures have in the prompt
    // rows.
    EXPECT_EQ(r.scr.foreground(), 7);
    EXPECT_EQ(r.scr.background(), 0);
    EXPECT_EQ(f.console.beeps(), 0);
  }
}

// "Unable to load " + name in a box centred by the message's length; the box stays.
TEST(ExitSequence, MissingOrShortPictureShowsTheBoxAndEnds) {
  struct Case {
    bool color;
    const char* file;
    int bytes;  // -1: missing
    // left and right are the first and last columns inside the frame, whose sides stand one column
    // further out. COLOR.SCR makes a message of 24 characters and a box 37 wide (20 to 56);
    // MONO.SCR makes 23 and 36 (20 to 55).
    int left, right, headerCol;
  } cases[] = {
      {true, "COLOR.SCR", -1, 20, 56, 20},
      {false, "MONO.SCR", -1, 20, 55, 21},
      {true, "COLOR.SCR", 3999, 20, 56, 20},
      {false, "MONO.SCR", 3999, 20, 55, 21},
  };
  for (const Case& c : cases) {
    test::Flow f(c.color);
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.bytes));
    // The supplied picture has to go first, otherwise the missing-file cases would find it.
    std::filesystem::remove(f.path(c.file));
    if (c.bytes >= 0) f.write(c.file, std::string(static_cast<size_t>(c.bytes), ' '));
    test::Rig r(f);
    const ColourScheme& s = r.m.colours;
    f.console.fakeClock();
    int status = -1;
    try {
      exitProgram(r.m, *r.k);
    } catch (const ProgramExit& e) {
      status = e.status;
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(f.console.beeps(), 1);
    // Unlike the picture, the box is not followed by a wait.
    EXPECT_EQ(f.console.fakeClock().ticksSlept(), 0u);

    const std::string message = std::string("Unable to load ") + c.file;
    const uint8_t frame = static_cast<uint8_t>(makeAttribute(s.frameColor, 0));
    // Frame: single line around inside rows 21-23, columns left..right.
    EXPECT_EQ(f.ch(24, c.left - 1), 0xC0);
    EXPECT_EQ(f.ch(24, c.right + 1), 0xD9);
    EXPECT_EQ(f.ch(20, c.right + 1), 0xBF);
    EXPECT_EQ(f.ch(21, c.left - 1), 0xB3);
    EXPECT_EQ(f.attr(24, c.left - 1), frame);
    EXPECT_EQ(f.attr(21, c.left), frame);
    EXPECT_EQ(f.ch(21, c.left - 2), ' ');
    EXPECT_EQ(f.ch(21, c.right + 2), ' ');
    // Header on the top line, arrow and message inside.
    EXPECT_EQ(f.text(20, c.headerCol, 7), "[ERROR]");
    EXPECT_EQ(f.attr(20, c.headerCol), 0x0F);
    EXPECT_EQ(f.attr(20, c.headerCol + 6), 0x0F);
    if (c.headerCol > c.left) {
      EXPECT_EQ(f.ch(20, c.left - 1), 0xDA);
    }
    EXPECT_EQ(f.text(22, c.left + 1, 4), "--->");
    // 0x8F is the message's 0x0F with the top bit set, the blink bit of text mode.
    EXPECT_EQ(f.attr(22, c.left + 1), 0x8F);
    EXPECT_EQ(f.text(22, c.left + 5, static_cast<int>(message.size())), message);
    EXPECT_EQ(f.attr(22, c.left + 5), 0x0F);
    // The last character of the message and then the blank after it: for COLOR.SCR, columns 48 and
    // 49.
    EXPECT_EQ(f.attr(22, c.left + 4 + static_cast<int>(message.size())), 0x0F);
    EXPECT_EQ(f.ch(22, c.left + 5 + static_cast<int>(message.size())), ' ');
  }
}

TEST(OrderlyStop, LeavesTheStopMessageAndThePromptRowBelowIt) {
  test::Flow f;
  test::Rig r(f);
  f.write("X", "junk");  // a screen full of something first
  // Clearing in 5 on 3 gives every cell a colour that the stop screen does not use, so a cell that
  // COMPSTOP fails to repaint shows up in the comparison.
  r.scr.setColor(5, 3);
  r.scr.clearScreen();
  int status = -1;
  try {
    COMPSTOP(r.m, 14, 3);
  } catch (const ProgramExit& e) {
    status = e.status;
  }
  EXPECT_EQ(status, 0);
  struct Line {
    int row;
    std::string text;
    uint8_t attr;
  };
  std::vector<Line> lines = {
      {8, "   THIS ERROR MAY BE DUE TO AN OPERATOR PROBLEM.", 0x0E},
      {10, "IF THIS ERROR CONTINUES TO PERSIST, PLEASE CONTACT:", 0x0E},
      {18, "   THANK YOU FOR YOUR PATIENCE IN THIS MATTER!", 0x03},
  };
  // The block names where this run keeps its files: the folder behind names without a drive.
  const char* home = std::getenv("HOME");
  const auto block =
      supplier::contactBlock(std::filesystem::absolute(f.dir()).lexically_normal().string(), home ? home : "");
  // Guards the expectation itself: the folder's own name must survive the shortening, or the line
  // would not tell the user where to look.
  EXPECT_NE(block[2].find(f.dir().filename().string()), std::string::npos) << block[2];
  // The block takes rows 12 to 15. Its 16 blanks follow a left margin of 14, so the text starts in
  // column 31.
  for (int i = 0; i < 4; ++i) lines.push_back({12 + i, std::string(16, ' ') + block[static_cast<size_t>(i)], 0x0F});
  for (int row = 1; row <= 25; ++row) {
    std::string want(80, ' ');
    std::vector<uint8_t> attrs(80, 0x0E);
    for (const Line& l : lines)
      if (l.row == row) {
        // Replaces exactly as many blanks as the text is long, so the row stays 80 wide. The
        // widest block line just fits: 14 + 16 + 50 = 80.
        want.replace(14, l.text.size(), l.text);
        for (size_t i = 0; i < l.text.size(); ++i) attrs[14 + i] = l.attr;
      }
    EXPECT_EQ(f.text(row, 1, 80), want) << "row " << row;
    for (int col = 1; col <= 80; ++col)
      ASSERT_EQ(f.attr(row, col), attrs[static_cast<size_t>(col - 1)]) << row << "," << col;
  }
  EXPECT_EQ(f.console.cursor().row, 24);
  EXPECT_EQ(f.console.cursor().col, 1);
  EXPECT_EQ(r.scr.foreground(), 7);
  EXPECT_EQ(r.scr.background(), 0);
  EXPECT_EQ(f.console.fakeClock().ticksSlept(), 4u * 18u);
}

// The block says what the program is, where its files are and where the manual is; a long
// folder name is cut from the left so the line stays inside the screen.
TEST(OrderlyStop, ContactBlockNamesTheFilesAndTheManual) {
  const struct Case {
    // The home directory becomes ~ only when it matches whole path components, and an empty home
    // or "/" replaces nothing. The 70-character path keeps its last 45 characters; with two blanks
    // and three dots that makes exactly 50.
    std::string dir, home, shown;
  } cases[] = {
      {"/home/ann/.local/share/kobr", "/home/ann", "  ~/.local/share/kobr"},
      {"/home/ann", "/home/ann", "  ~"},
      {"/home/anna/books", "/home/ann", "  /home/anna/books"},  // not under /home/ann
      {"/srv/books", "", "  /srv/books"},
      {"/srv/books", "/", "  /srv/books"},
      {"/srv/" + std::string(60, 'x') + "/kobr", "/home/ann", "  ..." + std::string(40, 'x') + "/kobr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    const auto block = supplier::contactBlock(c.dir, c.home, "man kobr");
    EXPECT_EQ(block[0], "K.O.B.R. Rel 1.9, the household checkbook");
    EXPECT_EQ(block[1], "Its files are kept in");
    EXPECT_EQ(block[2], c.shown);
    EXPECT_EQ(block[3], "The manual: man kobr (see ERRORS)");
    for (const std::string& line : block) EXPECT_LE(line.size(), 50u) << line;  // columns 31-80
  }
  EXPECT_LE(supplier::kBannerName.size(), 9u);
}

// The manual is named by a command that works as typed, or not at all: a command cut to fit
// would fail. The home directory in a page's path is written as ~, which the shell expands.
TEST(OrderlyStop, TheManualIsNamedByTheCommandThatShowsItWhenItFits) {
  // 67 characters, too long for a contact line even without the words around it.
  const std::string deep = "/srv/" + std::string(40, 'x') + "/share/man/man1/kobr.1";
  const struct Case {
    // The exit text adds the command only if it fits: "man kobr" gives 39 characters, the /opt
    // command would give 51. The contact line gives way in steps. With "(see ERRORS)" the /opt
    // command takes 45 of 50 columns; the ~/src one would take 53, so it loses that ending and
    // takes 40; the deep path leaves only the page's name.
    std::string manual, exitText, contactLine;
  } cases[] = {
      {"man kobr", "Thank you for using K.O.B.R. (man kobr)", "The manual: man kobr (see ERRORS)"},
      {"man -l /opt/k/kobr.1", "Thank you for using K.O.B.R.", "The manual: man -l /opt/k/kobr.1 (see ERRORS)"},
      {"man -l /home/ann/src/kobr/man/kobr.1", "Thank you for using K.O.B.R.", "The manual: man -l ~/src/kobr/man/kobr.1"},
      {"man -l /home/annie/k/kobr.1", "Thank you for using K.O.B.R.", "The manual: man -l /home/annie/k/kobr.1"},
      {"man -l " + deep, "Thank you for using K.O.B.R.", "Its manual page kobr.1 explains the errors"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.manual);
    EXPECT_EQ(supplier::exitText(c.manual), c.exitText);
    EXPECT_LE(c.exitText.size(), supplier::kExitTextWidth);
    const auto block = supplier::contactBlock("/home/ann/.local/share/kobr", "/home/ann", c.manual);
    EXPECT_EQ(block[3], c.contactLine);
    EXPECT_LE(block[3].size(), 50u);
  }
}

}  // namespace
}  // namespace kobr
