#pragma once
#include <string>

#include "dosio/dos.h"

namespace kobr {

// FIL2SCR: image `imageNumber` (from 1) of a screen-image file into `target`.
void loadScreenFile(Dos& dos, const std::string& fileName, ScreenImage& target, int imageNumber, int& error);

}  // namespace kobr
