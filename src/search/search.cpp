#include "search/search.h"

#include "shell/machine.h"

namespace kobr {

void runSearchMenu(Machine&, const SearchData&, int&) {}  // not built yet

}  // namespace kobr
