#include "import/rules.h"

#include <locale.h>
#include <regex.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace kobr::import {

namespace {

std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  for (size_t pos = 0, next = 0; pos < text.size(); pos = next)
    lines.emplace_back(text.substr(pos, lineEndAt(text, pos, next) - pos));
  return lines;
}

// The directive word of a line and the rest after blanks.
void splitWord(const std::string& line, std::string& word, std::string& rest) {
  // For "  category  A-" b is 2 and e is 10, which gives the word "category" and the rest "A-".
  const size_t b = line.find_first_not_of(" \t");
  const size_t e = line.find_first_of(" \t", b == std::string::npos ? 0 : b);
  word = b == std::string::npos ? "" : line.substr(b, e == std::string::npos ? std::string::npos : e - b);
  rest = e == std::string::npos ? "" : trimmed(std::string_view(line).substr(e));
}

// A blank line counts as a comment too; parseRules tells the two apart afterwards, since only the
// blank one ends an if block. A * marks a comment in the first column alone, while # and ; may be
// indented.
bool isComment(const std::string& line) {
  const size_t b = line.find_first_not_of(" \t");
  return b == std::string::npos || line[b] == '#' || line[b] == ';' || (b == 0 && line[0] == '*');
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Accepts 1 to 19 printable ASCII characters and then the only "-" of the code: "A-" passes,
// "A-B-" and a lone "-" do not.
bool validCode(const std::string& code) {
  if (code.size() < 2 || code.size() > 20 || code.back() != '-') return false;
  for (size_t i = 0; i + 1 < code.size(); ++i) {
    const auto c = static_cast<unsigned char>(code[i]);
    if (c == '-' || c <= ' ' || c >= 0x7F) return false;
  }
  return true;
}

std::optional<StatementError> fail(int line, std::string reason) { return StatementError{line, std::move(reason)}; }

}  // namespace

namespace {
// The size the compiled pattern would have, roughly: the library copies a repeated part once
// for each "+" and for each count of a {n,m}, so that stacked or nested repetitions
// ("a+++++", "((a{9}){9}){9}") grow without end and exhaust the memory. Its memory grows with
// the square of that size where optional parts are repeated ("a+?++++++++++" takes 1 GB at
// about 16 000), so the size is held to 500, a few megabytes; a pattern of plain text (200
// characters at most) stays below it. A repetition of a repetition ("a+?", "x???...") means
// nothing more in an extended expression and can take the library minutes: refused outright.
bool tooLargeToCompile(const std::string& text) {
  // Traced on "((a{9}){9}){9}": the atom grows from 1 to 10, the inner group from 11 to 110, the
  // outer one from 111 to 1110, which is past the limit.
  constexpr double kLimit = 500;
  std::vector<double> groups{0};  // the size of each open group
  double last = 0;                // the atom a repetition applies to
  bool afterRepetition = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    double factor = 0;
    const bool repetition = c == '*' || c == '?' || c == '+' || c == '{';
    if (repetition && afterRepetition) return true;
    afterRepetition = repetition;
    if (c == '*' || c == '?') {
      factor = 1;
    } else if (c == '+') {
      factor = 2;
    } else if (c == '{') {
      size_t k = i + 1;
      // As doubles the counts cannot overflow on a long row of digits, and the test against 1000
      // still catches them.
      double n = 0, m = -1;
      while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k]))) n = n * 10 + (text[k++] - '0');
      if (k < text.size() && text[k] == ',') {
        ++k;
        if (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k]))) {
          m = 0;
          while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k]))) m = m * 10 + (text[k++] - '0');
        }
      }
      if (n > 1000 || m > 1000) return true;
      // Without an upper bound m stays -1, so {2,} counts as 3 and {2,5} as 6.
      factor = std::max(n, m) + 1;
      while (k < text.size() && text[k] != '}') ++k;
      i = k;
    }
    if (factor > 0) {
      // The group already holds one copy of the atom, so only the further copies are added.
      groups.back() += last * (factor - 1);
      last *= factor;
    } else if (c == '(') {
      groups.push_back(0);
      last = 0;
      continue;
    } else if (c == ')') {
      last = groups.back() + 1;
      // The outermost entry is never popped, so a ")" without its "(" leaves groups.back() valid.
      if (groups.size() > 1) groups.pop_back();
      groups.back() += last;
    } else {
      // An escaped character is stepped over with its backslash, so \+ is no repetition and \[
      // opens no bracket.
      if (c == '\\' && i + 1 < text.size()) ++i;
      if (c == '[') {  // a bracket expression is one atom: "[]a]" and "[^]a]" hold their "]"
        size_t k = i + 1;
        if (k < text.size() && text[k] == '^') ++k;
        if (k < text.size() && text[k] == ']') ++k;
        while (k < text.size() && text[k] != ']') ++k;
        i = k;
      }
      last = 1;
      groups.back() += 1;
    }
    if (groups.back() > kLimit || last > kLimit) return true;
  }
  return false;
}
}  // namespace

namespace {

constexpr char32_t kSharpS = 0xDF;

// The characters of UTF-8 text with a decomposed accent put on its letter ("e" U+0301 as
// "é"); an accent that makes no character of its own with the letter is left out.
std::u32string charactersOf(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const char32_t c = nextChar(utf8, i);
    if (isCombiningMark(c) && !out.empty()) {
      if (const char32_t both = composed(out.back(), c)) out.back() = both;
      continue;
    }
    out += c;
  }
  return out;
}

// A pattern as the C library is given it, one byte a character: ASCII as it is, and the
// pattern's other characters, in their order, as every other byte from 0x81 up; the bytes
// between stand for the characters between them, so that a text character the pattern does
// not hold still falls inside the ranges that hold it.
struct Prepared {
  std::string bytes;
  std::u32string alphabet;  // the non-ASCII characters, ascending
};

uint8_t byteFor(const std::u32string& alphabet, char32_t c) {
  const auto it = std::lower_bound(alphabet.begin(), alphabet.end(), c);
  const auto k = static_cast<unsigned>(it - alphabet.begin());
  return static_cast<uint8_t>(0x80 + 2 * k + (it != alphabet.end() && *it == c ? 1 : 0));
}

bool isRepetition(char32_t c) { return c == '*' || c == '+' || c == '?' || c == '{'; }

Prepared prepare(const std::string& pattern) {
  const std::u32string in = charactersOf(pattern);
  std::u32string out;
  // Every non-ASCII letter is taken in one case (the library's REG_ICASE does the ASCII ones)
  // and, outside bracket expressions, "ß" is "ss", as the text has them.
  bool inBracket = false;
  for (size_t k = 0; k < in.size(); ++k) {
    char32_t c = in[k];
    const char32_t next = k + 1 < in.size() ? in[k + 1] : 0;
    if (inBracket) {
      if (c == '[' && (next == ':' || next == '=' || next == '.')) {  // [:alpha:] [=e=] [.-.]
        size_t end = k + 2;
        while (end + 1 < in.size() && !(in[end] == next && in[end + 1] == ']')) ++end;
        for (const size_t stop = std::min(end + 2, in.size()); k < stop; ++k)
          out += in[k] >= 0x80 ? foldedCase(in[k]) : in[k];
        --k;
        continue;
      }
      if (c == ']') inBracket = false;
      out += c >= 0x80 ? foldedCase(c) : c;
      continue;
    }
    if (c == '\\' && next >= 0x80) {  // "\é" is "é": the library knows no escape of it
      c = next;
      ++k;
    } else if (c == '\\' && next) {
      out += c;
      out += next;
      ++k;
      continue;
    }
    if (c == '[') {
      inBracket = true;
      out += c;
      if (k + 1 < in.size() && in[k + 1] == '^') out += in[++k];
      if (k + 1 < in.size() && in[k + 1] == ']') out += in[++k];
      continue;
    }
    if (c < 0x80) {
      out += c;
      continue;
    }
    c = foldedCase(c);
    if (c == kSharpS) out += k + 1 < in.size() && isRepetition(in[k + 1]) ? U"(ss)" : U"ss";
    else out += c;
  }
  Prepared p;
  for (char32_t c : out)
    if (c >= 0x80) p.alphabet += c;
  std::sort(p.alphabet.begin(), p.alphabet.end());
  p.alphabet.erase(std::unique(p.alphabet.begin(), p.alphabet.end()), p.alphabet.end());
  for (char32_t c : out) p.bytes += c < 0x80 ? static_cast<char>(c) : static_cast<char>(byteFor(p.alphabet, c));
  return p;
}

// The library reads pattern and text by the thread's locale; the prepared bytes are one a
// character only in the C locale, whatever locale the program has set for itself.
class InCLocale {
 public:
  InCLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
    if (c) before_ = uselocale(c);
  }
  ~InCLocale() {
    if (before_) uselocale(before_);
  }
  InCLocale(const InCLocale&) = delete;
  InCLocale& operator=(const InCLocale&) = delete;

 private:
  locale_t before_{};
};

size_t characterCount(std::string_view utf8) {
  size_t n = 0;
  for (size_t i = 0; i < utf8.size(); ++n) nextChar(utf8, i);
  return n;
}

}  // namespace

struct Pattern::Compiled {
  regex_t re;
  std::u32string alphabet;
};

std::string patternFault(const std::string& pattern) {
  if (characterCount(pattern) > kMaxPatternLength) return "pattern is too long";
  const Prepared p = prepare(pattern);
  if (p.alphabet.size() > kMaxPatternAlphabet)
    return "pattern has more than " + std::to_string(kMaxPatternAlphabet) + " different non-ASCII characters";
  if (tooLargeToCompile(p.bytes)) return "pattern repeats too much (stacked or nested repetitions)";
  if (!Pattern::compile(pattern)) return "\"" + pattern + "\" is not a regular expression";
  return "";
}

std::shared_ptr<const Pattern> Pattern::compile(const std::string& text) {
  Prepared p = prepare(text);
  if (p.alphabet.size() > kMaxPatternAlphabet || tooLargeToCompile(p.bytes)) return nullptr;
  std::shared_ptr<Pattern> pattern(new Pattern);
  pattern->re_ = std::make_unique<Compiled>();
  pattern->re_->alphabet = std::move(p.alphabet);
  const InCLocale c;
  if (regcomp(&pattern->re_->re, p.bytes.c_str(), REG_EXTENDED | REG_ICASE | REG_NOSUB) != 0) {
    pattern->re_.reset();
    return nullptr;
  }
  return pattern;
}

Pattern::~Pattern() {
  if (re_) regfree(&re_->re);
}

Pattern::Text::Text(std::string_view utf8) {
  for (char32_t c : charactersOf(utf8)) {
    c = foldedCase(c);
    if (c == kSharpS) chars_ += U"ss";
    else chars_ += c;
  }
}

bool Pattern::foundIn(const Text& text) const {
  std::string bytes;
  bytes.reserve(text.chars_.size());
  for (char32_t c : text.chars_) {
    if (c == 0) break;  // where the library's text ends
    bytes += c < 0x80 ? static_cast<char>(c) : static_cast<char>(byteFor(re_->alphabet, c));
  }
  const InCLocale c;
  return regexec(&re_->re, bytes.c_str(), 0, nullptr, 0) == 0;
}

int Rules::column(std::string_view name) const {
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i] == name) return static_cast<int>(i);
  return -1;
}

std::string Rules::categoryFor(const std::string& text) const {
  size_t cut = std::min(text.size(), kMaxMatchedText);
  // Whole characters: not into the middle of one.
  while (cut < text.size() && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  const Pattern::Text t(std::string_view(text).substr(0, cut));
  std::string code;
  for (const CategoryRule& r : categories)
    for (const auto& re : r.compiled)
      if (re->foundIn(t)) {
        code = r.category;
        break;
      }
  return code;
}

// Walks format and text side by side. With %m/%d/%Y and 1/5/2026 the month takes digits up to the
// slash, the slash must match the one in the format, and so on to the end of both. Ranges are not
// checked, so month 13 passes, and on false the outputs may be partly filled.
bool parseDateWithFormat(std::string_view format, std::string_view text, int& year, bool& twoDigitYear, int& month,
                         int& day) {
  // -1 marks a part not yet read; the final test uses it to refuse a format that lacks one of the
  // three.
  year = month = day = -1;
  twoDigitYear = false;
  size_t t = 0;
  auto number = [&](int minDigits, int maxDigits, bool leadingBlank, int& into) {
    if (leadingBlank)
      while (t < text.size() && text[t] == ' ') ++t;
    int n = 0, v = 0;
    // Stops at maxDigits, so parts may stand without separators: %Y%m%d splits 20260105 into 2026,
    // 1 and 5.
    while (n < maxDigits && t < text.size() && std::isdigit(static_cast<unsigned char>(text[t]))) {
      v = v * 10 + (text[t] - '0');
      ++t;
      ++n;
    }
    if (n < minDigits) return false;
    into = v;
    return true;
  };
  for (size_t f = 0; f < format.size(); ++f) {
    if (format[f] != '%') {
      if (t >= text.size() || text[t] != format[f]) return false;
      ++t;
      continue;
    }
    if (++f >= format.size()) return false;
    bool dash = false;
    if (format[f] == '-') {
      dash = true;
      if (++f >= format.size()) return false;
    }
    switch (format[f]) {
      case 'Y':
        if (!number(4, 4, false, year)) return false;
        break;
      case 'y':
        if (!number(2, 2, false, year)) return false;
        twoDigitYear = true;
        break;
      case 'm':
        if (!number(dash ? 1 : 1, 2, false, month)) return false;
        break;
      case 'd':
        if (!number(1, 2, false, day)) return false;
        break;
      case 'e':
        if (!number(1, 2, true, day)) return false;
        break;
      case '%':
        if (t >= text.size() || text[t] != '%') return false;
        ++t;
        break;
      default: return false;
    }
  }
  return t == text.size() && year >= 0 && month >= 0 && day >= 0;
}

namespace {
std::optional<StatementError> addPattern(int ln, const std::string& pattern, CategoryRule& rule) {
  if (pattern[0] == '%' || pattern[0] == '&')
    return fail(ln, "field matchers (% and &) are not supported; a pattern is matched against the whole line");
  if (std::string why = patternFault(pattern); !why.empty()) return fail(ln, std::move(why));
  rule.compiled.push_back(Pattern::compile(pattern));
  rule.patterns.push_back(pattern);
  return std::nullopt;
}
}  // namespace

std::optional<StatementError> parseRules(std::string_view bytes, Rules& out) {
  out = Rules{};
  // Written in an editor of either kind; the patterns and the statements' text are UTF-8.
  const std::string text = toUtf8(bytes, detectCharset(bytes, std::nullopt));
  const std::vector<std::string> lines = splitLines(text);
  CategoryRule* open = nullptr;  // the if block being read
  bool inPatterns = false;       // its header lines: further unindented lines are patterns
  bool sawFields = false;
  for (size_t n = 0; n < lines.size(); ++n) {
    const int ln = static_cast<int>(n) + 1;
    const std::string& line = lines[n];
    if (line.find('\0') != std::string::npos) return fail(ln, "a zero byte in the rules");
    if (characterCount(line) > 1000) return fail(ln, "line is too long");
    if (isComment(line)) {
      if (line.find_first_not_of(" \t") == std::string::npos) {
        if (open && open->category.empty()) return fail(open->line, "\"if\" without a \"category\" line");
        open = nullptr;
        inPatterns = false;
      }
      continue;
    }
    std::string word, rest;
    splitWord(line, word, rest);
    const bool indented = line[0] == ' ' || line[0] == '\t';
    if (indented) {
      if (!open) return fail(ln, "an indented line outside an \"if\" block");
      if (open->patterns.empty()) return fail(open->line, "\"if\" without a pattern");
      inPatterns = false;
      if (word != "category") return fail(ln, "\"" + word + "\" is not a rule this program reads (only \"category CODE\")");
      std::string code;
      for (char c : rest) code += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (!validCode(code))
        return fail(ln, "category code \"" + rest + "\" must be letters or digits ending in \"-\", as A-");
      open->category = code;
      continue;
    }
    if (open && inPatterns && word != "if") {
      // "if" on a line of its own, or more patterns under "if PATTERN": each line one pattern.
      if (auto e = addPattern(ln, trimmed(line), *open)) return e;
      continue;
    }
    if (open && open->category.empty()) return fail(open->line, "\"if\" without a \"category\" line");
    open = nullptr;
    inPatterns = false;
    if (word == "if") {
      out.categories.push_back({});
      open = &out.categories.back();
      open->line = ln;
      inPatterns = true;
      if (!rest.empty())
        if (auto e = addPattern(ln, rest, *open)) return e;
    } else if (word == "skip") {
      if (rest.empty()) out.skip = 1;
      else if (rest.size() > 4 || rest.find_first_not_of("0123456789") != std::string::npos)
        return fail(ln, "skip needs a number of lines");
      else out.skip = std::stoi(rest);
    } else if (word == "separator") {
      const std::string v = lower(rest);
      if (v == "tab" || v == "\\t") out.separator = '\t';
      else if (v == "space") out.separator = ' ';
      else if (rest.size() == 1 && rest[0] != '"' && !std::isalnum(static_cast<unsigned char>(rest[0])))
        out.separator = rest[0];
      else return fail(ln, "separator needs one character, TAB or SPACE");
    } else if (word == "fields") {
      out.fields.clear();
      size_t start = 0;
      for (;;) {
        const size_t comma = rest.find(',', start);
        std::string name = lower(
            trimmed(std::string_view(rest).substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (name == "_") name.clear();
        out.fields.push_back(name);
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
      for (size_t i = 0; i < out.fields.size(); ++i)
        for (size_t k = i + 1; k < out.fields.size(); ++k)
          if (!out.fields[i].empty() && out.fields[i] == out.fields[k])
            return fail(ln, "field \"" + out.fields[i] + "\" is named twice");
      if (out.fields.size() > 200) return fail(ln, "too many fields");
      sawFields = true;
      if (out.column("date") < 0) return fail(ln, "fields must name a date column");
      const bool amount = out.column("amount") >= 0, in = out.column("amount-in") >= 0,
                 outCol = out.column("amount-out") >= 0;
      if (amount == (in || outCol) || in != outCol)
        return fail(ln, "fields must name either amount or both amount-in and amount-out");
    } else if (word == "date-format") {
      if (rest.empty() || rest.size() > 40) return fail(ln, "date-format needs a format such as %m/%d/%Y");
      int y, m, d;
      bool two;
      // A format must be able to read something: try it on a date written in it.
      std::string sample;
      for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
          sample += rest[i];
          continue;
        }
        if (++i >= rest.size()) return fail(ln, "date-format ends in %");
        if (rest[i] == '-' && i + 1 < rest.size()) ++i;
        switch (rest[i]) {
          case 'Y': sample += "2024"; break;
          case 'y': sample += "24"; break;
          case 'm': sample += "02"; break;
          case 'd':
          case 'e': sample += "29"; break;
          case '%': sample += '%'; break;
          default: return fail(ln, std::string("date-format: %") + rest[i] + " is not known (use %Y %y %m %d %-m %-d %e)");
        }
      }
      if (!parseDateWithFormat(rest, sample, y, two, m, d))
        return fail(ln, "date-format \"" + rest + "\" needs a year, a month and a day");
      out.dateFormat = rest;
    } else if (word == "encoding") {
      const auto charset = charsetNamed(rest);
      if (!charset) return fail(ln, "encoding \"" + rest + "\" is not known (UTF-8, windows-1252, ISO-8859-1 or ASCII)");
      out.encoding = charset;
    } else if (word == "decimal-mark") {
      if (rest != "." && rest != ",") return fail(ln, "decimal-mark needs . or ,");
      out.decimalMark = rest[0];
    } else {
      return fail(ln, "\"" + word + "\" is not a rule this program reads");
    }
  }
  if (open && open->category.empty()) return fail(open->line, "\"if\" without a \"category\" line");
  (void)sawFields;
  return std::nullopt;
}

}  // namespace kobr::import
