#pragma once
#include <string>

#include "shell/kobr18.h"

namespace kobr {

// Where the main loop goes next; each module hands control on by returning one of these.
enum class Place { CategoryMenu, ResetTransactions, AfterCategoryReload, DataFileSelection, Register, MainMenu };

void startUp(Machine& m, Kobr18& k);                 // colour scheme and title screen
Place mainMenu(Machine& m, Kobr18& k);               // draws, reads and dispatches one choice
Place resetTransactions(Machine& m, Kobr18& k);
Place afterCategoryReload(Machine& m, Kobr18& k);
Place dataFileSelection(Machine& m, Kobr18& k);      // choice 3, and the file opening after it
Place registerChoice(Machine& m, Kobr18& k);         // choice 1, with the Alt-C round trip
void showNotLoaded(Machine& m);
[[noreturn]] void exitProgram(Machine& m, Kobr18& k);
// The orderly stop: the stop message, then the program ends. Never returns.
[[noreturn]] void COMPSTOP(Machine& m, int firstColor, int secondColor);
// FIL2SCR: image `imageNumber` (from 1) of a screen-image file into `target`.
void loadScreenFile(Dos& dos, const std::string& fileName, ScreenImage& target, int imageNumber, int& error);

// Opens the data file the selection chose for record access (dataYear, dataFilePath,
// trcCount, yourBalance, sortKey); an empty file gets its opening record. Throws KobrError.
void openDataFile(Machine& m, Kobr18& k);
// The year a data-file name gives: the number its first two characters begin with, rounded.
int dataYearOf(const std::string& dataName);

}  // namespace kobr
