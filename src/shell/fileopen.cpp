// Opening the data file the selection chose: the selection itself, then the file for records
// with its opening entry.
#include "core/errors.h"
#include "datafile/fileselect.h"
#include "shell/shell.h"
#include "shell/shell_steps.h"

namespace kobr {

namespace {

// The main module's table lacks some codes a DOS failure maps to; the box shows one it has.
[[noreturn]] void dosFailure(int dosCode, int location) { throw KobrError(mainModuleCode(dosCode), location); }

}  // namespace

void openDataFile(Machine&, Kobr18& k) {
  bool openingEntry = false;
  if (int e = k.ledger.open(&openingEntry)) dosFailure(e, openingEntry ? kStepWriteOpeningEntry : kStepOpenDataFile);
}

Place dataFileSelection(Machine& m, Kobr18& k) {
  if (selectDataFile(m, k.ledger, k.previousDrive) != FileChoice::Loaded) {
    // The file in use may have been renamed before a load failed: what is shown as the current
    // file, and the year its name gives, follow the name it has now.
    k.ledger.followRename();
    return Place::MainMenu;
  }
  runStep(m, Module::Main, kStepOpenDataFile, [&] { openDataFile(m, k); });
  return Place::Register;
}

}  // namespace kobr
