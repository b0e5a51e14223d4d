#pragma once
// Statement files as the import takes them: read whole (regular files only), decoded, parsed
// in their format, and narrowed to the one account of the checkbook.
#include <optional>
#include <string>
#include <vector>

#include "import/rules.h"
#include "import/statement.h"

namespace kobr::import {

struct NamedStatement {
  std::string name;  // as shown in the listing
  Format format = Format::Csv;
  Statement statement;
};

// A statement is at most this large: no bank statement is larger.
constexpr long long kMaxStatementBytes = 16 * 1024 * 1024;

// Reads a statement file into lines, the format guessed from its content when not given, the
// text decoded from the character set it is in. Returns "" or "FILE:LINE: reason".
std::string readStatement(const std::string& path, const std::optional<Format>& format, const Rules* rules,
                          NamedStatement& into);

// The whole content of a regular file (a pipe, a device or a directory is refused without
// being opened for long, so nothing can block). Returns "" or why it cannot be read.
std::string readRegularFile(const std::string& path, std::string& into, long long maxBytes);

// The lines of the one account the import takes: with `wanted` ("" : none named) only that
// account's; without it the statements must be of one account, and not a credit card's.
// Returns "" or why the statements are refused, a line for each (with the accounts listed).
std::string chooseAccount(std::vector<NamedStatement>& statements, const std::string& wanted);

}  // namespace kobr::import
