#include "platform/terminal_text.h"

#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <clocale>
#include <cstdlib>

#include "platform/cp437.h"

namespace kobr {

namespace {

// The one character of a glyph of the PC's character set (UTF-8 of one to three bytes).
char32_t codePointOf(std::string_view glyph) {
  const auto b = [&](size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(glyph[k])); };
  if (glyph.size() == 1) return b(0);
  if (glyph.size() == 2) return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
  return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
}

}  // namespace

std::string normalCharsetName(std::string_view name) {
  std::string n;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '-' || c == '_' || std::isspace(u)) continue;
    n += static_cast<char>(std::tolower(u));
  }
  return n;
}

TerminalText terminalTextNamed(std::string_view codeset) {
  const std::string n = normalCharsetName(codeset);
  if (n == "utf8") return TerminalText::Utf8;
  if (n == "iso88591" || n == "88591" || n == "latin1" || n == "iso885911987") return TerminalText::Latin1;
  if (n == "iso885915" || n == "885915" || n == "latin9") return TerminalText::Latin9;
  return TerminalText::Ascii;
}

TerminalText terminalText() {
  // As localeCharset(): the locale is taken only to read its character set, and
  // the one in force before is put back.
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string before = current ? current : "C";
  if (std::setlocale(LC_CTYPE, "")) {
    const std::string codeset = ::nl_langinfo(CODESET);
    std::setlocale(LC_CTYPE, before.c_str());
    return terminalTextNamed(codeset);
  }
  // Not installed here, yet the terminal is set up for it: "de_DE.ISO-8859-15@euro".
  std::string name;
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"})
    if (const char* v = std::getenv(var); v && *v) {
      name = v;
      break;
    }
  const size_t dot = name.find('.');
  if (dot == std::string::npos) return TerminalText::Ascii;
  const size_t at = name.find('@', dot);
  const size_t length = at == std::string::npos ? std::string::npos : at - dot - 1;
  return terminalTextNamed(std::string_view(name).substr(dot + 1, length));
}

std::string pcTextForTerminal(std::string_view pcText) { return pcTextForTerminal(pcText, terminalText()); }

std::string pcTextForTerminal(std::string_view pcText, TerminalText to) {
  std::string out;
  for (char ch : pcText) {
    const auto b = static_cast<uint8_t>(ch);
    if (b >= 0x20 && b < 0x7F) {
      out += ch;
    } else if (to == TerminalText::Utf8) {
      out += cp437ToUtf8(b);
    } else if (to == TerminalText::Ascii) {
      out += cp437ToPlainAscii(b);
    } else {
      const char32_t c = codePointOf(cp437ToUtf8(b));
      // ISO-8859-15 has other characters in these places of Latin-1.
      const bool latin9Differs = c == 0xA4 || c == 0xA6 || c == 0xA8 || c == 0xB4 || c == 0xB8 || (c >= 0xBC && c <= 0xBE);
      if (c >= 0xA0 && c <= 0xFF && !(to == TerminalText::Latin9 && latin9Differs)) out += static_cast<char>(c);
      else out += cp437ToPlainAscii(b);
    }
  }
  return out;
}

}  // namespace kobr
