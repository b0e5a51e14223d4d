// The main menu (KOBRCR18's screen), its dispatch, and the glue around it: the register round
// trip and the external commands.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "categories/categories.h"
#include "categories/catfiles.h"
#include "core/errors.h"
#include "core/inpstr.h"
#include "core/numform.h"
#include "core/strings.h"
#include "core/text.h"
#include "report/report.h"
#include "search/search.h"
#include "shell/shell.h"
#include "shell/shell_steps.h"

namespace kobr {

namespace {

// ---- the menu screen ------------------------------------------------------------------

// Column 14; the key in 15, the rest in textColor, " New" and " Existing" in accentColor.
// clang-format off: one piece a line, as the screen has them
constexpr Piece kChoices[] = {
    {7, 14, Ink::Text, "~1~ = Enter New/Edit Existing Trc# * Insert/Delete/Sort"},
    {8, 14, Ink::Text, "~2~ = Search/List Transactions"},
    {9, 14, Ink::Text, "~3~ = Create"},
    {0, 0, Ink::Accent, " New"},
    {0, 0, Ink::Text, "/Open"},
    {0, 0, Ink::Accent, " Existing"},
    {0, 0, Ink::Text, " Data Files on Drv's A,B,C"},
    {10, 14, Ink::Text, "~4~ = Expenditure/Income by Category --- Printout Report"},
    {11, 14, Ink::Text, "~5~ = Budget Category File Selection Menu"},
    {12, 14, Ink::Text, "~6~ = View/Edit Budget Categories"},
    {13, 14, Ink::Text, "~7~ = Epson Printer Configuration"},
    {15, 14, Ink::Text, "~B~ = Backup  K.O.B.R. Data Files"},
    {16, 14, Ink::Text, "~R~ = Restore K.O.B.R. Data Files"},
    // followed by the answer cell
    {18, 20, Ink::Prompt, "Enter Choice (~1-7/B,R~) or (~E~)nd:"},
};
// clang-format on
constexpr int kAnswerRow = 18, kAnswerCol = 52;

void drawMainMenu(Machine& m, const Kobr18& k) {
  Screen& s = m.scr;
  const ColourScheme& c = m.colours;
  s.setColor(c.textColor, 0);
  s.clearScreen();
  s.put(1, 30, kBrightColor, 0, "BALANCE: $ ");
  s.setColor(c.fieldForeground, c.fieldBackground);
  s.printLine(formatPicture(" ######.## ", k.ledger.yourBalance()));
  s.setColor(c.textColor, 0);

  s.drawWindow(12, 6, 68, 19, "", Border::Double, 0, c.frameColor, 0);
  s.put(5, 13, kBrightColor, 0, "MAIN MENU");
  printPieces(s, c, kChoices);
  s.put(kAnswerRow, kAnswerCol, c.fieldForeground, c.fieldBackground, " ");

  std::string name = k.ledger.name();
  name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
  if (name.empty()) {
    s.put(25, 28, kBrightColor, 0, "READY TO LOAD DATA FILE");
  } else {
    s.put(25, 28, kBrightColor, 0, k.ledger.path());
    s.setColor(c.textColor, 0);
    s.printText(" = CURRENT FILE");
  }
}

// ---- the external commands ----------------------------------------------------------------

// The error code for a command interpreter that could not be started ("Device unavailable").
constexpr int kShellUnavailable = 68;

// The command's output shows from row 23 on, at `col`; the screen is not saved around it.
void runExternalCommand(Machine& m, const char* commandLine, int location, int col = 1) {
  runStep(m, Module::Main, location, [&] {
    m.scr.locate(23, col);
    if (m.commands.run(commandLine) < 0) throw KobrError(kShellUnavailable, location);
  });
}

constexpr Piece kRestoreQuestion[] = {
    {22, 2, Ink::Prompt, "Be Sure that the Files you are Restoring are the Latest....Are You Sure? (~Y/N~)"}};

// "Are You Sure?" before a restore: true for Y, false for N or Esc.
bool confirmRestore(Machine& m) {
  Screen& s = m.scr;
  const ColourScheme& c = m.colours;
  s.beep();
  s.drawWindow(2, 22, 79, 22, "", Border::Single, 0, c.frameColor, 0);
  printPieces(s, c, kRestoreQuestion);
  for (;;) {
    const uint8_t ch = upper(s.readChar());
    if (ch == 'N' || ch == key::kEsc) return false;
    if (ch == 'Y') return true;
  }
}

// After Yes the box grows by a row under the question: the restore command's one line (at
// most 78 columns) lands there from column 2, inside the frame rather than over its border.
constexpr int kRestoreMessageCol = 2;
void openRestoreMessageRow(Machine& m) {
  m.scr.drawWindow(2, 22, 79, 23, "", Border::Single, 0, m.colours.frameColor, 0);
  printPieces(m.scr, m.colours, kRestoreQuestion);
}

}  // namespace

Place registerChoice(Machine& m, Kobr18& k) {
  if (!k.ledger.loaded()) {
    showNotLoaded(m);
    return Place::MainMenu;
  }
  try {
    // A fresh visit, then the Alt-C round trips through the category list, each resuming it.
    bool resume = false;
    while (k.reg.run(m, k.ledger, k.registerScreenImage, resume) == RegisterExit::CategoryList) {
      runStep(m, Module::Main, kStepCategoryEditor, [&] { editCategories(m, k.cat); });
      resume = true;
    }
  } catch (const BackToMainMenu&) {
    // Left through an error box: the count follows the file.
    if (k.ledger.fileOpen()) k.ledger.recount();
    throw;
  }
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
      runExternalCommand(m, "KOBRBKUP", kStepBackup);
      return Place::MainMenu;
    }
    if (ch == 'R') {
      if (!confirmRestore(m)) return Place::MainMenu;
      // Closed: no choice may use the file, even if the command fails to start.
      k.ledger.close();
      m.dos.closeAll();
      openRestoreMessageRow(m);
      runExternalCommand(m, "KOBRRSTR", kStepRestore, kRestoreMessageCol);
      // The restore puts category files back as well: the loaded set follows them, or the
      // editor's next save would write the old lines over the restored file.
      reloadCategorySet(m, k.cat);
      return Place::ResetTransactions;
    }
    const int choice = (ch >= '0' && ch <= '9') ? ch - '0' : 0;
    switch (choice) {
      case 1: return Place::Register;
      case 2: {
        runStep(m, Module::Main, kStepSearch, [&] { runSearchMenu(m, k.ledger, k.cat, k.colorDisplay); });
        return Place::MainMenu;
      }
      case 3: return Place::DataFileSelection;
      case 4:
        if (!k.ledger.loaded()) {
          showNotLoaded(m);
        } else {
          runStep(m, Module::Main, kStepReport, [&] { k.report.runReport(m, k.ledger, k.cat); });
        }
        return Place::MainMenu;
      case 5: return Place::CategoryMenu;
      case 6: runStep(m, Module::Main, kStepCategoryEditor, [&] { editCategories(m, k.cat); }); return Place::MainMenu;
      case 7: runExternalCommand(m, "EPSON", kStepEpson); return Place::MainMenu;
      default: break;  // not offered: the key stays shown and the next one is read
    }
  }
}

}  // namespace kobr
