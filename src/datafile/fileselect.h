#pragma once
#include <string>

#include "datafile/ledger.h"

namespace kobr {

struct Machine;

enum class FileChoice {
  Loaded,  // a file was chosen and read into the arrays; the ledger's drive and name are its own
  Left,    // left without one (Esc, or a load given up): the file in use stays
};

// The data-file selection: drive prompt, listing, choose/create/rename/KILL, and the load into
// the ledger's arrays. Only the arrays, drive and name are touched; opening the file for
// records is the caller's. previousDrive is the drive of the file in use.
FileChoice selectDataFile(Machine& m, Ledger& ledger, std::string& previousDrive);

}  // namespace kobr
