#include <gtest/gtest.h>

#include "core/errors.h"
#include "shell/shell.h"
#include "support/canvas.h"
#include "support/flow.h"

namespace kobr {
namespace {

// The main menu as it waits for the choice, rows 5 to 20 as they must show: under each row
// the colour of every cell, K 15 (keys and labels), T textColor, A accentColor, P promptColor,
// F frameColor (the frame and the blanks inside it), V the field colours, . the cleared screen.
constexpr std::pair<const char*, const char*> kMenuRows[] = {
    {"          ╔═MAIN MENU═══════════════════════════════════════════════╗",
     "..........FFKKKKKKKKKFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
    {"          ║                                                         ║",
     "..........FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
    {"          ║  1 = Enter New/Edit Existing Trc# * Insert/Delete/Sort  ║",
     "..........FFFKTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTFFF"},
    {"          ║  2 = Search/List Transactions                           ║",
     "..........FFFKTTTTTTTTTTTTTTTTTTTTTTTTTTTFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
    {"          ║  3 = Create New/Open Existing Data Files on Drv's A,B,C ║",
     "..........FFFKTTTTTTTTTAAAATTTTTAAAAAAAAATTTTTTTTTTTTTTTTTTTTTTTTTTFF"},
    {"          ║  4 = Expenditure/Income by Category --- Printout Report ║",
     "..........FFFKTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTFF"},
    {"          ║  5 = Budget Category File Selection Menu                ║",
     "..........FFFKTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTFFFFFFFFFFFFFFFFF"},
    {"          ║  6 = View/Edit Budget Categories                        ║",
     "..........FFFKTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTFFFFFFFFFFFFFFFFFFFFFFFFF"},
    {"          ║  7 = Epson Printer Configuration                        ║",
     "..........FFFKTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTFFFFFFFFFFFFFFFFFFFFFFFFF"},
    {"          ║                                                         ║",
     "..........FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
    {"          ║  B = Backup  K.O.B.R. Data Files                        ║",
     "..........FFFKTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTFFFFFFFFFFFFFFFFFFFFFFFFF"},
    {"          ║  R = Restore K.O.B.R. Data Files                        ║",
     "..........FFFKTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTFFFFFFFFFFFFFFFFFFFFFFFFF"},
    {"          ║                                                         ║",
     "..........FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
    {"          ║        Enter Choice (1-7/B,R) or (E)nd:                 ║",
     "..........FFFFFFFFFPPPPPPPPPPPPPPKKKKKKKPPPPPPKPPPPVFFFFFFFFFFFFFFFFF"},
    {"          ║                                                         ║",
     "..........FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
    {"          ╚═════════════════════════════════════════════════════════╝",
     "..........FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
};

test::Canvas expectedMenu(const ColourScheme& c, const std::string& balance, const std::string& file) {
  const auto colours = [&](char ink) -> std::pair<int, int> {
    switch (ink) {
      case '.':
      case 'T': return {c.textColor, 0};
      case 'K': return {15, 0};
      case 'A': return {c.accentColor, 0};
      case 'P': return {c.promptColor, 0};
      case 'F': return {c.frameColor, 0};
      case 'V': return {c.fieldForeground, c.fieldBackground};
    }
    ADD_FAILURE() << "no ink " << ink;
    return {0, 0};
  };
  test::Canvas w(c.textColor, 0);
  w.paint(1, std::string(29, ' ') + "BALANCE: $ " + balance,
          std::string(29, '.') + std::string(11, 'K') + std::string(balance.size(), 'V'), colours);
  int row = 5;
  for (const auto& [text, inks] : kMenuRows) w.paint(row++, text, inks, colours);
  const std::string shown = file.empty() ? "READY TO LOAD DATA FILE" : file + " = CURRENT FILE";
  const std::string inks = file.empty() ? std::string(23, 'K') : std::string(file.size(), 'K') + std::string(15, 'T');
  w.paint(25, std::string(27, ' ') + shown, std::string(27, '.') + inks, colours);
  return w;
}

TEST(MainMenuScreen, CellByCell) {
  struct Case {
    bool color;
    double balance;
    const char* shown;
    const char* drive;
    const char* name;
    const char* path;
  } cases[] = {
      {true, 1234.5, "   1234.50 ", "C:", "89HOME", "C:89HOME.DAT"},
      {false, -75.125, "    -75.12 ", "C:", "", ""},
      {true, 0, "      0.00 ", "C:", "   ", ""},
      {true, 1234567.891, " %1234567.89 ", "A:", "BIG", "A:BIG.DAT"},
  };
  for (const Case& c : cases) {
    test::Flow f(c.color);
    test::Rig r(f);
    Transactions t;
    t.trcBalance[0] = c.balance;  // the balance the file ends on
    r.k->ledger.holdInMemory(t, 0, c.drive, c.name);
    SCOPED_TRACE(c.shown);
    EXPECT_THROW(mainMenu(r.m, *r.k), KeysExhausted);
    EXPECT_TRUE(test::sameScreen(expectedMenu(r.m.colours, c.shown, c.path).image(), f.console.cells()));
    EXPECT_EQ(f.console.cursor().row, 18);
    EXPECT_EQ(f.console.cursor().col, 52);
    EXPECT_TRUE(f.console.cursor().visible);
  }
}

// Where each key of the menu leads (the modules behind 2, 4 and 6 are left at once here).
TEST(MainMenuDispatch, EveryKey) {
  struct Case {
    const char* keys;
    Place place;
    const char* command;  // the one command line run, or ""
  } cases[] = {
      {"1", Place::Register, ""},
      {"3", Place::DataFileSelection, ""},
      {"5", Place::CategoryMenu, ""},
      {"7", Place::MainMenu, "EPSON"},
      {"b", Place::MainMenu, "KOBRBKUP"},
      {"B", Place::MainMenu, "KOBRBKUP"},
      {"08x 9<Enter>1", Place::Register, ""},   // keys not offered change nothing
      {"<F2>3", Place::DataFileSelection, ""},  // the scan code ';' of F2 is ignored as well
      {"<A-N>", Place::Register, ""},           // Alt-N's scan code 49 reads as "1"
  };
  for (const Case& c : cases) {
    test::Flow f;
    test::Rig r(f);
    r.k->ledger.holdInMemory(Transactions{}, 0, "C:", "");  // loaded, no name to show
    f.console.type(c.keys);
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(mainMenu(r.m, *r.k), c.place);
    EXPECT_EQ(f.console.keysLeft(), 0u);
    if (*c.command) {
      ASSERT_EQ(f.commands.lines.size(), 1u);
      EXPECT_EQ(f.commands.lines[0], c.command);
      EXPECT_EQ(f.commands.cursors[0].row, 23);
      EXPECT_EQ(f.commands.cursors[0].col, 1);
    } else {
      EXPECT_TRUE(f.commands.lines.empty());
    }
  }
}

TEST(MainMenuDispatch, IgnoredKeyStaysShownInTheAnswerCell) {
  for (const char* keys : {"9", "x", " ", "0", "8", "<F1>"}) {
    test::Flow f;
    test::Rig r(f);
    f.console.type(keys);
    SCOPED_TRACE(keys);
    EXPECT_THROW(mainMenu(r.m, *r.k), KeysExhausted);
    const std::string want = std::string(keys) == "<F1>" ? ";" : std::string(1, static_cast<char>(std::toupper(keys[0])));
    EXPECT_EQ(f.text(18, 52, 1), want);
    EXPECT_EQ(f.attr(18, 52), 0x17);
    EXPECT_TRUE(f.console.cursor().visible);
    EXPECT_EQ(f.text(7, 14, 1), "1");  // the menu is still there
  }
}

TEST(MainMenuDispatch, ExitEndsTheProgramInUpperOrLowerCase) {
  for (const char* keys : {"E", "e"}) {
    test::Flow f;
    test::Rig r(f);
    f.console.type(keys);
    EXPECT_THROW(mainMenu(r.m, *r.k), ProgramExit) << keys;
    EXPECT_EQ(f.text(13, 38, 8), "Thank yo") << keys;
  }
}

TEST(MainMenuDispatch, CommandInterpreterThatCannotStartGoesToTheMainErrorBox) {
  test::Flow f;
  test::Rig r(f);
  f.commands.onRun = [](const std::string&) { return -1; };
  f.console.type("7r");  // Retry once, then the keys run out in the box
  EXPECT_THROW(mainMenu(r.m, *r.k), KeysExhausted);
  EXPECT_EQ(f.commands.lines.size(), 2u);
  EXPECT_EQ(f.text(20, 23, 28), "[K.O.B.R. MAIN MODULE ERROR]");
  EXPECT_NE(f.text(22, 23, 40).find("Device unavailable"), std::string::npos);
}

TEST(NotLoaded, ChoicesOneAndFourShowTheNoticeForTwoSeconds) {
  for (const char* keys : {"1", "4"}) {
    test::Flow f;
    HeadlessConsole& console = f.console;
    console.keepScreens = true;
    console.type(keys);
    test::Rig r(f);
    SCOPED_TRACE(keys);
    Place p = mainMenu(r.m, *r.k);
    if (p == Place::Register) p = registerChoice(r.m, *r.k);
    EXPECT_EQ(p, Place::MainMenu);
    EXPECT_EQ(console.beeps(), 1);
    EXPECT_EQ(console.fakeClock().ticksSlept(), 2u * 18u);

    test::Canvas w(15, 0);
    w.put(1, 28, "FILE HAS NOT BEEN LOADED", 15);
    w.put(2, 1, std::string(80, static_cast<char>(196)), r.m.colours.textColor);
    ASSERT_FALSE(console.shown.empty());
    EXPECT_TRUE(test::sameScreen(w.image(), console.shown.back()));
    // Afterwards the screen is cleared for the menu.
    EXPECT_EQ(console.textAt(1, 28, 4), "    ");
  }
}

TEST(RestoreDialog, AsksAndRunsTheCommandOnlyOnYes) {
  struct Case {
    const char* keys;
    bool restored;
  } cases[] = {
      {"rn", false}, {"R<Esc>", false}, {"rN", false}, {"rx1<F1>y", true}, {"RY", true},
  };
  for (const Case& c : cases) {
    test::Flow f;
    test::Rig r(f);
    f.write("89HOME.DAT", std::string(100, '\0'));
    Transactions t;
    t.trcBalance[1] = 42;
    r.k->ledger.loadArrays(t);
    r.k->ledger.choose("C:", "89HOME");
    f.console.type(c.keys);
    SCOPED_TRACE(c.keys);
    // No file chosen yet: open the file as the selection would have left it.
    openDataFile(r.m, *r.k);
    ASSERT_EQ(r.k->ledger.yourBalance(), 42);
    const Place p = mainMenu(r.m, *r.k);
    if (c.restored) {
      EXPECT_EQ(p, Place::ResetTransactions);
      ASSERT_EQ(f.commands.lines.size(), 1u);
      EXPECT_EQ(f.commands.lines[0], "KOBRRSTR");
      EXPECT_EQ(f.commands.cursors[0].row, 23);
      EXPECT_EQ(f.commands.cursors[0].col, 2);  // inside the restore box
      EXPECT_FALSE(r.k->ledger.fileOpen());
      EXPECT_EQ(r.dos.openHandles(), 0);
      EXPECT_TRUE(r.k->ledger.name().empty());
    } else {
      EXPECT_EQ(p, Place::MainMenu);
      EXPECT_TRUE(f.commands.lines.empty());
      EXPECT_TRUE(r.k->ledger.fileOpen());
      EXPECT_EQ(r.k->ledger.name(), "89HOME");
      EXPECT_EQ(r.k->ledger.yourBalance(), 42);
    }
  }
}

TEST(RestoreDialog, Screen) {
  test::Flow f;
  test::Rig r(f);
  f.console.type("r");
  EXPECT_THROW(mainMenu(r.m, *r.k), KeysExhausted);
  const ColourScheme& c = r.m.colours;
  test::Canvas w = expectedMenu(c, "      0.00 ", "");
  w.put(18, 52, "R", c.fieldForeground, c.fieldBackground);
  w.window(2, 22, 79, 22, 1, c.frameColor);
  w.put(22, 2, "Be Sure that the Files you are Restoring are the Latest....Are You Sure? (", c.promptColor);
  w.put(22, 76, "Y/N", 15);
  w.put(22, 79, ")", c.promptColor);
  EXPECT_TRUE(test::sameScreen(w.image(), f.console.cells()));
  EXPECT_EQ(f.console.beeps(), 1);
}

TEST(OpenDataFile, YearCountBalanceAndTheOpeningRecordOfAnEmptyFile) {
  struct Case {
    const char* name;
    int bytes;
    int year;
    int count;
    int bytesAfter;
  } cases[] = {
      {"89HOME", 0, 89, 0, 50},
      {"HOME", 50, 0, 0, 50},
      {"8X", 150, 8, 2, 150},
      {"07BANK", 124, 7, 1, 124},
      {"-5BANK", 50, 0, 0, 50},
      {"9", 1001 * 50, 9, 1000, 1001 * 50},
      {"26TOOBIG", 1200 * 50, 26, 1000, 1200 * 50},
  };
  for (const Case& c : cases) {
    test::Flow f;
    test::Rig r(f);
    f.write(std::string(c.name) + ".DAT", std::string(static_cast<size_t>(c.bytes), 'x'));
    r.k->ledger.choose("C:", c.name);
    r.k->ledger.sort(SortKey::Amount, [](Transactions&, FilePositions&, int) {});  // only the key
    // The arrays as the selection read them; the file's bytes are not records.
    Transactions t;
    t.trcDate[0] = 101;
    t.trcAmount[0] = 12.5;
    t.trcBalance[0] = 12.5;
    t.trcBalance[c.count] = c.count == 0 ? 12.5 : 99.25;
    r.k->ledger.loadArrays(t);
    SCOPED_TRACE(c.name);
    openDataFile(r.m, *r.k);
    EXPECT_EQ(r.k->ledger.year(), c.year);
    EXPECT_EQ(r.k->ledger.path(), std::string("C:") + c.name + ".DAT");
    EXPECT_EQ(r.k->ledger.trcCount(), c.count);
    EXPECT_TRUE(r.k->ledger.loaded());
    EXPECT_EQ(r.k->ledger.sortKey(), SortKey::Date);
    EXPECT_EQ(r.k->ledger.yourBalance(), c.count == 0 ? 12.5 : 99.25);
    const std::string after = f.read(std::string(c.name) + ".DAT");
    ASSERT_EQ(static_cast<int>(after.size()), c.bytesAfter);
    if (c.count == 0) {
      const RecordBytes want = packElement(r.k->ledger.trc(), 0);
      EXPECT_EQ(after.substr(0, 50), std::string(want.begin(), want.end()));
    } else {
      EXPECT_EQ(after, std::string(static_cast<size_t>(c.bytes), 'x'));
    }
    EXPECT_TRUE(r.k->ledger.fileOpen());
  }
}

TEST(OpenDataFile, FailureLeavesNoFileLoaded) {
  test::Flow f(true, /*withDiskettes=*/false);
  test::Rig r(f);
  r.k->ledger.holdInMemory(Transactions{}, 0, "A:", "89HOME");  // loaded before the open
  try {
    openDataFile(r.m, *r.k);
    FAIL() << "no error";
  } catch (const KobrError& e) {
    EXPECT_EQ(e.code, 71);  // disk not ready
  }
  EXPECT_FALSE(r.k->ledger.loaded());
  EXPECT_FALSE(r.k->ledger.fileOpen());
}

TEST(ResetTransactions, ClearsTheStateAndGoesToTheFileSelection) {
  test::Flow f;
  test::Rig r(f);
  Kobr18& k = *r.k;
  k.categoryState = CategoryState::FirstLoad;
  Transactions t;
  t.trcBalance[5] = 10;  // the balance the file ends on
  t.trcAmount[1001] = 3;
  t.trcPayee[7] = "A-FOOD";
  k.ledger.holdInMemory(t, 5, "C:", "89HOME");
  k.ledger.sort(SortKey::CheckNumber, [](Transactions&, FilePositions&, int) {});  // only the key
  EXPECT_EQ(resetTransactions(r.m, k), Place::DataFileSelection);
  EXPECT_EQ(k.categoryState, CategoryState::Running);
  EXPECT_TRUE(k.ledger.name().empty());
  EXPECT_EQ(k.ledger.sortKey(), SortKey::Date);
  EXPECT_FALSE(k.ledger.loaded());
  EXPECT_EQ(k.ledger.trcCount(), 0);
  EXPECT_EQ(k.ledger.yourBalance(), 0);
  EXPECT_EQ(k.ledger.trc().trcAmount[1001], 0);
  EXPECT_TRUE(k.ledger.trc().trcPayee[7].empty());

  for (const auto& [name, place] : {std::pair{"", Place::DataFileSelection}, std::pair{"    ", Place::DataFileSelection},
                                    std::pair{"89HOME  ", Place::MainMenu}}) {
    k.ledger.choose(k.ledger.drive(), name);
    EXPECT_EQ(afterCategoryReload(r.m, k), place) << "'" << name << "'";
  }
}

}  // namespace
}  // namespace kobr

namespace kobr {
namespace {

// A data file that cannot be opened for records goes to the main module's box; Retry opens it
// again, Menu leaves for the main menu with no file loaded.
TEST(OpenDataFile, FailureGoesToTheMainBoxWithRetryAndMenu) {
  struct Case {
    const char* boxKeys;
    int failures;  // opens for records that fail
    bool loaded;
  } cases[] = {{"r", 1, true}, {"xm", 1, false}, {"Rm", 5, false}};
  for (const Case& c : cases) {
    test::Flow f;
    test::Rig r(f);
    f.write("89HOME.DAT", std::string(100, '\0'));
    int opens = 0;
    int failing = c.failures;
    r.dos.setFaultHook([&](int, const char* op) {
      if (std::string(op) != "open") return 0;
      // The selection's own load opens the file first; the opens after it are for records.
      if (++opens == 1 || failing == 0) return 0;
      --failing;
      return EIO;
    });
    f.console.type(std::string("C<Enter>") + c.boxKeys);
    SCOPED_TRACE(c.boxKeys);
    Place p = Place::MainMenu;
    bool toMenu = false;
    try {
      p = dataFileSelection(r.m, *r.k);
    } catch (const BackToMainMenu&) {
      toMenu = true;
    }
    EXPECT_EQ(toMenu, !c.loaded);
    EXPECT_EQ(r.k->ledger.loaded(), c.loaded);
    EXPECT_EQ(r.k->ledger.fileOpen(), c.loaded);
    if (c.loaded) {
      EXPECT_EQ(p, Place::Register);
      EXPECT_EQ(r.k->ledger.trcCount(), 1);
    }
    EXPECT_GE(f.console.beeps(), 1);
    if (!c.loaded) {  // Menu leaves the box on the screen for the main menu to replace
      EXPECT_EQ(f.text(20, 23, 28), "[K.O.B.R. MAIN MODULE ERROR]");
      EXPECT_NE(f.text(22, 23, 40).find(" 410 /"), std::string::npos) << f.text(22, 23, 40);
    }
  }
}

}  // namespace
}  // namespace kobr

namespace kobr {
namespace {

TEST(OpenDataFile, StopInTheMainBoxClosesEverythingAndStops) {
  test::Flow f;
  test::Rig r(f);
  f.write("89HOME.DAT", std::string(100, '\0'));
  int opens = 0;
  r.dos.setFaultHook([&](int, const char* op) { return std::string(op) == "open" && ++opens > 1 ? EIO : 0; });
  f.console.type("C<Enter>s");
  EXPECT_THROW(dataFileSelection(r.m, *r.k), ProgramExit);
  EXPECT_EQ(f.text(18, 15, 46), "   THANK YOU FOR YOUR PATIENCE IN THIS MATTER!");
  EXPECT_EQ(f.attr(18, 18), makeAttribute(r.m.colours.accentColor, 0));
  EXPECT_EQ(f.attr(8, 18), makeAttribute(r.m.colours.promptColor, 0));
  EXPECT_EQ(r.dos.openHandles(), 0);
}

}  // namespace
}  // namespace kobr

namespace kobr {
namespace {

// The main module's table lacks some of the codes a DOS failure maps to (70 "Permission
// denied" for a file another program holds, for one); the box must still name the failure
// with a message of its own table, never "Cannot identify error! 999".
TEST(OpenDataFile, EveryDosFailureShowsAMessageOfTheMainTable) {
  struct Case {
    int err;
    const char* message;
  } cases[] = {
      {EACCES, "Path/file access error"},  // held by another program, or read-only
      {EIO, "Device I/O error"},
      {EMFILE, "Too many files"},
      {ENOSPC, "Disk full"},
  };
  for (const Case& c : cases) {
    test::Flow f;
    test::Rig r(f);
    f.write("89HOME.DAT", std::string(100, '\0'));
    int opens = 0;
    r.dos.setFaultHook([&](int, const char* op) { return std::string(op) == "open" && ++opens > 1 ? c.err : 0; });
    f.console.type("C<Enter>m");
    SCOPED_TRACE(c.message);
    EXPECT_THROW(dataFileSelection(r.m, *r.k), BackToMainMenu);
    EXPECT_EQ(f.text(20, 23, 28), "[K.O.B.R. MAIN MODULE ERROR]");
    EXPECT_NE(f.text(22, 23, 40).find(std::string(" 410 /") + c.message), std::string::npos) << f.text(22, 23, 40);
  }
}

}  // namespace
}  // namespace kobr

namespace kobr {
namespace {

// Once the files are closed for a restore no data file is open, even when the restore command
// cannot be started and the box is left with Menu: the register must not run on a closed file.
TEST(RestoreDialog, CommandThatCannotStartLeavesNoFileLoaded) {
  test::Flow f;
  test::Rig r(f);
  f.write("89HOME.DAT", std::string(100, '\0'));
  r.k->ledger.choose("C:", "89HOME");
  openDataFile(r.m, *r.k);
  ASSERT_TRUE(r.k->ledger.loaded());
  f.commands.onRun = [](const std::string&) { return -1; };
  f.console.type("rym");
  EXPECT_THROW(mainMenu(r.m, *r.k), BackToMainMenu);
  EXPECT_FALSE(r.k->ledger.fileOpen());
  EXPECT_TRUE(r.k->ledger.name().empty());
  EXPECT_FALSE(r.k->ledger.loaded());
  // Choice 1 now gives the notice (its beep) instead of entering the register.
  const int beeps = f.console.beeps();
  EXPECT_EQ(registerChoice(r.m, *r.k), Place::MainMenu);
  EXPECT_EQ(f.console.beeps(), beeps + 1);
}

}  // namespace
}  // namespace kobr

namespace kobr {
namespace {

// The restore command puts category files back too; the loaded set must then be the restored
// one, or the next save in the editor would write the old lines over the restored file.
TEST(RestoreDialog, TheLoadedCategorySetIsReadAgainFromTheRestoredFiles) {
  test::Flow f;
  test::Rig r(f);
  const auto line = [](const std::string& text) { return text + std::string(36 - text.size(), ' ') + "\r\n"; };
  f.write("3.CF1", line("A-NEW") + line("B-NEWER"));
  f.write("3.CF2", line("A-MARKET"));
  ASSERT_TRUE(loadCategorySet(r.m, r.k->cat, 3));
  r.k->cat.categorySetName = "HOUSE     ";
  f.commands.onRun = [&](const std::string&) {
    f.write("CATEGORY.MNU", "\r\n\r\nOLD HOUSE\r\n");
    f.write("3.CF1", line("A-OLD"));
    f.write("3.CF2", line("A-SHOP") + line("B-GAS") + line("C-RENT"));
    return 0;
  };
  f.console.type("ry");
  EXPECT_EQ(mainMenu(r.m, *r.k), Place::ResetTransactions);
  const CategoryTable& cat = r.k->cat;
  EXPECT_EQ(cat.mainLine(1), "A-OLD" + std::string(31, ' '));
  EXPECT_EQ(cat.mainLine(2), std::string(36, ' '));
  EXPECT_EQ(cat.subLine(3), "C-RENT" + std::string(30, ' '));
  EXPECT_EQ(cat.mainCategoryCount, 1);
  EXPECT_EQ(cat.subCategoryCount, 3);
  EXPECT_EQ(cat.mainCategoryFile, "3.CF1");
  EXPECT_EQ(cat.categorySetName, "OLD HOUSE ");  // the place's name as the restored list has it

  // Restore answered No reads nothing again.
  f.write("3.CF1", line("A-CHANGED"));
  f.console.type("rn");
  EXPECT_EQ(mainMenu(r.m, *r.k), Place::MainMenu);
  EXPECT_EQ(cat.mainLine(1), "A-OLD" + std::string(31, ' '));
}

}  // namespace
}  // namespace kobr
