// kobr-reconcile: a year's data file reconciled against the bank's statement.
#include <cstdlib>
#include <iostream>
#include <string>

#include "core/supplier.h"
#include "platform/options.h"
#include "reconcile/reconcile.h"

namespace {

// Command-line front end for reconciling a data file with bank statements. The arguments are
// gathered into one request, checked as they are met, and the request is handed over once, with
// standard output for the listing and standard error for complaints. A usage error returns before
// that call, so nothing has been reconciled by then. The resulting status becomes the exit status,
// unless the listing itself could not be written.
const char* kHelp =
    "usage: kobr-reconcile [--dry-run] [--balance AMOUNT] [--through MMDD]\n"
    "                      [--format ofx|qif|csv] [--rules FILE] [--account ID]\n"
    "                      [--century CC] FILE.DAT STATEMENT...\n"
    "       kobr-reconcile --help | --version\n"
    "\n"
    "Marks reconciled, as F1 does in kobr, every transaction of FILE.DAT that the\n"
    "bank's statements show, all of them or none, and lists: the statement lines\n"
    "and what became of each, the lines the file lacks (kobr-import adds them),\n"
    "the transactions outstanding (in the file up to the statement's end but not on\n"
    "the statement), the statement's ending balance, the BANK BALANCE the marks now\n"
    "give, and the difference.\n"
    "\n"
    "  --dry-run        list what would be marked; write nothing.\n"
    "  --balance AMOUNT the statement's ending balance (\"1234.56\"); an OFX\n"
    "                   statement's LEDGERBAL gives it otherwise, QIF and CSV none.\n"
    "  --through MMDD   the statement's last day (0131): transactions of the file\n"
    "                   dated up to it that it does not show are outstanding; by\n"
    "                   default the OFX DTEND, else the statement's last line.\n"
    "  --format, --rules, --account, --century: as kobr-import takes them.\n"
    "\n"
    "A statement line is a transaction of the file as kobr-import finds one: a check\n"
    "by its number (at any date; with another amount it is listed as a difference\n"
    "and not marked), any other line by its amount and side within three days, an\n"
    "OFX line by the FITID an import kept. A transaction reconciled already stays as\n"
    "it is.\n"
    "\n"
    "Exit status 0 when the difference is 0.00 (or no ending balance is known), 4\n"
    "when a difference remains (the marks are written all the same), 1 when refused\n"
    "(the file open in kobr, a damaged statement; nothing written), 2 for a usage\n"
    "error.\n"
    "\n"
    "Settings: the locale (LC_ALL, LC_CTYPE, LANG) says the listing's character\n"
    "set; TMPDIR where the OFX check writes its scratch copy (default /tmp).\n"
    "Files: data files are where kobr keeps them: drive C: is kobr's working\n"
    "directory (KOBR_HOME, by default ~/.local/share/kobr). FILE.IMP beside\n"
    "FILE.DAT holds the ids of the OFX lines imported before.\n"
    "The manual:\n";

// Returns the usage-error status, so each check in main can leave with a single return.
int usage(const std::string& why) {
  std::cerr << "kobr-reconcile: " << why << " (kobr-reconcile --help explains)\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kobr::reconcile;
  using kobr::flagOption, kobr::OptionMatch, kobr::valueOption;
  namespace import = kobr::import;
  // Options that are not given leave the request's own defaults untouched.
  ReconcileRequest req;
  bool haveFile = false;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (!options || a.size() < 2 || a[0] != '-') {
      // Order decides the role: in "A.DAT JAN.OFX FEB.OFX" the first name is the data file and the
      // other two are statements, wherever options stand between them.
      if (!haveFile) {
        req.files.dataFile = a;
        haveFile = true;
      } else {
        req.files.statements.push_back(a);
      }
      continue;
    }
    for (const char* flag : {"--help", "--version", "--dry-run"})
      if (flagOption(a, flag) == OptionMatch::Unwanted) return usage(std::string(flag) + " takes no value");
    // Both strings start empty for each argument, so a reason found in "why" further down can only
    // come from the argument in hand.
    std::string v, why;
    bool missing = false;
    // True means the argument is this option, even when its value is missing, so each branch has
    // to test "missing" before using the value. Every call overwrites "missing"; in the branch
    // taken it belongs to the option that matched.
    auto value = [&](const char* name, std::string& into) {
      const OptionMatch m = valueOption(argc, argv, i, name, into);
      missing = m == OptionMatch::NoValue;
      return m != OptionMatch::Other;
    };
    if (flagOption(a, "--help") == OptionMatch::Given || a == "-h") {
      // The help text ends with "The manual:", and the command printed here completes it.
      std::cout << kHelp << "  " << kobr::manualCommand("kobr-reconcile") << "\n";
      return 0;
    } else if (flagOption(a, "--version") == OptionMatch::Given) {
      std::cout << kobr::versionText("kobr-reconcile");
      return 0;
    } else if (flagOption(a, "--dry-run") == OptionMatch::Given) {
      req.dryRun = true;
    } else if (value("--balance", v)) {
      int64_t cents = 0;
      if (missing || v.empty()) return usage("--balance needs the statement's ending balance, such as 1234.56");
      // The decimal mark is fixed as a point, whatever the locale. The request gets the amount
      // only after it has parsed.
      if (!import::parseMoney(v, '.', cents, why)) return usage("--balance " + v + ": " + why);
      req.balanceCents = cents;
    } else if (value("--through", v)) {
      // Exactly four digits are required because atoi would let signs and blanks through and the
      // split below relies on fixed positions: "131" is refused, "0131" passes.
      if (missing || v.size() != 4 || v.find_first_not_of("0123456789") != std::string::npos)
        return usage("--through needs the statement's last day as MMDD, such as 0131");
      const int month = std::atoi(v.substr(0, 2).c_str()), day = std::atoi(v.substr(2).c_str());
      // The option carries no year, so the day is checked against 2000, a leap year in which 29
      // February exists.
      if (!import::validDate(2000, false, month, day)) return usage("--through " + v + " is no day of a year");
      // "0131" gives month 1 and day 31, stored as 131. Such numbers sort in calendar order within
      // a year: 1 February is 201.
      req.through = month * 100 + day;
    } else if (import::statementOption(argc, argv, i, req.files, why)) {
      // The option was recognised; a non-empty reason means its value was refused.
      if (!why.empty()) return usage(why);
    } else if (a == "--") {
      options = false;  // what follows are file names, even one that starts with "-"
    } else {
      return usage("unknown option " + a);
    }
  }
  // Checked before the statements, since a single name on the command line is taken as the data
  // file and leaves the statement list empty.
  if (!haveFile) return usage("no data file given");
  if (req.files.statements.empty()) return usage("no statement given");
  const int status = runReconcile(req, std::cout, std::cerr);
  // Output may still sit in the buffer, and a full disk or closed pipe shows up in the stream
  // state only once it is flushed, so this has to come before the test below.
  std::cout.flush();
  // Statuses 0 and 4 both promise a complete listing, so a failed output stream turns them into 1;
  // other statuses pass through unchanged.
  return (status == 0 || status == 4) && !std::cout ? 1 : status;
}
