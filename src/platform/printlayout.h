#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/printer.h"

namespace kobr {

// What a dot-matrix printer with Epson control codes puts on paper, page by page: letter
// paper of 66 lines at 6 lines an inch, 10 characters an inch.
constexpr int kPaperLines = 66;

// The control sequences the program sends to such a printer.
namespace epson {
inline constexpr std::string_view kReset = "\x1b@";                // ESC @: initialise (no double width, no skip)
inline constexpr std::string_view kSkipPerforation = "\x1bN\x04";  // ESC N 4: skip 4 lines at each page end
inline constexpr std::string_view kCancelSkip = "\x1bO";           // ESC O: print over the perforation
inline constexpr std::string_view kDoubleWidthOn = "\x1bW1";       // ESC W 1: double width until turned off
inline constexpr std::string_view kDoubleWidthOff = "\x1bW0";      // ESC W 0
inline constexpr std::string_view kFormFeed = "\f";                // to the top of the next form
}  // namespace epson

struct PrintedRun {
  int line = 0;    // 0 .. 65 from the top of the form
  int column = 0;  // in 1/10 inch from the left margin
  bool doubleWidth = false;
  std::string text;  // printer bytes (code page 437), each one cell (two when double)
};

struct PrintedPage {
  std::vector<PrintedRun> runs;
};

struct PrintLayout {
  std::vector<PrintedPage> pages;
  long long unknownControls = 0;  // control bytes and escape sequences that were ignored
  bool truncated = false;         // more pages than kMaxPrintedPages: the rest was dropped
};

constexpr int kMaxPrintedPages = 5000;

// Interprets a raw printer stream: CR, LF, FF, ESC "@" (reset), ESC "N" n (skip n lines over
// the perforation) / ESC "O" (cancel), ESC "W" 1/0 (double width), SO / DC4 (double width
// for the rest of the line), and EPSON's set-up: ESC "P" (pica), ESC "2" (6 lines an inch),
// ESC "C" n / ESC "C" NUL n (form length in lines / inches), ESC "x" 0/1 (draft / letter
// quality). Byte 2, the reconciled mark, is a character of its own cell, as on the screen.
// Every other control byte is counted and ignored.
PrintLayout layoutPrinterStream(std::string_view bytes);

// Writes the pages as a PDF. Returns "" or what went wrong. It lives in the kobrpdf library
// (tools/pdf), which alone links cairo: kobr-print2pdf and the tests use it, the program
// itself hands print jobs to kobr-print2pdf (makePdfSink).
std::string writePrintLayoutPdf(const PrintLayout& layout, const std::string& path);

}  // namespace kobr
