#include <gtest/gtest.h>

#include "platform/console.h"

namespace kobr {
namespace {

using namespace scan;

TEST(KeyScript, NamesAndPlainCharacters) {
  const auto keys = parseKeyScript("a<Enter><F1><A-C><lt>");
  ASSERT_EQ(keys.size(), 5u);
  EXPECT_EQ(keys[0], (DosKey{'a', 0}));
  EXPECT_EQ(keys[1].ch, 13);
  EXPECT_EQ(keys[2], (DosKey{0, kF1}));
  EXPECT_EQ(keys[3], (DosKey{0, kAltC}));
  EXPECT_EQ(keys[4].ch, '<');
  EXPECT_THROW(parseKeyScript("<Nope>"), std::invalid_argument);
}

TEST(KeyScript, EveryNamedKey) {
  const struct {
    const char* name;
    DosKey key;
  } cases[] = {
      {"<Enter>", {13, 0}},            {"<Esc>", {27, 0}},              {"<Tab>", {9, 0}},
      {"<BS>", {8, 0}},                {"<Up>", {0, kUp}},              {"<Down>", {0, kDown}},
      {"<Left>", {0, kLeft}},          {"<Right>", {0, kRight}},        {"<Home>", {0, kHome}},
      {"<End>", {0, kEnd}},            {"<PgUp>", {0, kPgUp}},          {"<PgDn>", {0, kPgDn}},
      {"<Ins>", {0, kIns}},            {"<Del>", {0, kDel}},            {"<F1>", {0, kF1}},
      {"<F10>", {0, kF10}},            {"<S-F1>", {0, kShiftF1}},       {"<S-F10>", {0, kShiftF10}},
      {"<C-F1>", {0, kCtrlF1}},        {"<C-F10>", {0, kCtrlF10}},      {"<A-F1>", {0, kAltF1}},
      {"<A-F10>", {0, kAltF10}},       {"<A-q>", {0, kAltQ}},           {"<A-P>", {0, kAltP}},
      {"<A-a>", {0, kAltA}},           {"<A-L>", {0, kAltL}},           {"<A-z>", {0, kAltZ}},
      {"<A-M>", {0, kAltM}},           {"<A-1>", {0, kAlt1}},           {"<A-0>", {0, kAlt0}},
      {"<C-Left>", {0, kCtrlLeft}},    {"<C-Right>", {0, kCtrlRight}},  {"<C-End>", {0, kCtrlEnd}},
      {"<C-Home>", {0, kCtrlHome}},    {"<C-PgUp>", {0, kCtrlPgUp}},    {"<C-PgDn>", {0, kCtrlPgDn}},
      {"<S-Tab>", {0, kShiftTab}},     {"<C-y>", {25, 0}},              {"<C-C>", {3, 0}},
      {"<lt>", {'<', 0}},              {"\xc3\xa9", {130, 0}},          {"\xe2\x95\x94", {0xC9, 0}},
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
  EXPECT_THROW(parseKeyScript("<F11>"), std::invalid_argument);
  EXPECT_THROW(parseKeyScript("\xe2\x82\xac"), std::invalid_argument);  // no euro sign on the PC
}

}  // namespace
}  // namespace kobr
