#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "import/statement.h"

namespace kobr::import {

// An OFX or QFX statement (version 1 SGML or version 2 XML) read with LibOFX. `text` is the
// file's content, `path` the same file for the library. What the library reports as a parse
// error, and dates or amounts it would silently take as "now" or 0, refuse the file.
std::optional<StatementError> parseOfx(const std::string& path, std::string_view text, Statement& out);

}  // namespace kobr::import
