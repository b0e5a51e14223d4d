#pragma once
// Text of the data file (code page 437) for a listing on the user's terminal, in the character
// set the locale gives it: what the companion commands print payees with.
#include <string>
#include <string_view>

namespace kobr {

// What a terminal takes. ISO-8859-15 is Latin-1 but for eight places (the euro sign where
// Latin-1 has the currency sign, Œ œ where it has ¼ ½ ...).
enum class TerminalText { Utf8, Latin1, Latin9, Ascii };

// The character set of the user's locale (LC_ALL, LC_CTYPE, LANG), read without changing the
// program's own locale. A locale that is not installed is judged by its name.
TerminalText terminalText();

// A character set's name as names are compared: "ISO-8859-15", "iso_8859-15" and "iso885915"
// are one ("iso885915").
std::string normalCharsetName(std::string_view name);

// A character set by the name a locale gives it ("UTF-8", "ISO-8859-15", "ANSI_X3.4-1968").
TerminalText terminalTextNamed(std::string_view codeset);

// Text of the data file (code page 437) as the user's terminal shows it: UTF-8 under a UTF-8
// locale, ISO-8859-1 bytes under a Latin-1 one (a character it lacks as its nearest ASCII),
// plain ASCII otherwise.
std::string pcTextForTerminal(std::string_view pcText);
std::string pcTextForTerminal(std::string_view pcText, TerminalText to);

}  // namespace kobr
