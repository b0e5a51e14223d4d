#include <cmath>

#include "categories/categories.h"
#include "datafile/fileselect.h"
#include "shell/errors.h"
#include "shell/shell.h"

namespace kobr {

ColourScheme colourSchemeFor(bool colorDisplay) {
  if (colorDisplay) return ColourScheme{14, 7, 3, 4, 1, 2, 14};
  return ColourScheme{7, 0, 7, 15, 7, 7, 9};
}

Place resetTransactions(Machine&, Kobr18& k) {
  k.categoryState = CategoryState::Running;
  k.dataName.clear();
  k.sortKey = "DATE";
  k.dataLoaded = false;
  k.trcCount = 0;
  k.yourBalance = 0;
  k.trc.clear();
  return Place::DataFileSelection;
}

Place afterCategoryReload(Machine&, Kobr18& k) {
  std::string trimmed = k.dataName;
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
  return trimmed.empty() ? Place::DataFileSelection : Place::MainMenu;
}

int runProgram(Console& console, PrinterChannel& printer, CommandRunner& commands, const Drives& drives) {
  Screen scr(console);
  Dos dos(drives);
  Machine m{scr, dos, printer, commands, colourSchemeFor(console.isColorDisplay())};
  auto k = std::make_unique<Kobr18>(dos);
  try {
    startUp(m, *k);
    Place place = Place::CategoryMenu;
    for (;;) {
      try {
        switch (place) {
          case Place::CategoryMenu:
            place = selectCategorySet(m, k->cat, k->categoryState) == CategoryOutcome::ResetTransactions
                        ? Place::ResetTransactions
                        : Place::AfterCategoryReload;
            break;
          case Place::ResetTransactions: place = resetTransactions(m, *k); break;
          case Place::AfterCategoryReload: place = afterCategoryReload(m, *k); break;
          case Place::DataFileSelection: place = dataFileSelection(m, *k); break;
          case Place::Register: place = registerChoice(m, *k); break;
          case Place::MainMenu: place = mainMenu(m, *k); break;
        }
      } catch (const BackToMainMenu&) {
        place = Place::MainMenu;
      }
    }
  } catch (const ProgramExit& e) {
    console.flush();
    return e.status;
  }
}

}  // namespace kobr
