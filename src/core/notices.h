#pragma once

namespace kobr {

struct Machine;

// "FILE HAS NOT BEEN LOADED" for two seconds, then a cleared screen.
void showNotLoaded(Machine& m);

}  // namespace kobr
