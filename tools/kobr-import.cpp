// kobr-import: a bank's statements (OFX/QFX, QIF, CSV) appended to a year's data file.
#include <cstdlib>
#include <iostream>
#include <string>

#include "core/supplier.h"
#include "import/importer.h"

namespace {

// Gathers the command line into one ImportRequest and passes it to runImport, which does the whole
// import and reports on the two streams it is given. The first plain argument becomes the data
// file and the later ones the statements, in the order typed. Argument errors return 2 before
// runImport is called, so a mistyped command line leaves the data file untouched.
const char* kHelp =
    "usage: kobr-import [--format ofx|qif|csv] [--rules FILE] [--dry-run]\n"
    "                   [--reconciled] [--century CC] FILE.DAT STATEMENT...\n"
    "       kobr-import --help | --version\n"
    "\n"
    "Appends the transactions of the bank statements to the checkbook data file\n"
    "FILE.DAT, all of them or none, and lists what became of each statement line.\n"
    "\n"
    "  --format F     ofx (OFX or QFX, version 1 or 2), qif (!Type:Bank) or csv;\n"
    "                 guessed from each file's content when left out.\n"
    "  --rules FILE   how a CSV statement's columns are read (needed for CSV), and\n"
    "                 for every format the category code a line gets:\n"
    "                 if PATTERN / category CODE.\n"
    "  --dry-run      list what would be added, skipped and matched; write nothing.\n"
    "  --reconciled   mark the added transactions reconciled.\n"
    "  --century CC   the century of the file's year (26CHECK.DAT is 26); without it\n"
    "                 50-99 mean 1950-1999 and 00-49 mean 2000-2049.\n"
    "\n"
    "Only lines dated in the file's year are added. A line that matches a\n"
    "transaction of the file (same amount and side, same check number where both\n"
    "have one, dates at most three days apart) is a duplicate, and so is an OFX line\n"
    "whose FITID the file's FILE.IMP lists. A debit without a check number gets the\n"
    "nearest earlier check number + 1.\n"
    "\n"
    "Exit status 0 when done (or nothing needed adding), 1 when refused (the file\n"
    "open in kobr, a damaged statement, more than 1000 transactions), 2 for a usage\n"
    "error.\n"
    "\n"
    "Settings: none; it reads no environment variables.\n"
    "Files: data files are where kobr keeps them: drive C: is kobr's working\n"
    "directory (KOBR_HOME, by default ~/.local/share/kobr), drives A: and B: are its\n"
    "folders A and B. The ids of the OFX lines already imported are kept beside\n"
    "FILE.DAT in FILE.IMP.\n"
    "The manual, with the rules file's format: man kobr-import.\n";

// The result is the exit status for a usage error, which main returns directly.
int usage(const std::string& why) {
  std::cerr << "kobr-import: " << why << " (kobr-import --help explains)\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kobr::import;
  ImportRequest req;
  // A flag of its own, not a test for an empty req.dataFile: an empty first argument still counts
  // as the data file, so the statement after it cannot slide into its place and be taken for the
  // file to append to.
  bool haveFile = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Consumes the next argument by advancing the loop's i; returns false, with the target
    // unchanged, when there is none.
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      std::cout << kHelp;
      return 0;
    } else if (a == "--version") {
      std::cout << kobr::versionText("kobr-import");
      return 0;
    } else if (a == "--format") {
      if (!value(v)) return usage("--format needs ofx, qif or csv");
      // "qfx" is accepted as another spelling of "ofx". Without --format, req.format keeps its
      // default.
      if (v == "ofx" || v == "qfx") req.format = Format::Ofx;
      else if (v == "qif") req.format = Format::Qif;
      else if (v == "csv") req.format = Format::Csv;
      else return usage("unknown format " + v);
    } else if (a == "--rules") {
      if (!value(req.rulesFile) || req.rulesFile.empty()) return usage("--rules needs a file");
    } else if (a == "--dry-run") {
      req.dryRun = true;
    } else if (a == "--reconciled") {
      req.reconciled = true;
    } else if (a == "--century") {
      // At most two digits get through, so atoi cannot overflow or stop early: "19" gives 19,
      // "1900" and "2x" are refused.
      if (!value(v) || v.empty() || v.size() > 2 || v.find_first_not_of("0123456789") != std::string::npos)
        return usage("--century needs a number such as 19 or 20");
      req.century = std::atoi(v.c_str());
    } else if (a == "--") {
      continue;
    } else if (a.size() > 1 && a[0] == '-') {
      return usage("unknown option " + a);
    } else if (!haveFile) {
      req.dataFile = a;
      haveFile = true;
    } else {
      req.statements.push_back(a);
    }
  }
  // Both checks wait until the loop is done because options and names may come in any order.
  if (!haveFile) return usage("no data file given");
  if (req.statements.empty()) return usage("no statement given");
  const int status = runImport(req, std::cout, std::cerr);
  std::cout.flush();
  // A listing that could not be written turns success into 1, while a failure status from
  // runImport is passed on unchanged. The data file may already have been appended to by then, so
  // a 1 from here does not mean that nothing was added.
  return status == 0 && !std::cout ? 1 : status;
}
