#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"

namespace kobr {
namespace {

// One UTF-8 sequence back to its code point; -1 when the bytes are not exactly one.
long decodeOne(std::string_view s) {
  if (s.empty()) return -1;
  const unsigned char c = static_cast<unsigned char>(s[0]);
  const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  if (s.size() != len) return -1;
  long cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (size_t i = 1; i < len; ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
  return cp;
}

TEST(Cp437, GlyphsAsThePcShowsThem) {
  const struct {
    uint8_t byte;
    const char* glyph;
  } cases[] = {
      {0x00, " "}, {0x01, "☺"}, {0x03, "♥"}, {0x07, "•"}, {0x0D, "♪"}, {0x10, "►"}, {0x18, "↑"}, {0x1B, "←"},
      {0x1F, "▼"}, {'A', "A"},  {'~', "~"},  {0x7F, "⌂"}, {0x81, "ü"}, {0x9C, "£"}, {0xB0, "░"}, {0xB3, "│"},
      {0xBA, "║"}, {0xBF, "┐"}, {0xC4, "─"}, {0xC9, "╔"}, {0xCD, "═"}, {0xD5, "╒"}, {0xD6, "╓"}, {0xDB, "█"},
      {0xE1, "ß"}, {0xE3, "π"}, {0xF8, "°"}, {0xFE, "■"}, {0xFF, " "},
  };
  for (const auto& c : cases) EXPECT_EQ(cp437ToUtf8(c.byte), c.glyph) << int(c.byte);
}

TEST(Cp437, EveryByteIsOneCharacterAndTheUpperHalfTypesBack) {
  for (int b = 0; b < 256; ++b) {
    const long cp = decodeOne(cp437ToUtf8(static_cast<uint8_t>(b)));
    ASSERT_GE(cp, 0x20) << b;  // one printable character, never a control code
    if (b >= 0x80 && b < 0xFF) {
      EXPECT_EQ(unicodeToCp437(static_cast<uint32_t>(cp)), b) << b;
    }
  }
  EXPECT_EQ(unicodeToCp437('a'), 'a');
  EXPECT_EQ(unicodeToCp437(0xA0), 0xFF);
  EXPECT_EQ(unicodeToCp437(0x20AC), std::nullopt);  // the euro sign: not on the PC
  EXPECT_EQ(unicodeToCp437(0xC0), std::nullopt);    // Latin-1 without a PC form
  EXPECT_EQ(unicodeToCp437(0x01), std::nullopt);    // control codes are keys, not characters
}

}  // namespace
}  // namespace kobr
