#pragma once
#include <string>

#include "datafile/datafile.h"

namespace kobr {

struct Machine;

// The data-file selection: drive prompt, listing, choose/create/rename/KILL, and the load.
// keyCode 13 when a file was chosen (and its load attempted), 27 when left without one.
void selectDataFile(Machine& m, Transactions& trc, int& keyCode, std::string& previousDrive,
                    std::string& dataDrive, std::string& dataName);

}  // namespace kobr
