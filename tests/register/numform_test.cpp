#include <gtest/gtest.h>

#include "register/numform.h"

namespace kobr {
namespace {

struct PictureCase {
  const char* picture;
  double number;
  const char* expected;
};

TEST(FormatPicture, Table) {
  const PictureCase cases[] = {
      // the register's amount column: nine places, right-aligned
      {"######.##", 123.45, "   123.45"},
      {"######.##", 0, "     0.00"},
      {"######.##", 0.5, "     0.50"},
      {"######.##", 999999.99, "999999.99"},
      {"######.##", 10, "    10.00"},
      // rounding to the places after the point
      {"######.##", 0.005, "     0.01"},    // 0.005 is stored a little above the half
      {"######.##", 1.005, "     1.00"},    // ... 1.005 a little below
      {"######.##", 0.125, "     0.12"},    // an exact half goes to the even neighbour
      {"######.##", 0.375, "     0.38"},
      {"######.##", 2.999, "     3.00"},
      {"######.##", 999999.996, "%1000000.00"},  // rounding up can overflow
      // negative values: the minus sign just left of the first digit
      {"######.##", -12.5, "   -12.50"},
      {"######.##", -0.25, "    -0.25"},
      {"######.##", -0.001, "     0.00"},   // rounds to zero: no sign
      {"######.##", -99999.99, "-99999.99"},
      {"######.##", -999999.99, "%-999999.99"},
      {"#.##", -0.5, "-.50"},               // the leading zero gives way to the sign
      // overflow: the whole number with "%" in front
      {"######.##", 1234567.89, "%1234567.89"},
      {"########", 123456789, "%123456789"},
      {"########", 12345678, "12345678"},
      {"########", 1042, "    1042"},
      // literal characters around the field
      {" ######.## ", 123.45, "    123.45 "},
      {" ######.## ", -5, "     -5.00 "},
      {" ######.## ", 1234567.89, " %1234567.89 "},
      {"######.## ", 7.1, "     7.10 "},
      {"$######.##", 3, "$     3.00"},
      {"/##", 5, "/ 5"},
      {"/##", 90, "/90"},
      {"##", 1, " 1"},
      {"##", 12, "12"},
      {"##", 2.5, " 2"},                    // whole numbers: halves to even
      {"##", 3.5, " 4"},
      {"##", 123, "%123"},
      {" #### ", 17, "   17 "},
      // thousands separators: a comma counts as a place
      {"###,###.##", 123456.78, "123,456.78"},
      {"###,###.##", 1234.5, "  1,234.50"},
      {"###,###.##", 999.99, "    999.99"},
      {"###,###.##", -1234.5, " -1,234.50"},
      {"###,###.##", 1234567, "%1,234,567.00"},
      {"#,###,###.##", 1234567.89, "1,234,567.89"},
      {"#,###,###.##", 1000, "    1,000.00"},
      {"#,###,###.##", -1234567.89, "%-1,234,567.89"},
      {" #,###,###.##", 12345.6, "    12,345.60"},
      {" #,###,###.##", 0, "         0.00"},
      // no digit places: the picture as it stands
      {"TOTAL", 5, "TOTAL"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(formatPicture(c.picture, c.number), c.expected) << '"' << c.picture << "\" " << c.number;
}

TEST(FormatPicture, ResultIsAtMost127Characters) {
  EXPECT_EQ(formatPicture("######.##", 1e130).size(), 127u);
  EXPECT_EQ(formatPicture(std::string(200, ' ') + "#", 1).size(), 127u);
}

}  // namespace
}  // namespace kobr
