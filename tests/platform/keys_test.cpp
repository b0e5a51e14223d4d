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

using namespace scan;

constexpr DosKey ext(uint8_t scan) { return {0, scan}; }
constexpr DosKey chr(uint8_t c) { return {c, 0}; }

struct Case {
  const char* terminal;
  const char* bytes;
  DosKey key;
};

// What xterm, tmux, the Linux console and rxvt send, and the PC key each stands for.
const Case kCases[] = {
    {"xterm", "\x1b[A", ext(kUp)},
    {"xterm", "\x1b[B", ext(kDown)},
    {"xterm", "\x1b[C", ext(kRight)},
    {"xterm", "\x1b[D", ext(kLeft)},
    {"xterm", "\x1b[H", ext(kHome)},
    {"xterm", "\x1b[F", ext(kEnd)},
    {"xterm", "\x1bOA", ext(kUp)},
    {"xterm", "\x1bOH", ext(kHome)},
    {"xterm", "\x1bOF", ext(kEnd)},
    {"xterm", "\x1b[2~", ext(kIns)},
    {"xterm", "\x1b[3~", ext(kDel)},
    {"xterm", "\x1b[5~", ext(kPgUp)},
    {"xterm", "\x1b[6~", ext(kPgDn)},
    {"xterm", "\x1bOP", ext(kF1)},
    {"xterm", "\x1bOQ", ext(kF2)},
    {"xterm", "\x1bOR", ext(kF3)},
    {"xterm", "\x1bOS", ext(kF4)},
    {"xterm", "\x1b[15~", ext(kF5)},
    {"xterm", "\x1b[17~", ext(kF6)},
    {"xterm", "\x1b[18~", ext(kF7)},
    {"xterm", "\x1b[19~", ext(kF8)},
    {"xterm", "\x1b[20~", ext(kF9)},
    {"xterm", "\x1b[21~", ext(kF10)},
    {"xterm", "\x1b[1;2P", ext(kShiftF1)},
    {"xterm", "\x1b[21;2~", ext(kShiftF10)},
    {"xterm", "\x1b[1;5P", ext(kCtrlF1)},
    {"xterm", "\x1b[21;5~", ext(kCtrlF10)},
    {"xterm", "\x1b[1;3P", ext(kAltF1)},
    {"xterm", "\x1b[21;3~", ext(kAltF10)},
    {"xterm", "\x1b[1;5D", ext(kCtrlLeft)},
    {"xterm", "\x1b[1;5C", ext(kCtrlRight)},
    {"xterm", "\x1b[1;5F", ext(kCtrlEnd)},
    {"xterm", "\x1b[1;5H", ext(kCtrlHome)},
    {"xterm", "\x1b[5;5~", ext(kCtrlPgUp)},
    {"xterm", "\x1b[6;5~", ext(kCtrlPgDn)},
    {"xterm", "\x1b[1;2A", ext(kUp)},
    {"xterm", "\x1b[1;6D", ext(kCtrlLeft)},
    {"xterm", "\x1b[Z", ext(kShiftTab)},
    {"xterm",
     "\x1b"
     "c",
     ext(kAltC)},
    {"xterm", "\x1bM", ext(kAltM)},
    {"xterm", "\x1bq", ext(kAltQ)},
    {"xterm", "\x1bp", ext(kAltP)},
    {"xterm",
     "\x1b"
     "a",
     ext(kAltA)},
    {"xterm", "\x1bl", ext(kAltL)},
    {"xterm", "\x1bz", ext(kAltZ)},
    {"xterm",
     "\x1b"
     "1",
     ext(kAlt1)},
    {"xterm",
     "\x1b"
     "9",
     ext(kAlt9)},
    {"xterm",
     "\x1b"
     "0",
     ext(kAlt0)},
    {"xterm", "\x7f", chr(8)},
    {"xterm", "\r", chr(13)},
    {"xterm", "\t", chr(9)},
    {"xterm", "\x19", chr(25)},
    {"xterm", "\x03", chr(3)},
    {"xterm", "\x1a", chr(26)},
    {"xterm", "\xc3\xa9", chr(130)},
    {"xterm", "\xc2\xa3", chr(156)},
    {"xterm", "\xc3\x9f", chr(225)},
    {"xterm", "\xc2\xbd", chr(171)},
    {"tmux", "\x1b[1~", ext(kHome)},
    {"tmux", "\x1b[4~", ext(kEnd)},
    {"tmux", "\x1bOD", ext(kLeft)},
    {"tmux", "\x1bOC", ext(kRight)},
    {"linux", "\x1b[[A", ext(kF1)},
    {"linux", "\x1b[[E", ext(kF5)},
    {"linux", "\x08", chr(8)},
    {"linux", "\n", chr(13)},
    {"rxvt", "\x1b[7~", ext(kHome)},
    {"rxvt", "\x1b[8~", ext(kEnd)},
    {"rxvt", "\x1bOd", ext(kCtrlLeft)},
    {"rxvt", "\x1bOc", ext(kCtrlRight)},
    {"rxvt", "\x1b[7^", ext(kCtrlHome)},
    {"rxvt", "\x1b[8^", ext(kCtrlEnd)},
    {"rxvt", "\x1b[5^", ext(kCtrlPgUp)},
    {"rxvt", "\x1b[11^", ext(kCtrlF1)},
    {"rxvt", "\x1b[a", ext(kUp)},
    {"rxvt", "\x1b[2$", ext(kIns)},
};

TEST(KeyDecoder, SequencesOfEachTerminal) {
  for (const Case& c : kCases) {
    const auto keys = decodeAll(c.bytes);
    ASSERT_EQ(keys.size(), 1u) << c.terminal << " " << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(keys[0], c.key) << c.terminal << " " << testing::PrintToString(std::string(c.bytes));
  }
}

TEST(KeyDecoder, ShiftedFunctionKeysOfTheLinuxConsoleAndRxvt) {
  const struct {
    const char* bytes;
    DosKey xterm, linux;
  } cases[] = {
      {"\x1b[23~", ext(kF11), ext(kShiftF1)},
      {"\x1b[24~", ext(kF12), ext(kShiftF2)},
      {"\x1b[25~", ext(kShiftF3), ext(kShiftF3)},
      {"\x1b[26~", ext(kShiftF4), ext(kShiftF4)},
      {"\x1b[28~", ext(kShiftF5), ext(kShiftF5)},
      {"\x1b[29~", ext(kShiftF6), ext(kShiftF6)},
      {"\x1b[31~", ext(kShiftF7), ext(kShiftF7)},
      {"\x1b[32~", ext(kShiftF8), ext(kShiftF8)},
      {"\x1b[33~", ext(kShiftF9), ext(kShiftF9)},
      {"\x1b[34~", ext(kShiftF10), ext(kShiftF10)},
      {"\x1b[[A", ext(kF1), ext(kF1)},
      {"\x1b[21~", ext(kF10), ext(kF10)},
      {"\x1b[23^", ext(kCtrlF11), ext(kCtrlF1)},  // Ctrl with Shift: Ctrl wins
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decodeAll(c.bytes), std::vector<DosKey>{c.xterm}) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(decodeAll(c.bytes, true), std::vector<DosKey>{c.linux}) << testing::PrintToString(std::string(c.bytes));
  }
}

TEST(KeyDecoder, SeveralKeysInOneReadAndBytesThatAreNoKeys) {
  // Unknown sequences, terminal replies and characters the PC lacks vanish whole.
  EXPECT_EQ(decodeAll("ab\x1b[Ac\x1b[99~d\x1b[?1;2c\xe2\x82\xac"
                      "e"),
            (std::vector<DosKey>{chr('a'), chr('b'), ext(kUp), chr('c'), chr('d'), chr('e')}));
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
  EXPECT_EQ(d.next(10), ext(kAltX));

  d.feed("\x1b[1;5", 100);  // a sequence split over two reads
  EXPECT_EQ(d.next(101), std::nullopt);
  d.feed("D", 102);
  EXPECT_EQ(d.next(102), ext(kCtrlLeft));
}

TEST(KeyDecoder, EscFollowedLateIsEscThenTheKey) {
  KeyDecoder d;
  d.feed("\x1b", 0);
  d.feed("x", 40);  // read together with the Esc, but it came after the timeout
  EXPECT_EQ(d.next(40), chr(27));
  EXPECT_EQ(d.next(40), chr('x'));

  // Esc and "[" or "O" with nothing after: Alt with that key.
  EXPECT_EQ(decodeAll("\x1b["), (std::vector<DosKey>{ext(kAltLeftBracket)}));
  EXPECT_EQ(decodeAll("\x1bO"), (std::vector<DosKey>{ext(kAltO)}));
  // A cut-off character is dropped when nothing completes it.
  d.feed("\xe2\x82", 100);
  EXPECT_EQ(d.next(200), std::nullopt);
  d.feed("a", 300);
  EXPECT_EQ(d.next(300), chr('a'));
  // A lone byte that could have begun one is Alt with a letter in its 8-bit form.
  d.feed("\xc3", 400);
  EXPECT_EQ(d.next(400), std::nullopt);
  EXPECT_EQ(d.next(400 + KeyDecoder::kEscTimeoutMs), ext(kAltC));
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
      {"\x1b"
       "f",
       {ext(kAltF)}},
      {"\x1b"
       "F",
       {ext(kAltF)}},
      {"\x1bs", {ext(kAltS)}},
      {"\x1b"
       "c"
       "\x1b"
       "g",
       {ext(kAltC), ext(kAltG)}},
      {"\xe6", {ext(kAltF)}},
      {"\xc6", {ext(kAltF)}},  // Alt+F, Alt+Shift+F
      {"\xf3", {ext(kAltS)}},
      {"\xe3", {ext(kAltC)}},  // Alt+S, Alt+C
      {"\xfa", {ext(kAltZ)}},
      {"\xc1", {ext(kAltA)}},  // begin no UTF-8 at all
      {"\xe6x", {ext(kAltF), chr('x')}},
      {"\xe6\x1b[A", {ext(kAltF), ext(kUp)}},
      {"\xe6\xe3", {ext(kAltF), ext(kAltC)}},
      {"\xe7\xc3\xa9", {ext(kAltG), chr(130)}},
      {"\xc3\xa6", {chr(145)}},
      {"\xc3\x86", {chr(146)}},  // UTF-8 "æ", "Æ"
      {"\xc3\xa9", {chr(130)}},
      {"\xc3\xb1", {chr(164)}},  // "é", "ñ"
      {"\xc3\xa3"
       "x",
       {chr('x')}},
      {"\xc3\x93"
       "x",
       {chr('x')}},  // "ã", "Ó": no PC glyph
      {"\xbb"
       "x",
       {chr('x')}},
      {"\xdb"
       "x",
       {chr('x')}},  // no letter: dropped
  };
  for (const auto& c : cases) EXPECT_EQ(decodeAll(c.bytes), c.keys) << testing::PrintToString(std::string(c.bytes));
}

}  // namespace
}  // namespace kobr
