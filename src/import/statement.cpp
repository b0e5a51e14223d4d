#include "import/statement.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "import/charset.h"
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

size_t lineEndAt(std::string_view text, size_t pos, size_t& next) {
  size_t end = pos;
  while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
  next = end;
  if (end < text.size()) {
    next = end + 1;
    if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
  }
  return end;
}

int lineCount(std::string_view text) {
  int n = 1;
  for (size_t pos = 0, next = 0; lineEndAt(text, pos, next) < text.size(); pos = next) ++n;
  return n;
}

namespace {
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(s[i])) != std::toupper(static_cast<unsigned char>(prefix[i]))) return false;
  return true;
}
}  // namespace

std::optional<Format> guessFormat(std::string_view content) {
  // Text has no zero byte and few control codes besides the layout ones; a spreadsheet, a
  // PDF or a UTF-16 file has both.
  size_t controls = 0;
  for (char ch : content) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == 0) return std::nullopt;
    if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n' && c != '\f') || c == 0x7F) ++controls;
  }
  if (controls * 20 > content.size()) return std::nullopt;
  size_t i = 0;
  if (content.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
  while (i < content.size() && std::isspace(static_cast<unsigned char>(content[i]))) ++i;
  const std::string_view s = content.substr(i);
  if (s.empty()) return std::nullopt;
  if (startsWithNoCase(s, "OFXHEADER") || startsWithNoCase(s, "<OFX>")) return Format::Ofx;
  if (startsWithNoCase(s, "<?xml")) {
    const std::string_view head = s.substr(0, 400);
    for (size_t k = 0; k + 4 <= head.size(); ++k)
      if (startsWithNoCase(head.substr(k), "<?OFX") || startsWithNoCase(head.substr(k), "<OFX")) return Format::Ofx;
  }
  if (startsWithNoCase(s, "!Type:") || startsWithNoCase(s, "!Option:") || startsWithNoCase(s, "!Account"))
    return Format::Qif;
  return Format::Csv;
}

bool parseMoney(std::string_view text, char decimalMark, int64_t& cents, std::string& why) {
  const std::string t = trimmed(text);
  const char group = decimalMark == ',' ? '.' : ',';
  size_t i = 0;
  bool negative = false, sign = false, dollar = false;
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
  int run = 0;           // digits since the start or the last group separator
  bool grouped = false;  // a group separator was seen: every group then has three digits
  bool seenMark = false;
  auto bad = [&] {
    why = t.empty() ? "no amount" : "amount \"" + t + "\" is not a number";
    return false;
  };
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      if (!seenMark) {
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

namespace {

// Blanks between words: the blank, the no-break space and Unicode's other spaces, and the line
// break inside a quoted CSV field ("ACME\nSEATTLE" is two words). Other control characters,
// the tab among them, are dropped.
bool isBlank(char32_t c) {
  return c == ' ' || c == '\n' || c == '\r' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Characters that show nothing: control codes (C0, DEL, C1), the soft hyphen, zero-width
// characters and a byte-order mark inside the text.
bool isInvisible(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || (c >= 0x200B && c <= 0x200F) || (c >= 0x2060 && c <= 0x2064) ||
         c == 0xFEFF;
}

// The PC byte for a character of code page 437's upper half, by its case-folded form: the
// capital where the PC has one ("ä" and "Ä" are 0x8E), else the small letter ("à" and "À"
// are 0x85), else the sign itself ("£", "½").
std::optional<uint8_t> pcByteOf(char32_t c) {
  static const std::vector<std::pair<char32_t, uint8_t>> table = [] {
    std::vector<std::pair<char32_t, uint8_t>> t;
    for (int b = 0x80; b < 0xFF; ++b) {  // 0xFF is the no-break space: a blank here
      const std::string_view glyph = cp437ToUtf8(static_cast<uint8_t>(b));
      size_t i = 0;
      const char32_t g = nextChar(glyph, i);
      const char32_t f = foldedCase(g);
      auto it = std::find_if(t.begin(), t.end(), [&](const auto& e) { return e.first == f; });
      if (it == t.end()) t.emplace_back(f, static_cast<uint8_t>(b));
      else if (f != g) it->second = static_cast<uint8_t>(b);  // the capital
    }
    std::sort(t.begin(), t.end());
    return t;
  }();
  const char32_t f = foldedCase(c);
  const auto it = std::lower_bound(table.begin(), table.end(), std::make_pair(f, uint8_t{0}));
  if (it == table.end() || it->first != f) return std::nullopt;
  return it->second;
}

}  // namespace

namespace {
// Typographic punctuation that banks and their payees write (JOE'S, not JOE?S), as the
// ASCII the PC has for it. Not dashes: a "-" would make the text before it a category code.
std::string_view plainPunctuation(char32_t c) {
  switch (c) {
    case 0x2018:
    case 0x2019:
    case 0x201A:
    case 0x201B:
    case 0x2032: return "'";
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x201F:
    case 0x2033: return "\"";
    case 0x2026: return "...";
    case 0x2022:
    case 0x00B7: return "*";
    default: return "";
  }
}
}  // namespace

std::string payeeText(std::string_view utf8) {
  std::string out;
  bool blank = true;  // drops leading blanks and runs of them
  for (size_t i = 0; i < utf8.size();) {
    char32_t c = nextChar(utf8, i);
    if (isCombiningMark(c)) continue;  // with no letter before it to go on
    // Decomposed text ("e" + U+0301): the accented letter where there is one, else the letter.
    for (size_t next = i; next < utf8.size(); i = next) {
      const char32_t mark = nextChar(utf8, next);
      if (!isCombiningMark(mark)) break;
      if (const char32_t both = composed(c, mark)) c = both;
    }
    if (isBlank(c)) {
      if (!blank) out += ' ';
      blank = true;
      continue;
    }
    if (isInvisible(c)) continue;  // dropped, not a blank: "mach<BEL>ine" is one word
    blank = false;
    const char32_t folded = foldedCase(c);
    if (folded < 0x80) {  // "K" (the Kelvin sign), "ſ" (the long s)
      out += static_cast<char>(std::toupper(static_cast<int>(folded)));
    } else if (const auto b = pcByteOf(c)) {
      out += static_cast<char>(*b);
    } else if (const std::string_view base = baseLetters(c); !base.empty()) {
      out += base;
    } else if (const std::string_view plain = plainPunctuation(c); !plain.empty()) {
      out += plain;
    } else {
      out += '?';
    }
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
