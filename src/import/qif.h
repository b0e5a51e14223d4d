#pragma once
#include <optional>
#include <string_view>

#include "import/statement.h"

namespace kobr::import {

// A QIF file's bank transactions (!Type:Bank; fields D T U N P M L, ^ ends each). Records
// of other types are counted as unparsed; a damaged record refuses the whole file.
std::optional<StatementError> parseQif(std::string_view text, Statement& out);

// The date forms QIF writers use: 1/5'26 and 1/5'2026 (the apostrophe: 2000s), 01/05/2026,
// 1/ 5/26, 1-5-26, 1.5.26 (month first), and 2026-01-05.
bool parseQifDate(std::string_view text, int& year, bool& twoDigitYear, int& month, int& day);

}  // namespace kobr::import
