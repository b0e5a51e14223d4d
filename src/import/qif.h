#pragma once
#include <optional>
#include <string_view>

#include "import/statement.h"

namespace kobr::import {

// A QIF file's bank, credit-card and cash transactions (!Type:Bank, CCard, Cash; fields D T U
// N P M L, ^ ends each), each of the account named by the !Account block its section follows
// ("" before any), and `accounts` with their line counts. Records of other types are counted
// as unparsed; a damaged record refuses the whole file. `text` is UTF-8.
std::optional<StatementError> parseQif(std::string_view text, Statement& out);

// The date forms QIF writers use: 1/5'26 and 1/5'2026 (the apostrophe: 2000s), 01/05/2026,
// 1/ 5/26, 1-5-26, 1.5.26 (month first), and 2026-01-05.
bool parseQifDate(std::string_view text, int& year, bool& twoDigitYear, int& month, int& day);

}  // namespace kobr::import
