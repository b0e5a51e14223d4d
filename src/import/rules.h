#pragma once
// The rules file: how a CSV statement's columns are read, and which category code a
// statement line gets. Modelled on hledger's CSV rules where the meaning is the same.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/statement.h"

namespace kobr::import {

// A POSIX extended regular expression, matched without regard to case.
class Pattern {
 public:
  // nullptr when `text` is not a regular expression.
  static std::shared_ptr<const Pattern> compile(const std::string& text);
  ~Pattern();
  Pattern(const Pattern&) = delete;
  Pattern& operator=(const Pattern&) = delete;
  bool foundIn(const std::string& text) const;

 private:
  Pattern() = default;
  struct Compiled;
  std::unique_ptr<Compiled> re_;
};

struct CategoryRule {
  int line = 0;                       // of the "if" in the rules file
  std::vector<std::string> patterns;  // as written
  std::vector<std::shared_ptr<const Pattern>> compiled;  // any one may match
  std::string category;               // upper case, ends with "-"
};

struct Rules {
  int skip = 0;
  char separator = ',';
  std::vector<std::string> fields;  // names in column order; "" for a column not used
  std::string dateFormat;           // "" : year-month-day with "-", "/" or "."
  char decimalMark = '.';
  std::vector<CategoryRule> categories;

  int column(std::string_view name) const;  // -1 when no column has that name
  // The code of the last rule whose pattern matches `text` (later rules override earlier
  // ones), "" when none does.
  std::string categoryFor(const std::string& text) const;
};

// Reads a rules file. On a fault returns its line and what is wrong; `out` is then partial.
std::optional<StatementError> parseRules(std::string_view text, Rules& out);

// Reads `text` by a date-format of %Y %y %m %d %-m %-d %e and plain characters.
bool parseDateWithFormat(std::string_view format, std::string_view text, int& year, bool& twoDigitYear, int& month,
                         int& day);

// Longest pattern and longest text a pattern is tried on.
constexpr size_t kMaxPatternLength = 200;
constexpr size_t kMaxMatchedText = 2000;

}  // namespace kobr::import
