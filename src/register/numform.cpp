#include "register/numform.h"

#include <cmath>
#include <cstdio>

namespace kobr {

namespace {

constexpr size_t kMaxResult = 127;

// Where the digit places of a picture lie.
struct Field {
  size_t begin = std::string_view::npos;  // first character of the field
  size_t end = 0;                          // one past its last character
  int intPlaces = 0;                       // places left of the point, commas included
  int decimals = 0;                        // "#" after the point
  bool hasPoint = false;
  bool separators = false;
};

Field findField(std::string_view pic) {
  Field f;
  for (size_t i = 0; i < pic.size(); ++i) {
    if (pic[i] == '#' || (pic[i] == '.' && i + 1 < pic.size() && pic[i + 1] == '#')) {
      f.begin = i;
      break;
    }
  }
  if (f.begin == std::string_view::npos) return f;
  size_t i = f.begin;
  for (; i < pic.size(); ++i) {
    const char c = pic[i];
    if (!f.hasPoint && c == '#') {
      ++f.intPlaces;
    } else if (!f.hasPoint && c == ',') {
      ++f.intPlaces;
      f.separators = true;
    } else if (!f.hasPoint && c == '.') {
      f.hasPoint = true;
    } else if (f.hasPoint && c == '#') {
      ++f.decimals;
    } else {
      break;
    }
  }
  // A comma that closes the run is not followed by a digit place: it stays a literal.
  while (i > f.begin && pic[i - 1] == ',' && !f.hasPoint) {
    --i;
    --f.intPlaces;
  }
  f.end = i;
  return f;
}

std::string groupThousands(const std::string& digits) {
  std::string out;
  const size_t n = digits.size();
  for (size_t k = 0; k < n; ++k) {
    if (k > 0 && (n - k) % 3 == 0) out += ',';
    out += digits[k];
  }
  return out;
}

// The number laid out in the field's places, or "%" and the whole number when it does not fit.
std::string formatField(const Field& f, double number) {
  if (!std::isfinite(number)) return "%" + std::string(std::isnan(number) ? "NAN" : "INF");
  // %.*f rounds the exact binary value, halves to even, and never loses integer digits.
  char buf[512];
  const double mag = std::fabs(number);
  std::string text;
  std::snprintf(buf, sizeof buf, "%.*f", f.decimals < 100 ? f.decimals : 100, mag);  // fits: 309 + 1 + 100
  text = buf;
  const size_t point = text.find('.');
  std::string intDigits = text.substr(0, point);
  const std::string frac = point == std::string::npos ? "" : text.substr(point + 1);
  bool allZero = true;
  for (char c : text)
    if (c >= '1' && c <= '9') allZero = false;
  const bool negative = number < 0 && !allZero;  // no "-0.00"
  if (f.separators) intDigits = groupThousands(intDigits);
  std::string tail = f.hasPoint ? "." + frac : "";

  const int places = f.intPlaces;
  std::string left = (negative ? "-" : "") + intDigits;
  if (static_cast<int>(left.size()) > places && intDigits == "0") {
    left = negative ? "-" : "";  // a lone leading zero gives way before the number overflows
  }
  if (static_cast<int>(left.size()) > places) return std::string("%") + (negative ? "-" : "") + intDigits + tail;
  return std::string(static_cast<size_t>(places) - left.size(), ' ') + left + tail;
}

}  // namespace

std::string formatPicture(std::string_view picture, double number) {
  const Field f = findField(picture);
  std::string out;
  if (f.begin == std::string_view::npos) {
    out = std::string(picture);
  } else {
    out = std::string(picture.substr(0, f.begin));
    out += formatField(f, number);
    out += picture.substr(f.end);
  }
  if (out.size() > kMaxResult) out.resize(kMaxResult);
  return out;
}

}  // namespace kobr
