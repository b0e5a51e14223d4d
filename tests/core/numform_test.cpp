#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/numform.h"
#include "core/strings.h"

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
      {"######.##", 0.005, "     0.01"},  // 0.005 is stored a little above the half
      {"######.##", 1.005, "     1.00"},  // ... 1.005 a little below
      {"######.##", 0.125, "     0.12"},  // an exact half goes to the even neighbour
      {"######.##", 0.375, "     0.38"},
      {"######.##", 2.999, "     3.00"},
      {"######.##", 999999.996, "%1000000.00"},  // rounding up can overflow
      // negative values: the minus sign just left of the first digit
      {"######.##", -12.5, "   -12.50"},
      {"######.##", -0.25, "    -0.25"},
      {"######.##", -0.001, "     0.00"},  // rounds to zero: no sign
      {"######.##", -99999.99, "-99999.99"},
      {"######.##", -999999.99, "%-999999.99"},
      {"#.##", -0.5, "-.50"},  // the leading zero gives way to the sign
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
      {"##", 2.5, " 2"},  // whole numbers: halves to even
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

// formatPicture (and a NumberPicture) lays out most numbers without printf; it must give the
// bytes printf's way gives, for every picture and value, most of all at the halves, where
// rounding decides.
TEST(FormatPicture, QuickWayGivesTheBytesOfTheGeneralWay) {
  const std::vector<std::string> pictures = {
      "######.##",
      " #,###,###.##",
      "###,###.##",
      "#,###,###.##",
      "########",
      "##",
      "#",
      "#.##",
      ".##",
      "##.",
      "#.",
      "/##",
      " #### ",
      "$######.##",
      "######.## ",
      "#,###",
      "#,",
      "###,",
      "#.#",
      "#.###",
      "#.####",
      "##.######",
      "#,###.#########",
      "#.###################",   // 19 places
      "#.####################",  // 20: beyond the quick way
      "#,###,###,###,###,###,###,###.##",
      std::string(30, '#') + ".##",
      std::string(130, '#'),
      std::string(120, ' ') + "######.##",
      "TOTAL = ######.## END",
      ",##.##",
      "A.#B",
  };
  std::vector<double> values = {
      0.0,
      -0.0,
      0.5,
      1.5,
      2.5,
      -2.5,
      0.125,
      0.375,
      0.005,
      1.005,
      999999.995,
      999999.996,
      99.995,
      0.045,
      1e15,
      9007199254740992.0,
      9007199254740993.0,
      9223372036854774784.0,
      9223372036854775808.0,
      18446744073709551616.0,
      1e19,
      1e20,
      1.8e19,
      1.8446744073709552e17,
      5e-324,
      2.2250738585072014e-308,
      1e-300,
      0.49999999999999994,
      0.5000000000000001,
      std::numeric_limits<double>::max(),
      std::numeric_limits<double>::infinity(),
      -std::numeric_limits<double>::infinity(),
      std::numeric_limits<double>::quiet_NaN(),
  };
  std::mt19937_64 rng(17);
  const auto below = [&rng](uint64_t n) { return std::uniform_int_distribution<uint64_t>(0, n - 1)(rng); };
  for (int i = 0; i < 1500; ++i) {
    const double sign = below(2) ? -1.0 : 1.0;
    values.push_back(sign * static_cast<double>(below(100000000000ull)) / 100.0);  // cents
    values.push_back(sign * static_cast<double>(below(1u << 30)) /
                     std::ldexp(1.0, static_cast<int>(below(12))));  // binary halves
    values.push_back(sign * (static_cast<double>(below(100000000ull)) + 0.5) /
                     std::pow(10.0, static_cast<double>(below(8))));  // near halves
    values.push_back(sign * std::pow(10.0, std::uniform_real_distribution<double>(-25, 25)(rng)));
    uint64_t bits = rng();
    double any = 0;
    std::memcpy(&any, &bits, sizeof any);
    values.push_back(any);
    values.push_back(sign * static_cast<double>(rng() >> below(64)));  // whole numbers of any size
  }
  for (const std::string& p : pictures) {
    const NumberPicture picture(p);
    for (double v : values) {
      const std::string want = formatPictureGeneral(p, v);
      ASSERT_EQ(formatPicture(p, v), want) << '"' << p << "\" " << std::hexfloat << v;
      ASSERT_EQ(picture.format(v), want) << '"' << p << "\" " << std::hexfloat << v;
    }
  }
}

// The program rounds to whole numbers without the maths library: bit for bit what nearbyint
// gives in the default rounding mode, the sign of a zero too.
TEST(NearestEven, GivesWhatNearbyintGives) {
  std::vector<double> values = {
      0.0,
      -0.0,
      0.3,
      -0.3,
      0.5,
      -0.5,
      1.5,
      -1.5,
      2.5,
      -2.5,
      3.5,
      0.49999999999999994,
      -0.49999999999999994,
      4503599627370495.5,
      -4503599627370495.5,
      4503599627370496.0,
      4503599627370497.0,
      9007199254740993.0,
      1e300,
      -1e300,
      5e-324,
      -5e-324,
      1075999.98,
      2151999.5 / 50.0,
      std::numeric_limits<double>::infinity(),
      -std::numeric_limits<double>::infinity(),
  };
  std::mt19937_64 rng(52);
  for (int i = 0; i < 20000; ++i) {
    values.push_back(std::uniform_real_distribution<double>(-1e6, 1e6)(rng));
    values.push_back(static_cast<double>(static_cast<int64_t>(rng() >> 20)) / 2.0 * (i % 2 ? 1 : -1));  // halves
    values.push_back(std::ldexp(std::uniform_real_distribution<double>(-1, 1)(rng), static_cast<int>(rng() % 70)));
  }
  const auto bits = [](double v) {
    uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
  };
  for (const double v : values) ASSERT_EQ(bits(nearestEven(v)), bits(std::nearbyint(v))) << std::hexfloat << v;
  EXPECT_TRUE(std::isnan(nearestEven(std::numeric_limits<double>::quiet_NaN())));
}

}  // namespace
}  // namespace kobr
