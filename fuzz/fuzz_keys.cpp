// Key decoder: any terminal bytes, fed in any pieces at any times, give keys and never hang
// on an unfinished sequence once its time is up.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/keys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kobr::KeyDecoder d;
  uint64_t now = 1000;
  size_t i = 0;
  size_t keys = 0;
  while (i < size) {
    // The first byte of each piece is its length and the time step before it.
    const size_t len = 1 + data[i] % 8;
    now += data[i] >> 4;
    ++i;
    const size_t n = len < size - i ? len : size - i;
    d.feed(std::string_view(reinterpret_cast<const char*>(data + i), n), now);
    i += n;
    while (d.next(now)) ++keys;
  }
  // After the timeout everything fed must be decided.
  now += kobr::KeyDecoder::kEscTimeoutMs + 1;
  while (d.next(now)) ++keys;
  if (!d.empty() || d.timeoutMs(now) != -1) std::abort();
  if (keys > size) std::abort();  // every key takes at least one byte
  return 0;
}
