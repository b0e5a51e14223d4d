/*
 * Reads QIF text into a Statement in one pass and stops at the first fault, so `out` may already
 * hold earlier lines when an error is returned. In parseQif a line starting with "!" chooses the
 * section, and that section decides what the lines after it mean. Inside a money section each
 * line's first character names a field, the fields gather in `cur` and a few strings, and "^"
 * checks them and hands the finished line to the account in force. parseQifDate judges only the
 * form of a date; parseQif asks validDate about its values afterwards.
 */
#include "import/qif.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace kobr::import {

namespace {
// The casts to unsigned char matter: std::tolower is undefined for negative values, which UTF-8
// bytes become where char is signed.
bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}
}  // namespace

// Reads three numbers and the two separators between them, then decides by digit counts and
// separators which is the year. "1/5'26" gives 1, 5, 26 with "/" and "'", hence January 5, 2026.
// Ranges are not checked: "13/45/2026" returns true. The outputs count only when it returns true,
// since month and day may be set before a later refusal.
bool parseQifDate(std::string_view raw, int& year, bool& twoDigitYear, int& month, int& day) {
  const std::string t = trimmed(raw);
  int parts[3] = {0, 0, 0}, digits[3] = {0, 0, 0};
  char seps[2] = {0, 0};
  size_t i = 0;
  for (int p = 0; p < 3; ++p) {
    while (i < t.size() && t[i] == ' ') ++i;  // "1/ 5/26": blank-padded numbers
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
      // Four digits at most also keeps the number well inside an int.
      if (++digits[p] > 4) return false;
      parts[p] = parts[p] * 10 + (t[i] - '0');
      ++i;
    }
    if (digits[p] == 0) return false;
    if (p < 2) {
      if (i >= t.size() || (t[i] != '/' && t[i] != '-' && t[i] != '.' && t[i] != '\'')) return false;
      seps[p] = t[i++];
    }
  }
  if (i != t.size()) return false;
  // Four digits in front can only be a year, so the order turns to year, month, day.
  if (digits[0] == 4) {  // 2026-01-05
    if (seps[0] != seps[1] || seps[0] == '\'' || digits[1] > 2 || digits[2] > 2) return false;
    year = parts[0];
    month = parts[1];
    day = parts[2];
    twoDigitYear = false;
    return true;
  }
  // A first number of three digits ends up here and is refused too.
  if (digits[0] > 2 || digits[1] > 2 || seps[0] == '\'') return false;
  month = parts[0];
  day = parts[1];
  if (seps[1] == '\'') {  // the apostrophe marks a year of the 2000s
    if (digits[2] == 2) year = 2000 + parts[2];
    else if (digits[2] == 4) year = parts[2];
    else return false;
    twoDigitYear = false;
    return true;
  }
  // Only the apostrophe may differ from the first separator: "1/5-26" is refused.
  if (seps[1] != seps[0]) return false;
  if (digits[2] == 4) {
    year = parts[2];
    twoDigitYear = false;
  } else if (digits[2] == 2) {
    // The year stays as written, 26 for "1/5/26"; the flag tells the caller that the century is
    // still open.
    year = parts[2];
    twoDigitYear = true;
  } else {
    return false;
  }
  return true;
}

namespace {

// The kinds of !Type: section whose records are lines of a register like the checkbook's.
bool isMoneySection(const std::string& type) {
  return equalsNoCase(type, "Bank") || equalsNoCase(type, "CCard") || equalsNoCase(type, "Cash");
}

// An account as an !Account block names it.
struct AccountOfLines {
  std::string name, type;
  bool creditCard = false;
};

}  // namespace

std::optional<StatementError> parseQif(std::string_view text, Statement& out) {
  out = Statement{};
  enum class Section { None, Money, Other, Account, Lists } section = Section::None;
  bool sawType = false;
  // The account list Quicken writes between !Option:AutoSwitch and !Clear:AutoSwitch names
  // accounts without switching to them; an !Account block followed by a !Type: line does.
  bool autoSwitch = false;
  AccountOfLines block, pending, current;  // being read, read last, that of the section
  bool havePending = false;
  bool sectionIsCard = false;
  std::string sectionType;
  // Kept for a statement without transactions, which still has to name its account.
  std::optional<AccountOfLines> firstMoneyAccount;
  StatementLine cur;
  bool haveDate = false, haveAmount = false, inRecord = false;
  int recordLine = 0;
  std::string payee, memo, category;
  int ln = 0;
  auto fail = [&](int line, std::string why) { return StatementError{line, std::move(why)}; };
  // Files the finished record under the current account, creating the account at its first line,
  // so accounts come in the order of their first transactions. The name alone identifies an
  // account: blocks with the same name share one entry, and it stays a credit card once any of its
  // lines came from one.
  auto addLine = [&] {
    cur.account = current.name;
    auto it = std::find_if(out.accounts.begin(), out.accounts.end(),
                           [&](const StatementAccount& a) { return a.id == current.name; });
    if (it == out.accounts.end()) {
      out.accounts.push_back({current.name, current.type.empty() ? sectionType : current.type, false, 0});
      // Taken anew because push_back may move the elements and leave the old iterator dangling.
      it = out.accounts.end() - 1;
    }
    it->creditCard = it->creditCard || current.creditCard || sectionIsCard;
    ++it->lines;
    out.lines.push_back(cur);
  };
  size_t pos = 0;
  // The byte order mark would otherwise hide the "!" of the first header.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
  while (pos < text.size()) {
    size_t next = 0;
    std::string line(text.substr(pos, lineEndAt(text, pos, next) - pos));
    pos = next;
    // Counted before blank lines are skipped, so that reported numbers match the file.
    ++ln;
    if (line.find('\0') != std::string::npos) return fail(ln, "a zero byte: not a QIF text file");
    if (trimmed(line).empty()) continue;
    if (line[0] == '!') {
      if (inRecord) return fail(recordLine, "transaction has no closing ^");
      const std::string head = trimmed(line);
      block = AccountOfLines{};  // a block left without its ^
      if (head.size() > 6 && equalsNoCase(head.substr(0, 6), "!Type:")) {
        sawType = true;
        sectionType = trimmed(head.substr(6));
        sectionIsCard = equalsNoCase(sectionType, "CCard");
        section = isMoneySection(sectionType) ? Section::Money : Section::Other;
        // The account changes only if a block was read since the last !Type: line; a second
        // section without its own block stays with the same account.
        if (havePending) current = pending;
        havePending = false;
        if (section == Section::Money && !firstMoneyAccount) {
          firstMoneyAccount = current;
          if (firstMoneyAccount->type.empty()) firstMoneyAccount->type = sectionType;
          firstMoneyAccount->creditCard = firstMoneyAccount->creditCard || sectionIsCard;
        }
      } else if (equalsNoCase(head, "!Account")) {
        sawType = true;
        section = Section::Account;
      } else if (head.size() > 7 &&
                 (equalsNoCase(head.substr(0, 7), "!Option") || equalsNoCase(head.substr(0, 7), "!Clear:"))) {
        section = Section::Lists;  // options describe no transaction
        const size_t colon = head.find(':');
        if (colon != std::string::npos && equalsNoCase(trimmed(head.substr(colon + 1)), "AutoSwitch"))
          autoSwitch = equalsNoCase(head.substr(0, 7), "!Option");
      } else {
        return fail(ln, "\"" + head + "\" is not a QIF header");
      }
      continue;
    }
    if (section == Section::None) return fail(ln, "no !Type:Bank line before the transactions");
    const char field = line[0];
    const std::string value = line.substr(1);
    if (section == Section::Account) {
      if (field == '^') {
        // Within the AutoSwitch list a block ends without becoming pending, so the next !Type:
        // line does not switch to the last account listed.
        if (!autoSwitch) {
          pending = block;
          pending.creditCard = equalsNoCase(block.type, "CCard");
          havePending = true;
        }
        block = AccountOfLines{};
      } else if (field == 'N') {
        block.name = trimmed(value);
      } else if (field == 'T') {
        block.type = trimmed(value);
      }  // the description, credit limit and balance lines say nothing the register keeps
      continue;
    }
    if (field == '^') {
      if (section == Section::Money) {
        if (!inRecord) return fail(ln, "^ with no transaction before it");
        if (!haveDate) return fail(recordLine, "transaction has no date (D line)");
        if (!haveAmount) return fail(recordLine, "transaction has no amount (T line)");
        cur.sourceLine = recordLine;
        cur.payee = payee.empty() ? memo : payee;
        cur.text = payee + " " + memo + " " + category;
        addLine();
      } else if (inRecord && section == Section::Other) {
        // Counted at the "^", one for each record; records under an option header are not counted.
        ++out.unparsed;
      }
      // Everything goes back to empty here; a leftover haveDate would make the next record's D
      // line a second date.
      cur = StatementLine{};
      haveDate = haveAmount = inRecord = false;
      payee.clear();
      memo.clear();
      category.clear();
      continue;
    }
    // Done for skipped sections as well, so that their records can be counted and a missing "^" is
    // noticed there too.
    if (!inRecord) {
      inRecord = true;
      recordLine = ln;
    }
    if (section != Section::Money) continue;  // other kinds of records are skipped whole
    switch (field) {
      case 'D':
        if (haveDate) return fail(ln, "second date in one transaction");
        // The form comes first: validDate is reached only once the parts have been read.
        if (!parseQifDate(value, cur.year, cur.twoDigitYear, cur.month, cur.day) ||
            !validDate(cur.year, cur.twoDigitYear, cur.month, cur.day))
          return fail(ln, "date \"" + trimmed(value) + "\" is not a date (month/day/year)");
        haveDate = true;
        break;
      case 'T':
      case 'U': {
        int64_t cents = 0;
        std::string why;
        if (!parseMoney(value, '.', cents, why)) return fail(ln, why);
        // A record may carry its amount in both fields. T-45.20 with U-45.20 passes, as both are
        // -4520 cents; any difference refuses the file.
        if (haveAmount && cents != cur.cents) return fail(ln, "T and U give different amounts");
        cur.cents = cents;
        haveAmount = true;
        break;
      }
      case 'N': {
        bool tooLarge = false;
        cur.checkNo = checkNumberOf(value, tooLarge);  // ATM, DEP, EFT ...: no check number
        if (tooLarge) return fail(ln, "check number \"" + trimmed(value) + "\" is above 99999999");
        break;
      }
      case 'P': payee = trimmed(value); break;
      case 'M': memo = trimmed(value); break;
      case 'L': category = trimmed(value); break;
      // Cleared status, address lines and the split lines say nothing the register keeps.
      case 'C':
      case 'A':
      case 'S':
      case 'E':
      case '$':
      case '%':
      case 'F':
      case 'X':
      case 'K':
      case 'I':
      case 'Q':
      case 'Y':
      case 'O':
      case 'B':
      case 'R':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7': break;
      default: return fail(ln, std::string("\"") + field + "\" is not a QIF field");
    }
  }
  if (inRecord) return fail(recordLine, "the last transaction has no closing ^ (the file may be cut short)");
  if (!sawType) return fail(0, "no !Type:Bank line: not a QIF bank statement");
  // A Bank section without records after a block named Checking yields Checking with 0 lines.
  // Without any money section the entry has an empty name and type, so `accounts` is never empty
  // on success.
  if (out.accounts.empty()) {  // no lines: the account they would be of
    const AccountOfLines a = firstMoneyAccount.value_or(AccountOfLines{});
    out.accounts.push_back({a.name, a.type, a.creditCard, 0});
  }
  return std::nullopt;
}

}  // namespace kobr::import
