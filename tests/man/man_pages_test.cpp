// The manual pages: each renders with man(1) without a warning, says what whatis(1) shows,
// and `cmake --install` puts every one of them into share/man/man1.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "support/command.h"
#include "support/machine_fixture.h"

namespace kobr {
namespace {

namespace fs = std::filesystem;
using test::runCommand;

std::set<std::string> pagesIn(const fs::path& dir) {
  std::set<std::string> pages;
  if (!fs::is_directory(dir)) return pages;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".1") pages.insert(e.path().filename().string());
  return pages;
}

const fs::path kManDir = fs::path(KOBR_SOURCE_DIR) / "man";

// Warnings of groff as man(1) runs it; the page itself goes to /dev/null.
std::string warningsOf(const fs::path& page) {
  return runCommand("LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l '" + page.string() + "' 2>&1 >/dev/null").out;
}

TEST(ManualPages, EveryCommandHasOne) {
  const std::set<std::string> pages = pagesIn(kManDir);
  for (const char* want : {"kobr.1", "kobr-export.1", "kobr-print2pdf.1", "kobr-import.1"}) EXPECT_TRUE(pages.count(want)) << want;
}

TEST(ManualPages, RenderWithoutWarnings) {
  if (!test::haveCommand("man")) GTEST_SKIP() << "man is not installed";
  // The check itself: a page with a mistake does warn.
  test::TempDir tmp;
  std::ofstream(tmp.path() / "bad.1") << ".TH BAD 1\n.SH NAME\nbad \\- a page with a mistake\n.XX\n";
  ASSERT_NE(warningsOf(tmp.path() / "bad.1"), "");

  const std::set<std::string> pages = pagesIn(kManDir);
  ASSERT_FALSE(pages.empty());
  for (const std::string& name : pages) {
    SCOPED_TRACE(name);
    EXPECT_EQ(warningsOf(kManDir / name), "");
    const auto shown = runCommand("LC_ALL=C.UTF-8 MANWIDTH=80 man -l '" + (kManDir / name).string() + "' 2>/dev/null");
    EXPECT_EQ(shown.status, 0);
    EXPECT_NE(shown.out.find("NAME"), std::string::npos);
    EXPECT_NE(shown.out.find("SYNOPSIS"), std::string::npos);
  }
}

// whatis and apropos read the NAME line: "command - what it does".
TEST(ManualPages, NameLinesAsWhatisReadsThem) {
  if (!test::haveCommand("lexgrog")) GTEST_SKIP() << "lexgrog (man-db) is not installed";
  const std::set<std::string> pages = pagesIn(kManDir);
  ASSERT_FALSE(pages.empty());
  for (const std::string& name : pages) {
    SCOPED_TRACE(name);
    const std::string stem = fs::path(name).stem().string();
    const auto w = runCommand("lexgrog '" + (kManDir / name).string() + "'");
    EXPECT_EQ(w.status, 0) << w.out;
    EXPECT_NE(w.out.find("\"" + stem + " - "), std::string::npos) << w.out;
  }
}

TEST(ManualPages, InstalledToShareManMan1) {
  if (!test::haveCommand("cmake")) GTEST_SKIP() << "cmake is not on PATH";
  test::TempDir prefix;
  const auto r = runCommand("cmake --install '" + std::string(KOBR_TOOL_DIR) + "' --prefix '" + prefix.str() + "'");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(pagesIn(prefix.path() / "share/man/man1"), pagesIn(kManDir));
  EXPECT_TRUE(fs::exists(prefix.path() / "share/kobr/COLOR.SCR"));
}

}  // namespace
}  // namespace kobr
