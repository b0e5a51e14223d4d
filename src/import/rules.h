#pragma once
// The rules file: how a CSV statement's columns are read, and which category code a
// statement line gets. Modelled on hledger's CSV rules where the meaning is the same.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/charset.h"
#include "import/statement.h"

namespace kobr::import {

// A POSIX extended regular expression on UTF-8 text, matched without regard to case for
// every letter ("bäckerei" finds "BÄCKEREI", "straße" finds "STRASSE"). The C library sees
// pattern and text with one byte for each character, so that "." is one character and a
// bracket expression or a range of accented letters means what it says, in any locale and
// with none installed; the classes ([[:alpha:]], \w) hold the ASCII letters only.
class Pattern {
 public:
  // nullptr when `text` is not a regular expression, or repeats too much to compile safely
  // (patternFault says which).
  static std::shared_ptr<const Pattern> compile(const std::string& text);
  ~Pattern();
  Pattern(const Pattern&) = delete;
  Pattern& operator=(const Pattern&) = delete;

  // Text made ready once for any number of patterns.
  class Text {
   public:
    explicit Text(std::string_view utf8);

   private:
    friend class Pattern;
    std::u32string chars_;  // case-folded
  };
  bool foundIn(const Text& text) const;
  bool foundIn(const std::string& text) const { return foundIn(Text(text)); }

 private:
  Pattern() = default;
  struct Compiled;
  std::unique_ptr<Compiled> re_;
};

// Why `pattern` cannot be a rule's pattern, "" when it can.
std::string patternFault(const std::string& pattern);

struct CategoryRule {
  int line = 0;                                          // of the "if" in the rules file
  std::vector<std::string> patterns;                     // as written
  std::vector<std::shared_ptr<const Pattern>> compiled;  // any one may match
  std::string category;                                  // upper case, ends with "-"
};

struct Rules {
  int skip = 0;
  char separator = ',';
  std::vector<std::string> fields;  // names in column order; "" for a column not used
  std::string dateFormat;           // "" : year-month-day with "-", "/" or "."
  char decimalMark = '.';
  std::optional<Charset> encoding;  // "encoding NAME": the CSV statement's character set
  std::vector<CategoryRule> categories;

  int column(std::string_view name) const;  // -1 when no column has that name
  // The code of the last rule whose pattern matches `text` (later rules override earlier
  // ones), "" when none does.
  std::string categoryFor(const std::string& text) const;
};

// Reads a rules file, whose own bytes may be UTF-8 or Windows-1252 (Latin-1). On a fault
// returns its line and what is wrong; `out` is then partial.
std::optional<StatementError> parseRules(std::string_view text, Rules& out);

// Reads `text` by a date-format of %Y %y %m %d %-m %-d %e and plain characters.
bool parseDateWithFormat(std::string_view format, std::string_view text, int& year, bool& twoDigitYear, int& month,
                         int& day);

// Longest pattern (characters), longest text a pattern is tried on (bytes), and the most
// different non-ASCII characters one pattern may hold.
constexpr size_t kMaxPatternLength = 200;
constexpr size_t kMaxMatchedText = 2000;
constexpr size_t kMaxPatternAlphabet = 63;

}  // namespace kobr::import
