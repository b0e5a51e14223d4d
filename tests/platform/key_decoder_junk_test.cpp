// Findings of the key-decoder fuzz target, kept as cases (run under UBSan in CI).
#include <gtest/gtest.h>

#include <string>

#include "platform/keys.h"

namespace kobr {
namespace {

TEST(KeyDecoderJunk, LongDigitRunsInSequencesAreDecidedWithoutOverflow) {
  for (const std::string& seq : {std::string("\x1bO") + std::string(40, '9') + "P",
                                 std::string("\x1b[") + std::string(40, '9') + ";" + std::string(40, '7') + "~"}) {
    KeyDecoder d;
    d.feed(seq + "x", 0);
    int keys = 0;
    bool sawX = false;
    while (auto k = d.next(KeyDecoder::kEscTimeoutMs + 1)) {
      ++keys;
      sawX = sawX || (k->ch == 'x');
    }
    EXPECT_TRUE(sawX) << "the key after the junk is still read";
    EXPECT_TRUE(d.empty());
  }
}

}  // namespace
}  // namespace kobr
