#include "platform/printlayout.h"

#include <algorithm>

namespace kobr {

namespace {

struct Head {
  PrintLayout out;
  int line = 0, column = 0;
  bool doubleWidth = false;     // ESC W 1
  bool lineDouble = false;      // SO, until the line ends
  int skip = 0;                 // lines skipped over the perforation
  int formLines = kPaperLines;  // ESC C: the form length, at most the sheet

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
    if (++line >= formLines - skip) return newPage();
    return true;
  }
  void put(unsigned char c) {
    const bool dbl = doubleWidth || lineDouble;
    auto& runs = page().runs;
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
// The reconciled mark in a payee: the page shows it as the screen does, one cell of its own.
constexpr unsigned char kReconciled = 0x02;

namespace {
// An on/off parameter of ESC W and ESC x: the byte 0 or 1, or the digit.
int onOff(unsigned char n) { return n == 0 || n == '0' ? 0 : n == 1 || n == '1' ? 1 : -1; }
}  // namespace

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
        h.formLines = kPaperLines;
      } else if (cmd == 'O') {
        h.skip = 0;
      } else if (cmd == 'P' || cmd == '2') {
        // Pica and 1/6-inch lines: the only pitch and spacing the pages are drawn in.
      } else if (cmd == 'N' || cmd == 'W' || cmd == 'x' || cmd == 'C') {
        if (i + 1 >= bytes.size()) {
          ++h.out.unknownControls;
          break;
        }
        auto n = static_cast<unsigned char>(bytes[++i]);
        if (cmd == 'C' && n == 0) {  // ESC C NUL n: the form length in inches
          if (i + 1 >= bytes.size()) {
            ++h.out.unknownControls;
            break;
          }
          n = static_cast<unsigned char>(bytes[++i]);
          if (n >= 1 && n <= 22) {
            h.formLines = std::min(n * 6, kPaperLines);
            h.skip = 0;
          } else {
            ++h.out.unknownControls;
          }
        } else if (cmd == 'C' && n <= 127) {  // ESC C n: in lines
          h.formLines = std::min<int>(n, kPaperLines);
          h.skip = 0;
        } else if (cmd == 'N' && n >= 1 && n < h.formLines) {
          h.skip = n;
        } else if (cmd == 'W' && onOff(n) >= 0) {
          h.doubleWidth = onOff(n) == 1;
        } else if (cmd == 'x' && onOff(n) >= 0) {
          // Draft or letter quality: the same letters on the page.
        } else {
          ++h.out.unknownControls;
        }
      } else {
        ++h.out.unknownControls;
      }
    } else if (c == kReconciled) {
      h.put(c);
    } else if (c < 32 || c == 127) {
      ++h.out.unknownControls;
    } else if (c == ' ') {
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
