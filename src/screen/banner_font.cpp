#include "screen/screen.h"

namespace kobr {
// Placeholder: the real patterns are drawn in a later change.
const uint8_t kBannerFont[128][8] = {};
}  // namespace kobr
