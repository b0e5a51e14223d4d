// Stand-in for NUMFORM's formatPicture while it is not in the tree (weak, so the real one wins).
#include "report/picture.h"

#ifdef KOBR_REPORT_PICTURE_STANDIN
#include <cmath>
#include <cstdio>

namespace kobr {

// The field runs from the first to the last of the marks # , and . while the text around it is
// copied. "$##,###.##" with 1234.5 has 6 places before the point and 2 after, and gives "$
// 1,234.50".
__attribute__((weak)) std::string formatPicture(double value, const std::string& picture) {
  const size_t first = picture.find_first_of("#,.");
  if (first == std::string::npos) return picture;
  const size_t last = picture.find_last_of("#,.");
  const std::string field = picture.substr(first, last - first + 1);
  const size_t point = field.find('.');
  const std::string left = field.substr(0, point);
  const int decimals = point == std::string::npos ? 0 : static_cast<int>(field.size() - point - 1);
  const bool commas = left.find(',') != std::string::npos;
  const int width = static_cast<int>(left.size());

  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(value));
  std::string digits = buf;
  std::string frac;
  if (const size_t p = digits.find('.'); p != std::string::npos) {
    frac = digits.substr(p);
    digits.resize(p);
  }
  if (commas)
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), ",");
  // A value that rounds to zero gets no minus: -0.001 with two decimals prints as 0.00.
  const bool negative = value < 0 && std::stod(std::string(buf)) != 0;
  if (digits == "0" && width == 0) digits.clear();
  if (negative) digits.insert(0, "-");
  std::string out;
  // The minus counts as a place: -12 in "##" needs three, so the whole number is printed behind a
  // % and the field grows.
  if (static_cast<int>(digits.size()) > width) out = "%" + digits + frac;
  else out = std::string(static_cast<size_t>(width) - digits.size(), ' ') + digits + frac;
  return picture.substr(0, first) + out + picture.substr(last + 1);
}

}  // namespace kobr
#endif
