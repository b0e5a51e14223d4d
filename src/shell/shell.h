#pragma once
#include <string>

#include "core/compstop.h"
#include "core/notices.h"
#include "core/screenfile.h"
#include "shell/kobr18.h"

namespace kobr {

// Where the main loop goes next; each module hands control on by returning one of these.
enum class Place { CategoryMenu, ResetTransactions, AfterCategoryReload, DataFileSelection, Register, MainMenu };

void startUp(Machine& m, Kobr18& k);    // colour scheme and title screen
Place mainMenu(Machine& m, Kobr18& k);  // draws, reads and dispatches one choice
Place resetTransactions(Machine& m, Kobr18& k);
Place afterCategoryReload(Machine& m, Kobr18& k);
Place dataFileSelection(Machine& m, Kobr18& k);  // choice 3, and the file opening after it
Place registerChoice(Machine& m, Kobr18& k);     // choice 1, with the Alt-C round trip
[[noreturn]] void exitProgram(Machine& m, Kobr18& k);

// Opens the data file the selection chose for record access (the ledger's year, path,
// trcCount, yourBalance, sortKey); an empty file gets its opening record. Throws KobrError.
void openDataFile(Machine& m, Kobr18& k);

}  // namespace kobr
