#pragma once
#include <memory>
#include <string>

#include "categories/categories.h"
#include "core/machine.h"
#include "datafile/ledger.h"
#include "platform/console.h"
#include "register/register.h"
#include "report/report.h"

namespace kobr {

// The main module's shared state: everything the modules are handed by reference.
struct Kobr18 {
  explicit Kobr18(Dos& dos) : ledger(dos) {}

  bool colorDisplay = true;
  std::string screenFileName = "COLOR.SCR";
  ScreenImage errorScreenImage{};
  ScreenImage exitScreenImage{};
  ScreenImage registerScreenImage{};

  Ledger ledger;  // the open data file and its transactions
  std::string previousDrive = "C:";

  CategoryState categoryState = CategoryState::StartUp;
  CategoryTable cat;

  Register reg;   // the register's own state for the whole run
  Report report;  // the report keeps its answers between calls
};

// Runs the whole program on the given console until it ends; returns the exit status.
// Throws nothing: the orderly stop and the exit unwind to here.
int runProgram(Console& console, PrinterChannel& printer, CommandRunner& commands, const Drives& drives);
// The same on a machine and shared state the caller owns (tests watch the file layer and the
// state while the program runs).
int runProgram(Machine& m, Kobr18& k);

}  // namespace kobr
