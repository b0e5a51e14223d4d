// The restore command as the user meets it: the files it puts back, and its one line in the
// main menu's restore box on a real terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/command.h"
#include "support/flow.h"
#include "support/tmux.h"

namespace kobr {
namespace {

namespace fs = std::filesystem;
using test::runCommand;

// scripts/NAME run by /bin/sh in `work` with only the given settings (and PATH); its output
// and errors together.
test::CommandResult runScript(const std::string& name, const fs::path& work, const std::map<std::string, std::string>& env) {
  std::string line = "cd '" + work.string() + "' && env -i PATH=/usr/bin:/bin";
  for (const auto& [k, v] : env) line += " " + k + "='" + v + "'";
  return runCommand(line + " /bin/sh '" + KOBR_SOURCE_DIR + "/scripts/" + name + "' </dev/null");
}

void put(const fs::path& p, const std::string& bytes, fs::perms mode) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
  fs::permissions(p, mode);
}

fs::perms modeOf(const fs::path& p) { return fs::status(p).permissions() & fs::perms::mask; }

TEST(RestoreCommand, FilesComeBackWithTheModesTheyWereBackedUpWith) {
  test::TempDir tmp;
  const fs::path work = tmp.path() / "work";
  const std::map<std::string, std::string> env{{"KOBR_BACKUP_DIR", (tmp.path() / "backup").string()}, {"HOME", tmp.str()}};
  using fs::perms;
  const perms rw_r__r__ = perms::owner_read | perms::owner_write | perms::group_read | perms::others_read;
  const perms rw_r_____ = perms::owner_read | perms::owner_write | perms::group_read;
  const perms rw_______ = perms::owner_read | perms::owner_write;
  const perms r__r__r__ = perms::owner_read | perms::group_read | perms::others_read;
  const struct {
    const char* file;
    perms mode;
  } files[] = {
      {"26HOME.DAT", rw_r__r__},   {"26HOME.IMP", rw_r_____}, {"A/26CAR.DAT", r__r__r__},
      {"CATEGORY.MNU", rw_r__r__}, {"1.CF1", rw_______},
  };
  for (const auto& f : files) put(work / f.file, f.file, f.mode);
  const test::CommandResult b = runScript("KOBRBKUP", work, env);
  ASSERT_EQ(b.status, 0) << b.out;

  // Changed since: other modes, one file gone.
  for (const auto& f : files) fs::permissions(work / f.file, rw_______);
  fs::remove(work / "1.CF1");
  const test::CommandResult r = runScript("KOBRRSTR", work, env);
  ASSERT_EQ(r.status, 0) << r.out;
  for (const auto& f : files) {
    EXPECT_EQ(test::slurp(work / f.file), f.file);
    EXPECT_EQ(modeOf(work / f.file), f.mode) << f.file;
  }

  // Undone, the files are back as the restore found them, modes and all.
  ASSERT_EQ(runScript("KOBRRSTR", work, env).status, 0);
  EXPECT_EQ(modeOf(work / "26HOME.DAT"), rw_______);
  EXPECT_EQ(modeOf(work / "A/26CAR.DAT"), rw_______);
}

// The restore's line goes inside the box kobr keeps on the screen around it: 78 columns at
// most, however long the paths it names.
TEST(RestoreCommand, ItsLineFitsTheInsideOfTheBox) {
  test::TempDir tmp;
  const fs::path work = tmp.path() / "work";
  std::string deep = tmp.str();
  for (int i = 0; i < 6; ++i) deep += "/a-rather-long-folder-name-" + std::to_string(i);
  fs::create_directories(work);
  for (const std::string& backup : {deep + "/backup", tmp.str() + "/b"}) {
    const std::map<std::string, std::string> env{{"KOBR_BACKUP_DIR", backup}, {"HOME", "/nonexistent"}};
    const test::CommandResult none = runScript("KOBRRSTR", work, env);  // no archive yet
    put(work / "26HOME.DAT", "home", fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(runScript("KOBRBKUP", work, env).status, 0);
    const test::CommandResult done = runScript("KOBRRSTR", work, env);
    for (const test::CommandResult& r : {none, done}) {
      SCOPED_TRACE(r.out);
      ASSERT_FALSE(r.out.empty());
      EXPECT_EQ(r.out.find('\n'), r.out.size() - 1);
      EXPECT_LE(r.out.size() - 1, 78u);
    }
    EXPECT_EQ(none.out.rfind("KOBRRSTR: nothing to restore", 0), 0u);
    EXPECT_EQ(done.out.rfind("Restored 1 file from kobr-", 0), 0u);
  }
}

// One row of the pane as its characters (UTF-8 sequences), blanks kept.
std::vector<std::string> glyphs(const std::string& row) {
  std::vector<std::string> out;
  for (size_t i = 0; i < row.size();) {
    const auto c = static_cast<unsigned char>(row[i]);
    const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    out.push_back(row.substr(i, len));
    i += len;
  }
  return out;
}

std::string repeat(const std::string& g, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += g;
  return s;
}

// While KOBRRSTR's line stands on the screen (it pauses on a terminal), the box around the
// question is whole and the line is inside it, under the question.
TEST(RealTerminal, TheRestoreLineStandsInsideTheRestoreBox) {
  if (!test::haveCommand("tmux")) GTEST_SKIP() << "tmux is not installed";
  test::TempDir tmp;
  const fs::path work = tmp.path() / "work", backup = tmp.path() / "backup";
  test::prepareWorkingDirectory(work);
  const std::string scripts = (fs::path(KOBR_SOURCE_DIR) / "scripts").string();
  test::TmuxSession t("restore", "cd " + work.string() +
                                     " && env -u NO_COLOR TERM=xterm-256color LC_ALL=C.UTF-8 PATH=" + scripts +
                                     ":/usr/bin:/bin KOBR_BACKUP_DIR=" + backup.string() + " " + KOBR_BINARY + "; sleep 60");
  ASSERT_TRUE(t.waitFor("Press Any Key to Continue.....")) << t.pane();
  t.keys("x");
  ASSERT_TRUE(t.waitFor("CATEGORY SELECTION MENU")) << t.pane();
  ASSERT_NO_FATAL_FAILURE(test::nameHomeAndOpenANewFile(t));
  t.keys("Escape");
  ASSERT_TRUE(t.waitFor("C:89HOME.DAT = CURRENT FILE")) << t.pane();
  t.keys("b");
  ASSERT_TRUE(t.waitFor("backed up to")) << t.pane();
  ASSERT_TRUE(t.waitFor("C:89HOME.DAT = CURRENT FILE")) << t.pane();  // the menu again
  t.keys("r");
  ASSERT_TRUE(t.waitFor("Are You Sure?")) << t.pane();
  t.keys("y");
  ASSERT_TRUE(t.waitFor("; restoring again undoes it")) << t.pane();

  std::vector<std::string> rows;
  const std::string pane = runCommand("tmux -L kobr-restore-" + std::to_string(getpid()) + " capture-pane -p -N -t t").out;
  for (size_t at = 0, lf; (lf = pane.find('\n', at)) != std::string::npos; at = lf + 1)
    rows.push_back(pane.substr(at, lf - at));
  ASSERT_GE(rows.size(), 24u) << pane;
  const std::string& messageRow = rows[22];
  ASSERT_NE(messageRow.find("Restored "), std::string::npos) << pane;
  EXPECT_EQ(rows[20], "┌" + repeat("─", 78) + "┐") << pane;
  EXPECT_EQ(rows[21], "│Be Sure that the Files you are Restoring are the Latest....Are You Sure? (Y/N)│") << pane;
  const std::vector<std::string> cells = glyphs(messageRow);
  ASSERT_EQ(cells.size(), 80u) << pane;
  EXPECT_EQ(cells[0], "│") << pane;
  EXPECT_EQ(cells[79], "│") << pane;
  EXPECT_EQ(messageRow.find("Restored "), std::string("│").size()) << pane;  // from column 2
  EXPECT_EQ(rows[23], "└" + repeat("─", 78) + "┘") << pane;
}

}  // namespace
}  // namespace kobr
