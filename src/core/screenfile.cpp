// FIL2SCR: one image of a screen-image file.
#include "core/screenfile.h"

namespace kobr {

int loadScreenFile(Dos& dos, const std::string& fileName, ScreenImage& target, int imageNumber) {
  constexpr int kImageBytes = kRows * kCols * 2;
  int handle = 0;
  if (const int error = dos.dosOpen(fileName, 0, 2, handle)) return error;  // read, deny others write
  // A number below 1 seeks nowhere, so the first image is read.
  (void)dos.dosSeek(handle, static_cast<int64_t>(imageNumber - 1) * kImageBytes);
  int32_t done = 0;
  ScreenImage image{};
  const int error = dos.dosRead(handle, image.data(), kImageBytes, done);
  dos.dosClose(handle);
  // A short file leaves the target as it was rather than half overwritten.
  if (error == 0) target = image;
  return error;
}

}  // namespace kobr
