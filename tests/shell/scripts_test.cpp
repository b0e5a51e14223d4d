// The supplied external commands, run as the command interpreter would run them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "support/flow.h"

namespace kobr {
namespace {

namespace fs = std::filesystem;

struct Ran {
  int status = -1;
  std::string out, err;
};

// Runs scripts/NAME with /bin/sh in `cwd` with only the given environment (plus PATH).
Ran runScript(const std::string& name, const fs::path& cwd, const std::map<std::string, std::string>& env) {
  const fs::path script = fs::path(KOBR_SOURCE_DIR) / "scripts" / name;
  const fs::path out = cwd / ".out", err = cwd / ".err";
  std::vector<std::string> envs = {"PATH=/usr/local/bin:/usr/bin:/bin"};
  for (const auto& [k, v] : env) envs.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string sh = "/bin/sh", path = script.string();
  char* argv[] = {const_cast<char*>(sh.c_str()), const_cast<char*>(path.c_str()), nullptr};
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(126);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(o, 1);
    dup2(e, 2);
    execve(argv[0], argv, envp.data());
    _exit(127);
  }
  int ws = 0;
  waitpid(pid, &ws, 0);
  Ran r;
  r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
  r.out = test::slurp(out);
  r.err = test::slurp(err);
  fs::remove(out);
  fs::remove(err);
  return r;
}

std::vector<std::string> archives(const fs::path& dir) {
  std::vector<std::string> names;
  if (fs::exists(dir))
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void put(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// A working directory with drives A: and B: beside it, C: being the working directory itself
// (the defaults), and a backup directory of its own.
struct Home {
  test::TempDir tmp;
  fs::path work = tmp.path() / "work";
  fs::path backup = tmp.path() / "backup";
  std::map<std::string, std::string> env{{"KOBR_BACKUP_DIR", backup.string()}, {"HOME", tmp.str()}};
  Home() { fs::create_directories(work); }
  Ran run(const std::string& name) { return runScript(name, work, env); }
  std::string read(const std::string& rel) const { return test::slurp(work / rel); }
};

TEST(BackupAndRestore, RoundTripWithUndo) {
  Home h;
  const std::map<std::string, std::string> files = {
      {"89HOME.DAT", std::string(100, '\1')}, {"A/90CAR.DAT", "car"},   {"B/91-X.DAT", "odd"},
      {"B/a b.DAT", "blank in name"},         {"CATEGORY.MNU", "HOME\r\n"}, {"1.CF1", "main"},
      {"1.CF2", "sub"},                       {"10.CF2", "ten"},
  };
  for (const auto& [rel, bytes] : files) put(h.work / rel, bytes);
  // Not data or category files: left out.
  put(h.work / "TEMP.DAT", "scratch");
  put(h.work / "11.CF1", "no such place");
  put(h.work / "NOTES.TXT", "notes");

  Ran b = h.run("KOBRBKUP");
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(std::count(b.out.begin(), b.out.end(), '\n'), 1) << b.out;
  EXPECT_NE(b.out.find("8 files"), std::string::npos) << b.out;
  ASSERT_EQ(archives(h.backup).size(), 1u);

  // Change, remove and add files, then restore.
  put(h.work / "89HOME.DAT", "changed");
  fs::remove(h.work / "1.CF1");
  fs::remove_all(h.work / "A");
  Ran r = h.run("KOBRRSTR");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
  for (const auto& [rel, bytes] : files) EXPECT_EQ(h.read(rel), bytes) << rel;
  EXPECT_EQ(h.read("TEMP.DAT"), "scratch");
  ASSERT_EQ(archives(h.backup).size(), 2u);  // the files before the restore

  // Restoring again puts back what the first restore replaced.
  Ran u = h.run("KOBRRSTR");
  ASSERT_EQ(u.status, 0) << u.err;
  EXPECT_EQ(h.read("89HOME.DAT"), "changed");
  EXPECT_EQ(h.read("A/90CAR.DAT"), "car");  // the first restore's file, kept
  EXPECT_EQ(archives(h.backup).size(), 3u);
}

TEST(BackupAndRestore, DrivesFromTheEnvironment) {
  Home h;
  const fs::path a = h.tmp.path() / "floppy", c = h.tmp.path() / "disk";
  h.env["KOBR_DRIVE_A"] = a.string();
  h.env["KOBR_DRIVE_C"] = c.string();
  put(a / "26CHECK.DAT", "a");
  put(c / "26SAVE.dat", "c");
  put(h.work / "A" / "IGNORED.DAT", "not drive A");
  ASSERT_EQ(h.run("KOBRBKUP").status, 0);
  fs::remove(a / "26CHECK.DAT");
  put(c / "26SAVE.dat", "later");
  ASSERT_EQ(h.run("KOBRRSTR").status, 0);
  EXPECT_EQ(test::slurp(a / "26CHECK.DAT"), "a");
  EXPECT_EQ(test::slurp(c / "26SAVE.dat"), "c");
}

TEST(BackupAndRestore, NothingToDoFailsAndChangesNothing) {
  {
    Home h;
    put(h.work / "NOTES.TXT", "notes");
    const Ran b = h.run("KOBRBKUP");
    EXPECT_NE(b.status, 0);
    EXPECT_NE(b.err.find("nothing was backed up"), std::string::npos) << b.err;
    EXPECT_FALSE(fs::exists(h.backup));
  }
  {
    Home h;
    put(h.work / "89HOME.DAT", "current");
    const Ran r = h.run("KOBRRSTR");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("nothing to restore"), std::string::npos) << r.err;
    EXPECT_EQ(h.read("89HOME.DAT"), "current");
    EXPECT_TRUE(archives(h.backup).empty());
  }
  {
    // An archive that cannot be read restores nothing and saves nothing.
    Home h;
    put(h.backup / "kobr-20260101-000000-00.tar", "not an archive");
    put(h.work / "89HOME.DAT", "current");
    const Ran r = h.run("KOBRRSTR");
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(h.read("89HOME.DAT"), "current");
    EXPECT_EQ(archives(h.backup).size(), 1u);
  }
}

TEST(Epson, ResetAndSetUpThroughThePrinterDestination) {
  const std::string bytes("\x1b@\x1bP\x1b" "2\x1b" "C\0\x0b\x1bx\0", 13);
  {
    Home h;
    put(h.work / "PRINTER.PRN", "earlier job");
    const Ran r = h.run("EPSON");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
    EXPECT_EQ(h.read("PRINTER.PRN"), "earlier job" + bytes);
  }
  {
    Home h;
    h.env["KOBR_PRINTER"] = "|cat > piped.out";
    ASSERT_EQ(h.run("EPSON").status, 0);
    EXPECT_EQ(h.read("piped.out"), bytes);
  }
  {
    Home h;
    h.env["KOBR_PRINTER"] = (h.tmp.path() / "missing" / "LPT1").string();
    const Ran r = h.run("EPSON");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace kobr
