#pragma once
#include <cstdint>
#include <functional>

#include "screen/screen.h"

namespace kobr {

// The byte count of a load or rewrite as the screens show it while it runs: a plain number at
// row 25, column 1.
inline std::function<void(int32_t)> bytesAtRow25(Screen& scr) {
  return [&scr](int32_t bytes) {
    scr.locate(25, 1);
    scr.printNumber(static_cast<long long>(bytes));
  };
}

}  // namespace kobr
