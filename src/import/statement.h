#pragma once
// A bank statement read into a neutral list of lines, whatever file format it came in.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kobr::import {

enum class Format { Ofx, Qif, Csv };
const char* formatName(Format f);

struct StatementLine {
  int sourceLine = 0;         // where the transaction starts in its file, from 1
  int year = 0;               // as written: four digits, or two when twoDigitYear
  bool twoDigitYear = false;  // "1/5/26": only the year's last two digits are known
  int month = 0, day = 0;
  int64_t cents = 0;    // below 0: money out of the account
  int32_t checkNo = 0;  // the statement's check number, 0 when it gives none
  std::string payee;    // as the statement has it
  std::string text;     // what the rules' patterns look at
  std::string fitid;    // OFX only: the bank's own id of the transaction
  std::string account;  // the id of the account it is of (OFX ACCTID, QIF !Account N); "" unknown
  std::string code;     // category code from the rules, "" for none
};

// One account a statement holds lines of, in the order the file names them.
struct StatementAccount {
  std::string id;           // OFX ACCTID, QIF !Account name; "" when the file names none
  std::string type;         // as the file says it: CHECKING, SAVINGS, CREDITLINE, CREDITCARD, Bank, CCard ...
  bool creditCard = false;  // an OFX CCSTMTRS or a QIF !Type:CCard: taken only when named
  int lines = 0;            // its lines in `Statement::lines`
};

// A date as a statement writes it.
struct StatementDate {
  int year = 0, month = 0, day = 0;
};

// What one statement of a file says of its account's end (OFX STMTRS or CCSTMTRS): the
// ledger balance with its day, and the last day of the transaction list. A file of several
// accounts gives one for each, so that a balance is never taken for another account's.
struct StatementEnd {
  std::string account;                       // its ACCTID ("" when it names none)
  std::optional<int64_t> balanceCents;       // LEDGERBAL BALAMT
  std::optional<StatementDate> balanceDate;  // its DTASOF
  std::optional<StatementDate> periodEnd;    // BANKTRANLIST DTEND
};

struct Statement {
  std::vector<StatementLine> lines;
  int unparsed = 0;                                // entries that are not bank transactions (other QIF types, trades, ...)
  std::vector<StatementAccount> accounts;          // every account the lines are of (one "" when unnamed)
  std::optional<int64_t> endingBalanceCents;       // OFX LEDGERBAL BALAMT
  std::optional<StatementDate> endingBalanceDate;  // its DTASOF
  std::optional<StatementDate> periodEnd;          // OFX BANKTRANLIST DTEND
  std::vector<StatementEnd> ends;                  // OFX: each statement's, in file order
};

// Why a statement file cannot be read, and where.
struct StatementError {
  int line = 0;  // 0: the file as a whole
  std::string reason;
};

// The format a statement's content is in; nullopt when it cannot be told (an empty file, or
// bytes that are not text).
std::optional<Format> guessFormat(std::string_view content);

// "-1,234.56", "$12", "12,50" (decimalMark ','): a sum of money in cents. Group separators
// are the other of "." and ","; more than two decimals are accepted only when they are zero.
bool parseMoney(std::string_view text, char decimalMark, int64_t& cents, std::string& why);

// Month and day make a calendar date (February 29 needs a leap year; a two-digit year is
// taken as 20YY for this test only).
bool validDate(int year, bool twoDigitYear, int month, int day);

// Days since 1970-01-01 of a full date.
int daysFromCivil(int year, int month, int day);

// A statement's text (UTF-8) as the data file stores text: code page 437, upper case, a letter
// the PC lacks as its base letter, control characters dropped (a 0x02 from a statement must
// never pass for the reconciled mark), single blanks.
std::string payeeText(std::string_view utf8);

// Digits only, above 0 and at most 99999999: a check number; anything else gives 0.
int32_t checkNumberOf(std::string_view text, bool& tooLarge);

std::string trimmed(std::string_view s);

// Where the line that starts at `pos` ends (before its line end), and in `next` where the next
// one starts. A line ends at LF, CR LF, or a CR alone, as the old Macintosh wrote them.
size_t lineEndAt(std::string_view text, size_t pos, size_t& next);

// The lines of `text` as lineEndAt counts them (an empty text is one empty line).
int lineCount(std::string_view text);

}  // namespace kobr::import
