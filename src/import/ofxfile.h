#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "import/statement.h"

namespace kobr::import {

// The character set an OFX file declares, as it names it: the OFX 1 header's ENCODING:UTF-8
// gives "UTF-8" (so does its older name UNICODE); ENCODING:USASCII gives the CHARSET value
// ("1252", "ISO-8859-1"), or "USASCII" for CHARSET:NONE or none; an XML declaration gives its
// encoding="...". nullopt when nothing is declared.
std::optional<std::string> ofxDeclaredCharset(std::string_view rawBytes);

// The bank and credit-card statements of an OFX or QFX text (version 1 SGML or version 2
// XML), already in UTF-8 with the file's line ends, read by our own reader:
// - each STMTTRN of a BANKTRANLIST of a STMTRS or CCSTMTRS is a line: the day is the first
//   eight digits of DTPOSTED as written (its time and zone are checked for their form, never
//   applied), the amount TRNAMT, the payee NAME (else PAYEE/NAME, else MEMO), the rules'
//   text NAME and MEMO, sourceLine that of <STMTTRN>;
// - `accounts` are the accounts that have lines, each once (by ACCTID) in file order;
// - endingBalanceCents/endingBalanceDate (LEDGERBAL BALAMT, DTASOF) and periodEnd
//   (BANKTRANLIST DTEND) are those of the last statement in the file that gives them, and
//   `ends` holds them for each statement with its account;
// - each transaction of an INVSTMTRS is counted in `unparsed`.
// A damaged structure, a bad date or amount, a transaction without DTPOSTED or TRNAMT or a
// check number above 99999999 refuses the text with the line and the reason.
std::optional<StatementError> readOfxText(std::string_view utf8Text, Statement& out);

// readOfxText, and the text checked by LibOFX against the OFX document type: the library
// reads a scratch copy made plain ASCII (a bare "&" escaped, characters beyond ASCII and
// character references as "?", line by line as they were), so that what banks really write,
// such as AT&T, is not refused for the library's sake; its messages go to a scratch file.
// `path` is the statement the text is of. The reason names our
// finding first, LibOFX's words after it in parentheses; what only LibOFX finds is refused
// as "the OFX library cannot read it: <its words>" with its line.
std::optional<StatementError> parseOfx(const std::string& path, std::string_view utf8Text, Statement& out);

}  // namespace kobr::import
