#include "datafile/fileselect.h"

#include "shell/machine.h"

namespace kobr {

void selectDataFile(Machine&, Transactions&, int& keyCode, std::string&, std::string&, std::string&) {
  keyCode = 27;  // not built yet
}

}  // namespace kobr
