// The manual pages: each renders with man(1) without a warning, says what whatis(1) shows,
// `cmake --install` puts every one of them into share/man/man1, and wherever the programs
// name their manual they name a command that shows it from where they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/manual.h"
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
  for (const char* want :
       {"kobr.1", "kobr-export.1", "kobr-print2pdf.1", "kobr-import.1", "kobr-reconcile.1", "kobr-newyear.1"})
    EXPECT_TRUE(pages.count(want)) << want;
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

// Runs a manual command as the user would type it, in a clean environment with PATH and
// MANPATH as given; the page as man shows it.
test::CommandResult showManual(const std::string& command, const fs::path& home, const std::string& path,
                               const std::optional<std::string>& manpath) {
  return runCommand("env -i HOME='" + home.string() + "' PATH='" + path + "' " +
                    (manpath ? "MANPATH='" + *manpath + "' " : std::string()) +
                    "LC_ALL=C.UTF-8 MANWIDTH=80 MANPAGER=cat sh -c \"" + command + "\" 2>&1");
}

TEST(ManualCommand, NamesThePageAsManFindsItFromWhereTheProgramIs) {
  test::TempDir tmp;
  const fs::path prefix = tmp.path() / "pre fix";  // a blank, for the shell's sake
  const fs::path bin = prefix / "bin", page = prefix / "share/man/man1/kobr.1", src = tmp.path() / "src/man";
  fs::create_directories(bin);
  fs::create_directories(page.parent_path());
  fs::create_directories(src);
  fs::copy_file(kManDir / "kobr.1", page);
  fs::copy_file(kManDir / "kobr.1", src / "kobr.1");
  fs::create_symlink(bin, tmp.path() / "linked");
  fs::create_directories(tmp.path() / "other/bin");
  fs::create_symlink(prefix / "share", tmp.path() / "other/share");
  const std::string system = "/usr/bin:/bin", quoted = "man -l '" + page.string() + "'";
  const struct Case {
    const char* what;
    fs::path programDir;
    std::string path;
    std::optional<std::string> manpath;
    std::string want;
  } cases[] = {
      {"bin on PATH", bin, bin.string() + ":" + system, std::nullopt, "man kobr"},
      {"bin not on PATH", bin, system, std::nullopt, quoted},
      // man takes the folder above a PATH entry by its name, not through the link.
      {"bin on PATH through a link", bin, (tmp.path() / "linked").string() + ":" + system, std::nullopt, quoted},
      {"its share/man reached through a link", bin, (tmp.path() / "other/bin").string() + ":" + system, std::nullopt,
       "man kobr"},
      {"bin on PATH with a trailing slash, which man passes over", bin, bin.string() + "/:" + system, std::nullopt, quoted},
      {"MANPATH without it", bin, bin.string() + ":" + system, "/usr/share/man", quoted},
      {"MANPATH naming it", bin, system, (prefix / "share/man").string(), "man kobr"},
      {"MANPATH adding to the search", bin, bin.string() + ":" + system, ":/usr/share/man", "man kobr"},
      {"empty MANPATH", bin, bin.string() + ":" + system, "", "man kobr"},
      {"a build tree: the source's page", tmp.path() / "build", system, std::nullopt, "man -l " + (src / "kobr.1").string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string command = manualCommand("kobr", ManualPlaces{c.programDir, c.path, c.manpath, src});
    EXPECT_EQ(command, c.want);
    if (!test::haveCommand("man")) continue;  // the command's text is checked above
    const auto shown = showManual(command, tmp.path(), c.path, c.manpath);
    EXPECT_EQ(shown.status, 0) << shown.out;
    EXPECT_NE(shown.out.find("KOBR(1)"), std::string::npos) << shown.out;
  }
  // With no page anywhere, the plain command is the best guess.
  EXPECT_EQ(manualCommand("kobr", ManualPlaces{tmp.path() / "build", system, std::nullopt, tmp.path() / "none"}),
            "man kobr");
}

// After `cmake --install --prefix P` every command's --help names a manual command that works
// in a fresh shell: `man NAME` with P/bin on PATH, `man -l FILE` without it. So does the exit
// screen, where only the short form fits.
TEST(ManualCommand, InstalledCommandsNameAManualThatWorks) {
  if (!test::haveCommand("cmake") || !test::haveCommand("man")) GTEST_SKIP() << "needs cmake and man on PATH";
  test::TempDir prefix;
  const auto r = runCommand("cmake --install '" + std::string(KOBR_TOOL_DIR) + "' --prefix '" + prefix.str() + "'");
  ASSERT_EQ(r.status, 0) << r.out;
  const fs::path bin = prefix.path() / "bin", home = prefix.path() / "home";
  fs::create_directories(home);
  for (const char* name : {"kobr", "kobr-export", "kobr-print2pdf", "kobr-import", "kobr-reconcile", "kobr-newyear"}) {
    if (!fs::exists(bin / name)) continue;  // kobr-import and kobr-reconcile are left out without their libraries
    for (const bool onPath : {true, false}) {
      SCOPED_TRACE(std::string(name) + (onPath ? " on PATH" : " off PATH"));
      const std::string path = onPath ? bin.string() + ":/usr/bin:/bin" : "/usr/bin:/bin";
      const std::string want = onPath ? "man " + std::string(name)
                                      : "man -l " + (prefix.path() / "share/man/man1" / (std::string(name) + ".1")).string();
      const auto help =
          runCommand("env -i HOME='" + home.string() + "' PATH='" + path + "' " + (bin / name).string() + " --help");
      ASSERT_EQ(help.status, 0) << help.out;
      // The command ends its line, so that it can be copied as it stands.
      EXPECT_NE(help.out.find(" " + want + "\n"), std::string::npos) << help.out;
      const auto shown = showManual(want, home, path, std::nullopt);
      EXPECT_EQ(shown.status, 0) << shown.out;
      EXPECT_NE(shown.out.find("NAME"), std::string::npos) << shown.out;
      // Found by name where it says "man NAME".
      if (onPath) {
        EXPECT_EQ(runCommand("env -i PATH='" + path + "' sh -c 'command -v " + name + "'").out,
                  (bin / name).string() + "\n");
      }
    }
  }
  // The exit screen, from the installed program: the text at row 13, column 38.
  const fs::path work = prefix.path() / "work";
  fs::create_directories(work);
  std::ofstream(prefix.path() / "exit.keys") << "x"
                                                "HOME<Enter>"
                                                "<Esc>"
                                                "e";
  for (const bool onPath : {true, false}) {
    SCOPED_TRACE(onPath ? "exit on PATH" : "exit off PATH");
    const std::string path = onPath ? bin.string() + ":/usr/bin:/bin" : "/usr/bin:/bin";
    const auto ran =
        runCommand("env -i HOME='" + home.string() + "' PATH='" + path + "' KOBR_KEYS='" +
                   (prefix.path() / "exit.keys").string() + "' KOBR_SCREEN_OUT='" + (prefix.path() / "exit.scr").string() +
                   "' " + (bin / "kobr").string() + " -C '" + work.string() + "'");
    ASSERT_EQ(ran.status, 0) << ran.out;
    std::ifstream in(prefix.path() / "exit.scr", std::ios::binary);
    const std::string screen((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(screen.size(), 4000u);
    std::string text;
    for (int col = 38; col <= 77; ++col) text += screen[static_cast<size_t>((12 * 80 + col - 1) * 2)];
    EXPECT_EQ(text.substr(0, 28), "Thank you for using K.O.B.R.");
    EXPECT_EQ(text.substr(28, 11) == " (man kobr)", onPath) << text;
  }
}

}  // namespace
}  // namespace kobr
