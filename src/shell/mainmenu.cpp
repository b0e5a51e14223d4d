// The main menu (KOBRCR18's screen), its dispatch, and the glue around it: opening the chosen
// data file, the register round trip and the external commands.
#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "categories/categories.h"
#include "categories/catfiles.h"
#include "datafile/fileselect.h"
#include "register/numform.h"
#include "report/report.h"
#include "screen/inpstr.h"
#include "search/search.h"
#include "shell/errors.h"
#include "shell/locations.h"
#include "shell/shell.h"

namespace kobr {

namespace {

// ---- the menu screen ------------------------------------------------------------------

enum class Ink { Key, Text, Accent, Prompt };

struct Piece {
  std::string_view text;
  Ink ink = Ink::Text;
};

struct MenuRow {
  int row;
  std::array<Piece, 6> pieces;  // unused pieces stay empty
};

// Column 14; the key in 15, the rest in textColor, " New" and " Existing" in accentColor.
constexpr MenuRow kChoices[] = {
    {7, {{{"1", Ink::Key}, {" = Enter New/Edit Existing Trc# * Insert/Delete/Sort"}}}},
    {8, {{{"2", Ink::Key}, {" = Search/List Transactions"}}}},
    {9, {{{"3", Ink::Key}, {" = Create"}, {" New", Ink::Accent}, {"/Open"}, {" Existing", Ink::Accent},
          {" Data Files on Drv's A,B,C"}}}},
    {10, {{{"4", Ink::Key}, {" = Expenditure/Income by Category --- Printout Report"}}}},
    {11, {{{"5", Ink::Key}, {" = Budget Category File Selection Menu"}}}},
    {12, {{{"6", Ink::Key}, {" = View/Edit Budget Categories"}}}},
    {13, {{{"7", Ink::Key}, {" = Epson Printer Configuration"}}}},
    {15, {{{"B", Ink::Key}, {" = Backup  K.O.B.R. Data Files"}}}},
    {16, {{{"R", Ink::Key}, {" = Restore K.O.B.R. Data Files"}}}},
};
constexpr int kChoiceCol = 14;

// Row 18, column 20, followed by the answer cell at column 52.
constexpr std::array<Piece, 5> kPrompt = {{{"Enter Choice (", Ink::Prompt},
                                           {"1-7/B,R", Ink::Key},
                                           {") or (", Ink::Prompt},
                                           {"E", Ink::Key},
                                           {")nd:", Ink::Prompt}}};
constexpr int kAnswerRow = 18, kAnswerCol = 52;

int inkColour(const ColourScheme& c, Ink ink) {
  switch (ink) {
    case Ink::Key: return 15;
    case Ink::Accent: return c.accentColor;
    case Ink::Prompt: return c.promptColor;
    case Ink::Text: break;
  }
  return c.textColor;
}

template <size_t N>
void writePieces(Screen& s, const ColourScheme& c, int row, int col, const std::array<Piece, N>& pieces) {
  s.locate(row, col);
  for (const Piece& p : pieces) {
    s.setColor(inkColour(c, p.ink), 0);
    s.printText(p.text);
  }
}

void drawMainMenu(Machine& m, const Kobr18& k) {
  Screen& s = m.scr;
  const ColourScheme& c = m.colours;
  s.setColor(c.textColor, 0);
  s.clearScreen();
  s.put(1, 30, 15, 0, "BALANCE: $ ");
  s.setColor(c.fieldForeground, c.fieldBackground);
  s.printLine(formatPicture(" ######.## ", k.yourBalance));
  s.setColor(c.textColor, 0);

  s.drawWindow(12, 6, 68, 19, "", 2, 0, c.frameColor, 0);
  s.put(5, 13, 15, 0, "MAIN MENU");
  for (const MenuRow& r : kChoices) writePieces(s, c, r.row, kChoiceCol, r.pieces);
  writePieces(s, c, 18, 20, kPrompt);
  s.put(kAnswerRow, kAnswerCol, c.fieldForeground, c.fieldBackground, " ");

  std::string name = k.dataName;
  name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
  if (name.empty()) {
    s.put(25, 28, 15, 0, "READY TO LOAD DATA FILE");
  } else {
    s.put(25, 28, 15, 0, k.dataFilePath);
    s.setColor(c.textColor, 0);
    s.printText(" = CURRENT FILE");
  }
}

uint8_t upper(uint8_t ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<uint8_t>(ch - 32) : ch; }

// ---- the external commands ----------------------------------------------------------------

// The command's output shows from row 23 on; the screen is not saved around it.
void runExternalCommand(Machine& m, const char* commandLine, int location) {
  runStep(m, Module::Main, location, [&] {
    m.scr.locate(23, 1);
    if (m.commands.run(commandLine) < 0) throw KobrError(kShellUnavailable, location);
  });
}

// "Are You Sure?" before a restore: true for Y, false for N or Esc.
bool confirmRestore(Machine& m) {
  Screen& s = m.scr;
  const ColourScheme& c = m.colours;
  s.beep();
  s.drawWindow(2, 22, 79, 22, "", 1, 0, c.frameColor, 0);
  s.put(22, 2, c.promptColor, 0,
        "Be Sure that the Files you are Restoring are the Latest....Are You Sure? (");
  s.setColor(15, 0);
  s.printText("Y/N");
  s.setColor(c.promptColor, 0);
  s.printText(")");
  for (;;) {
    const uint8_t ch = upper(s.readChar());
    if (ch == 'N' || ch == 27) return false;
    if (ch == 'Y') return true;
  }
}

// ---- opening the chosen data file ------------------------------------------------------------

// The main module's table lacks some codes a DOS failure maps to; the box shows one it has.
[[noreturn]] void dosFailure(int dosCode, int location) { throw KobrError(mainModuleCode(dosCode), location); }

}  // namespace

int dataYearOf(const std::string& dataName) {
  // The number the first two characters begin with; a name that starts otherwise gives 0.
  const auto digit = [&](size_t i) { return i < dataName.size() && dataName[i] >= '0' && dataName[i] <= '9'; };
  if (!digit(0)) return 0;
  if (!digit(1)) return dataName[0] - '0';
  return (dataName[0] - '0') * 10 + (dataName[1] - '0');
}

void openDataFile(Machine&, Kobr18& k) {
  k.dataYear = dataYearOf(k.dataName);
  k.dataFilePath = dataFilePathOf(k.dataDrive, k.dataName);
  // Until the file is open for records there is nothing the register could write to.
  k.dataLoaded = false;
  if (int e = k.dataFile.open(k.dataFilePath)) dosFailure(e, kLocOpenDataFile);
  if (int e = k.dataFile.count(k.trcCount)) dosFailure(e, kLocOpenDataFile);
  // The arrays hold no more than the readers load; a longer file must not index past them.
  k.trcCount = std::min(k.trcCount, kMaxTransactions);
  if (k.trcCount <= 0) {
    k.trcCount = 0;
    if (int e = k.dataFile.writeTransaction(k.trc, 0, 1, k.trcCount)) dosFailure(e, kLocWriteOpeningEntry);
  }
  // Loaded only once the file holds at least its opening record.
  k.dataLoaded = true;
  k.yourBalance = k.trc.trcBalance[static_cast<size_t>(k.trcCount)];
  k.sortKey = "DATE";
}

void showNotLoaded(Machine& m) {
  Screen& s = m.scr;
  s.setColor(15, 0);
  s.clearScreen();
  s.beep();
  s.locate(1, 28);
  s.printLine("FILE HAS NOT BEEN LOADED");
  s.setColor(m.colours.textColor);
  s.printText(std::string(80, static_cast<char>(196)));
  s.waitSeconds(2);
  s.clearScreen();
}

Place dataFileSelection(Machine& m, Kobr18& k) {
  selectDataFile(m, k.trc, k.keyCode, k.previousDrive, k.dataDrive, k.dataName);
  if (k.keyCode != key::kEnter) {
    // The file in use may have been renamed before a load failed: what is shown as the current
    // file, and the year its name gives, follow the name it has now.
    if (k.dataLoaded) {
      k.dataFilePath = dataFilePathOf(k.dataDrive, k.dataName);
      k.dataYear = dataYearOf(k.dataName);
    }
    return Place::MainMenu;
  }
  runStep(m, Module::Main, kLocOpenDataFile, [&] { openDataFile(m, k); });
  return Place::Register;
}

Place registerChoice(Machine& m, Kobr18& k) {
  if (!k.dataLoaded) {
    showNotLoaded(m);
    return Place::MainMenu;
  }
  if (k.keyCode == key::kAltC) k.keyCode = 0;  // a fresh visit, not a resumed one
  int count = k.trcCount;
  try {
    for (;;) {
      k.reg.runRegister(m, k.keyCode, count, k.dataYear, k.yourBalance, k.trc, k.dataFile, k.dataDrive,
                        k.dataName, k.sortKey, k.registerScreenImage);
      if (k.keyCode != key::kAltC) break;
      runStep(m, Module::Main, kLocCategoryEditor, [&] { editCategories(m, k.cat); });
      k.keyCode = key::kAltC;
    }
  } catch (const BackToMainMenu&) {
    // Left through an error box: the count variable may hold the cursor, so take the file's.
    if (k.dataFile.isOpen() && k.dataFile.count(k.trcCount) == 0)
      k.trcCount = std::min(k.trcCount, kMaxTransactions);
    throw;
  }
  k.trcCount = count;
  return Place::MainMenu;
}

Place mainMenu(Machine& m, Kobr18& k) {
  Screen& s = m.scr;
  const ColourScheme& c = m.colours;
  drawMainMenu(m, k);
  for (;;) {
    s.locate(kAnswerRow, kAnswerCol, true);
    s.setColor(c.fieldForeground, c.fieldBackground);
    const uint8_t ch = upper(s.readChar());
    s.showCursor(false);
    s.locate(kAnswerRow, kAnswerCol);
    s.printText(std::string(1, static_cast<char>(ch)));
    s.setColor(c.textColor, 0);

    if (ch == 'E') exitProgram(m, k);
    if (ch == 'B') {
      runExternalCommand(m, "KOBRBKUP", kLocBackup);
      return Place::MainMenu;
    }
    if (ch == 'R') {
      if (!confirmRestore(m)) return Place::MainMenu;
      k.dataFile.close();
      m.dos.closeAll();
      k.dataName.clear();
      k.dataLoaded = false;  // closed: no choice may use the file, even if the command fails to start
      runExternalCommand(m, "KOBRRSTR", kLocRestore);
      // The restore puts category files back as well: the loaded set follows them, or the
      // editor's next save would write the old lines over the restored file.
      reloadCategorySet(m, k.cat);
      return Place::ResetTransactions;
    }
    const int choice = (ch >= '0' && ch <= '9') ? ch - '0' : 0;
    switch (choice) {
      case 1: return Place::Register;
      case 2: {
        const SearchData data{k.trc, k.trcCount, k.dataYear, k.yourBalance, k.dataLoaded,
                              k.dataFilePath, k.cat, k.colorDisplay};
        runStep(m, Module::Main, kLocSearch, [&] { runSearchMenu(m, data, k.keyCode); });
        return Place::MainMenu;
      }
      case 3: return Place::DataFileSelection;
      case 4:
        if (!k.dataLoaded) {
          showNotLoaded(m);
        } else {
          runStep(m, Module::Main, kLocReport, [&] {
            k.report.runReport(m, k.dataYear, k.trcCount, k.keyCode, k.cat, k.trc, k.dataFilePath);
          });
        }
        return Place::MainMenu;
      case 5: return Place::CategoryMenu;
      case 6:
        runStep(m, Module::Main, kLocCategoryEditor, [&] { editCategories(m, k.cat); });
        return Place::MainMenu;
      case 7:
        runExternalCommand(m, "EPSON", kLocPrinterSetup);
        return Place::MainMenu;
      default: break;  // not offered: the key stays shown and the next one is read
    }
  }
}

}  // namespace kobr
