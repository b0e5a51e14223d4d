#include "core/numform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace kobr {

namespace {

using Field = NumberPicture::Field;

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

// ------------------------------------------------------------------ the general way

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
  std::string out = "%";
  if (!std::isfinite(number)) return out.append(std::isnan(number) ? "NAN" : "INF");
  // %.*f rounds the exact binary value, halves to even, and never loses integer digits.
  char buf[512];
  const double mag = std::fabs(number);
  std::snprintf(buf, sizeof buf, "%.*f", f.decimals < 100 ? f.decimals : 100, mag);  // fits: 309 + 1 + 100
  const std::string text = buf;
  const size_t point = text.find('.');
  std::string intDigits = text.substr(0, point);
  const std::string frac = point == std::string::npos ? "" : text.substr(point + 1);
  bool allZero = true;
  for (char c : text)
    if (c >= '1' && c <= '9') allZero = false;
  const bool negative = number < 0 && !allZero;  // no "-0.00"
  if (f.separators) intDigits = groupThousands(intDigits);
  std::string tail;
  if (f.hasPoint) tail.append(".").append(frac);

  const int places = f.intPlaces;
  std::string left = negative ? "-" : "";
  left += intDigits;
  if (static_cast<int>(left.size()) > places && intDigits == "0") {
    left.resize(negative ? 1 : 0);  // a lone leading zero gives way before the number overflows
  }
  if (static_cast<int>(left.size()) > places) return out.append(negative ? "-" : "").append(intDigits).append(tail);
  return std::string(static_cast<size_t>(places) - left.size(), ' ') + left + tail;
}

std::string generalLayout(std::string_view picture, const Field& f, double number) {
  std::string out;
  if (f.begin == std::string_view::npos) {
    out = std::string(picture);
  } else {
    out = std::string(picture.substr(0, f.begin));
    out += formatField(f, number);
    out += picture.substr(f.end);
  }
  if (out.size() > kMaxPictureText) out.resize(kMaxPictureText);
  return out;
}

// ------------------------------------------------------------------ the quick way
// Amounts and check numbers are laid out hundreds of thousands of times in a report: most of
// them take whole-number arithmetic on the double's exact binary value instead of printf,
// into a buffer of the result's size, with the same bytes as the general way.

__extension__ typedef unsigned __int128 Wide;

constexpr int kMaxQuickDecimals = 19;  // 10^19 is the largest power of ten in 64 bits
constexpr uint64_t kPow10[kMaxQuickDecimals + 1] = {
    1ull,
    10ull,
    100ull,
    1000ull,
    10000ull,
    100000ull,
    1000000ull,
    10000000ull,
    100000000ull,
    1000000000ull,
    10000000000ull,
    100000000000ull,
    1000000000000ull,
    10000000000000ull,
    100000000000000ull,
    1000000000000000ull,
    10000000000000000ull,
    100000000000000000ull,
    1000000000000000000ull,
    10000000000000000000ull,
};

constexpr double kPow10Double[kMaxQuickDecimals + 1] = {
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19,
};  // each exact

// mag (finite, 0 <= mag < 2^63) times 10^decimals, rounded to a whole number as %.*f rounds:
// from the exact binary value, an exact half to the even neighbour. False when the result
// needs more than 64 bits.
bool scaledWhole(double mag, int decimals, uint64_t& result) {
  // Most numbers: the product as a double, below 2^52. The exact product and its rounded
  // double lie on the same side of every half (a half is a double there), so they round
  // alike, unless the double is a half itself; only then is the exact value needed.
  const double product = mag * kPow10Double[decimals];
  if (product < 0x1p52) {
    const double whole = (product + 0x1p52) - 0x1p52;  // to the nearest, a half to even
    if (whole - product != 0.5 && product - whole != 0.5) {
      result = static_cast<uint64_t>(whole);
      return true;
    }
  }
  uint64_t bits = 0;
  std::memcpy(&bits, &mag, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
  int exponent = -1074;  // mag = mantissa x 2^exponent
  if (biased != 0) {
    mantissa |= uint64_t{1} << 52;
    exponent = biased - 1075;
  }
  const uint64_t scale = kPow10[decimals];
  if (exponent >= 0) {  // a whole number already (below 2^63)
    const Wide v = static_cast<Wide>(mantissa << exponent) * scale;
    if (v >> 64) return false;
    result = static_cast<uint64_t>(v);
    return true;
  }
  const int shift = -exponent;
  const Wide n = static_cast<Wide>(mantissa) * scale;  // below 2^53 x 2^64 = 2^117
  if (shift >= 118) {                                  // below a half
    result = 0;
    return true;
  }
  Wide whole = n >> shift;
  const Wide rest = n - (whole << shift);
  const Wide half = Wide{1} << (shift - 1);
  if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
  if (whole >> 64) return false;
  result = static_cast<uint64_t>(whole);
  return true;
}

// The picture laid out the quick way into out (room for kMaxPictureText); its length, or 0 (and
// then the general way is taken) when the number, the picture or the result is beyond it.
// The field is composed from its right end: decimals, point, digits with separators, sign.
size_t quickLayout(std::string_view picture, const Field& f, double number, char* out) {
  if (!std::isfinite(number) || f.decimals > kMaxQuickDecimals) return 0;
  const double mag = std::fabs(number);
  uint64_t q = 0;
  if (!(mag < 9223372036854775808.0) || !scaledWhole(mag, f.decimals, q)) return 0;
  // Two places (amounts) and none (check numbers) divide by a constant.
  const uint64_t scale = f.decimals == 2 ? 100 : f.decimals == 0 ? 1 : kPow10[f.decimals];
  const uint64_t whole = f.decimals == 2 ? q / 100 : f.decimals == 0 ? q : q / scale;
  uint64_t frac = q - whole * scale;

  constexpr size_t kRoom = 2 + 26 + 1 + kMaxQuickDecimals;  // "%-", 20 digits and 6 separators, point, decimals
  char field[kRoom];
  char* const end = field + kRoom;
  char* p = end;
  if (f.hasPoint) {
    for (int k = 0; k < f.decimals; ++k) {
      *--p = static_cast<char>('0' + frac % 10);
      frac /= 10;
    }
    *--p = '.';
  }
  char* const tail = p;
  uint64_t w = whole;
  for (int count = 0;; ++count) {
    if (f.separators && count > 0 && count % 3 == 0) *--p = ',';
    *--p = static_cast<char>('0' + w % 10);
    w /= 10;
    if (w == 0) break;
  }

  const bool negative = number < 0 && q != 0;  // no "-0.00"
  const size_t places = static_cast<size_t>(f.intPlaces);
  size_t leftLen = (negative ? 1 : 0) + static_cast<size_t>(tail - p);
  size_t blanks = 0;
  const bool zeroGivesWay = leftLen > places && whole == 0;  // a lone leading zero gives way before the number overflows
  if (zeroGivesWay) leftLen = negative ? 1 : 0;
  if (leftLen > places) {  // shown whole, its zero too
    if (negative) *--p = '-';
    *--p = '%';
  } else {
    if (zeroGivesWay) p = tail;
    if (negative) *--p = '-';
    blanks = places - leftLen;
  }

  const std::string_view before = picture.substr(0, f.begin), after = picture.substr(f.end);
  const auto fieldLen = static_cast<size_t>(end - p);
  if (before.size() + blanks + fieldLen + after.size() > kMaxPictureText) return 0;
  char* o = out;
  if (!before.empty()) o = std::copy(before.begin(), before.end(), o);
  o = std::fill_n(o, blanks, ' ');
  o = std::copy(p, end, o);
  if (!after.empty()) o = std::copy(after.begin(), after.end(), o);
  return static_cast<size_t>(o - out);
}

}  // namespace

namespace {

// Into out (room for kMaxPictureText): its length.
size_t layoutInto(std::string_view picture, const Field& f, double number, char* out) {
  if (f.begin == std::string_view::npos) {
    const std::string_view text = picture.substr(0, kMaxPictureText);
    std::copy(text.begin(), text.end(), out);
    return text.size();
  }
  if (const size_t n = quickLayout(picture, f, number, out)) return n;
  const std::string text = generalLayout(picture, f, number);
  std::copy(text.begin(), text.end(), out);
  return text.size();
}

std::string layout(std::string_view picture, const Field& f, double number) {
  char out[kMaxPictureText];
  return std::string(out, layoutInto(picture, f, number, out));
}

bool printableText(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 32; });
}

}  // namespace

std::string formatPicture(std::string_view picture, double number) { return layout(picture, findField(picture), number); }

NumberPicture::NumberPicture(std::string_view picture) : picture_(picture), field_(findField(picture)) {
  // Digits, separators, point, sign, "%" and the words of INF and NAN are all printable: only
  // the picture's own text may hold a control byte.
  printable_ = printableText(picture_);
}

std::string NumberPicture::format(double number) const { return layout(picture_, field_, number); }

size_t NumberPicture::formatInto(char* out, double number) const { return layoutInto(picture_, field_, number, out); }

std::string formatPictureGeneral(std::string_view picture, double number) {
  return generalLayout(picture, findField(picture), number);
}

}  // namespace kobr
