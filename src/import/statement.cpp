/*
 * Tells the format of a file and turns the raw texts of a statement into checked values: money,
 * dates, payee names and check numbers. The functions keep no state between calls, and parseMoney
 * and checkNumberOf both start from trimmed. Money is built as whole cents in an integer, so
 * nothing is rounded. Bad input comes back as a false result or a flag, which the caller has to
 * look at.
 */
#include "import/statement.h"

#include <cctype>

#include "platform/cp437.h"

namespace kobr::import {

const char* formatName(Format f) {
  switch (f) {
    case Format::Ofx: return "OFX";
    case Format::Qif: return "QIF";
    case Format::Csv: return "CSV";
  }
  return "?";
}

std::string trimmed(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

namespace {
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(s[i])) != std::toupper(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}
}  // namespace

// Looks past a byte order mark and blanks at the start of the content. What is neither OFX nor QIF
// is called CSV, even an empty file.
Format guessFormat(std::string_view content) {
  size_t i = 0;
  if (content.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
  while (i < content.size() && std::isspace(static_cast<unsigned char>(content[i]))) ++i;
  const std::string_view s = content.substr(i);
  if (startsWithNoCase(s, "OFXHEADER") || startsWithNoCase(s, "<OFX>")) return Format::Ofx;
  // An XML prolog alone proves nothing, so an OFX tag must also begin within the first 400 bytes.
  if (startsWithNoCase(s, "<?xml")) {
    const std::string_view head = s.substr(0, 400);
    for (size_t k = 0; k + 4 <= head.size(); ++k)
      if (startsWithNoCase(head.substr(k), "<?OFX") || startsWithNoCase(head.substr(k), "<OFX")) return Format::Ofx;
  }
  if (startsWithNoCase(s, "!Type:") || startsWithNoCase(s, "!Option:") || startsWithNoCase(s, "!Account"))
    return Format::Qif;
  return Format::Csv;
}

// "$1,234.5" gives whole 1234 and fraction 5, which becomes 50, so cents is 123450. An amount over
// the limit has already been written to cents when false is returned.
bool parseMoney(std::string_view text, char decimalMark, int64_t& cents, std::string& why) {
  const std::string t = trimmed(text);
  const char group = decimalMark == ',' ? '.' : ',';
  size_t i = 0;
  bool negative = false, sign = false, dollar = false;
  // Takes one sign and one dollar in either order, so -$5 and $-5 are the same; a second one is
  // left for the digit loop, which refuses it.
  auto takeSignOrDollar = [&] {
    for (;;) {
      if (i < t.size() && (t[i] == '-' || t[i] == '+') && !sign) {
        negative = t[i] == '-';
        sign = true;
        ++i;
      } else if (i < t.size() && t[i] == '$' && !dollar) {
        dollar = true;
        ++i;
      } else if (i < t.size() && t[i] == ' ' && (sign || dollar)) {
        ++i;
      } else {
        return;
      }
    }
  };
  takeSignOrDollar();
  int64_t whole = 0;
  int digits = 0, fraction = 0, fractionDigits = 0;
  int run = 0;            // digits since the start or the last group separator
  bool grouped = false;   // a group separator was seen: every group then has three digits
  bool seenMark = false;
  auto bad = [&] {
    why = t.empty() ? "no amount" : "amount \"" + t + "\" is not a number";
    return false;
  };
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      if (!seenMark) {
        // Tested before the multiplication, so whole stays near 10^12 at most and whole * 100 fits
        // int64_t.
        if (whole > 100000000000LL) {
          why = "amount \"" + t + "\" is too large";
          return false;
        }
        whole = whole * 10 + (c - '0');
        ++digits;
        ++run;
        if (grouped && run > 3) return bad();
      } else {
        ++fractionDigits;
        if (fractionDigits <= 2) fraction = fraction * 10 + (c - '0');
        else if (c != '0') {
          why = "amount \"" + t + "\" has more than two decimals";
          return false;
        }
      }
    } else if (c == decimalMark && !seenMark) {
      if (grouped && run != 3) return bad();
      seenMark = true;
    } else if (c == group && !seenMark && run > 0 && (grouped ? run == 3 : run <= 3)) {
      // The first group may have one to three digits, later ones exactly three: 12,345 passes,
      // 1234,567 and 1,23 do not.
      grouped = true;
      run = 0;
    } else {
      return bad();
    }
  }
  if (digits == 0 && fractionDigits == 0) return bad();
  if (grouped && !seenMark && run != 3) return bad();
  if (fractionDigits == 1) fraction *= 10;
  cents = whole * 100 + fraction;
  if (cents >= 10000000000LL) {  // a hundred million dollars: no household account holds that
    why = "amount \"" + t + "\" is too large";
    return false;
  }
  if (negative) cents = -cents;
  return true;
}

// The table allows 29 February and the leap year rule then decides: 2000 passes, 1900 does not.
// The year has no range check of its own.
bool validDate(int year, bool twoDigitYear, int month, int day) {
  if (month < 1 || month > 12 || day < 1) return false;
  static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (day > days[month - 1]) return false;
  if (month == 2 && day == 29) {
    const int y = twoDigitYear ? 2000 + year : year;
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  }
  return true;
}

// Days since 1970-01-01, negative before it; the date must be valid. Years are counted from March,
// which puts the leap day last, in eras of 400 years or 146097 days. For 1970-01-01, y is 1969,
// era 4, yoe 369, doy 306 and doe 135080, and 584388 + 135080 - 719468 is 0.
int daysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

std::string payeeText(std::string_view raw) {
  std::string out;
  bool blank = true;  // drops leading blanks and runs of them
  for (size_t i = 0; i < raw.size();) {
    const auto c = static_cast<unsigned char>(raw[i]);
    uint32_t cp = c;
    size_t len = 1;
    if (c >= 0x80) {
      // UTF-8 when it is well formed; a lone high byte is taken as Latin-1.
      const size_t more = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
      bool ok = more > 0;
      uint32_t v = c & (more == 1 ? 0x1Fu : more == 2 ? 0x0Fu : 0x07u);
      for (size_t k = 1; ok && k <= more; ++k) {
        if (i + k >= raw.size()) {
          ok = false;
          break;
        }
        const auto cc = static_cast<unsigned char>(raw[i + k]);
        if ((cc & 0xC0) != 0x80) ok = false;
        v = (v << 6) | (cc & 0x3Fu);
      }
      // C3 A9 becomes E9 and uses two bytes. A damaged sequence uses up one byte, and those after
      // it are looked at anew.
      if (ok) {
        cp = v;
        len = more + 1;
      }
    }
    i += len;
    if (cp < 0x20 || cp == 0x7F || cp == 0xA0) cp = ' ';
    if (cp == ' ') {
      if (!blank) out += ' ';
      blank = true;
      continue;
    }
    blank = false;
    if (cp < 0x80) {
      out += static_cast<char>(std::toupper(static_cast<int>(cp)));
      continue;
    }
    // Upper case where code page 437 has the capital letter, else the small one, else "?".
    std::optional<uint8_t> b;
    // In this range the capital lies 0x20 below the small letter; F7 is the division sign and has
    // none.
    if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) b = unicodeToCp437(cp - 0x20);
    if (!b) b = unicodeToCp437(cp);
    out += b ? static_cast<char>(*b) : '?';
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

int32_t checkNumberOf(std::string_view text, bool& tooLarge) {
  tooLarge = false;
  const std::string t = trimmed(text);
  // 18 digits fit a long long, so the loop below cannot overflow. Longer text is too large only if
  // it is all digits, otherwise it is no number.
  if (t.empty() || t.size() > 18) {
    tooLarge = t.size() > 18 && t.find_first_not_of("0123456789") == std::string::npos;
    return 0;
  }
  long long v = 0;
  for (char c : t) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
    v = v * 10 + (c - '0');
  }
  if (v > 99999999) {
    tooLarge = true;
    return 0;
  }
  return static_cast<int32_t>(v);
}

}  // namespace kobr::import
