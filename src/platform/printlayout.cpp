/*
 * Walks a raw printer byte stream once and turns it into pages of positioned text runs. The loop
 * decodes each byte and drives a Head, which holds the print position, the width modes and the
 * layout built so far. Printable bytes become runs; control bytes only change that state or are
 * counted. A refused new page ends the walk early.
 */
#include "platform/printlayout.h"

namespace kobr {

namespace {

struct Head {
  PrintLayout out;
  int line = 0, column = 0;
  bool doubleWidth = false;   // ESC W 1
  bool lineDouble = false;    // SO, until the line ends
  int skip = 0;               // lines skipped over the perforation

  PrintedPage& page() {
    if (out.pages.empty()) out.pages.emplace_back();
    return out.pages.back();
  }
  bool newPage() {
    if (static_cast<int>(out.pages.size()) >= kMaxPrintedPages) {
      out.truncated = true;
      return false;
    }
    page();
    out.pages.emplace_back();
    line = 0;
    column = 0;
    return true;
  }
  bool lineFeed() {
    lineDouble = false;
    if (++line >= kPaperLines - skip) return newPage();
    return true;
  }
  void put(unsigned char c) {
    const bool dbl = doubleWidth || lineDouble;
    auto& runs = page().runs;
    // A byte joins the last run only where that run ends: three double-width characters from
    // column 10 end at 16. After a carriage return the column no longer matches, so overprinted
    // text gets its own run.
    const bool extend = !runs.empty() && runs.back().line == line && runs.back().doubleWidth == dbl &&
                        runs.back().column + static_cast<int>(runs.back().text.size()) * (dbl ? 2 : 1) == column;
    if (extend) runs.back().text.push_back(static_cast<char>(c));
    else runs.push_back({line, column, dbl, std::string(1, static_cast<char>(c))});
    column += dbl ? 2 : 1;
  }
};

}  // namespace

// The printer's control bytes.
constexpr unsigned char kFormFeed = 0x0C, kDoubleLineOn = 0x0E, kDoubleLineOff = 0x14, kEscape = 0x1B;

PrintLayout layoutPrinterStream(std::string_view bytes) {
  Head h;
  h.page();
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == '\r') {
      h.column = 0;
    } else if (c == '\n') {
      if (!h.lineFeed()) break;
    } else if (c == kFormFeed) {
      if (!h.newPage()) break;
    } else if (c == kDoubleLineOn) {
      h.lineDouble = true;
    } else if (c == kDoubleLineOff) {
      h.lineDouble = false;
    } else if (c == kEscape) {
      if (i + 1 >= bytes.size()) {
        ++h.out.unknownControls;  // a sequence cut short at the end of the job
        break;
      }
      const char cmd = bytes[++i];
      if (cmd == '@') {
        h.doubleWidth = h.lineDouble = false;
        h.skip = 0;
      } else if (cmd == 'O') {
        h.skip = 0;
      } else if (cmd == 'N' || cmd == 'W') {
        if (i + 1 >= bytes.size()) {
          ++h.out.unknownControls;
          break;
        }
        const auto n = static_cast<unsigned char>(bytes[++i]);
        // The range 1 to 65 leaves at least one printable line; other values are counted and the
        // earlier skip stays.
        if (cmd == 'N' && n >= 1 && n < kPaperLines) h.skip = n;
        else if (cmd == 'W' && (n == 1 || n == '1')) h.doubleWidth = true;
        else if (cmd == 'W' && (n == 0 || n == '0')) h.doubleWidth = false;
        else ++h.out.unknownControls;
      } else {
        ++h.out.unknownControls;
      }
    } else if (c < 32 || c == 127) {
      ++h.out.unknownControls;
    } else if (c == ' ') {
      // Spaces leave no run, so the next character starts a new one.
      h.column += (h.doubleWidth || h.lineDouble) ? 2 : 1;
    } else {
      h.put(c);
    }
  }
  // A job that ends with a form feed leaves an empty sheet the printer never prints.
  if (h.out.pages.size() > 1 && h.out.pages.back().runs.empty()) h.out.pages.pop_back();
  return std::move(h.out);
}

}  // namespace kobr
