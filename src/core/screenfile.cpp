// FIL2SCR: one image of a screen-image file.
#include "core/screenfile.h"

namespace kobr {

void loadScreenFile(Dos& dos, const std::string& fileName, ScreenImage& target, int imageNumber, int& error) {
  constexpr int kImageBytes = kRows * kCols * 2;
  int handle = 0;
  error = 0;
  dos.dosOpen(fileName, 0, 2, handle, error);  // read, deny others write
  if (error != 0) return;
  dos.dosSeek(handle, static_cast<int64_t>(imageNumber - 1) * kImageBytes);
  int32_t done = 0;
  ScreenImage image{};
  dos.dosRead(handle, image.data(), kImageBytes, done, error);
  dos.dosClose(handle);
  // A short file leaves the target as it was rather than half overwritten.
  if (error == 0) target = image;
}

}  // namespace kobr
