#pragma once
// The small text helpers every module uses: one upper case, one trim, one typed-number
// reader and one date text.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace kobr {

// --- letters ---

// Upper case for the ASCII letters only: the code page 437 letters above 127 stay as they are.
constexpr char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr uint8_t upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c; }
std::string upper(std::string s);

// The text without its trailing blanks (or without the trailing characters listed in `drop`).
std::string trimRight(std::string_view s, std::string_view drop = " ");
// The same as a view into s.
std::string_view trimRightView(std::string_view s, std::string_view drop = " ");
// Blanks added up to `width` characters; a longer text stays as it is.
std::string padRight(std::string s, size_t width);
// Blanks put before it up to `width` characters; a longer text stays as it is.
std::string padLeft(std::string s, size_t width);

// --- numbers ---

// The nearest whole number, a half to the even neighbour, as a double (what nearbyint gives in
// the default rounding mode; a number too large to have a fraction, an infinity or a NaN
// comes back as it is). Done here rather than by the maths library, which the program then
// need not load at all.
inline double nearestEven(double x) {
  if (!(x < 0x1p52 && x > -0x1p52)) return x;
  const double big = x < 0 ? -0x1p52 : 0x1p52;
  return std::copysign((x + big) - big, x);  // the addition rounds away the fraction; -0.3 gives -0
}

// The same as an int (for a column or a count that is surely in range).
inline int roundHalfEven(double x) { return static_cast<int>(nearestEven(x)); }

enum class TypedNumber {
  Leading,    // the number the text begins with: leading blanks, a sign, digits, a point, decimals
  WholeText,  // as Leading, but blanks and tabs anywhere are passed over and an exponent
              // (E or D, a sign, digits) may follow: the entry line's reading
};
// The value of a typed text; 0 when there is no digit where the number should be.
double typedNumber(std::string_view text, TypedNumber reading = TypedNumber::Leading);
// The same taken to a whole number, a half to the even neighbour, and kept within +-9e15.
long long typedWholeNumber(std::string_view text, TypedNumber reading = TypedNumber::Leading);

// --- dates ---

// A date is month * 100 + day. The month is date / 100 rounded down and the day what is left,
// so the day is always 0 .. 99 and month * 100 + day gives the date back, negative ones too.
struct MonthDay {
  int month;
  int day;
};
constexpr MonthDay monthDayOf(int date) {
  const int month = date >= 0 ? date / 100 : -((-date + 99) / 100);
  return {month, date - 100 * month};
}
// month "/" day "/" year, numbers without leading zeros: 1225 of year 88 is "12/25/88".
std::string dateText(int date, int year);
// The same text written into out, which has room for kMaxDateText: its end. Every byte is
// printable. (A report writes one into every line it lists.)
constexpr size_t kMaxDateText = 3 * 11 + 2;
char* putDateText(char* out, int date, int year);

}  // namespace kobr
