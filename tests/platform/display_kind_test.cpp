#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/terminal.h"

namespace kobr {
namespace {

TEST(DisplayKind, FromNoColorTermAndColours) {
  const struct {
    const char* noColor;
    const char* term;
    std::optional<int> colours;
    bool color;
  } cases[] = {
      {nullptr, "xterm-256color", 256, true},
      {nullptr, "linux", 8, true},
      {"", "xterm", 8, true},  // NO_COLOR set but empty: ignored
      {"1", "xterm-256color", 256, false},
      {nullptr, "xterm-mono", -1, false},
      {nullptr, "vt100", -1, false},
      {nullptr, "odd", 2, false},
      {nullptr, nullptr, std::nullopt, false},
      {nullptr, "", std::nullopt, false},
      {nullptr, "dumb", std::nullopt, false},
      // No terminfo entry found: the name decides.
      {nullptr, "xterm-kitty", std::nullopt, true},
      {nullptr, "foo-mono", std::nullopt, false},
      {nullptr, "vt220", std::nullopt, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(colorDisplayFor(c.noColor, c.term, c.colours), c.color)
        << (c.noColor ? c.noColor : "-") << " " << (c.term ? c.term : "-");
}

// A compiled terminfo entry with the given numbers (16- or 32-bit format).
std::string entry(const std::string& names, int bools, const std::vector<int>& numbers, bool wide) {
  std::string b;
  auto put16 = [&](int v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>((v >> 8) & 0xFF));
  };
  put16(wide ? 01036 : 0432);
  put16(static_cast<int>(names.size() + 1));
  put16(bools);
  put16(static_cast<int>(numbers.size()));
  put16(0);
  put16(0);
  b += names;
  b.push_back('\0');
  b.append(static_cast<size_t>(bools), '\1');
  if (b.size() % 2) b.push_back('\0');
  for (int n : numbers) {
    put16(n);
    if (wide) put16(n < 0 ? -1 : n >> 16);
  }
  return b;
}

TEST(DisplayKind, ColoursFromACompiledTerminfoEntry) {
  std::vector<int> nums(15, -1);
  nums[13] = 256;
  EXPECT_EQ(terminfoColours(entry("xterm-256color|xterm", 38, nums, false)), 256);
  EXPECT_EQ(terminfoColours(entry("xterm-direct", 37, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x1000000, 0}, true)),
            0x1000000);
  nums[13] = -1;
  EXPECT_EQ(terminfoColours(entry("vt100", 3, nums, false)), -1);  // no colours at all
  EXPECT_EQ(terminfoColours(entry("short", 2, {80, 0}, false)), -1);
  EXPECT_EQ(terminfoColours("not a terminfo entry"), std::nullopt);
  EXPECT_EQ(terminfoColours(""), std::nullopt);
  const std::string cut = entry("xterm", 38, std::vector<int>(15, 8), false);
  EXPECT_EQ(terminfoColours(cut.substr(0, cut.size() - 6)), std::nullopt);

  // The machine's own entries, where it has them.
  if (const std::string xterm = readTerminfo("xterm-256color"); !xterm.empty()) {
    EXPECT_EQ(terminfoColours(xterm), 256);
  }
  EXPECT_EQ(readTerminfo("../../etc/passwd"), "");  // a name never leaves the directories
}

// An entry is looked for in TERMINFO, then ~/.terminfo, then each directory TERMINFO_DIRS lists
// (an empty place stands for the system's), under its first letter or that letter in hex.
TEST(DisplayKind, TerminfoEntriesAreFoundWhereTheListSays) {
  namespace fs = std::filesystem;
  const fs::path base = fs::temp_directory_path() / ("kobr-terminfo-" + std::to_string(::getpid()));
  fs::create_directories(base / "one");
  fs::create_directories(base / "two" / "k");
  fs::create_directories(base / "three" / "6b");
  const std::string big(5000, 'x');  // more than one read's worth
  std::FILE* f = std::fopen((base / "two" / "k" / "kobr-test").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(big.data(), 1, big.size(), f);
  std::fclose(f);
  f = std::fopen((base / "three" / "6b" / "kobr-hex").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("hex", f);
  std::fclose(f);
  const char* home = std::getenv("HOME");
  const std::string savedHome = home ? home : "";
  ::unsetenv("TERMINFO");
  ::setenv("HOME", base.c_str(), 1);
  const std::string list = (base / "one").string() + "::" + (base / "two").string() + ":" + (base / "three").string();
  ::setenv("TERMINFO_DIRS", list.c_str(), 1);
  EXPECT_EQ(readTerminfo("kobr-test"), big);
  EXPECT_EQ(readTerminfo("kobr-hex"), "hex");
  EXPECT_EQ(readTerminfo("kobr-none"), "");
  ::unsetenv("TERMINFO_DIRS");
  EXPECT_EQ(readTerminfo("kobr-test"), "");
  if (home) ::setenv("HOME", savedHome.c_str(), 1);
  fs::remove_all(base);
}

}  // namespace
}  // namespace kobr
