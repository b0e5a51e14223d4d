#pragma once

namespace kobr {

struct Machine;

// The orderly stop: the stop message, then the program ends. Never returns.
[[noreturn]] void COMPSTOP(Machine& m, int firstColor, int secondColor);

}  // namespace kobr
