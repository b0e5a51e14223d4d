/*
 * Trims and pads text, reads typed numbers and writes dates as text. The copying trim and the
 * string form of the date each wrap a variant that makes no string of its own. A typed whole
 * number goes through the same reader as a decimal one and is rounded afterwards.
 */
#include "core/strings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace kobr {

std::string upper(std::string s) {
  for (char& c : s) c = upper(c);
  return s;
}

std::string_view trimRightView(std::string_view s, std::string_view drop) {
  if (drop.size() == 1) {  // the usual blanks: a plain loop, not a search for each character
    size_t e = s.size();
    while (e > 0 && s[e - 1] == drop[0]) --e;
    return s.substr(0, e);
  }
  const size_t e = s.find_last_not_of(drop);
  // Text made up only of dropped characters finds no position and gives an empty view.
  return s.substr(0, e == std::string_view::npos ? 0 : e + 1);
}

std::string trimRight(std::string_view s, std::string_view drop) { return std::string(trimRightView(s, drop)); }

std::string padRight(std::string s, size_t width) {
  // The test matters because resize would cut a longer text.
  if (s.size() < width) s.resize(width, ' ');
  return s;
}

std::string padLeft(std::string s, size_t width) {
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

double typedNumber(std::string_view text, TypedNumber reading) {
  std::string s;
  if (reading == TypedNumber::WholeText) {
    // "1 234" becomes 1234 here, while the Leading reading stops at the blank and gives 1.
    for (char c : text)
      if (c != ' ' && c != '\t') s += c;
  } else {
    const size_t first = text.find_first_not_of(' ');
    if (first != std::string_view::npos) s = text.substr(first);
  }
  size_t i = 0;
  std::string num;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) num += s[i++];
  bool digits = false;
  while (i < s.size() && isDigit(s[i])) num += s[i++], digits = true;
  if (i < s.size() && s[i] == '.') {
    num += s[i++];
    while (i < s.size() && isDigit(s[i])) num += s[i++], digits = true;
  }
  // A lone sign or point, such as "-.", ends here as 0.
  if (!digits) return 0;
  if (reading == TypedNumber::WholeText && i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    std::string ex = "e";
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ex += s[j++];
    bool exDigits = false;
    while (j < s.size() && isDigit(s[j])) ex += s[j++], exDigits = true;
    // An exponent without digits is ignored, so "12E" is 12; "1.5D3" is rebuilt as "1.5e3", since
    // strtod takes no D, and gives 1500.
    if (exDigits) num += ex;
  }
  return std::strtod(num.c_str(), nullptr);
}

long long typedWholeNumber(std::string_view text, TypedNumber reading) {
  const double r = nearestEven(typedNumber(text, reading));  // to nearest, a half to even
  constexpr double kLimit = 9.0e15;
  // Clamping comes before the cast, which is undefined for a double outside the range of long
  // long.
  return static_cast<long long>(std::clamp(r, -kLimit, kLimit));
}

char* putDateText(char* out, int date, int year) {
  const MonthDay md = monthDayOf(date);
  // Eleven characters hold any 32-bit int with its sign, so the conversion cannot run out of room.
  // No terminating zero is written.
  char* p = std::to_chars(out, out + 11, md.month).ptr;
  *p++ = '/';
  p = std::to_chars(p, p + 11, md.day).ptr;
  *p++ = '/';
  return std::to_chars(p, p + 11, year).ptr;
}

std::string dateText(int date, int year) {
  char buf[kMaxDateText];
  return std::string(buf, putDateText(buf, date, year));
}

}  // namespace kobr
