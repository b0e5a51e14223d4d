// kobr-print2pdf: a raw printer file (such as PRINTER.PRN) as the pages it would print; with
// --job, the program's PDF printer: one print job from standard input as a new file.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/supplier.h"
#include "platform/options.h"
#include "platform/printlayout.h"

namespace {

// Turns a raw printer stream into a PDF, in one of two modes that end in the same render step. The
// two-file mode reads IN and writes OUT.pdf; the job mode drains standard input, claims a new file
// name in DIR and removes that file again when rendering fails. Option parsing picks the mode, and
// a usage error ends the run before any input is read or any file created.
const char* kHelp =
    "usage: kobr-print2pdf IN OUT.pdf\n"
    "       kobr-print2pdf --job DIR\n"
    "       kobr-print2pdf --help | --version\n"
    "\n"
    "Renders a raw printer stream IN (plain text with CR LF, form feeds and Epson\n"
    "control codes, such as the PRINTER.PRN that kobr writes) as the letter-size\n"
    "pages a dot-matrix printer would print: 66 lines at 10 characters an inch,\n"
    "with the skip over the perforation and double-width lines. Says how many pages\n"
    "it wrote to OUT.pdf.\n"
    "\n"
    "  --job DIR  reads one print job from standard input and writes it as a new\n"
    "             DIR/KOBR-YYYYMMDD-HHMMSS.pdf, named after the time the job ended\n"
    "             (-2, -3, ... when more end within a second). kobr runs this for\n"
    "             every print job when KOBR_PRINTER is pdf:DIR.\n"
    "\n"
    "Exit status 0 when written, 1 when IN cannot be read or OUT.pdf cannot be\n"
    "written (or it was built without cairo), 2 for a usage error.\n"
    "\n"
    "Settings: none; it reads no environment variables.\n"
    "Files: kobr prints to PRINTER.PRN in its working directory (KOBR_HOME, by\n"
    "default ~/.local/share/kobr) unless KOBR_PRINTER says otherwise.\n";

// Returns the exit status for a usage error, so main can report and leave in one statement.
int usage(const std::string& why) {
  std::fprintf(stderr, "kobr-print2pdf: %s (kobr-print2pdf --help explains)\n", why.c_str());
  return 2;
}

// DIR/KOBR-YYYYMMDD-HHMMSS.pdf after the time now, -2, -3, ... added when jobs end within
// the same second; the name is taken (created empty) here, so two jobs never share one.
std::string takeJobName(const std::string& dir) {
  // The clock is read once, so all the suffixes tried below belong to one second even if the loop
  // runs into the next.
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // The stamp takes 20 characters plus the terminator, for example KOBR-20250131-101500.
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "KOBR-%Y%m%d-%H%M%S", &tm);
  for (int n = 1; n < 10000; ++n) {
    std::string name = dir + "/" + stamp;
    // The first try has no suffix; the second gives KOBR-20250131-101500-2.pdf.
    if (n > 1) name += '-' + std::to_string(n);
    name += ".pdf";
    // O_EXCL together with O_CREAT makes the test and the creation one step: of two jobs ending
    // together, one gets the file and the other gets EEXIST and moves on to the next number.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return name;
    }
    // Only a taken name is worth another try. Any other error, such as a missing directory, would
    // meet the next suffix too, so it is reported at once and the empty result tells main to stop.
    if (errno != EEXIST) {
      std::fprintf(stderr, "kobr-print2pdf: %s: %s\n", name.c_str(), std::strerror(errno));
      return "";
    }
  }
  return "";
}

int render(const std::string& stream, const std::string& outPath) {
  const kobr::PrintLayout layout = kobr::layoutPrinterStream(stream);
  // An empty string from the writer means success; anything else is the reason, shown with the
  // output path.
  if (const std::string err = kobr::writePrintLayoutPdf(layout, outPath); !err.empty()) {
    std::fprintf(stderr, "kobr-print2pdf: %s: %s\n", outPath.c_str(), err.c_str());
    return 1;
  }
  // This and the unknown-control message are warnings: the PDF is written, the status stays 0, and
  // job mode therefore keeps its file.
  if (layout.truncated)
    std::fprintf(stderr, "kobr-print2pdf: warning: only the first %d pages were rendered\n", kobr::kMaxPrintedPages);
  if (layout.unknownControls > 0)
    std::fprintf(stderr, "kobr-print2pdf: %lld control bytes were not understood and were left out\n",
                 layout.unknownControls);
  std::printf("%s: %zu page%s\n", outPath.c_str(), layout.pages.size(), layout.pages.size() == 1 ? "" : "s");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  std::string jobDir;
  bool job = false, options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An empty argument or a lone "-" counts as a file name, as does everything after "--".
    if (!options || a.size() < 2 || a[0] != '-') {
      files.push_back(a);
      continue;
    }
    // Refuses forms such as --help=x before the tests below look for the plain flag.
    for (const char* flag : {"--help", "--version"})
      if (kobr::flagOption(a, flag) == kobr::OptionMatch::Unwanted) return usage(std::string(flag) + " takes no value");
    if (kobr::flagOption(a, "--help") == kobr::OptionMatch::Given || a == "-h") {
      std::printf("%sThe manual: %s\n", kHelp, kobr::manualCommand("kobr-print2pdf").c_str());
      return 0;
    }
    if (kobr::flagOption(a, "--version") == kobr::OptionMatch::Given) {
      std::fputs(kobr::versionText("kobr-print2pdf").c_str(), stdout);
      return 0;
    }
    if (const auto m = kobr::valueOption(argc, argv, i, "--job", jobDir); m != kobr::OptionMatch::Other) {
      // An empty DIR must be refused here: takeJobName puts "/" after it, which would place the
      // file in the root directory.
      if (m == kobr::OptionMatch::NoValue || jobDir.empty()) return usage("--job needs DIR");
      job = true;
    } else if (a == "--") {
      options = false;
    } else {
      return usage("unknown option " + a);
    }
  }
  if (job) {
    if (!files.empty()) return usage("--job takes the job from standard input, not from a file");
    std::stringstream ss;
    // Reads to the end of the input before the name is taken, so the stamp tells when the job
    // ended, not when it began.
    ss << std::cin.rdbuf();
    const std::string name = takeJobName(jobDir);
    if (name.empty()) return 1;
    const int status = render(ss.str(), name);
    if (status != 0) ::unlink(name.c_str());  // no half-made file behind a failed job
    return status;
  }
  if (files.size() != 2) return usage("needs IN and OUT.pdf");
  std::ifstream in(files[0], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "kobr-print2pdf: cannot read %s\n", files[0].c_str());
    return 1;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return render(ss.str(), files[1]);
}
