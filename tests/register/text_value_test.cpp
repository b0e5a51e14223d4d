/*
 * Checks through one table that textValue reads a number from the start of a text and gives 0 when
 * there is none.
 */
#include <gtest/gtest.h>

#include "register/register_state.h"

namespace kobr {
namespace {

TEST(TextValue, ReadsTheLeadingNumber) {
  struct Case {
    const char* text;
    double value;
  };
  // Blanks are skipped even between digits, and D marks an exponent as E does; an exponent without
  // digits is ignored.
  const Case cases[] = {
      {"1225", 1225},
      {"  12", 12},
      {"1 2", 12},
      {"-5", -5},
      {"+7", 7},
      {"123.45", 123.45},
      {"   123.45", 123.45},
      {".5", 0.5},
      {"12.5x", 12.5},
      {"1042SIT", 1042},
      {"1e3", 1000},
      {"1D2", 100},
      {"1E", 1},
      {"DEPOSIT", 0},
      {"", 0},
      {"-", 0},
      {"x1", 0},
      {"         ", 0},
      {"9E99", 9e99},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(textValue(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace kobr
