// QIF statements, decoded as kobr-import decodes them: any bytes either refuse with a line
// inside the file and a reason, or give transactions with real dates, bounded amounts and
// check numbers, each of one of the accounts listed (each once, with its count of lines), and
// payees that become data-file text without control bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_statement.h"
#include "import/charset.h"
#include "import/qif.h"
#include "import/statement.h"

using namespace kobr::import;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const int lines = lineCount(bytes);
  const std::string text = toUtf8(bytes, detectCharset(bytes, std::nullopt));
  if (!validUtf8(text)) std::abort();
  Statement s;
  if (const auto e = parseQif(text, s)) {
    kobr::fuzz::checkRefusal(*e, lines);
    return 0;
  }
  kobr::fuzz::checkLines(s, lines, false);
  for (const StatementLine& l : s.lines) {
    const std::string p = payeeText(l.payee);
    if (!p.empty() && (p.front() == ' ' || p.back() == ' ')) std::abort();
  }
  // With no !Account at all, the one unnamed account; an account listed has lines.
  if (s.accounts.empty()) std::abort();
  for (const StatementAccount& a : s.accounts)
    if (a.lines == 0 && s.accounts.size() > 1) std::abort();
  kobr::fuzz::checkRecords(s);
  return 0;
}
