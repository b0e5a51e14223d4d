/*
 * Brings statement bytes to UTF-8 and answers questions about single characters: their case
 * folding, their plain base letters and the accented character a letter and a mark make. Bytes
 * first go through detectCharset, which settles the character set, and then through toUtf8. One
 * strict decoder, utf8At, sits under validUtf8 and nextChar, so both agree on what is well formed;
 * nextChar adds the fallback to Windows-1252. The character questions are answered from constant
 * tables, two of them searched by halving and therefore dependent on their order. Nothing is kept
 * between calls.
 */
#include "import/charset.h"

#include <algorithm>
#include <cctype>

#include "platform/cp437.h"

namespace kobr::import {

namespace {

// The answer of composed for a pair with no entry; no entry in kCompositions has 0 as its result,
// so it can't be mistaken for a character.
constexpr char32_t kNoCharacter = 0;

// The length of the well-formed UTF-8 character at `i` (its value in `out`), 0 when the bytes
// there are none: overlong forms, surrogates and values past U+10FFFF are not UTF-8.
size_t utf8At(std::string_view s, size_t i, char32_t& out) {
  // The caller must pass i below s.size(). The cast matters where char is signed: a byte such as
  // 0xE9 would otherwise be negative and pass the test for ASCII.
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    out = b0;
    return 1;
  }
  size_t len;
  unsigned char lo = 0x80, hi = 0xBF;  // the bounds of the second byte
  // 0xC0 and 0xC1 are left out because they could only begin overlong forms of values below 0x80.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    // E0 9F BF would be U+07FF, which fits in two bytes, so the second byte starts at 0xA0.
    if (b0 == 0xE0) lo = 0xA0;
    // ED A0 80 would be U+D800, the first surrogate, so the second byte stops at 0x9F.
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    // F0 8F BF BF would be U+FFFF, which fits in three bytes.
    if (b0 == 0xF0) lo = 0x90;
    // F4 90 80 80 would be 0x110000, one past the last Unicode character.
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    // A continuation byte with no lead before it (0x80-0xBF), 0xC0, 0xC1 and 0xF5-0xFF all end
    // here.
    return 0;
  }
  // A character cut off by the end of the text counts as malformed; the test also keeps the loop
  // below from reading past the end.
  if (i + len > s.size()) return 0;
  // The lead byte holds 5, 4 or 3 bits of the value for a length of 2, 3 or 4, and each further
  // byte adds 6. E2 82 AC goes 0x2, then 0x82, then 0x20AC.
  char32_t v = b0 & (len == 2 ? 0x1Fu : len == 3 ? 0x0Fu : 0x07u);
  for (size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    // Only the second byte has the narrowed bounds; later ones may be anything from 0x80 to 0xBF.
    // On failure out has not been written.
    if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return 0;
    v = (v << 6) | (b & 0x3Fu);
  }
  out = v;
  return len;
}

// A text shorter than three bytes is simply compared as it is and does not match.
bool hasBom(std::string_view s) { return s.substr(0, 3) == "\xEF\xBB\xBF"; }

// Windows-1252 for 0x80-0x9F; the rest of its upper half is Latin-1.
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 80
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 90
};

// Unicode's simple case folding as runs: every character from `first` to `last` (every other
// one when `step` is 2) folds to itself plus `delta`.
struct FoldRun {
  // Both ends belong to the run. With a step of 2 only characters at an even distance from first
  // fold: in the run from 0x0100, U+0100 becomes U+0101, while U+0101 stays itself.
  char32_t first, last;
  // Signed, because some characters fold downwards: U+0178 (376) less 121 is 255, U+00FF.
  int32_t delta;
  int step;
};
// Must stay sorted by first with no overlapping runs, since foldedCase finds a run by binary
// search and looks at that one only. ASCII is not here; foldedCase deals with it beforehand.
constexpr FoldRun kFolds[] = {
    {0x00B5, 0x00B5, 775, 1},    {0x00C0, 0x00D6, 32, 1},     {0x00D8, 0x00DE, 32, 1},     {0x0100, 0x012E, 1, 2},
    {0x0132, 0x0136, 1, 2},      {0x0139, 0x0147, 1, 2},      {0x014A, 0x0176, 1, 2},      {0x0178, 0x0178, -121, 1},
    {0x0179, 0x017D, 1, 2},      {0x017F, 0x017F, -268, 1},   {0x0181, 0x0181, 210, 1},    {0x0182, 0x0184, 1, 2},
    {0x0186, 0x0186, 206, 1},    {0x0187, 0x0187, 1, 1},      {0x0189, 0x018A, 205, 1},    {0x018B, 0x018B, 1, 1},
    {0x018E, 0x018E, 79, 1},     {0x018F, 0x018F, 202, 1},    {0x0190, 0x0190, 203, 1},    {0x0191, 0x0191, 1, 1},
    {0x0193, 0x0193, 205, 1},    {0x0194, 0x0194, 207, 1},    {0x0196, 0x0196, 211, 1},    {0x0197, 0x0197, 209, 1},
    {0x0198, 0x0198, 1, 1},      {0x019C, 0x019C, 211, 1},    {0x019D, 0x019D, 213, 1},    {0x019F, 0x019F, 214, 1},
    {0x01A0, 0x01A4, 1, 2},      {0x01A6, 0x01A6, 218, 1},    {0x01A7, 0x01A7, 1, 1},      {0x01A9, 0x01A9, 218, 1},
    {0x01AC, 0x01AC, 1, 1},      {0x01AE, 0x01AE, 218, 1},    {0x01AF, 0x01AF, 1, 1},      {0x01B1, 0x01B2, 217, 1},
    {0x01B3, 0x01B5, 1, 2},      {0x01B7, 0x01B7, 219, 1},    {0x01B8, 0x01B8, 1, 1},      {0x01BC, 0x01BC, 1, 1},
    {0x01C4, 0x01C4, 2, 1},      {0x01C5, 0x01C5, 1, 1},      {0x01C7, 0x01C7, 2, 1},      {0x01C8, 0x01C8, 1, 1},
    {0x01CA, 0x01CA, 2, 1},      {0x01CB, 0x01DB, 1, 2},      {0x01DE, 0x01EE, 1, 2},      {0x01F1, 0x01F1, 2, 1},
    {0x01F2, 0x01F4, 1, 2},      {0x01F6, 0x01F6, -97, 1},    {0x01F7, 0x01F7, -56, 1},    {0x01F8, 0x021E, 1, 2},
    {0x0220, 0x0220, -130, 1},   {0x0222, 0x0232, 1, 2},      {0x023A, 0x023A, 10795, 1},  {0x023B, 0x023B, 1, 1},
    {0x023D, 0x023D, -163, 1},   {0x023E, 0x023E, 10792, 1},  {0x0241, 0x0241, 1, 1},      {0x0243, 0x0243, -195, 1},
    {0x0244, 0x0244, 69, 1},     {0x0245, 0x0245, 71, 1},     {0x0246, 0x024E, 1, 2},      {0x0345, 0x0345, 116, 1},
    {0x0370, 0x0372, 1, 2},      {0x0376, 0x0376, 1, 1},      {0x037F, 0x037F, 116, 1},    {0x0386, 0x0386, 38, 1},
    {0x0388, 0x038A, 37, 1},     {0x038C, 0x038C, 64, 1},     {0x038E, 0x038F, 63, 1},     {0x0391, 0x03A1, 32, 1},
    {0x03A3, 0x03AB, 32, 1},     {0x03C2, 0x03C2, 1, 1},      {0x03CF, 0x03CF, 8, 1},      {0x03D0, 0x03D0, -30, 1},
    {0x03D1, 0x03D1, -25, 1},    {0x03D5, 0x03D5, -15, 1},    {0x03D6, 0x03D6, -22, 1},    {0x03D8, 0x03EE, 1, 2},
    {0x03F0, 0x03F0, -54, 1},    {0x03F1, 0x03F1, -48, 1},    {0x03F4, 0x03F4, -60, 1},    {0x03F5, 0x03F5, -64, 1},
    {0x03F7, 0x03F7, 1, 1},      {0x03F9, 0x03F9, -7, 1},     {0x03FA, 0x03FA, 1, 1},      {0x03FD, 0x03FF, -130, 1},
    {0x0400, 0x040F, 80, 1},     {0x0410, 0x042F, 32, 1},     {0x0460, 0x0480, 1, 2},      {0x048A, 0x04BE, 1, 2},
    {0x04C0, 0x04C0, 15, 1},     {0x04C1, 0x04CD, 1, 2},      {0x04D0, 0x052E, 1, 2},      {0x0531, 0x0556, 48, 1},
    {0x10A0, 0x10C5, 7264, 1},   {0x10C7, 0x10C7, 7264, 1},   {0x10CD, 0x10CD, 7264, 1},   {0x13F8, 0x13FD, -8, 1},
    {0x1C80, 0x1C80, -6222, 1},  {0x1C81, 0x1C81, -6221, 1},  {0x1C82, 0x1C82, -6212, 1},  {0x1C83, 0x1C84, -6210, 1},
    {0x1C85, 0x1C85, -6211, 1},  {0x1C86, 0x1C86, -6204, 1},  {0x1C87, 0x1C87, -6180, 1},  {0x1C88, 0x1C88, 35267, 1},
    {0x1C90, 0x1CBA, -3008, 1},  {0x1CBD, 0x1CBF, -3008, 1},  {0x1E00, 0x1E94, 1, 2},      {0x1E9B, 0x1E9B, -58, 1},
    {0x1E9E, 0x1E9E, -7615, 1},  {0x1EA0, 0x1EFE, 1, 2},      {0x1F08, 0x1F0F, -8, 1},     {0x1F18, 0x1F1D, -8, 1},
    {0x1F28, 0x1F2F, -8, 1},     {0x1F38, 0x1F3F, -8, 1},     {0x1F48, 0x1F4D, -8, 1},     {0x1F59, 0x1F5F, -8, 2},
    {0x1F68, 0x1F6F, -8, 1},     {0x1F88, 0x1F8F, -8, 1},     {0x1F98, 0x1F9F, -8, 1},     {0x1FA8, 0x1FAF, -8, 1},
    {0x1FB8, 0x1FB9, -8, 1},     {0x1FBA, 0x1FBB, -74, 1},    {0x1FBC, 0x1FBC, -9, 1},     {0x1FBE, 0x1FBE, -7173, 1},
    {0x1FC8, 0x1FCB, -86, 1},    {0x1FCC, 0x1FCC, -9, 1},     {0x1FD8, 0x1FD9, -8, 1},     {0x1FDA, 0x1FDB, -100, 1},
    {0x1FE8, 0x1FE9, -8, 1},     {0x1FEA, 0x1FEB, -112, 1},   {0x1FEC, 0x1FEC, -7, 1},     {0x1FF8, 0x1FF9, -128, 1},
    {0x1FFA, 0x1FFB, -126, 1},   {0x1FFC, 0x1FFC, -9, 1},     {0x2126, 0x2126, -7517, 1},  {0x212A, 0x212A, -8383, 1},
    {0x212B, 0x212B, -8262, 1},  {0x2132, 0x2132, 28, 1},     {0x2160, 0x216F, 16, 1},     {0x2183, 0x2183, 1, 1},
    {0x24B6, 0x24CF, 26, 1},     {0x2C00, 0x2C2F, 48, 1},     {0x2C60, 0x2C60, 1, 1},      {0x2C62, 0x2C62, -10743, 1},
    {0x2C63, 0x2C63, -3814, 1},  {0x2C64, 0x2C64, -10727, 1}, {0x2C67, 0x2C6B, 1, 2},      {0x2C6D, 0x2C6D, -10780, 1},
    {0x2C6E, 0x2C6E, -10749, 1}, {0x2C6F, 0x2C6F, -10783, 1}, {0x2C70, 0x2C70, -10782, 1}, {0x2C72, 0x2C72, 1, 1},
    {0x2C75, 0x2C75, 1, 1},      {0x2C7E, 0x2C7F, -10815, 1}, {0x2C80, 0x2CE2, 1, 2},      {0x2CEB, 0x2CED, 1, 2},
    {0x2CF2, 0x2CF2, 1, 1},      {0xA640, 0xA66C, 1, 2},      {0xA680, 0xA69A, 1, 2},      {0xA722, 0xA72E, 1, 2},
    {0xA732, 0xA76E, 1, 2},      {0xA779, 0xA77B, 1, 2},      {0xA77D, 0xA77D, -35332, 1}, {0xA77E, 0xA786, 1, 2},
    {0xA78B, 0xA78B, 1, 1},      {0xA78D, 0xA78D, -42280, 1}, {0xA790, 0xA792, 1, 2},      {0xA796, 0xA7A8, 1, 2},
    {0xA7AA, 0xA7AA, -42308, 1}, {0xA7AB, 0xA7AB, -42319, 1}, {0xA7AC, 0xA7AC, -42315, 1}, {0xA7AD, 0xA7AD, -42305, 1},
    {0xA7AE, 0xA7AE, -42308, 1}, {0xA7B0, 0xA7B0, -42258, 1}, {0xA7B1, 0xA7B1, -42282, 1}, {0xA7B2, 0xA7B2, -42261, 1},
    {0xA7B3, 0xA7B3, 928, 1},    {0xA7B4, 0xA7C2, 1, 2},      {0xA7C4, 0xA7C4, -48, 1},    {0xA7C5, 0xA7C5, -42307, 1},
    {0xA7C6, 0xA7C6, -35384, 1}, {0xA7C7, 0xA7C9, 1, 2},      {0xA7D0, 0xA7D0, 1, 1},      {0xA7D6, 0xA7D8, 1, 2},
    {0xA7F5, 0xA7F5, 1, 1},      {0xAB70, 0xABBF, -38864, 1}, {0xFF21, 0xFF3A, 32, 1},     {0x10400, 0x10427, 40, 1},
    {0x104B0, 0x104D3, 40, 1},   {0x10570, 0x1057A, 39, 1},   {0x1057C, 0x1058A, 39, 1},   {0x1058C, 0x10592, 39, 1},
    {0x10594, 0x10595, 39, 1},   {0x10C80, 0x10CB2, 64, 1},   {0x118A0, 0x118BF, 32, 1},   {0x16E40, 0x16E5F, 32, 1},
    {0x1E900, 0x1E921, 34, 1},
};

// The base letters of U+00C0-U+024F and U+1E00-U+1EFF, one a character: "." none, "*" two
// (twoBaseLetters).
constexpr char kLatinBase[] =
    "AAAAAA*CEEEEIIII"   // 00C0
    "DNOOOOO.OUUUUY**"   // 00D0
    "AAAAAA*CEEEEIIII"   // 00E0
    "DNOOOOO.OUUUUY*Y"   // 00F0
    "AAAAAACCCCCCCCDD"   // 0100
    "DDEEEEEEEEEEGGGG"   // 0110
    "GGGGHHHHIIIIIIII"   // 0120
    "II**JJKKKLLLLLLL"   // 0130
    "LLLNNNNNNNNNOOOO"   // 0140
    "OO**RRRRRRSSSSSS"   // 0150
    "SSTTTTTTUUUUUUUU"   // 0160
    "UUUUWWYYYZZZZZZS"   // 0170
    "BBBB...CCDDDD..."   // 0180
    "EFFG.*.IKKL..NNO"   // 0190
    "OO**PP.....TTTTU"   // 01A0
    "U.VYYZZ........."   // 01B0
    "....*********AAI"   // 01C0
    "IOOUUUUUUUUUU.AA"   // 01D0
    "AA**GGGGKKOOOO.."   // 01E0
    "J***GG*.NNAA**OO"   // 01F0
    "AAAAEEEEIIIIOOOO"   // 0200
    "RRRRUUUUSSTT..HH"   // 0210
    "ND**ZZAAEEOOOOOO"   // 0220
    "OOYYLNTJ..ACCLT."   // 0230
    "......EEJJQQRRYY";  // 0240
// Indexed by the distance from U+1E00, as kLatinBase is from U+00C0. U+1E9E is at 0x9E, the
// fifteenth place of the row 1E90, and its "*" sends the lookup on to twoBaseLetters.
constexpr char kLatinAdditionalBase[] =
    "AABBBBBBCCDDDDDD"   // 1E00
    "DDDDEEEEEEEEEEFF"   // 1E10
    "GGHHHHHHHHHHIIII"   // 1E20
    "KKKKKKLLLLLLLLMM"   // 1E30
    "MMMMNNNNNNNNOOOO"   // 1E40
    "OOOOPPPPRRRRRRRR"   // 1E50
    "SSSSSSSSSSTTTTTT"   // 1E60
    "TTUUUUUUUUUUVVVV"   // 1E70
    "WWWWWWWWWWXXXXYY"   // 1E80
    "ZZZZZZHTWYASSS*."   // 1E90
    "AAAAAAAAAAAAAAAA"   // 1EA0
    "AAAAAAAAEEEEEEEE"   // 1EB0
    "EEEEEEEEIIIIOOOO"   // 1EC0
    "OOOOOOOOOOOOOOOO"   // 1ED0
    "OOOOUUUUUUUUUUUU"   // 1EE0
    "UUYYYYYYYY......";  // 1EF0
// The + 1 is the string's closing zero: 0x250 - 0xC0 is 400 characters, 25 rows of 16. A letter
// dropped from or added to a row would shift every later answer, and this stops the build instead.
// It can't notice a wrong letter in the right place.
static_assert(sizeof kLatinBase == 0x250 - 0xC0 + 1 && sizeof kLatinAdditionalBase == 0x100 + 1);

// Each "*" in the two tables needs a case here, or its character ends up with no base letters.
// Capital, small and title-case forms share an answer, in capitals. The views are of string
// literals and stay valid after the call.
std::string_view twoBaseLetters(char32_t c) {
  switch (c) {
    case 0x00C6:
    case 0x00E6:
    case 0x01E2:
    case 0x01E3:
    case 0x01FC:
    case 0x01FD: return "AE";
    case 0x00DE:
    case 0x00FE: return "TH";
    case 0x00DF:
    case 0x1E9E: return "SS";
    case 0x0132:
    case 0x0133: return "IJ";
    case 0x0152:
    case 0x0153: return "OE";
    case 0x0195:
    case 0x01F6: return "HV";
    case 0x01A2:
    case 0x01A3: return "OI";
    case 0x01C4:
    case 0x01C5:
    case 0x01C6:
    case 0x01F1:
    case 0x01F2:
    case 0x01F3: return "DZ";
    case 0x01C7:
    case 0x01C8:
    case 0x01C9: return "LJ";
    case 0x01CA:
    case 0x01CB:
    case 0x01CC: return "NJ";
    case 0x0222:
    case 0x0223: return "OU";
  }
  return "";
}

// Letter, combining accent, the character they make: Latin-1, Latin Extended-A, and the
// Romanian comma-below letters.
struct Composition {
  // The first two fields together are the search key; letter is a plain ASCII letter and mark the
  // accent that follows it in the text.
  char32_t letter, mark, result;
};
// Must stay sorted by letter and then by mark, the capitals before the small letters, because
// composed searches it by halving. A new entry put out of order could hide itself and its
// neighbours.
constexpr Composition kCompositions[] = {
    {'A', 0x0300, 0x00C0}, {'A', 0x0301, 0x00C1}, {'A', 0x0302, 0x00C2}, {'A', 0x0303, 0x00C3}, {'A', 0x0304, 0x0100},
    {'A', 0x0306, 0x0102}, {'A', 0x0308, 0x00C4}, {'A', 0x030A, 0x00C5}, {'A', 0x0328, 0x0104}, {'C', 0x0301, 0x0106},
    {'C', 0x0302, 0x0108}, {'C', 0x0307, 0x010A}, {'C', 0x030C, 0x010C}, {'C', 0x0327, 0x00C7}, {'D', 0x030C, 0x010E},
    {'E', 0x0300, 0x00C8}, {'E', 0x0301, 0x00C9}, {'E', 0x0302, 0x00CA}, {'E', 0x0304, 0x0112}, {'E', 0x0306, 0x0114},
    {'E', 0x0307, 0x0116}, {'E', 0x0308, 0x00CB}, {'E', 0x030C, 0x011A}, {'E', 0x0328, 0x0118}, {'G', 0x0302, 0x011C},
    {'G', 0x0306, 0x011E}, {'G', 0x0307, 0x0120}, {'G', 0x0327, 0x0122}, {'H', 0x0302, 0x0124}, {'I', 0x0300, 0x00CC},
    {'I', 0x0301, 0x00CD}, {'I', 0x0302, 0x00CE}, {'I', 0x0303, 0x0128}, {'I', 0x0304, 0x012A}, {'I', 0x0306, 0x012C},
    {'I', 0x0307, 0x0130}, {'I', 0x0308, 0x00CF}, {'I', 0x0328, 0x012E}, {'J', 0x0302, 0x0134}, {'K', 0x0327, 0x0136},
    {'L', 0x0301, 0x0139}, {'L', 0x030C, 0x013D}, {'L', 0x0327, 0x013B}, {'N', 0x0301, 0x0143}, {'N', 0x0303, 0x00D1},
    {'N', 0x030C, 0x0147}, {'N', 0x0327, 0x0145}, {'O', 0x0300, 0x00D2}, {'O', 0x0301, 0x00D3}, {'O', 0x0302, 0x00D4},
    {'O', 0x0303, 0x00D5}, {'O', 0x0304, 0x014C}, {'O', 0x0306, 0x014E}, {'O', 0x0308, 0x00D6}, {'O', 0x030B, 0x0150},
    {'R', 0x0301, 0x0154}, {'R', 0x030C, 0x0158}, {'R', 0x0327, 0x0156}, {'S', 0x0301, 0x015A}, {'S', 0x0302, 0x015C},
    {'S', 0x030C, 0x0160}, {'S', 0x0326, 0x0218}, {'S', 0x0327, 0x015E}, {'T', 0x030C, 0x0164}, {'T', 0x0326, 0x021A},
    {'T', 0x0327, 0x0162}, {'U', 0x0300, 0x00D9}, {'U', 0x0301, 0x00DA}, {'U', 0x0302, 0x00DB}, {'U', 0x0303, 0x0168},
    {'U', 0x0304, 0x016A}, {'U', 0x0306, 0x016C}, {'U', 0x0308, 0x00DC}, {'U', 0x030A, 0x016E}, {'U', 0x030B, 0x0170},
    {'U', 0x0328, 0x0172}, {'W', 0x0302, 0x0174}, {'Y', 0x0301, 0x00DD}, {'Y', 0x0302, 0x0176}, {'Y', 0x0308, 0x0178},
    {'Z', 0x0301, 0x0179}, {'Z', 0x0307, 0x017B}, {'Z', 0x030C, 0x017D}, {'a', 0x0300, 0x00E0}, {'a', 0x0301, 0x00E1},
    {'a', 0x0302, 0x00E2}, {'a', 0x0303, 0x00E3}, {'a', 0x0304, 0x0101}, {'a', 0x0306, 0x0103}, {'a', 0x0308, 0x00E4},
    {'a', 0x030A, 0x00E5}, {'a', 0x0328, 0x0105}, {'c', 0x0301, 0x0107}, {'c', 0x0302, 0x0109}, {'c', 0x0307, 0x010B},
    {'c', 0x030C, 0x010D}, {'c', 0x0327, 0x00E7}, {'d', 0x030C, 0x010F}, {'e', 0x0300, 0x00E8}, {'e', 0x0301, 0x00E9},
    {'e', 0x0302, 0x00EA}, {'e', 0x0304, 0x0113}, {'e', 0x0306, 0x0115}, {'e', 0x0307, 0x0117}, {'e', 0x0308, 0x00EB},
    {'e', 0x030C, 0x011B}, {'e', 0x0328, 0x0119}, {'g', 0x0302, 0x011D}, {'g', 0x0306, 0x011F}, {'g', 0x0307, 0x0121},
    {'g', 0x0327, 0x0123}, {'h', 0x0302, 0x0125}, {'i', 0x0300, 0x00EC}, {'i', 0x0301, 0x00ED}, {'i', 0x0302, 0x00EE},
    {'i', 0x0303, 0x0129}, {'i', 0x0304, 0x012B}, {'i', 0x0306, 0x012D}, {'i', 0x0308, 0x00EF}, {'i', 0x0328, 0x012F},
    {'j', 0x0302, 0x0135}, {'k', 0x0327, 0x0137}, {'l', 0x0301, 0x013A}, {'l', 0x030C, 0x013E}, {'l', 0x0327, 0x013C},
    {'n', 0x0301, 0x0144}, {'n', 0x0303, 0x00F1}, {'n', 0x030C, 0x0148}, {'n', 0x0327, 0x0146}, {'o', 0x0300, 0x00F2},
    {'o', 0x0301, 0x00F3}, {'o', 0x0302, 0x00F4}, {'o', 0x0303, 0x00F5}, {'o', 0x0304, 0x014D}, {'o', 0x0306, 0x014F},
    {'o', 0x0308, 0x00F6}, {'o', 0x030B, 0x0151}, {'r', 0x0301, 0x0155}, {'r', 0x030C, 0x0159}, {'r', 0x0327, 0x0157},
    {'s', 0x0301, 0x015B}, {'s', 0x0302, 0x015D}, {'s', 0x030C, 0x0161}, {'s', 0x0326, 0x0219}, {'s', 0x0327, 0x015F},
    {'t', 0x030C, 0x0165}, {'t', 0x0326, 0x021B}, {'t', 0x0327, 0x0163}, {'u', 0x0300, 0x00F9}, {'u', 0x0301, 0x00FA},
    {'u', 0x0302, 0x00FB}, {'u', 0x0303, 0x0169}, {'u', 0x0304, 0x016B}, {'u', 0x0306, 0x016D}, {'u', 0x0308, 0x00FC},
    {'u', 0x030A, 0x016F}, {'u', 0x030B, 0x0171}, {'u', 0x0328, 0x0173}, {'w', 0x0302, 0x0175}, {'y', 0x0301, 0x00FD},
    {'y', 0x0302, 0x0177}, {'y', 0x0308, 0x00FF}, {'z', 0x0301, 0x017A}, {'z', 0x0307, 0x017C}, {'z', 0x030C, 0x017E},
};

}  // namespace

// The name is compared whole, after normalCharsetName, so a new entry in the list has to be
// spelled the way that function leaves it. An unknown name gives nullopt and not a default, which
// leaves the choice to the caller.
std::optional<Charset> charsetNamed(std::string_view name) {
  const std::string n = normalCharsetName(name);
  if (n == "utf8") return Charset::Utf8;
  for (const char* known : {"1252", "windows1252", "cp1252", "win1252", "iso88591", "88591", "latin1", "l1", "iso885911987",
                            "cp819", "ibm819", "usascii", "ascii", "ansix3.41968", "iso646us", "us"})
    if (n == known) return Charset::Windows1252;
  return std::nullopt;
}

// Goes from character to character and stops at the first malformed one. Empty text is valid, and
// so is pure ASCII.
bool validUtf8(std::string_view bytes) {
  char32_t c;
  for (size_t i = 0; i < bytes.size();) {
    const size_t len = utf8At(bytes, i, c);
    // A length of 0 has to leave the loop here, as adding it to i would repeat the same byte
    // forever.
    if (len == 0) return false;
    i += len;
  }
  return true;
}

// The content outweighs the declaration. A declared UTF-8 takes the same path as no declaration at
// all, since only a declared Windows-1252 changes the answer, and then only for text that is pure
// ASCII.
Charset detectCharset(std::string_view bytes, std::optional<Charset> declared) {
  if (hasBom(bytes)) return Charset::Utf8;
  const bool utf8 = validUtf8(bytes);
  if (declared == Charset::Windows1252) {
    // Pure ASCII is valid in both sets and proves nothing, so the declared one stands. Declared as
    // Windows-1252, the bytes C3 A9 are valid UTF-8 with a high byte and give Utf8; a lone E9 is
    // not valid and stays Windows1252.
    const bool multiByte = std::any_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; });
    return utf8 && multiByte ? Charset::Utf8 : Charset::Windows1252;
  }
  return utf8 ? Charset::Utf8 : Charset::Windows1252;
}

// The set in from matters only for bytes from 0x80 up. Malformed bytes in supposed UTF-8 don't
// stop the conversion, because nextChar reads them as Windows-1252.
std::string toUtf8(std::string_view bytes, Charset from) {
  // Taken off whatever from says; read as Windows-1252, the mark would otherwise turn into three
  // stray characters at the start of the text.
  if (hasBom(bytes)) bytes.remove_prefix(3);
  std::string out;
  // An eighth more is only an estimate for characters that grow on conversion; the string still
  // grows further if it is too little.
  out.reserve(bytes.size() + bytes.size() / 8);
  for (size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
    } else if (from == Charset::Utf8) {
      // nextChar moves i past the character itself, so this branch must not advance it again.
      appendUtf8(out, nextChar(bytes, i));
    } else {
      // In this set one byte is one character, which may become several bytes: 0x80 becomes
      // U+20AC, three bytes of UTF-8.
      appendUtf8(out, fromWindows1252(b));
      ++i;
    }
  }
  return out;
}

// Needs i below text.size(). It moves i by at least one byte, so a loop over the text ends.
char32_t nextChar(std::string_view text, size_t& i) {
  char32_t c = 0;
  const size_t len = utf8At(text, i, c);
  if (len == 0) {
    // Only the one byte is taken, and reading resumes at the next. For E9 74 65 the lead asks for
    // three bytes but 0x74 can't continue it, so the result is U+00E9, then "t", then "e".
    c = fromWindows1252(static_cast<uint8_t>(text[i]));
    ++i;
  } else {
    i += len;
  }
  return c;
}

void appendUtf8(std::string& out, char32_t c) { out += encodeUtf8(static_cast<uint32_t>(c)); }

char32_t fromWindows1252(uint8_t byte) {
  // The table covers 0x80-0x9F only; from 0xA0 up the byte is already the Unicode number, as 0xE9
  // is U+00E9.
  if (byte >= 0x80 && byte < 0xA0) return kWindows1252[byte - 0x80];
  return byte;
}

// Finds the last run that starts at or before the character, then checks that the character really
// belongs to it. The result is always a single character, so the length in characters doesn't
// change.
char32_t foldedCase(char32_t c) {
  // The table begins at U+00B5, so the ASCII capitals must be folded here.
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
  const auto* end = std::end(kFolds);
  // This is the first run starting after c, hence the step back below. For U+0410 it is the run
  // from 0x0460, and the one before it adds 32 to give U+0430.
  const auto* run = std::upper_bound(std::begin(kFolds), end, c, [](char32_t v, const FoldRun& r) { return v < r.first; });
  // Characters from U+0080 to U+00B4 come before every run; stepping back from the first one would
  // leave the array.
  if (run == std::begin(kFolds)) return c;
  --run;
  // Being after a run's start is not enough: U+00D7 lies in the gap between the runs ending at
  // 0x00D6 and starting at 0x00D8, and stays itself.
  if (c > run->last || (run->step == 2 && (c - run->first) % 2 != 0)) return c;
  // The sum is made in a signed type because delta may be negative: U+212A (8490) less 8383 is
  // 107, "k".
  return static_cast<char32_t>(static_cast<int64_t>(c) + run->delta);
}

// Looks the character up by its distance from the start of its block. U+0141 is at 0x81 in
// kLatinBase, the second place of the row 0140, and gives "L". Plain ASCII letters lie outside
// both tables and give "", so a caller has to handle them itself. The view points into constant
// data and stays valid.
std::string_view baseLetters(char32_t c) {
  const char* letter = nullptr;
  if (c >= 0xC0 && c < 0x250) letter = &kLatinBase[c - 0xC0];
  else if (c >= 0x1E00 && c < 0x1F00) letter = &kLatinAdditionalBase[c - 0x1E00];
  if (!letter || *letter == '.') return "";
  if (*letter == '*') return twoBaseLetters(c);
  // The length of 1 must be given, since the letter stands inside a long string and a view made
  // from the pointer alone would run to the table's end.
  return std::string_view(letter, 1);
}

bool isCombiningMark(char32_t c) { return c >= 0x300 && c <= 0x36F; }

// Joins one mark to one plain letter: "e" and U+0301 give U+00E9. An already accented letter has
// no entry, so a second mark on it gives 0.
char32_t composed(char32_t letter, char32_t mark) {
  const Composition key{letter, mark, 0};
  const auto* it = std::lower_bound(std::begin(kCompositions), std::end(kCompositions), key,
                                    [](const Composition& a, const Composition& b) {
                                      // This must be the same order the table is sorted in; the
                                      // key's result plays no part.
                                      return a.letter != b.letter ? a.letter < b.letter : a.mark < b.mark;
                                    });
  // The search gives the first entry not below the key, which need not be the key: "q" with U+0301
  // lands on the entry for "r" with U+0301 and is refused here. The end has to be tested before
  // the entry is read.
  if (it == std::end(kCompositions) || it->letter != letter || it->mark != mark) return kNoCharacter;
  return it->result;
}

}  // namespace kobr::import
