// kobr-export: a year's data file as an hledger/ledger journal or as CSV, on standard output.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "core/supplier.h"
#include "export/export.h"
#include "platform/options.h"

namespace {

// Turns the command line into an ExportOptions, reads the optional category list and then the data
// file into memory, and passes both to the journal or the CSV writer. Every argument is checked
// before a file is opened, and both files are loaded before the first exported byte, so a refused
// run leaves no partial export behind. Errors and warnings go to stderr, which keeps them out of
// an export redirected to a file. The two balance checks only warn; the export goes on after them.
const char* kHelp =
    "usage: kobr-export [--format journal|csv] [--categories FILE.CF1]\n"
    "                   [--account NAME] [--century CC] FILE.DAT\n"
    "       kobr-export --help | --version\n"
    "\n"
    "Writes the checkbook data file FILE.DAT to standard output, never changing it.\n"
    "\n"
    "  --format journal   (default) a plain-text accounting journal that hledger and\n"
    "                     ledger read: the opening entry as an opening balance, then\n"
    "                     one transaction per record in file order, posted to an\n"
    "                     account named after its category code (categories:A-) and\n"
    "                     to the checking account with a balance assertion of the\n"
    "                     stored running balance. Reconciled transactions are\n"
    "                     cleared (*); the check number or DEP is the code.\n"
    "  --format csv       RFC 4180 with a header line: number, date, check, deposit,\n"
    "                     amount, payee, category, reconciled, balance.\n"
    "  --categories FILE  a main-category list (n.CF1): each category line is added\n"
    "                     as a comment to the postings of its code.\n"
    "  --account NAME     the checking account's name (default assets:checking).\n"
    "  --century CC       the century of the file's year. The year is the number the\n"
    "                     file name begins with (26CHECK.DAT is 26); without\n"
    "                     --century 50-99 mean 1950-1999 and 00-49 mean 2000-2049;\n"
    "                     --century 21 makes 26 into 2126.\n"
    "\n"
    "Exit status 0 when written, 1 for a damaged or unreadable file, 2 for a usage\n"
    "error. A file whose stored balances break the running balance is exported as\n"
    "stored, with a warning naming the first record that breaks it.\n"
    "\n"
    "Settings: none; it reads no environment variables.\n"
    "Files: data files are where kobr keeps them: drive C: is kobr's working\n"
    "directory (KOBR_HOME, by default ~/.local/share/kobr), drives A: and B: are its\n"
    "folders A and B; the category lists 1.CF1 ... 10.CF1 are in the working\n"
    "directory.\n";

// Returns the status as well as printing, so that main can report and leave in one statement,
// return usage(...).
int usage(const std::string& why) {
  std::fprintf(stderr, "kobr-export: %s (kobr-export --help explains)\n", why.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kobr;
  ExportOptions opt;
  std::string file, categories;
  // Turned off by "--"; from then on an argument such as -26.DAT is taken as the data file.
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // A lone "-" is not a file name here; it goes on to the option tests. An empty argument does
    // land in file, but leaves it empty, so a later name is still accepted, and without one the
    // run ends at "no data file given".
    if (!options || a.empty() || a[0] != '-') {
      if (!file.empty()) return usage("only one data file at a time");
      file = a;
      continue;
    }
    // Tested ahead of the chain below so that --help=x is answered with its own message; the chain
    // looks only for Given.
    for (const char* flag : {"--help", "--version"})
      if (flagOption(a, flag) == OptionMatch::Unwanted) return usage(std::string(flag) + " takes no value");
    // A value option's value, from "--name=VALUE" or the next argument; false when it is missing.
    std::string v;
    // Rewritten by each call of value(). The chain stops at the first call that returns true, so
    // in that branch it speaks of the option just matched.
    bool missing = false;
    // True also when the option is there without its value, so that its own branch reports the
    // lack and it doesn't fall through to "unknown option". The index i is handed over because the
    // value may be the next argument.
    auto value = [&](const char* name, std::string& into) {
      const OptionMatch m = valueOption(argc, argv, i, name, into);
      missing = m == OptionMatch::NoValue;
      return m != OptionMatch::Other;
    };
    if (a == "--") {
      options = false;
    } else if (flagOption(a, "--help") == OptionMatch::Given || a == "-h") {
      // Acts as soon as it is reached: a bad option before --help still ends in a usage error,
      // while what follows it is not looked at.
      std::printf("%sThe manual: %s\n", kHelp, manualCommand("kobr-export").c_str());
      return 0;
    } else if (flagOption(a, "--version") == OptionMatch::Given) {
      std::fputs(versionText("kobr-export").c_str(), stdout);
      return 0;
    } else if (value("--format", v)) {
      if (missing || v.empty()) return usage("--format needs journal or csv");
      if (v == "journal") opt.format = ExportOptions::Format::Journal;
      else if (v == "csv") opt.format = ExportOptions::Format::Csv;
      else return usage("unknown format " + v);
    } else if (value("--categories", categories)) {
      // An empty name is refused here because further down an empty string means that no list was
      // asked for.
      if (missing || categories.empty()) return usage("--categories needs a file");
    } else if (value("--account", opt.account)) {
      // In a journal two blanks end an account name and ';' begins a comment, so either would
      // change what a posting means. The test holds for CSV too, since --format may still follow.
      if (missing || opt.account.empty() || opt.account.find("  ") != std::string::npos ||
          opt.account.find(';') != std::string::npos)
        return usage("--account needs a name without ';' or two blanks");
    } else if (value("--century", v)) {
      // One or two digits only, so atoi meets no sign, letter or overflow: 21 gives 21 and 7 gives
      // 7, but -1 and 021 are refused.
      if (missing || v.empty() || v.size() > 2 || v.find_first_not_of("0123456789") != std::string::npos)
        return usage("--century needs a number such as 19 or 20");
      opt.century = std::atoi(v.c_str());
    } else {
      return usage("unknown option " + a);
    }
  }
  if (file.empty()) return usage("no data file given");

  // Declared outside the if because opt keeps a pointer to it, which the writers use at the end of
  // main.
  CategoryTable cat;
  if (!categories.empty()) {
    if (!loadCategoryLinesForExport(categories, cat)) {
      std::fprintf(stderr, "kobr-export: %s: cannot read the category list\n", categories.c_str());
      return 1;
    }
    opt.categories = &cat;
  }
  ExportInput in;
  // An empty string means the file was loaded; otherwise the text is the reason, printed as it is.
  if (const std::string err = loadForExport(file, opt.century, in); !err.empty()) {
    std::fprintf(stderr, "kobr-export: %s\n", err.c_str());
    return 1;
  }
  // Zero means no record breaks the running balance; any other value is the number of the record
  // to name.
  if (const int broken = firstBrokenBalance(in))
    std::fprintf(stderr, "kobr-export: warning: %s: record %d breaks the running balance; exported as stored\n",
                 file.c_str(), broken);
  // Only the journal carries balance assertions, so a CSV export skips the count and its warning.
  if (opt.format == ExportOptions::Format::Journal) {
    const auto ok = assertableBalances(in);
    // Counts the balances that can't be asserted. One gives "1 balance is left unasserted", three
    // give "3 balances are left unasserted".
    const auto off = std::count(ok.begin(), ok.end(), false);
    if (off > 0)
      std::fprintf(stderr,
                   "kobr-export: warning: %s is not in date order; %ld balance%s left unasserted (sort the register "
                   "by date to have every one checked)\n",
                   file.c_str(), static_cast<long>(off), off == 1 ? " is" : "s are");
  }
  if (opt.format == ExportOptions::Format::Journal) writeJournal(std::cout, in, opt);
  else writeCsv(std::cout, in, opt);
  // Buffered output may fail only when it is written out, on a full disk for instance. Without the
  // flush before the test, a cut-off export could still return 0.
  std::cout.flush();
  return std::cout ? 0 : 1;
}
