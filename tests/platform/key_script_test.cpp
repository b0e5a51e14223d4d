/*
 * Checks how parseKeyScript turns a text script into the list of DosKey values a console would
 * deliver. Plain characters stand for themselves, names in angle brackets for special keys, and
 * text that fits neither throws std::invalid_argument.
 */
#include <gtest/gtest.h>

#include "platform/console.h"

namespace kobr {
namespace {

TEST(KeyScript, NamesAndPlainCharacters) {
  const auto keys = parseKeyScript("a<Enter><F1><A-C><lt>");
  ASSERT_EQ(keys.size(), 5u);
  EXPECT_EQ(keys[0], (DosKey{'a', 0}));
  EXPECT_EQ(keys[1].ch, 13);
  EXPECT_EQ(keys[2], (DosKey{0, 59}));
  EXPECT_EQ(keys[3], (DosKey{0, 46}));
  EXPECT_EQ(keys[4].ch, '<');
  EXPECT_THROW(parseKeyScript("<Nope>"), std::invalid_argument);
}

TEST(KeyScript, EveryNamedKey) {
  // A key with a character has scan 0; an extended key has character 0 and is told apart by its
  // scan code. Function keys are tested at both ends of each run of ten: Shift gives 84 to 93,
  // Ctrl 94 to 103.
  const struct {
    const char* name;
    DosKey key;
  } cases[] = {
      {"<Enter>", {13, 0}},    {"<Esc>", {27, 0}},      {"<Tab>", {9, 0}},       {"<BS>", {8, 0}},
      {"<Up>", {0, 72}},       {"<Down>", {0, 80}},     {"<Left>", {0, 75}},     {"<Right>", {0, 77}},
      {"<Home>", {0, 71}},     {"<End>", {0, 79}},      {"<PgUp>", {0, 73}},     {"<PgDn>", {0, 81}},
      {"<Ins>", {0, 82}},      {"<Del>", {0, 83}},      {"<F1>", {0, 59}},       {"<F10>", {0, 68}},
      {"<S-F1>", {0, 84}},     {"<S-F10>", {0, 93}},    {"<C-F1>", {0, 94}},     {"<C-F10>", {0, 103}},
      {"<A-F1>", {0, 104}},    {"<A-F10>", {0, 113}},   {"<A-q>", {0, 16}},      {"<A-P>", {0, 25}},
      {"<A-a>", {0, 30}},      {"<A-L>", {0, 38}},      {"<A-z>", {0, 44}},      {"<A-M>", {0, 50}},
      {"<A-1>", {0, 120}},     {"<A-0>", {0, 129}},     {"<C-Left>", {0, 115}},  {"<C-Right>", {0, 116}},
      {"<C-End>", {0, 117}},   {"<C-Home>", {0, 119}},  {"<C-PgUp>", {0, 132}},  {"<C-PgDn>", {0, 118}},
      {"<S-Tab>", {0, 15}},    {"<C-y>", {25, 0}},      {"<C-C>", {3, 0}},       {"<lt>", {'<', 0}},
      {"\xc3\xa9", {130, 0}},  {"\xe2\x95\x94", {0xC9, 0}}, {">", {'>', 0}},
  };
  for (const auto& c : cases) {
    const auto keys = parseKeyScript(c.name);
    // Stops the test before keys[0] is read from an empty list.
    ASSERT_EQ(keys.size(), 1u) << c.name;
    EXPECT_EQ(keys[0], c.key) << c.name << " gave " << int(keys[0].ch) << "/" << int(keys[0].scan);
  }
}

TEST(KeyScript, LayoutAndMistakes) {
  // Only A, B and <Enter> count, so a script must name Enter to press it.
  EXPECT_EQ(parseKeyScript("A\nB\r\n<Enter>\n").size(), 3u);  // line breaks are layout only
  EXPECT_THROW(parseKeyScript("abc<Enter"), std::invalid_argument);
  // Closed properly, but names run only to F10 here.
  EXPECT_THROW(parseKeyScript("<F11>"), std::invalid_argument);
  EXPECT_THROW(parseKeyScript("\xe2\x82\xac"), std::invalid_argument);  // no euro sign on the PC
}

}  // namespace
}  // namespace kobr
