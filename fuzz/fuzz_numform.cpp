// Number pictures: any picture and any double (NaN, infinities, huge) give a bounded text, the
// same bytes the general (printf) way gives.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/numform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  double value;
  std::memcpy(&value, data, 8);
  const std::string picture(reinterpret_cast<const char*>(data + 8), size - 8);
  const std::string out = kobr::formatPicture(picture, value);
  if (out.size() > 127) std::abort();
  if (out != kobr::formatPictureGeneral(picture, value)) std::abort();
  return 0;
}
