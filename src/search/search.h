#pragma once
#include <string>

#include "categories/categories.h"
#include "datafile/datafile.h"

namespace kobr {

struct Machine;

// What the searches and listings read of the main module's state.
struct SearchData {
  const Transactions& trc;
  int trcCount;
  int dataYear;
  double yourBalance;
  bool dataLoaded;
  const std::string& dataFilePath;
  const CategoryTable& cat;
  bool colorDisplay;
};

// Main-menu choice 2: the search menu and the list menu, until the user goes back.
void runSearchMenu(Machine& m, const SearchData& data, int& keyCode);

}  // namespace kobr
