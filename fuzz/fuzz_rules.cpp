// Rules files: any bytes either refuse with a line inside the file and a reason, or give
// rules whose columns, marks and category codes are usable; the category patterns are then
// tried on the rules text itself (as UTF-8) and on a plain and an accented line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "import/charset.h"
#include "import/rules.h"

using namespace kobr::import;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const int lines = lineCount(text);
  Rules r;
  if (const auto e = parseRules(text, r)) {
    if (e->line < 0 || e->line > lines || e->reason.empty()) std::abort();
    return 0;
  }
  if (r.skip < 0 || r.skip > 9999) std::abort();
  if (r.decimalMark != '.' && r.decimalMark != ',') std::abort();
  if (!r.fields.empty() && r.column("date") < 0) std::abort();
  for (const CategoryRule& c : r.categories) {
    if (c.patterns.empty() || c.patterns.size() != c.compiled.size()) std::abort();
    if (c.category.size() < 2 || c.category.back() != '-' || c.category.find('-') != c.category.size() - 1) std::abort();
  }
  const std::string a = r.categoryFor(toUtf8(text, detectCharset(text, std::nullopt)));
  const std::string b = r.categoryFor("02.05.2026,GROCERY OUTLET; MAIN ST,45.10,,1046");
  const std::string c = r.categoryFor(
      "02.05.2026,B\xC3\x84"
      "CKEREI M\xC3\xBCLLER HAUPTSTRA\xC3\x9F"
      "E,3.20,,");
  for (const std::string* code : {&a, &b, &c})
    if (!code->empty() && code->back() != '-') std::abort();
  int y, m, d;
  bool two;
  if (!r.dateFormat.empty()) parseDateWithFormat(r.dateFormat, "02.05.2026", y, two, m, d);
  return 0;
}
