#pragma once
#include <optional>
#include <string_view>

#include "import/rules.h"
#include "import/statement.h"

namespace kobr::import {

// A CSV statement (UTF-8) read with libcsv, its columns named by the rules' "fields"; one
// account, unnamed.
std::optional<StatementError> parseCsv(std::string_view text, const Rules& rules, Statement& out);

}  // namespace kobr::import
