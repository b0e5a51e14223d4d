#include <gtest/gtest.h>

#include "platform/console.h"

namespace kobr {
namespace {

TEST(KeyScript, NamesAndPlainCharacters) {
  const auto keys = parseKeyScript("a<Enter><F1><A-C><lt>");
  ASSERT_EQ(keys.size(), 5u);
  EXPECT_EQ(keys[0], (DosKey{'a', 0}));
  EXPECT_EQ(keys[1].ch, 13);
  EXPECT_EQ(keys[2], (DosKey{0, 59}));
  EXPECT_EQ(keys[3], (DosKey{0, 46}));
  EXPECT_EQ(keys[4].ch, '<');
  EXPECT_THROW(parseKeyScript("<Nope>"), std::invalid_argument);
}

}  // namespace
}  // namespace kobr
