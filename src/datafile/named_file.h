#pragma once
// A data file named on a companion command's line: its name checked as the program names data
// files, and what makes one the program wrote unfit to take.
#include <string>

#include "datafile/ledger.h"

namespace kobr {

struct NamedDataFile {
  std::string dir;       // where it is ("." for none given)
  std::string fileName;  // "26CHECK.DAT", as given
  std::string base;      // "26CHECK"
};

enum class DataFileFault { None, Missing, NotRegular, NotDataName };

// Whether `path` names a data file a command can take: there, a regular file (not a link), and
// a data file's name (up to eight letters or digits, then .DAT). `into` is filled when it is.
DataFileFault nameDataFile(const std::string& path, NamedDataFile& into);
// "no such data file", "not a regular file", "not a data file name (...)"; "" for None.
std::string faultText(DataFileFault fault);

// Why the file `ledger` holds open as it stands cannot be taken, "" when it can: its size is not
// whole records or more than the program's arrays hold, or a record holds an amount or balance
// no entry gives (not a number, or beyond what the register can show). A date the register let
// through (it checks none) is no reason.
std::string damageOf(Ledger& ledger);

}  // namespace kobr
