/*
 * Checks the text form of key scripts and the console that plays them back without a terminal. The
 * first tests compare what parseKeyScript returns with DosKey values, written as character then
 * scan code, one of the two being zero. The later ones queue keys in a HeadlessConsole and take
 * them by polls and waits, asking before each step whether a poll could find one. A wait with
 * nothing left to take ends in KeysExhausted.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/console.h"

namespace kobr {
namespace {

using namespace scan;

TEST(KeyScript, NamesAndPlainCharacters) {
  const auto keys = parseKeyScript("a<Enter><F1><A-C><lt>");
  // Stops the test on a wrong count, since the lines below index up to keys[4].
  ASSERT_EQ(keys.size(), 5u);
  EXPECT_EQ(keys[0], (DosKey{'a', 0}));
  EXPECT_EQ(keys[1].ch, 13);
  EXPECT_EQ(keys[2], (DosKey{0, kF1}));
  EXPECT_EQ(keys[3], (DosKey{0, kAltC}));
  EXPECT_EQ(keys[4].ch, '<');
  EXPECT_THROW(parseKeyScript("<Nope>"), std::invalid_argument);
}

// Letter case inside the brackets makes no difference. Ctrl with a letter gives its place in the
// alphabet, so y is 25 and C is 3. Characters outside ASCII are written in UTF-8 and come out as
// their CP437 codes, such as 130 for é.
TEST(KeyScript, EveryNamedKey) {
  const struct {
    const char* name;
    DosKey key;
  } cases[] = {
      {"<Enter>", {13, 0}},
      {"<Esc>", {27, 0}},
      {"<Tab>", {9, 0}},
      {"<BS>", {8, 0}},
      {"<Up>", {0, kUp}},
      {"<Down>", {0, kDown}},
      {"<Left>", {0, kLeft}},
      {"<Right>", {0, kRight}},
      {"<Home>", {0, kHome}},
      {"<End>", {0, kEnd}},
      {"<PgUp>", {0, kPgUp}},
      {"<PgDn>", {0, kPgDn}},
      {"<Ins>", {0, kIns}},
      {"<Del>", {0, kDel}},
      {"<F1>", {0, kF1}},
      {"<F10>", {0, kF10}},
      {"<S-F1>", {0, kShiftF1}},
      {"<S-F10>", {0, kShiftF10}},
      {"<C-F1>", {0, kCtrlF1}},
      {"<C-F10>", {0, kCtrlF10}},
      {"<A-F1>", {0, kAltF1}},
      {"<A-F10>", {0, kAltF10}},
      {"<A-q>", {0, kAltQ}},
      {"<A-P>", {0, kAltP}},
      {"<A-a>", {0, kAltA}},
      {"<A-L>", {0, kAltL}},
      {"<A-z>", {0, kAltZ}},
      {"<A-M>", {0, kAltM}},
      {"<A-1>", {0, kAlt1}},
      {"<A-0>", {0, kAlt0}},
      {"<C-Left>", {0, kCtrlLeft}},
      {"<C-Right>", {0, kCtrlRight}},
      {"<C-End>", {0, kCtrlEnd}},
      {"<C-Home>", {0, kCtrlHome}},
      {"<C-PgUp>", {0, kCtrlPgUp}},
      {"<C-PgDn>", {0, kCtrlPgDn}},
      {"<S-Tab>", {0, kShiftTab}},
      {"<C-y>", {25, 0}},
      {"<C-C>", {3, 0}},
      {"<lt>", {'<', 0}},
      {"\xc3\xa9", {130, 0}},
      {"\xe2\x95\x94", {0xC9, 0}},
      {">", {'>', 0}},
  };
  for (const auto& c : cases) {
    const auto keys = parseKeyScript(c.name);
    ASSERT_EQ(keys.size(), 1u) << c.name;
    EXPECT_EQ(keys[0], c.key) << c.name;
  }
}

TEST(KeyScript, LayoutAndMistakes) {
  EXPECT_EQ(parseKeyScript("A\nB\r\n<Enter>\n").size(), 3u);  // line breaks are layout only
  EXPECT_THROW(parseKeyScript("abc<Enter"), std::invalid_argument);
  // F11 has no name in a script, although the scan codes include one for it.
  EXPECT_THROW(parseKeyScript("<F11>"), std::invalid_argument);
  EXPECT_THROW(parseKeyScript("\xe2\x82\xac"), std::invalid_argument);  // no euro sign on the PC
}

// The headless console: what each poll (P) and wait (W) takes, and before each whether the console
// says a poll could find a key (1) or knows none waits (0), which lets the report skip its polls.
TEST(HeadlessConsole, PollsAndWaitsTakeTheScriptInOrderAndTellWhenNoKeyWaits) {
  const struct {
    const char* what;
    // Without typedAhead only waits take script keys: the second row's first poll finds none, the
    // wait gets 'a', two polls find none and the last wait gets 'b'. A poll hook keeps the answer
    // at 1 even after its only key is spent.
    bool typedAhead, pollHook, waitHook;
    const char* trace;
  } cases[] = {
      {"typed ahead", true, false, false, "1'a' 1'b' 1'c' 0none 0exhausted"},
      {"polls find nothing", false, false, false, "0none 0'a' 0none 0none 0'b'"},
      {"a key made up at the first poll", true, true, false, "1'x' 1'a' 1'b' 1'c' 1exhausted"},
      {"... and polls find no script key", false, true, false, "1'x' 1'a' 1none 1none 1'b'"},
      {"an answer at the first wait", true, false, true, "1'a' 1'y' 1'b' 1'c' 0exhausted"},
  };
  for (const auto& c : cases) {
    HeadlessConsole con(true, c.typedAhead);
    // Each hook carries its own flag and gives its key once; after that it returns nothing, and
    // the script's keys come through.
    const auto once = [](char ch) {
      return [ch, given = false]() mutable -> std::optional<DosKey> {
        if (given) return std::nullopt;
        given = true;
        return DosKey{static_cast<uint8_t>(ch), 0};
      };
    };
    if (c.pollHook) con.pollWith(once('x'));
    if (c.waitHook) con.onWait = once('y');
    con.type("abc");
    std::string trace;
    for (const char op : std::string("PWPPW")) {
      // Asked before the step, because the step itself may take the last key.
      trace += con.keyMayBeWaiting() ? "1" : "0";
      if (op == 'P') {
        const auto k = con.pollKey();
        trace += k ? testing::PrintToString(*k) : "none";
      } else {
        try {
          trace += testing::PrintToString(con.waitKey());
        } catch (const KeysExhausted&) {
          trace += "exhausted";
        }
      }
      trace += ' ';
    }
    trace.pop_back();
    EXPECT_EQ(trace, c.trace) << c.what;
  }
}

TEST(HeadlessConsole, KeysPushedOrDroppedChangeWhatAPollMayFind) {
  HeadlessConsole con;
  EXPECT_FALSE(con.keyMayBeWaiting());
  con.pushKey({0, kF1});
  EXPECT_TRUE(con.keyMayBeWaiting());
  con.type("ab");
  // Drops the pushed F1 along with the typed a and b, so the wait below has nothing to return.
  con.dropKeys();
  EXPECT_FALSE(con.keyMayBeWaiting());
  EXPECT_EQ(con.keysLeft(), 0u);
  EXPECT_THROW(con.waitKey(), KeysExhausted);
}

}  // namespace
}  // namespace kobr
