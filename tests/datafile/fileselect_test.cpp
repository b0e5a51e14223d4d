#include "datafile/fileselect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <set>

#include "core/errors.h"
#include "support/machine_fixture.h"

namespace kobr {
namespace {

namespace fs = std::filesystem;

std::string recordsText(const std::vector<TransactionRecord>& recs) {
  std::string out;
  for (const auto& r : recs) {
    const RecordBytes b = packRecord(r);
    out.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  return out;
}

const std::string kAlpha = recordsText({{101, 0, 250, "", 250}, {105, 3, 50, "A-ALPHA", 200}});

// One run of the selection on a test machine, with the state the main module hands it.
struct Selection : test::TestMachine {
  Ledger ledger{dos};                // drive C:, no name yet
  std::optional<FileChoice> choice;  // none until a selection returns
  std::string previousDrive = "C:";

  void run(const std::string& keys) {
    type(keys);
    choice = selectDataFile(m, ledger, previousDrive);
  }
  // Runs until the keys are used up inside a box or prompt (the screen then shows it).
  void runUntilKeysEnd(const std::string& keys) { EXPECT_THROW(run(keys), KeysExhausted); }

  std::set<std::string> filesOn(const std::string& d) const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(drive(d))) names.insert(e.path().filename().string());
    return names;
  }
  void files(const std::string& d, std::initializer_list<const char*> names) const {
    for (const char* n : names) writeFile(drive(d) / n, kAlpha);
  }
};

constexpr uint8_t kText = 0x02, kBright = 0x0F, kField = 0x17, kBlink = 0x8F;

TEST(DataFileSelection, DrivePromptLeavesOnEnterOrEscOnly) {
  for (const char* keys : {"<Esc>", "<Enter>", "x<Esc>", "<F1>1<Enter>", "d<Down><Esc>"}) {
    Selection s;
    s.ledger.choose("B:", s.ledger.name());
    s.previousDrive = "A:";
    s.run(keys);
    EXPECT_EQ(s.choice, FileChoice::Left) << keys;
    EXPECT_EQ(s.ledger.drive(), "B:") << keys;
    EXPECT_EQ(s.previousDrive, "B:") << keys;
    EXPECT_EQ(s.text(2, 3, 36), "ENTER DRIVE A, B, C or <Esc> TO MENU") << keys;
    EXPECT_EQ(s.console.keysLeft(), 0u);
  }
  Selection s;
  s.runUntilKeysEnd("");
  // The prompt window: inside columns 2-42 of row 2, single frame in frameColor.
  EXPECT_EQ(s.console.charAt(1, 1), 0xDA);
  EXPECT_EQ(s.console.charAt(1, 43), 0xBF);
  EXPECT_EQ(s.console.charAt(3, 1), 0xC0);
  EXPECT_EQ(s.console.charAt(2, 43), 0xB3);
  EXPECT_EQ(s.attr(1, 1), 0x04);
  struct {
    int col;
    uint8_t attr;
  } inks[] = {{3, kText},  {13, kText},   {14, kBright}, {21, kBright}, {22, kText},
              {26, kText}, {27, kBright}, {29, kBright}, {30, kText},   {38, kText}};
  for (const auto& i : inks) EXPECT_EQ(s.attr(2, i.col), i.attr) << "column " << i.col;
}

TEST(DataFileSelection, ListingShowsDataFilesSortedWithTheFileInUseBright) {
  Selection s;
  s.files("C", {"ZETA.DAT", "alpha.dat", "89CHECK.DAT", "NOTES.TXT", "toolongname.dat", "A.B.DAT"});
  fs::create_directory(s.drive("C") / "DIR.DAT");
  s.ledger.choose(s.ledger.drive(), "ALPHA");
  s.runUntilKeysEnd("c");
  EXPECT_EQ(s.text(2, 3, 75), "Use \x18/\x19 and Return keys to Select File.  Esc Key = Allow File as Hi-Lited. ");
  EXPECT_EQ(s.console.charAt(1, 1), 0xDA);
  EXPECT_EQ(s.console.charAt(1, 78), 0xBF);
  // Key words bright, the rest in the text colour.
  struct {
    int col;
    uint8_t attr;
  } inks[] = {{3, kText},    {7, kBright}, {8, kText},    {9, kBright},  {14, kText},   {15, kBright},
              {20, kBright}, {21, kText},  {29, kBright}, {35, kBright}, {36, kText},   {43, kBright},
              {46, kBright}, {47, kText},  {53, kBright}, {59, kText},   {67, kBright}, {76, kBright}};
  for (const auto& i : inks) EXPECT_EQ(s.attr(2, i.col), i.attr) << "column " << i.col;
  EXPECT_EQ(s.text(4, 3, 22), "89CHECK  DAT       100");
  EXPECT_EQ(s.text(5, 3, 22), "ALPHA    DAT       100");
  EXPECT_EQ(s.text(6, 3, 22), "ZETA     DAT       100");
  EXPECT_EQ(s.text(7, 1, 80), std::string(80, ' '));
  // Slot 1 is being edited in the field colours; the file in use is bright.
  EXPECT_EQ(s.attr(4, 3), kField);
  EXPECT_EQ(s.attr(4, 12), kText);
  EXPECT_EQ(s.attr(5, 3), kBright);
  EXPECT_EQ(s.attr(5, 24), kBright);
  EXPECT_EQ(s.attr(6, 3), kText);
  // Date and time read like DIR's: mm-dd-yy hh:mm with a or p.
  const std::string line = s.text(5, 3, 40);
  EXPECT_EQ(line[25], '-');
  EXPECT_EQ(line[28], '-');
  EXPECT_EQ(line[35], ':');
  EXPECT_TRUE(line[38] == 'a' || line[38] == 'p') << line;
}

TEST(DataFileSelection, TheFileInUseIsMarkedOnlyOnItsOwnDrive) {
  for (const char* drive : {"A:", "C:"}) {
    Selection s;
    s.files("C", {"ALPHA.DAT"});
    s.ledger.choose(drive, "ALPHA");
    s.run("c<Down><Up><Down><Esc>");
    EXPECT_EQ(s.ledger.drive(), drive);  // Esc gives the drive back
    EXPECT_EQ(s.choice, FileChoice::Left);
    const bool inUse = std::string(drive) == "C:";
    // After the arrow keys the line is written again: bright with " DAT" for the file in use.
    EXPECT_EQ(s.attr(4, 3), inUse ? kBright : kText) << drive;
    EXPECT_EQ(s.attr(4, 14), inUse ? kBright : kText) << drive;
    EXPECT_EQ(s.text(4, 3, 12), "ALPHA    DAT");
  }
}

TEST(DataFileSelection, EnterLoadsTheChosenFile) {
  struct Case {
    std::string keys;
    const char* name;
    bool created;
  } cases[] = {
      {"c<Enter>", "89CHECK", false},
      {"C<Tab><PgUp><PgDn><F1><A-x><Down><Enter>", "ALPHA", false},  // keys the list has no use for
      {"c" +
           [] {
             std::string u;
             for (int i = 0; i < 20; ++i) u += "<Up>";
             return u;
           }() +
           "<Enter>",
       "ALPHA", false},
      {"c<Down><Down>90house<Enter>", "90HOUSE", true},                    // an empty slot: a new file
      {"c<Up>new<Enter>", "NEW", true},                                    // slot 21
      {"c<Down><Down><Enter><Up><C-y>   <Enter><Enter>", "ALPHA", false},  // Enter on blanks stays
  };
  for (const auto& c : cases) {
    Selection s;
    s.files("C", {"ALPHA.DAT", "89CHECK.DAT"});
    s.run(c.keys);
    EXPECT_EQ(s.choice, FileChoice::Loaded) << c.keys;
    EXPECT_EQ(s.ledger.drive(), "C:") << c.keys;
    EXPECT_EQ(s.ledger.name(), c.name) << c.keys;
    EXPECT_EQ(s.console.keysLeft(), 0u) << c.keys;
    const fs::path file = s.drive("C") / (std::string(c.name) + ".DAT");
    ASSERT_TRUE(fs::exists(file)) << c.keys;
    if (c.created) {
      EXPECT_EQ(fs::file_size(file), 0u);  // the opening record is the caller's to write
      EXPECT_EQ(s.ledger.trc().trcDate[0], 101);
      EXPECT_EQ(s.ledger.trc().trcAmount[0], 0);
    } else {
      EXPECT_EQ(s.ledger.trc().trcAmount[0], 250) << c.keys;
      EXPECT_EQ(s.ledger.trc().trcPayee[1].substr(0, 7), "A-ALPHA") << c.keys;
    }
    EXPECT_EQ(s.dos.openHandles(), 0);
  }
}

TEST(DataFileSelection, LoadingScreen) {
  Selection s;
  s.files("B", {"89CHECK.DAT"});
  s.run("b<Enter>");
  ASSERT_EQ(s.choice, FileChoice::Loaded);
  EXPECT_EQ(s.text(1, 24, 36), "FILE **** B:89CHECK.DAT **** LOADING");
  struct {
    int col;
    uint8_t attr;
  } inks[] = {{24, kBright}, {32, kBright}, {33, kField}, {47, kField},
              {48, kBright}, {52, kBright}, {53, kBlink}, {59, kBlink}};
  for (const auto& i : inks) EXPECT_EQ(s.attr(1, i.col), i.attr) << "column " << i.col;
  EXPECT_EQ(s.text(2, 1, 80), std::string(80, ' '));
  EXPECT_EQ(s.text(3, 1, 80), std::string(80, '\xCD'));
  EXPECT_EQ(s.attr(3, 80), kText);
  EXPECT_EQ(s.text(5, 20, 45), "MAXIMUM NO. FOR YEAR ===> 1000  TRANSACTIONS ");
  EXPECT_EQ(s.attr(5, 20), kBright);
  EXPECT_EQ(s.attr(5, 31), kText);
  EXPECT_EQ(s.attr(5, 45), kField);
  EXPECT_EQ(s.attr(5, 51), kText);
  EXPECT_EQ(s.text(25, 1, 5), " 100 ");  // the bytes read
}

TEST(DataFileSelection, ManyFilesShowTheFirstTwentyOneAndTheArrowsWrap) {
  Selection s;
  for (int k = 1; k <= 23; ++k) {
    char n[16];
    std::snprintf(n, sizeof n, "F%02d.DAT", k);
    s.writeFile(s.drive("A") / n, kAlpha);
  }
  s.runUntilKeysEnd("a");
  EXPECT_EQ(s.text(4, 3, 3), "F01");
  EXPECT_EQ(s.text(24, 3, 3), "F21");
  for (int r = 4; r <= 24; ++r) EXPECT_NE(s.text(r, 3, 3), "F22");

  struct Case {
    std::string keys;
    const char* name;
  } cases[] = {
      {"a<Up><Enter>", "F21"},
      {"a" + std::string() +
           [] {
             std::string d;
             for (int i = 0; i < 21; ++i) d += "<Down>";
             return d;
           }() +
           "<Enter>",
       "F01"},
      {"a<Up><Up><Down><Down><Down><Enter>", "F02"},
  };
  for (const auto& c : cases) {
    Selection t;
    for (int k = 1; k <= 23; ++k) {
      char n[16];
      std::snprintf(n, sizeof n, "F%02d.DAT", k);
      t.writeFile(t.drive("A") / n, kAlpha);
    }
    t.run(c.keys);
    EXPECT_EQ(t.ledger.name(), c.name) << c.keys;
    EXPECT_EQ(t.ledger.drive(), "A:");
  }
}

TEST(DataFileSelection, TypingOverAListedNameRenamesItFirst) {
  Selection s;
  s.files("C", {"89CHECK.DAT", "ALPHA.DAT"});
  s.writeFile(s.drive("C") / "ALPHA.DAT", kAlpha + "x");
  s.run("c<Down><C-y>beta<Enter>");
  EXPECT_EQ(s.choice, FileChoice::Loaded);
  EXPECT_EQ(s.ledger.name(), "BETA");
  EXPECT_EQ(s.filesOn("C"), (std::set<std::string>{"89CHECK.DAT", "BETA.DAT"}));
  EXPECT_EQ(s.readFile(s.drive("C") / "BETA.DAT"), kAlpha + "x");
  EXPECT_EQ(s.ledger.trc().trcAmount[0], 250);
  EXPECT_EQ(s.text(1, 24, 33), "FILE **** C:BETA.DAT **** LOADING");
}

TEST(DataFileSelection, NamesThatCannotBeUsedAreRefusedWithNothingChanged) {
  struct Case {
    std::string keys;  // after the drive letter
    const char* message;
  } cases[] = {
      {"<Down><Down><Down>a.b<Enter>", "Bad file name"},   // an extension on a new file
      {"<Down><Down><Down>../x<Enter>", "Bad file name"},  // a path
      {"<Down><Down><Down>a/b<Enter>", "Bad file name"},
      {"<Down><Down><Down>a b<Enter>", "Bad file name"},
      {"<Down><Down><Down>c:x<Enter>", "Bad file name"},
      {"<Down><Down><Down>*<Enter>", "Bad file name"},
      {"<Down><Down><Down>temp<Enter>", "Bad file name"},  // the rewrite's scratch file
      {"<C-y>x.dat<Enter>", "Bad file name"},              // renaming to a name with an extension
      {"<C-y>..\\\\up<Enter>", "Bad file name"},
      {"<C-y>temp<Enter>", "Bad file name"},
      {"<C-y>alpha<Enter>", "File already exists"},         // renaming onto a listed file
      {"<C-y>hidden<Enter>", "File already exists"},        // ... or onto one that exists, differently cased
      {"<Down><Down><Down>kill<Enter>", "File not found"},  // nothing to delete in an empty slot
  };
  for (const auto& c : cases) {
    Selection s;
    s.ledger.choose(s.ledger.drive(), "OTHER");
    s.files("C", {"89CHECK.DAT", "ALPHA.DAT"});
    s.writeFile(s.drive("C") / "hidden.dat", "h");
    const auto before = s.filesOn("C");
    const auto beforeUp = s.filesOn("");
    s.runUntilKeysEnd("c" + c.keys);
    EXPECT_EQ(s.text(20, 23, 27), "[KOBRFILE SUB-MODULE ERROR]") << c.keys;
    EXPECT_EQ(s.text(22, 23, 40).find(c.message), 8u) << c.keys << ": " << s.text(22, 23, 40);
    EXPECT_EQ(s.filesOn("C"), before) << c.keys;
    EXPECT_EQ(s.filesOn(""), beforeUp) << c.keys;

    // Retry or Next: back on the slot, still nothing changed; Esc leaves.
    for (const char* answer : {"r<Esc>", "N<Esc>"}) {
      Selection t;
      t.ledger.choose(t.ledger.drive(), "OTHER");
      t.files("C", {"89CHECK.DAT", "ALPHA.DAT"});
      t.writeFile(t.drive("C") / "hidden.dat", "h");
      t.run("c" + c.keys + answer);
      EXPECT_EQ(t.choice, FileChoice::Left) << c.keys << answer;
      EXPECT_EQ(t.filesOn("C"), before) << c.keys << answer;
    }
  }
}

TEST(DataFileSelection, KillDeletesAnyFileButTheOneInUse) {
  struct Case {
    const char* keys;
    const char* dataDrive;
    std::set<std::string> left;
  } cases[] = {
      {"c<C-y>kill<Enter><Esc>", "C:", {"ALPHA.DAT", "ZETA.DAT"}},
      {"c<Down><Down><C-y>DELETE<Enter><Esc>", "C:", {"89CHECK.DAT", "ALPHA.DAT"}},
      // The file in use cannot be deleted, whatever drive it is on.
      {"c<Down><C-y>kill<Enter><Esc>", "C:", {"89CHECK.DAT", "ALPHA.DAT", "ZETA.DAT"}},
      {"c<Down><C-y>Delete<Enter><Esc>", "B:", {"89CHECK.DAT", "ALPHA.DAT", "ZETA.DAT"}},
  };
  for (const auto& c : cases) {
    Selection s;
    s.files("C", {"89CHECK.DAT", "ALPHA.DAT", "ZETA.DAT"});
    s.ledger.choose(c.dataDrive, "ALPHA");
    s.run(c.keys);
    EXPECT_EQ(s.choice, FileChoice::Left) << c.keys;
    EXPECT_EQ(s.filesOn("C"), c.left) << c.keys;
    EXPECT_EQ(s.console.keysLeft(), 0u) << c.keys;
  }
  // After a delete the drive is listed anew.
  Selection s;
  s.files("C", {"89CHECK.DAT", "ALPHA.DAT", "ZETA.DAT"});
  s.runUntilKeysEnd("c<C-y>kill<Enter>");
  EXPECT_EQ(s.text(2, 3, 4), "Use ");
  EXPECT_EQ(s.text(4, 3, 12), "ALPHA    DAT");
  EXPECT_EQ(s.text(5, 3, 12), "ZETA     DAT");
  EXPECT_EQ(s.text(6, 1, 80), std::string(80, ' '));
}

// Enter on a listed name left as it stands chooses that file, even when the file is called
// KILL or DELETE (a file brought in from elsewhere): choosing a file never deletes it.
TEST(DataFileSelection, EnterOnAFileCalledKillOrDeleteLoadsIt) {
  struct Case {
    const char* keys;
    const char* name;
  } cases[] = {
      {"c<Enter>", "DELETE"},
      {"c<Down><Enter>", "KILL"},
      {"c<Down><C-y>kill<Enter>", "KILL"},  // typed again over its own name: still the same file
  };
  for (const auto& c : cases) {
    Selection s;
    s.files("C", {"KILL.DAT", "DELETE.DAT", "ZETA.DAT"});
    s.run(c.keys);
    EXPECT_EQ(s.choice, FileChoice::Loaded) << c.keys;
    EXPECT_EQ(s.ledger.name(), c.name) << c.keys;
    EXPECT_EQ(s.filesOn("C"), (std::set<std::string>{"KILL.DAT", "DELETE.DAT", "ZETA.DAT"})) << c.keys;
    EXPECT_EQ(s.ledger.trc().trcPayee[1].substr(0, 7), "A-ALPHA") << c.keys;
  }
  // Over another file KILL still deletes it.
  Selection s;
  s.files("C", {"KILL.DAT", "ZETA.DAT"});
  s.run("c<Down><C-y>kill<Enter><Esc>");
  EXPECT_EQ(s.filesOn("C"), (std::set<std::string>{"KILL.DAT"}));
}

TEST(DataFileSelection, ADriveWithoutADiskGoesToTheModuleBox) {
  Selection s;
  fs::remove_all(s.drive("A"));
  s.runUntilKeysEnd("a");
  EXPECT_EQ(s.text(20, 23, 27), "[KOBRFILE SUB-MODULE ERROR]");
  EXPECT_NE(s.text(22, 23, 40).find("Disk not ready"), std::string::npos);
  Selection t;
  fs::remove_all(t.drive("A"));
  t.run("an<Esc>");  // Next: an empty list
  EXPECT_EQ(t.choice, FileChoice::Left);
}

TEST(DataFileSelection, LoadErrorBox) {
  auto failFirstRead = [](Selection& s) {
    s.files("C", {"ALPHA.DAT"});
    auto failed = std::make_shared<bool>(false);
    s.dos.setFaultHook([failed](int, const char* op) {
      if (std::strcmp(op, "read") != 0 || *failed) return 0;
      *failed = true;
      return EIO;
    });
  };
  {
    Selection s;
    failFirstRead(s);
    s.runUntilKeysEnd("c<Enter>x");
    EXPECT_EQ(s.text(20, 23, 39), "[KOBR LOAD FILE E-CODE OPEN FILE ERROR]");
    EXPECT_EQ(s.attr(20, 23), kBright);
    EXPECT_EQ(s.text(22, 23, 37), "---> 30 /Cannot identify Ecode error!");
    EXPECT_EQ(s.attr(22, 23), kBlink);
    EXPECT_EQ(s.attr(22, 28), kBright);
    EXPECT_EQ(s.text(24, 29, 27), "(R)etry or (N)ext or (S)top");
    EXPECT_EQ(s.attr(24, 29), kText);
    EXPECT_EQ(s.attr(24, 30), kBright);
    EXPECT_EQ(s.console.charAt(21, 21), 0xBA);  // double sides, single top: style 3
    EXPECT_EQ(s.console.charAt(20, 21), 0xD6);
    EXPECT_EQ(s.attr(21, 21), 0x03);
    EXPECT_EQ(s.console.beeps(), 1);
  }
  {
    // Next: the file that failed to load is given up and the one in use stays, so its
    // transactions are never shown or written under the other file's name.
    Selection s;
    failFirstRead(s);
    s.ledger.choose(s.ledger.drive(), "89CHECK");
    s.run("c<Enter>n");
    EXPECT_EQ(s.choice, FileChoice::Left);
    EXPECT_EQ(s.ledger.name(), "89CHECK");
    EXPECT_EQ(s.ledger.drive(), "C:");
    EXPECT_EQ(s.dos.openHandles(), 0);
  }
  {
    Selection s;  // Retry: the file is read again
    failFirstRead(s);
    s.run("c<Enter>r");
    EXPECT_EQ(s.choice, FileChoice::Loaded);
    EXPECT_EQ(s.ledger.trc().trcAmount[0], 250);
  }
  {
    Selection s;  // Stop ends the program
    failFirstRead(s);
    s.type("c<Enter>s");
    EXPECT_THROW(selectDataFile(s.m, s.ledger, s.previousDrive), ProgramExit);
  }
}

// NAME.IMP, the bank's ids kobr-import keeps beside NAME.DAT, goes wherever its data file goes:
// ids left under a name whose file is gone would make the import skip the lines of the next
// file of that name as imported before.
struct WithIds : Selection {
  fs::path on(const char* name) const { return drive("C") / name; }
  bool has(const char* name) const { return fs::symlink_status(on(name)).type() != fs::file_type::not_found; }
  void ids(const char* name, const std::string& text) const { writeFile(on(name), text); }
  std::string idsIn(const char* name) const { return has(name) ? readFile(on(name)) : "(none)"; }
  // The n-th call `op` of the file layer fails with EACCES; the flag says whether it came.
  std::shared_ptr<bool> failCall(const char* op, int n) {
    auto hit = std::make_shared<bool>(false);
    auto seen = std::make_shared<int>(0);
    dos.setFaultHook([=](int, const char* called) {
      if (std::strcmp(called, op) != 0 || ++*seen != n) return 0;
      *hit = true;
      return EACCES;
    });
    return hit;
  }
};

TEST(DataFileSelectionImportIds, KillDeletesTheIdsWithTheFile) {
  struct Case {
    const char* keys;
    const char* checkIds;  // how 89CHECK's ids are spelled on the disk
    std::set<std::string> left;
  } cases[] = {
      {"c<C-y>kill<Enter><Esc>", "89CHECK.IMP", {"ALPHA.DAT", "ALPHA.IMP", "ZETA.DAT"}},
      {"c<C-y>kill<Enter><Esc>", "89check.imp", {"ALPHA.DAT", "ALPHA.IMP", "ZETA.DAT"}},
      {"c<Down><Down><C-y>DELETE<Enter><Esc>",
       "89CHECK.IMP",  // a file without ids
       {"89CHECK.DAT", "89CHECK.IMP", "ALPHA.DAT", "ALPHA.IMP"}},
      {"c<Down><C-y>kill<Enter><Esc>",
       "89CHECK.IMP",  // the file in use stays, and so do its ids
       {"89CHECK.DAT", "89CHECK.IMP", "ALPHA.DAT", "ALPHA.IMP", "ZETA.DAT"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " " + c.checkIds);
    WithIds s;
    s.files("C", {"89CHECK.DAT", "ALPHA.DAT", "ZETA.DAT"});
    s.ids(c.checkIds, "check ids");
    s.ids("ALPHA.IMP", "alpha ids");
    s.ledger.choose(s.ledger.drive(), "ALPHA");
    s.run(c.keys);
    EXPECT_EQ(s.choice, FileChoice::Left);
    EXPECT_EQ(s.filesOn("C"), c.left);
  }
}

// The ids go first, so a failure part way leaves at worst a data file without its ids (it no
// longer knows which lines it imported), never ids without their file. A failure on the ids
// gets the same box as one on the data file.
TEST(DataFileSelectionImportIds, AFailedKillNeverLeavesTheIdsBehindTheirFile) {
  struct Case {
    int failing;  // which delete fails: 1 the ids, 2 the data file
    const char* answer;
    bool fileLeft, idsLeft;
  } cases[] = {
      {1, "n", true, true},
      {2, "n", true, false},
      {1, "r", false, false},
      {2, "r", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.failing) + c.answer);
    WithIds s;
    s.files("C", {"ALPHA.DAT"});
    s.ids("ALPHA.IMP", "ids");
    const auto hit = s.failCall("delete", c.failing);
    s.run(std::string("c<C-y>kill<Enter>") + c.answer + "<Esc>");
    EXPECT_TRUE(*hit);
    EXPECT_EQ(s.has("ALPHA.DAT"), c.fileLeft);
    EXPECT_EQ(s.has("ALPHA.IMP"), c.idsLeft);
  }
  auto boxFor = [](bool withIds) {
    WithIds s;
    s.files("C", {"ALPHA.DAT"});
    if (withIds) s.ids("ALPHA.IMP", "ids");
    const auto hit = s.failCall("delete", 1);
    s.runUntilKeysEnd("c<C-y>kill<Enter>");
    EXPECT_TRUE(*hit);
    std::string box;
    for (int row = 19; row <= 25; ++row) box += s.text(row, 1, 80) + "\n";
    return box;
  };
  const std::string onIds = boxFor(true);
  EXPECT_NE(onIds.find("[KOBRFILE SUB-MODULE ERROR]"), std::string::npos) << onIds;
  EXPECT_EQ(onIds, boxFor(false));
}

TEST(DataFileSelectionImportIds, RenamingTakesTheIdsAlongAndDropsStaleOnes) {
  struct Case {
    const char* what;
    const char* alphaIds;  // ALPHA.IMP before, or none
    const char* betaIds;   // BETA.IMP before (no BETA.DAT: it belongs to no file), or none
    const char* after;     // BETA.IMP after, or none
  } cases[] = {
      {"the ids move", "alpha ids", nullptr, "alpha ids"},
      {"over stale ids", "alpha ids", "stale", "alpha ids"},
      {"stale ids go", nullptr, "stale", nullptr},
      {"no ids", nullptr, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WithIds s;
    s.files("C", {"89CHECK.DAT", "ALPHA.DAT"});
    s.ids("89CHECK.IMP", "other");
    if (c.alphaIds) s.ids("ALPHA.IMP", c.alphaIds);
    if (c.betaIds) s.ids("BETA.IMP", c.betaIds);
    s.run("c<Down><C-y>beta<Enter>");
    ASSERT_EQ(s.choice, FileChoice::Loaded);
    EXPECT_EQ(s.ledger.name(), "BETA");
    std::set<std::string> want{"89CHECK.DAT", "89CHECK.IMP", "BETA.DAT"};
    if (c.after) want.insert("BETA.IMP");
    EXPECT_EQ(s.filesOn("C"), want);
    EXPECT_EQ(s.idsIn("BETA.IMP"), c.after ? c.after : "(none)");
    EXPECT_EQ(s.idsIn("89CHECK.IMP"), "other");
  }
  // Refused onto an existing file: no ids change.
  WithIds s;
  s.files("C", {"ALPHA.DAT", "BETA.DAT"});
  s.ids("ALPHA.IMP", "alpha ids");
  s.ids("BETA.IMP", "beta ids");
  s.run("c<C-y>beta<Enter>n<Esc>");
  EXPECT_EQ(s.readFile(s.on("ALPHA.IMP")), "alpha ids");
  EXPECT_EQ(s.readFile(s.on("BETA.IMP")), "beta ids");
}

// The ids have moved when the data file's own rename fails: given up (Next, or Stop), they go
// back to it, so neither name is left with ids that are not its own.
TEST(DataFileSelectionImportIds, AFailedRenameGivesTheIdsBack) {
  struct Case {
    const char* failing;  // "replace" (the ids) or "rename" (the data file)
    const char* answer;
    bool renamed;
  } cases[] = {
      {"replace", "n<Esc>", false}, {"rename", "n<Esc>", false}, {"rename", "s", false},
      {"replace", "r", true},       {"rename", "r", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.failing) + " " + c.answer);
    WithIds s;
    s.files("C", {"ALPHA.DAT"});
    s.ids("ALPHA.IMP", "alpha ids");
    const auto hit = s.failCall(c.failing, 1);
    const std::string keys = std::string("c<C-y>beta<Enter>") + c.answer;
    if (c.answer[0] == 's') {
      s.type(keys);
      EXPECT_THROW(selectDataFile(s.m, s.ledger, s.previousDrive), ProgramExit);
    } else {
      s.run(keys);
      EXPECT_EQ(s.choice, c.renamed ? FileChoice::Loaded : FileChoice::Left);
    }
    EXPECT_TRUE(*hit);
    const char* name = c.renamed ? "BETA" : "ALPHA";
    EXPECT_EQ(s.filesOn("C"), (std::set<std::string>{std::string(name) + ".DAT", std::string(name) + ".IMP"}));
    EXPECT_EQ(s.readFile(s.on(c.renamed ? "BETA.IMP" : "ALPHA.IMP")), "alpha ids");
  }
}

TEST(DataFileSelectionImportIds, ANewFileStartsWithoutIds) {
  {
    WithIds s;
    s.files("C", {"ALPHA.DAT"});
    s.ids("ALPHA.IMP", "alpha ids");
    s.ids("90HOUSE.IMP", "stale");
    s.run("c<Down>90house<Enter>");
    ASSERT_EQ(s.choice, FileChoice::Loaded);
    EXPECT_EQ(s.filesOn("C"), (std::set<std::string>{"ALPHA.DAT", "ALPHA.IMP", "90HOUSE.DAT"}));
  }
  {
    WithIds s;  // choosing a file keeps its ids
    s.files("C", {"ALPHA.DAT"});
    s.ids("ALPHA.IMP", "alpha ids");
    s.run("c<Enter>");
    ASSERT_EQ(s.choice, FileChoice::Loaded);
    EXPECT_EQ(s.readFile(s.on("ALPHA.IMP")), "alpha ids");
  }
  {
    // A name that is there already though not listed (a link) is no new file: its ids stay.
    WithIds s;
    s.writeFile(s.dir.path() / "outside.dat", kAlpha);
    fs::create_symlink("../outside.dat", s.on("26S.DAT"));
    s.ids("26S.IMP", "ids");
    s.runUntilKeysEnd("c26s<Enter>");
    EXPECT_EQ(s.text(20, 23, 39), "[KOBR LOAD FILE E-CODE OPEN FILE ERROR]");
    EXPECT_EQ(s.readFile(s.on("26S.IMP")), "ids");
  }
  // Stale ids that cannot be removed: the box; Next makes no file, Retry goes on.
  for (const char* answer : {"n<Esc>", "r"}) {
    SCOPED_TRACE(answer);
    WithIds s;
    s.ids("90HOUSE.IMP", "stale");
    const auto hit = s.failCall("delete", 1);
    s.run(std::string("c90house<Enter>") + answer);
    EXPECT_TRUE(*hit);
    const bool retried = answer[0] == 'r';
    EXPECT_EQ(s.choice, retried ? FileChoice::Loaded : FileChoice::Left);
    EXPECT_EQ(s.has("90HOUSE.DAT"), retried);
    EXPECT_EQ(s.has("90HOUSE.IMP"), !retried);
  }
}

// Ids that are a symbolic link go as the link: whatever it names is never touched.
TEST(DataFileSelectionImportIds, IdsThatAreALinkAreMovedOrDeletedAsTheLink) {
  for (const char* keys : {"c<C-y>kill<Enter><Esc>", "c<C-y>beta<Enter>"}) {
    SCOPED_TRACE(keys);
    WithIds s;
    s.files("C", {"ALPHA.DAT"});
    s.writeFile(s.dir.path() / "outside.imp", "outside");
    fs::create_symlink("../outside.imp", s.on("ALPHA.IMP"));
    s.run(keys);
    EXPECT_FALSE(s.has("ALPHA.IMP"));
    const bool renamed = std::string(keys).find("beta") != std::string::npos;
    EXPECT_EQ(fs::is_symlink(s.on("BETA.IMP")), renamed);
    EXPECT_EQ(s.readFile(s.dir.path() / "outside.imp"), "outside");
  }
}

}  // namespace
}  // namespace kobr
