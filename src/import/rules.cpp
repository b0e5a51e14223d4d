/*
 * Reads the rules text into a Rules object and answers the later questions about it: which column
 * has a name, which category a text gets, what date a text holds. parseRules goes line by line and
 * keeps at most one if block open, filling it with compiled patterns and then a category code,
 * until a blank line or a new directive closes it. A pattern must pass a size estimate before the
 * regex library compiles it, because some short patterns would exhaust the memory.
 */
#include "import/rules.h"

#include <regex.h>

#include <algorithm>
#include <cctype>

namespace kobr::import {

namespace {

// The empty piece after a closing newline is removed, so "a\n" gives one line and "a\n\n" gives
// two. Blank lines in between are kept, which makes index plus one the line number in the file.
std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) nl = text.size();
    std::string line(text.substr(start, nl - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (nl == text.size()) break;
    start = nl + 1;
  }
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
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

// The header only declares this type, so the destructor of Pattern has to stay in this file, where
// the type is complete.
struct Pattern::Compiled {
  regex_t re;
};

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

// Gives nullptr both for a syntax error and for a pattern over the size limit; parseRules tests
// the size itself beforehand to report that case in its own words. The text must hold no zero
// byte, since regcomp stops reading there.
std::shared_ptr<const Pattern> Pattern::compile(const std::string& text) {
  if (tooLargeToCompile(text)) return nullptr;
  // make_shared could not reach the private constructor.
  std::shared_ptr<Pattern> p(new Pattern);
  p->re_ = std::make_unique<Compiled>();
  if (regcomp(&p->re_->re, text.c_str(), REG_EXTENDED | REG_ICASE | REG_NOSUB) != 0) {
    // A failed regcomp leaves nothing to free, so re_ must be empty before the destructor looks at
    // it.
    p->re_.reset();
    return nullptr;
  }
  return p;
}

Pattern::~Pattern() {
  if (re_) regfree(&re_->re);
}

// The search is not tied to the start of the text: a pattern needs ^ or $ for that.
bool Pattern::foundIn(const std::string& text) const { return regexec(&re_->re, text.c_str(), 0, nullptr, 0) == 0; }

int Rules::column(std::string_view name) const {
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i] == name) return static_cast<int>(i);
  return -1;
}

// Goes through the rules in file order and lets a match overwrite the code found before. The break
// leaves only the patterns of the current rule, so later rules are still tried.
std::string Rules::categoryFor(const std::string& text) const {
  const std::string t = text.size() > kMaxMatchedText ? text.substr(0, kMaxMatchedText) : text;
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

// An if block has two stages. Right after "if", unindented lines are patterns, even one that reads
// like "skip 1"; the first indented line ends that stage, and an unindented line is then a
// directive again. A block must have its category by the time it is closed, and a block without
// one is reported at the line of its "if".
std::optional<StatementError> parseRules(std::string_view text, Rules& out) {
  out = Rules{};
  const std::vector<std::string> lines = splitLines(text);
  CategoryRule* open = nullptr;  // the if block being read
  bool inPatterns = false;       // its header lines: further unindented lines are patterns
  bool sawFields = false;
  for (size_t n = 0; n < lines.size(); ++n) {
    const int ln = static_cast<int>(n) + 1;
    const std::string& line = lines[n];
    if (line.find('\0') != std::string::npos) return fail(ln, "a zero byte in the rules");
    if (line.size() > 1000) return fail(ln, "line is too long");
    if (isComment(line)) {
      // A comment between two patterns leaves the block open; only a blank line closes it.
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
      if (!validCode(code)) return fail(ln, "category code \"" + rest + "\" must be letters or digits ending in \"-\", as A-");
      // A second category line in the same block replaces the first.
      open->category = code;
      continue;
    }
    if (open && inPatterns && word != "if") {
      // "if" on a line of its own, or more patterns under "if PATTERN": each line one pattern.
      const std::string pattern = trimmed(line);
      if (pattern[0] == '%' || pattern[0] == '&')
        return fail(ln, "field matchers (% and &) are not supported; a pattern is matched against the whole line");
      if (pattern.size() > kMaxPatternLength) return fail(ln, "pattern is too long");
      if (tooLargeToCompile(pattern)) return fail(ln, "pattern repeats too much (stacked or nested repetitions)");
      auto re = Pattern::compile(pattern);
      if (!re) return fail(ln, "\"" + pattern + "\" is not a regular expression");
      open->compiled.push_back(std::move(re));
      open->patterns.push_back(pattern);
      continue;
    }
    if (open && open->category.empty()) return fail(open->line, "\"if\" without a \"category\" line");
    open = nullptr;
    inPatterns = false;
    if (word == "if") {
      out.categories.push_back({});
      // Taken after push_back, which may move the elements; a pointer to an earlier block would no
      // longer hold.
      open = &out.categories.back();
      open->line = ln;
      inPatterns = true;
      if (!rest.empty()) {
        if (rest[0] == '%' || rest[0] == '&')
          return fail(ln, "field matchers (% and &) are not supported; a pattern is matched against the whole line");
        if (rest.size() > kMaxPatternLength) return fail(ln, "pattern is too long");
        if (tooLargeToCompile(rest)) return fail(ln, "pattern repeats too much (stacked or nested repetitions)");
        auto re = Pattern::compile(rest);
        if (!re) return fail(ln, "\"" + rest + "\" is not a regular expression");
        open->compiled.push_back(std::move(re));
        open->patterns.push_back(rest);
      }
    } else if (word == "skip") {
      // At most four digits get through to stoi, so the value is 9999 at most and the call cannot
      // throw.
      if (rest.empty()) out.skip = 1;
      else if (rest.size() > 4 || rest.find_first_not_of("0123456789") != std::string::npos)
        return fail(ln, "skip needs a number of lines");
      else out.skip = std::stoi(rest);
    } else if (word == "separator") {
      // rest is already trimmed, so a tab or a blank can only be given by its name.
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
        std::string name = lower(trimmed(std::string_view(rest).substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        // An unused column keeps its place as an empty name, so the indexes of later columns stay
        // right and the duplicate check passes over it.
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
      const bool amount = out.column("amount") >= 0, in = out.column("amount-in") >= 0, outCol = out.column("amount-out") >= 0;
      // True for no amount column at all, for amount together with one of the pair, and for half
      // of the pair.
      if (amount == (in || outCol) || in != outCol)
        return fail(ln, "fields must name either amount or both amount-in and amount-out");
    } else if (word == "date-format") {
      if (rest.empty() || rest.size() > 40) return fail(ln, "date-format needs a format such as %m/%d/%Y");
      int y, m, d;
      bool two;
      // A format must be able to read something: try it on a date written in it.
      std::string sample;
      // Builds the sample from 29 February 2024: %m/%d/%Y gives 02/29/2024. %m/%d gives 02/29,
      // which leaves the year at -1 and is refused.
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
          case 'd': case 'e': sample += "29"; break;
          case '%': sample += '%'; break;
          default: return fail(ln, std::string("date-format: %") + rest[i] + " is not known (use %Y %y %m %d %-m %-d %e)");
        }
      }
      if (!parseDateWithFormat(rest, sample, y, two, m, d))
        return fail(ln, "date-format \"" + rest + "\" needs a year, a month and a day");
      out.dateFormat = rest;
    } else if (word == "decimal-mark") {
      if (rest != "." && rest != ",") return fail(ln, "decimal-mark needs . or ,");
      out.decimalMark = rest[0];
    } else {
      return fail(ln, "\"" + word + "\" is not a rule this program reads");
    }
  }
  // The text may end without a blank line, so the last block is checked here.
  if (open && open->category.empty()) return fail(open->line, "\"if\" without a \"category\" line");
  (void)sawFields;
  return std::nullopt;
}

}  // namespace kobr::import
