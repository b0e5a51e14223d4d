// kobr-newyear: next year's data file, begun from this year's bank balance.
#include <cstdlib>
#include <iostream>
#include <string>

#include "core/supplier.h"
#include "newyear/newyear.h"
#include "platform/options.h"

namespace {

// Reads the command line into a NewYearRequest and lets runNewYear do the work and choose the exit
// status. One or two names are accepted, the old data file and then optionally the new one, with
// options before, between or after them. Mistakes in the arguments end with status 2 before
// runNewYear is called, so they can't leave a new file behind.
const char* kHelp =
    "usage: kobr-newyear [--dry-run] [--century CC] [--balance-only] FILE.DAT [NEWNAME]\n"
    "       kobr-newyear --help | --version\n"
    "\n"
    "Makes next year's checkbook data file beside FILE.DAT, which stays as it is:\n"
    "its name's two year digits raised by one (26CHECK.DAT makes 27CHECK.DAT,\n"
    "99HOME.DAT 00HOME.DAT), or NEWNAME. The new file opens with the old file's\n"
    "BANK BALANCE, reconciled, dated 1/1; every transaction the bank has not yet\n"
    "shown (not reconciled) follows as it stands, dated 1/1, in date order, so the\n"
    "new file has the old YOUR BALANCE and BANK BALANCE and a December check can\n"
    "be ticked off when it clears. The listing shows what was carried over and the\n"
    "balances of both files.\n"
    "\n"
    "  --dry-run       list what would be carried over; write nothing.\n"
    "  --balance-only  carry nothing over: the new file opens with the old YOUR\n"
    "                  BALANCE. Needed when more than half of the transactions are\n"
    "                  not reconciled (or reconcile them first).\n"
    "  --century CC    the century of the file's year (26CHECK.DAT is 26); without\n"
    "                  it 50-99 mean 1950-1999 and 00-49 mean 2000-2049.\n"
    "\n"
    "Refused, nothing written, when the new file exists (in any spelling), when\n"
    "FILE.DAT is open in kobr, missing, damaged or has no year digits in its name.\n"
    "Exit status 0 when done, 1 when refused, 2 for a usage error.\n"
    "\n"
    "Settings: the locale (LC_ALL, LC_CTYPE, LANG) says the listing's character set.\n"
    "Files: data files are where kobr keeps them: drive C: is kobr's working\n"
    "directory (KOBR_HOME, by default ~/.local/share/kobr), drives A: and B: are its\n"
    "folders A and B.\n"
    "The manual:\n";

// Prints the reason and returns 2, so that main can leave with return usage(...).
int usage(const std::string& why) {
  std::cerr << "kobr-newyear: " << why << " (kobr-newyear --help explains)\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kobr::newyear;
  using kobr::flagOption, kobr::OptionMatch, kobr::valueOption;
  NewYearRequest req;
  // Counts the names instead of testing the strings, because an empty argument is a name as well
  // and has to be told from one not given.
  int names = 0;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (!options || a.size() < 2 || a[0] != '-') {
      // The count picks the slot: in 26CHECK.DAT 27HOME.DAT the first goes to dataFile at 0, the
      // second to newName at 1, and a third name is refused.
      if (names == 0) req.dataFile = a;
      else if (names == 1) req.newName = a;
      else return usage("too many arguments: a data file and a new name at most");
      ++names;
      continue;
    }
    // Without this test --dry-run=yes would reach the end of the chain and be called an unknown
    // option.
    for (const char* flag : {"--help", "--version", "--dry-run", "--balance-only"})
      if (flagOption(a, flag) == OptionMatch::Unwanted) return usage(std::string(flag) + " takes no value");
    std::string v;
    if (flagOption(a, "--help") == OptionMatch::Given || a == "-h") {
      std::cout << kHelp << "  " << kobr::manualCommand("kobr-newyear") << "\n";
      return 0;
    } else if (flagOption(a, "--version") == OptionMatch::Given) {
      std::cout << kobr::versionText("kobr-newyear");
      return 0;
    } else if (flagOption(a, "--dry-run") == OptionMatch::Given) {
      req.dryRun = true;
    } else if (flagOption(a, "--balance-only") == OptionMatch::Given) {
      req.balanceOnly = true;
    } else if (const OptionMatch m = valueOption(argc, argv, i, "--century", v); m != OptionMatch::Other) {
      // NoValue means that --century stood there without a number. The digit and length tests come
      // before atoi, which reports no errors: it would turn "xx" into 0 without a word.
      if (m == OptionMatch::NoValue || v.empty() || v.size() > 2 || v.find_first_not_of("0123456789") != std::string::npos)
        return usage("--century needs a number such as 19 or 20");
      // atoi reads decimal even after a leading zero, so 08 gives 8. When the option is repeated,
      // the last one counts.
      req.century = std::atoi(v.c_str());
    } else if (a == "--") {
      options = false;  // what follows are file names, even one that starts with "-"
    } else {
      return usage("unknown option " + a);
    }
  }
  if (names == 0) return usage("no data file given");
  // An empty newName with one name given is the normal case, where the new name is derived from
  // the old. With two names given the second was "", which would otherwise pass for that case.
  if (req.newName.empty() && names == 2) return usage("an empty new name");
  const int status = runNewYear(req, std::cout, std::cerr);
  // Flushed first so that the stream's state tells whether the whole listing went out.
  std::cout.flush();
  // Reads as (status == 0 && !std::cout) ? 1 : status: a refusal keeps its own status, and a lost
  // listing spoils only a success.
  return status == 0 && !std::cout ? 1 : status;
}
