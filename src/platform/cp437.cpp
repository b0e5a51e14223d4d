#include "platform/cp437.h"

#include <langinfo.h>
#include <locale.h>

#include <array>
#include <cctype>
#include <clocale>
#include <string>
#include <unordered_map>

namespace kobr {

namespace {

// Unicode for every code page 437 byte, 16 to a line.
// clang-format off
constexpr std::array<uint16_t, 256> kGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 00
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 10
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 20
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 30
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 40
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 50
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 60
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 70
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 80
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 90
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A0
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B0
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C0
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D0
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E0
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x0020,  // F0
};

// Plain ASCII for the bytes outside 0x20-0x7E, 16 to a line (the control-code pictures first);
// for frames, shades and blocks the line-drawing set below is used instead.
constexpr char kAsciiLow[] = " oo****.#oOmfdd*><|!PS_|^v><L-^v";
constexpr char kAsciiHigh[] =
    "CueaaaaceeeiiiAA"  // 80
    "EaAooouuyOUcLYPf"  // 90
    "aiounNao?--%%!<>"  // A0
    "###|+++++|++++++"  // B0
    "++++-++++++++=++"  // C0
    "+++++++++++#####"  // D0
    "aBGpSsutFOOd8fen"  // E0
    "=+><||/~o..vn2# ";  // F0
static_assert(sizeof kAsciiLow == 33 && sizeof kAsciiHigh == 129);

// The line-drawing set's letter for the bytes it can show: ┘ j, ┐ k, ┌ l, └ m, ┼ n, ─ q,
// ├ t, ┤ u, ┴ v, ┬ w, │ x, ▒ a, ◆ `, ° f, ± g, ≤ y, ≥ z, π {, £ }, · ~.
constexpr struct {
  uint8_t byte;
  char letter;
} kLineDrawing[] = {
    {0x04, '`'}, {0x07, '~'}, {0x9C, '}'}, {0xB0, 'a'}, {0xB1, 'a'}, {0xB2, 'a'}, {0xB3, 'x'},
    {0xB4, 'u'}, {0xB5, 'u'}, {0xB6, 'u'}, {0xB7, 'k'}, {0xB8, 'k'}, {0xB9, 'u'}, {0xBA, 'x'},
    {0xBB, 'k'}, {0xBC, 'j'}, {0xBD, 'j'}, {0xBE, 'j'}, {0xBF, 'k'}, {0xC0, 'm'}, {0xC1, 'v'},
    {0xC2, 'w'}, {0xC3, 't'}, {0xC4, 'q'}, {0xC5, 'n'}, {0xC6, 't'}, {0xC7, 't'}, {0xC8, 'm'},
    {0xC9, 'l'}, {0xCA, 'v'}, {0xCB, 'w'}, {0xCC, 't'}, {0xCD, 'q'}, {0xCE, 'n'}, {0xCF, 'v'},
    {0xD0, 'v'}, {0xD1, 'w'}, {0xD2, 'w'}, {0xD3, 'm'}, {0xD4, 'm'}, {0xD5, 'l'}, {0xD6, 'l'},
    {0xD7, 'n'}, {0xD8, 'n'}, {0xD9, 'j'}, {0xDA, 'l'}, {0xDB, 'a'}, {0xDC, 'a'}, {0xDD, 'a'},
    {0xDE, 'a'}, {0xDF, 'a'}, {0xE3, '{'}, {0xF1, 'g'}, {0xF2, 'z'}, {0xF3, 'y'}, {0xF8, 'f'},
    {0xF9, '~'}, {0xFA, '~'}, {0xFE, 'a'},
};
// clang-format on

const std::array<std::string, 256>& encoded() {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> t;
    for (size_t i = 0; i < 256; ++i) t[i] = encodeUtf8(kGlyphs[i]);
    return t;
  }();
  return table;
}

}  // namespace

std::string encodeUtf8(uint32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    s.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    s.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    s.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    s.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
  return s;
}

std::string_view cp437ToUtf8(uint8_t byte) { return encoded()[byte]; }

AsciiGlyph cp437ToAscii(uint8_t byte) {
  static const std::array<AsciiGlyph, 256> table = [] {
    std::array<AsciiGlyph, 256> t{};
    for (size_t b = 0; b < 256; ++b) {
      char c = static_cast<char>(b);
      if (b < 0x20) c = kAsciiLow[b];
      else if (b == 0x7F) c = '^';  // the house
      else if (b >= 0x80) c = kAsciiHigh[b - 0x80];
      t[b] = {c, false};
    }
    for (const auto& d : kLineDrawing) t[d.byte] = {d.letter, true};
    return t;
  }();
  return table[byte];
}

char cp437ToPlainAscii(uint8_t byte) {
  if (byte < 0x20) return kAsciiLow[byte];
  if (byte == 0x7F) return '^';
  if (byte >= 0x80) return kAsciiHigh[byte - 0x80];
  return static_cast<char>(byte);
}

TerminalCharset localeCharset() {
  // The user's character-type locale is taken only to read its character set, then the one
  // in force before is put back, so that upper-casing and the like keep working on PC bytes.
  // (Through setlocale, which a program linked whole can load too; newlocale there gives C.)
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string before = current ? current : "C";
  if (!std::setlocale(LC_CTYPE, "")) return TerminalCharset::Ascii;  // not installed: as "C"
  std::string codeset = ::nl_langinfo(CODESET);
  std::setlocale(LC_CTYPE, before.c_str());
  for (char& c : codeset) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return codeset == "UTF-8" || codeset == "UTF8" ? TerminalCharset::Utf8 : TerminalCharset::Ascii;
}

std::optional<uint8_t> unicodeToCp437(uint32_t codePoint) {
  if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<uint8_t>(codePoint);
  static const std::unordered_map<uint32_t, uint8_t> reverse = [] {
    std::unordered_map<uint32_t, uint8_t> m;
    for (int b = 0x80; b < 0x100; ++b) m.emplace(kGlyphs[static_cast<size_t>(b)], static_cast<uint8_t>(b));
    m[0x00A0] = 0xFF;  // the no-break space is the PC's byte 255
    return m;
  }();
  const auto it = reverse.find(codePoint);
  if (it == reverse.end()) return std::nullopt;
  return it->second;
}

}  // namespace kobr
