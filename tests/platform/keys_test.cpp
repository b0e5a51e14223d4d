#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"

namespace kobr {
namespace {

// Everything the bytes decode to when no further byte follows.
std::vector<DosKey> decodeAll(std::string_view bytes, bool shiftF1AsF11 = false) {
  KeyDecoder d(shiftF1AsF11);
  d.feed(bytes, 0);
  std::vector<DosKey> keys;
  while (auto k = d.next(1000)) keys.push_back(*k);
  EXPECT_TRUE(d.empty());
  return keys;
}

constexpr DosKey ext(uint8_t scan) { return {0, scan}; }
constexpr DosKey chr(uint8_t c) { return {c, 0}; }

struct Case {
  const char* terminal;
  const char* bytes;
  DosKey key;
};

// What xterm, tmux, the Linux console and rxvt send, and the PC key each stands for.
const Case kCases[] = {
    {"xterm", "\x1b[A", ext(72)},        {"xterm", "\x1b[B", ext(80)},
    {"xterm", "\x1b[C", ext(77)},        {"xterm", "\x1b[D", ext(75)},
    {"xterm", "\x1b[H", ext(71)},        {"xterm", "\x1b[F", ext(79)},
    {"xterm", "\x1bOA", ext(72)},        {"xterm", "\x1bOH", ext(71)},
    {"xterm", "\x1bOF", ext(79)},        {"xterm", "\x1b[2~", ext(82)},
    {"xterm", "\x1b[3~", ext(83)},       {"xterm", "\x1b[5~", ext(73)},
    {"xterm", "\x1b[6~", ext(81)},       {"xterm", "\x1bOP", ext(59)},
    {"xterm", "\x1bOQ", ext(60)},        {"xterm", "\x1bOR", ext(61)},
    {"xterm", "\x1bOS", ext(62)},        {"xterm", "\x1b[15~", ext(63)},
    {"xterm", "\x1b[17~", ext(64)},      {"xterm", "\x1b[18~", ext(65)},
    {"xterm", "\x1b[19~", ext(66)},      {"xterm", "\x1b[20~", ext(67)},
    {"xterm", "\x1b[21~", ext(68)},      {"xterm", "\x1b[1;2P", ext(84)},
    {"xterm", "\x1b[21;2~", ext(93)},    {"xterm", "\x1b[1;5P", ext(94)},
    {"xterm", "\x1b[21;5~", ext(103)},   {"xterm", "\x1b[1;3P", ext(104)},
    {"xterm", "\x1b[21;3~", ext(113)},   {"xterm", "\x1b[1;5D", ext(115)},
    {"xterm", "\x1b[1;5C", ext(116)},    {"xterm", "\x1b[1;5F", ext(117)},
    {"xterm", "\x1b[1;5H", ext(119)},    {"xterm", "\x1b[5;5~", ext(132)},
    {"xterm", "\x1b[6;5~", ext(118)},    {"xterm", "\x1b[1;2A", ext(72)},
    {"xterm", "\x1b[1;6D", ext(115)},    {"xterm", "\x1b[Z", ext(15)},
    {"xterm", "\x1b" "c", ext(46)},      {"xterm", "\x1bM", ext(50)},
    {"xterm", "\x1bq", ext(16)},         {"xterm", "\x1bp", ext(25)},
    {"xterm", "\x1b" "a", ext(30)},      {"xterm", "\x1bl", ext(38)},
    {"xterm", "\x1bz", ext(44)},         {"xterm", "\x1b" "1", ext(120)},
    {"xterm", "\x1b" "9", ext(128)},     {"xterm", "\x1b" "0", ext(129)},
    {"xterm", "\x7f", chr(8)},           {"xterm", "\r", chr(13)},
    {"xterm", "\t", chr(9)},             {"xterm", "\x19", chr(25)},
    {"xterm", "\x03", chr(3)},           {"xterm", "\x1a", chr(26)},
    {"xterm", "\xc3\xa9", chr(130)},     {"xterm", "\xc2\xa3", chr(156)},
    {"xterm", "\xc3\x9f", chr(225)},     {"xterm", "\xc2\xbd", chr(171)},
    {"tmux", "\x1b[1~", ext(71)},        {"tmux", "\x1b[4~", ext(79)},
    {"tmux", "\x1bOD", ext(75)},         {"tmux", "\x1bOC", ext(77)},
    {"linux", "\x1b[[A", ext(59)},       {"linux", "\x1b[[E", ext(63)},
    {"linux", "\x08", chr(8)},           {"linux", "\n", chr(13)},
    {"rxvt", "\x1b[7~", ext(71)},        {"rxvt", "\x1b[8~", ext(79)},
    {"rxvt", "\x1bOd", ext(115)},        {"rxvt", "\x1bOc", ext(116)},
    {"rxvt", "\x1b[7^", ext(119)},       {"rxvt", "\x1b[8^", ext(117)},
    {"rxvt", "\x1b[5^", ext(132)},       {"rxvt", "\x1b[11^", ext(94)},
    {"rxvt", "\x1b[a", ext(72)},         {"rxvt", "\x1b[2$", ext(82)},
};

TEST(KeyDecoder, SequencesOfEachTerminal) {
  for (const Case& c : kCases) {
    const auto keys = decodeAll(c.bytes);
    ASSERT_EQ(keys.size(), 1u) << c.terminal << " " << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(keys[0], c.key) << c.terminal << " " << testing::PrintToString(std::string(c.bytes)) << " gave "
                              << int(keys[0].ch) << "/" << int(keys[0].scan);
  }
}

TEST(KeyDecoder, ShiftedFunctionKeysOfTheLinuxConsoleAndRxvt) {
  const struct {
    const char* bytes;
    DosKey xterm, linux;
  } cases[] = {
      {"\x1b[23~", ext(133), ext(84)}, {"\x1b[24~", ext(134), ext(85)}, {"\x1b[25~", ext(86), ext(86)},
      {"\x1b[26~", ext(87), ext(87)},  {"\x1b[28~", ext(88), ext(88)},  {"\x1b[29~", ext(89), ext(89)},
      {"\x1b[31~", ext(90), ext(90)},  {"\x1b[32~", ext(91), ext(91)},  {"\x1b[33~", ext(92), ext(92)},
      {"\x1b[34~", ext(93), ext(93)},  {"\x1b[[A", ext(59), ext(59)},   {"\x1b[21~", ext(68), ext(68)},
      {"\x1b[23^", ext(137), ext(94)},  // Ctrl with Shift: Ctrl wins
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decodeAll(c.bytes), std::vector<DosKey>{c.xterm}) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(decodeAll(c.bytes, true), std::vector<DosKey>{c.linux}) << testing::PrintToString(std::string(c.bytes));
  }
}

TEST(KeyDecoder, SeveralKeysInOneReadAndBytesThatAreNoKeys) {
  // Unknown sequences, terminal replies and characters the PC lacks vanish whole.
  EXPECT_EQ(decodeAll("ab\x1b[Ac\x1b[99~d\x1b[?1;2c\xe2\x82\xac" "e"),
            (std::vector<DosKey>{chr('a'), chr('b'), ext(72), chr('c'), chr('d'), chr('e')}));
  // A second Esc ends the first: two Esc keys.
  EXPECT_EQ(decodeAll("\x1b\x1b"), (std::vector<DosKey>{chr(27), chr(27)}));
  // A stray continuation byte is dropped; the character after it survives.
  EXPECT_EQ(decodeAll("\x80x"), (std::vector<DosKey>{chr('x')}));
}

TEST(KeyDecoder, LoneEscIsDecidedByTheTimeout) {
  KeyDecoder d;
  EXPECT_EQ(d.timeoutMs(0), -1);  // nothing waiting: block without limit
  d.feed("\x1b", 100);
  EXPECT_EQ(d.next(100), std::nullopt);
  EXPECT_EQ(d.timeoutMs(110), 15);
  EXPECT_EQ(d.next(100 + KeyDecoder::kEscTimeoutMs - 1), std::nullopt);
  EXPECT_EQ(d.next(100 + KeyDecoder::kEscTimeoutMs), chr(27));
  EXPECT_TRUE(d.empty());
}

TEST(KeyDecoder, EscFollowedSoonIsAltOrASequence) {
  KeyDecoder d;
  d.feed("\x1b", 0);
  d.feed("x", 10);  // within the timeout: Alt+X
  EXPECT_EQ(d.next(10), ext(45));

  d.feed("\x1b[1;5", 100);  // a sequence split over two reads
  EXPECT_EQ(d.next(101), std::nullopt);
  d.feed("D", 102);
  EXPECT_EQ(d.next(102), ext(115));
}

TEST(KeyDecoder, EscFollowedLateIsEscThenTheKey) {
  KeyDecoder d;
  d.feed("\x1b", 0);
  d.feed("x", 40);  // read together with the Esc, but it came after the timeout
  EXPECT_EQ(d.next(40), chr(27));
  EXPECT_EQ(d.next(40), chr('x'));

  // Esc and "[" or "O" with nothing after: Alt with that key.
  EXPECT_EQ(decodeAll("\x1b["), (std::vector<DosKey>{ext(26)}));
  EXPECT_EQ(decodeAll("\x1bO"), (std::vector<DosKey>{ext(24)}));
  // A cut-off character is dropped when nothing completes it.
  d.feed("\xe2\x82", 100);
  EXPECT_EQ(d.next(200), std::nullopt);
  d.feed("a", 300);
  EXPECT_EQ(d.next(300), chr('a'));
  // A lone byte that could have begun one is Alt with a letter in its 8-bit form.
  d.feed("\xc3", 400);
  EXPECT_EQ(d.next(400), std::nullopt);
  EXPECT_EQ(d.next(400 + KeyDecoder::kEscTimeoutMs), ext(46));
}

// Alt with a letter in both of the forms terminals send it: Esc and the key (what the program
// asks xterm for), and the 8-bit form, the letter with the high bit set, where those bytes are
// no UTF-8. The same key encoded as UTF-8 is a character a user may type (xterm's "æ" for
// Alt+F is CP437 145) and stays one; one the PC lacks is dropped, never taken as an Alt key.
TEST(KeyDecoder, AltWithALetterInBothForms) {
  const struct {
    const char* bytes;
    std::vector<DosKey> keys;
  } cases[] = {
      {"\x1b" "f", {ext(33)}},             {"\x1b" "F", {ext(33)}},
      {"\x1bs", {ext(31)}},                {"\x1b" "c" "\x1b" "g", {ext(46), ext(34)}},
      {"\xe6", {ext(33)}},                 {"\xc6", {ext(33)}},          // Alt+F, Alt+Shift+F
      {"\xf3", {ext(31)}},                 {"\xe3", {ext(46)}},          // Alt+S, Alt+C
      {"\xfa", {ext(44)}},                 {"\xc1", {ext(30)}},          // begin no UTF-8 at all
      {"\xe6x", {ext(33), chr('x')}},      {"\xe6\x1b[A", {ext(33), ext(72)}},
      {"\xe6\xe3", {ext(33), ext(46)}},    {"\xe7\xc3\xa9", {ext(34), chr(130)}},
      {"\xc3\xa6", {chr(145)}},            {"\xc3\x86", {chr(146)}},     // UTF-8 "æ", "Æ"
      {"\xc3\xa9", {chr(130)}},            {"\xc3\xb1", {chr(164)}},     // "é", "ñ"
      {"\xc3\xa3" "x", {chr('x')}},        {"\xc3\x93" "x", {chr('x')}}, // "ã", "Ó": no PC glyph
      {"\xbb" "x", {chr('x')}},             {"\xdb" "x", {chr('x')}},     // no letter: dropped
  };
  for (const auto& c : cases)
    EXPECT_EQ(decodeAll(c.bytes), c.keys) << testing::PrintToString(std::string(c.bytes));
}

}  // namespace
}  // namespace kobr
