// QIF statements, decoded as kobr-import decodes them: any bytes either refuse with a line
// inside the file and a reason, or give transactions with real dates, bounded amounts and
// check numbers, each of one of the accounts listed (each once, with its count of lines), and
// payees that become data-file text without control bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "import/charset.h"
#include "import/qif.h"
#include "import/statement.h"

using namespace kobr::import;

namespace {
// Lines as the readers count them: LF, CR LF and a CR alone each end one.
int linesOf(std::string_view text) {
  int n = 1;
  for (size_t i = 0; i < text.size(); ++i)
    n += text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
  return n;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const int lines = linesOf(bytes);
  const std::string text = toUtf8(bytes, detectCharset(bytes, std::nullopt));
  if (!validUtf8(text)) std::abort();
  Statement s;
  if (const auto e = parseQif(text, s)) {
    if (e->line < 0 || e->line > lines || e->reason.empty()) std::abort();
    return 0;
  }
  int last = 0;
  for (const StatementLine& l : s.lines) {
    if (!validDate(l.year, l.twoDigitYear, l.month, l.day)) std::abort();
    if (l.cents <= -10000000000LL || l.cents >= 10000000000LL) std::abort();
    if (l.checkNo < 0 || l.checkNo > 99999999) std::abort();
    if (l.sourceLine <= last || l.sourceLine > lines) std::abort();  // in file order, inside it
    last = l.sourceLine;
    const std::string p = payeeText(l.payee);
    for (char c : p)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || static_cast<unsigned char>(c) == 0xFF) std::abort();
    int of = 0;
    for (const StatementAccount& a : s.accounts) of += a.id == l.account;
    if (of != 1) std::abort();
    if (!p.empty() && (p.front() == ' ' || p.back() == ' ')) std::abort();
  }
  if (s.unparsed < 0 || s.accounts.empty()) std::abort();
  size_t counted = 0;
  for (const StatementAccount& a : s.accounts) {
    if (a.lines < 0 || (a.lines == 0 && s.accounts.size() > 1)) std::abort();
    counted += static_cast<size_t>(a.lines);
  }
  if (counted != s.lines.size()) std::abort();
  return 0;
}
