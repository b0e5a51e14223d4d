#pragma once
#include <string>

#include "dosio/dos.h"

namespace kobr {

// FIL2SCR: image `imageNumber` (from 1) of a screen-image file into `target`. Returns 0, -1
// (the file ends before the image does) or the DOS code.
[[nodiscard]] int loadScreenFile(Dos& dos, const std::string& fileName, ScreenImage& target, int imageNumber);

}  // namespace kobr
