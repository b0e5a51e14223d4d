// kobr-import: a bank's statements (OFX/QFX, QIF, CSV) appended to a year's data file.
#include <iostream>
#include <string>

#include "core/supplier.h"
#include "import/importer.h"
#include "platform/options.h"

namespace {

// Gathers the command line into an ImportRequest and hands it to runImport, whose status becomes
// the exit status. This code opens no file itself; it settles which argument is the data file,
// which are statements and which options hold, and refuses an incomplete request before any import
// work begins. Options that take a value are left to statementOption, the plain flags are handled
// here.
const char* kHelp =
    "usage: kobr-import [--format ofx|qif|csv] [--rules FILE] [--account ID]\n"
    "                   [--dry-run] [--reconciled] [--century CC]\n"
    "                   FILE.DAT STATEMENT...\n"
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
    "  --account ID   the one account to take from a statement of several accounts\n"
    "                 (the OFX ACCTID, the QIF account name); a credit-card\n"
    "                 statement is taken only when named.\n"
    "  --dry-run      list what would be added, skipped and matched; write nothing.\n"
    "  --reconciled   mark the added transactions reconciled.\n"
    "  --century CC   the century of the file's year (26CHECK.DAT is 26); without it\n"
    "                 50-99 mean 1950-1999 and 00-49 mean 2000-2049.\n"
    "\n"
    "Only lines dated in the file's year are added, dated as the bank wrote them.\n"
    "Lines the file holds already are skipped: an OFX line whose FITID was imported\n"
    "before (while its transaction is still in the file), a check the file has\n"
    "under its number at any date (with another amount it is listed as a\n"
    "difference, not added), and a line of the same amount and side within three\n"
    "days (a line with an FITID only of a transaction without one). A debit\n"
    "without a check number gets the nearest earlier check number + 1.\n"
    "\n"
    "Exit status 0 when done (or nothing needed adding), 1 when refused (the file\n"
    "open in kobr, a damaged statement, several accounts, more than 1000\n"
    "transactions), 2 for a usage error.\n"
    "\n"
    "Settings: the locale (LC_ALL, LC_CTYPE, LANG) says the listing's character\n"
    "set; TMPDIR where the OFX check writes its scratch copy (default /tmp).\n"
    "Files: data files are where kobr keeps them: drive C: is kobr's working\n"
    "directory (KOBR_HOME, by default ~/.local/share/kobr), drives A: and B: are its\n"
    "folders A and B. The ids of the OFX lines already imported are kept beside\n"
    "FILE.DAT in FILE.IMP.\n"
    "The manual, with the rules file's format:\n";

// Gives back the usage status so that each refusal in main is a single return.
int usage(const std::string& why) {
  std::cerr << "kobr-import: " << why << " (kobr-import --help explains)\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kobr::import;
  using kobr::flagOption, kobr::OptionMatch;
  ImportRequest req;
  // Kept apart from req.dataFile so that an empty argument counts as the data file too, and the
  // next name becomes a statement.
  bool haveFile = false;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // The length test makes a lone "-" and an empty argument file names, not options.
    if (!options || a.size() < 2 || a[0] != '-') {
      // Position decides, and options may stand in between: 26CHECK.DAT may.ofx --dry-run june.qif
      // gives the data file 26CHECK.DAT and the statements may.ofx and june.qif, in that order.
      if (!haveFile) {
        req.dataFile = a;
        haveFile = true;
      } else {
        req.statements.push_back(a);
      }
      continue;
    }
    // Catches a flag written with a value, such as --dry-run=no, before the chain, which would
    // otherwise not take it as Given.
    for (const char* flag : {"--help", "--version", "--dry-run", "--reconciled"})
      if (flagOption(a, flag) == OptionMatch::Unwanted) return usage(std::string(flag) + " takes no value");
    // Starts empty for each argument, so a complaint found below belongs to the option just read.
    std::string why;
    if (flagOption(a, "--help") == OptionMatch::Given || a == "-h") {
      std::cout << kHelp << "  " << kobr::manualCommand("kobr-import") << "\n";
      return 0;
    } else if (flagOption(a, "--version") == OptionMatch::Given) {
      std::cout << kobr::versionText("kobr-import");
      return 0;
    } else if (statementOption(argc, argv, i, req, why)) {
      // The option was recognised either way; text in why means that its value was missing or
      // wrong, an empty why that it is now in req.
      if (!why.empty()) return usage(why);
    } else if (flagOption(a, "--dry-run") == OptionMatch::Given) {
      req.dryRun = true;
    } else if (flagOption(a, "--reconciled") == OptionMatch::Given) {
      req.reconciled = true;
    } else if (a == "--") {
      options = false;  // what follows are file names, even one that starts with "-"
    } else {
      return usage("unknown option " + a);
    }
  }
  if (!haveFile) return usage("no data file given");
  // A single name is always the data file, so a command that gives just a statement stops here and
  // isn't run with nothing to add.
  if (req.statements.empty()) return usage("no statement given");
  // Runs only with a data file and at least one statement in req.
  const int status = runImport(req, std::cout, std::cerr);
  std::cout.flush();
  // A failure status passes through unchanged. Only a 0 turns into 1 when the listing could not be
  // written, so that 1 says the listing is incomplete, not that the import was refused.
  return status == 0 && !std::cout ? 1 : status;
}
