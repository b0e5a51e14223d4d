// KOBR18: the main module's loop over the places control is handed between.
#include <csignal>
#include <memory>

#include "categories/categories.h"
#include "core/errors.h"
#include "core/strings.h"
#include "help/help.h"
#include "shell/shell.h"
#include "shell/shell_steps.h"

namespace kobr {

Place resetTransactions(Machine&, Kobr18& k) {
  k.categoryState = CategoryState::Running;
  k.ledger.reset();
  return Place::DataFileSelection;
}

Place afterCategoryReload(Machine&, Kobr18& k) {
  return trimRight(k.ledger.name()).empty() ? Place::DataFileSelection : Place::MainMenu;
}

namespace {

int locationOf(Place p) {
  switch (p) {
    case Place::CategoryMenu: return kStepCategoryMenu;
    case Place::ResetTransactions: return kStepResetTransactions;
    case Place::AfterCategoryReload: return kStepCategoryMenu;
    case Place::DataFileSelection: return kStepDataFileSelection;
    case Place::Register: return kStepRegister;
    case Place::MainMenu: break;
  }
  return kStepMainMenu;
}

Place step(Machine& m, Kobr18& k, Place place) {
  switch (place) {
    case Place::CategoryMenu:
      return selectCategorySet(m, k.cat, k.categoryState) == CategoryOutcome::ResetTransactions ? Place::ResetTransactions
                                                                                                : Place::AfterCategoryReload;
    case Place::ResetTransactions: return resetTransactions(m, k);
    case Place::AfterCategoryReload: return afterCategoryReload(m, k);
    case Place::DataFileSelection: return dataFileSelection(m, k);
    case Place::Register: return registerChoice(m, k);
    case Place::MainMenu: break;
  }
  return mainMenu(m, k);
}

}  // namespace

int runProgram(Console& console, PrinterChannel& printer, CommandRunner& commands, const Drives& drives) {
  // A printer destination whose reader goes away (a named pipe, a print command) must be a
  // failed write with its error box, never the end of the program. Commands the program
  // starts get SIGPIPE back with its default effect.
  std::signal(SIGPIPE, SIG_IGN);
  Screen scr(console);
  Dos dos(drives);
  Machine m{scr, dos, printer, commands, colourSchemeFor(console.isColorDisplay())};
  auto k = std::make_unique<Kobr18>(dos);
  return runProgram(m, *k);
}

int runProgram(Machine& m, Kobr18& k) {
  if (!m.helpNotes) m.helpNotes = showHelpNotes;
  try {
    // Every step runs under the main module's error box; its Menu choice lands in the main menu.
    Place place = Place::CategoryMenu;
    try {
      runStep(m, Module::Main, kStepStartUp, [&] { startUp(m, k); });
    } catch (const BackToMainMenu&) {
      place = Place::MainMenu;
    }
    for (;;) {
      try {
        Place next = Place::MainMenu;
        runStep(m, Module::Main, locationOf(place), [&] { next = step(m, k, place); });
        place = next;
      } catch (const BackToMainMenu&) {
        place = Place::MainMenu;
      }
    }
  } catch (const ProgramExit& e) {
    m.scr.console().flush();
    return e.status;
  }
}

}  // namespace kobr
