// kobr-print2pdf: a raw printer file (such as PRINTER.PRN) as the pages it would print.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/printlayout.h"

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::puts(
        "usage: kobr-print2pdf IN OUT.pdf\n"
        "Renders a raw printer stream (plain text with CR LF, form feeds and Epson control\n"
        "codes) as letter-size pages of 66 lines at 10 characters an inch.");
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: kobr-print2pdf IN OUT.pdf\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "kobr-print2pdf: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  const kobr::PrintLayout layout = kobr::layoutPrinterStream(ss.str());
  if (const std::string err = kobr::writePrintLayoutPdf(layout, argv[2]); !err.empty()) {
    std::fprintf(stderr, "kobr-print2pdf: %s: %s\n", argv[2], err.c_str());
    return 1;
  }
  if (layout.truncated)
    std::fprintf(stderr, "kobr-print2pdf: warning: only the first %d pages were rendered\n", kobr::kMaxPrintedPages);
  if (layout.unknownControls > 0)
    std::fprintf(stderr, "kobr-print2pdf: %lld control bytes were not understood and were left out\n",
                 layout.unknownControls);
  std::printf("%s: %zu page%s\n", argv[2], layout.pages.size(), layout.pages.size() == 1 ? "" : "s");
  return 0;
}
