#include "core/machine.h"

namespace kobr {

ColourScheme colourSchemeFor(bool colorDisplay) {
  //                      prompt field accent frame fieldBg text mark
  if (colorDisplay) return {14, 7, 3, 4, 1, 2, 14};
  return {7, 0, 7, 15, 7, 7, 9};
}

}  // namespace kobr
