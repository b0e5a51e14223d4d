#pragma once
// The character sets statements come in, and the one text form the readers work on (UTF-8).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal_text.h"

namespace kobr::import {

enum class Charset { Utf8, Windows1252 };

// A character set by the names statements and rules files give it: "UTF-8", "utf8",
// "1252", "windows-1252", "cp1252", "ISO-8859-1", "latin1", "8859-1", "USASCII", "ascii" ...
// (ASCII and Latin-1 are read as Windows-1252, which holds both). nullopt: not known.
std::optional<Charset> charsetNamed(std::string_view name);

// Whether `bytes` are well-formed UTF-8 (no overlong forms, no surrogates).
bool validUtf8(std::string_view bytes);

// The character set `bytes` are in: a UTF-8 byte-order mark says UTF-8; otherwise the declared
// set when the bytes fit it (declared UTF-8 that is not valid UTF-8 is Windows-1252; declared
// 8-bit text that is valid UTF-8 holding multi-byte characters is UTF-8, as banks mislabel
// it); with nothing declared, valid UTF-8 is UTF-8 and anything else Windows-1252.
Charset detectCharset(std::string_view bytes, std::optional<Charset> declared);

// `bytes` in `from` as UTF-8, without a byte-order mark. Line ends are kept as they are, so
// that line numbers stay those of the file.
std::string toUtf8(std::string_view bytes, Charset from);

// The terminal's text, as every command shows the data file's.
using kobr::pcTextForTerminal;
using kobr::TerminalText;
using kobr::terminalText;
using kobr::terminalTextNamed;

// The characters of UTF-8 text, for the readers and the data file's text.

// The character at `i` in `text`, moving `i` past it. A byte that begins no well-formed UTF-8
// character is taken as Windows-1252, so that no text is ever refused or lost.
char32_t nextChar(std::string_view text, size_t& i);

// Appends `c` as UTF-8.
void appendUtf8(std::string& out, char32_t c);

// A Windows-1252 byte as Unicode. The five bytes it leaves undefined (0x81 0x8D 0x8F 0x90
// 0x9D) are the C1 control codes of the same number.
char32_t fromWindows1252(uint8_t byte);

// `c` as comparing without regard to case sees it (Unicode's simple case folding: "Ä" is
// "ä", "Σ" and "ς" are "σ", "ẞ" is "ß"); any other character is itself.
char32_t foldedCase(char32_t c);

// The plain capital letters a Latin letter is written with, without its accent: "Ł" "L",
// "ő" "O", "Œ" "OE", "þ" "TH". "" for a character that is no Latin letter.
std::string_view baseLetters(char32_t c);

// Combining accents (U+0300-U+036F), which decomposed text puts after their letter.
bool isCombiningMark(char32_t c);

// The one character a letter with a combining accent after it is ("e" and U+0301: "é"), for
// the letters of Latin-1 and Latin Extended-A; 0 when there is none.
char32_t composed(char32_t letter, char32_t mark);

}  // namespace kobr::import
