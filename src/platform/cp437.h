#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kobr {

// The PC's character set shown on a UTF-8 terminal: every byte has one glyph, including the
// pictures of the control codes 1-31 and 127. Code 0 and 255 show as a blank.
std::string_view cp437ToUtf8(uint8_t byte);

// What the user's terminal takes: UTF-8, or a 7-bit character set with the VT100 line-drawing
// set beside it (any locale whose character set is not UTF-8).
enum class TerminalCharset { Utf8, Ascii };

// The character set of the user's locale (LC_ALL, LC_CTYPE, LANG), read without changing the
// program's own locale.
TerminalCharset localeCharset();

// A byte as a terminal without UTF-8 shows it: one printable ASCII character, taken from the
// line-drawing set when lineDrawing is set (frames, shades, blocks and the few other pictures
// that set has). Double lines become single ones, as that set has no others; the rest become
// a plain letter or sign that reads like them (é e, ½ %, → >).
struct AsciiGlyph {
  char ch;
  bool lineDrawing;
};
AsciiGlyph cp437ToAscii(uint8_t byte);

// A byte as one printable ASCII character for text going where no line-drawing set is (a
// listing on a plain terminal): frames as + - |, shades and blocks as #, £ as L, ° as o.
char cp437ToPlainAscii(uint8_t byte);

// One character (a Unicode code point up to U+10FFFF) as UTF-8.
std::string encodeUtf8(uint32_t codePoint);

// A typed Unicode character as the PC byte for it; nullopt when code page 437 has no such
// character (or for control codes, which are keys of their own).
std::optional<uint8_t> unicodeToCp437(uint32_t codePoint);

}  // namespace kobr
