// The supplied external commands, run as the command interpreter would run them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <set>
#include <sstream>

#include "support/command.h"
#include "support/flow.h"

namespace kobr {
namespace {

namespace fs = std::filesystem;

struct Ran {
  int status = -1;
  std::string out, err;
};

// Runs scripts/NAME ARGS... with /bin/sh in `cwd` with only the given environment (plus PATH).
Ran runScript(const std::string& name, const fs::path& cwd, const std::map<std::string, std::string>& env,
              const std::vector<std::string>& args = {}) {
  const fs::path script = fs::path(KOBR_SOURCE_DIR) / "scripts" / name;
  const fs::path out = cwd / ".out", err = cwd / ".err";
  std::vector<std::string> envs = {"PATH=/usr/local/bin:/usr/bin:/bin"};
  for (const auto& [k, v] : env) envs.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string sh = "/bin/sh", path = script.string();
  std::vector<char*> argv = {const_cast<char*>(sh.c_str()), const_cast<char*>(path.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(126);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(o, 1);
    dup2(e, 2);
    execve(argv[0], argv.data(), envp.data());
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

// What kobr shows at row 23: the command's whole output (standard output and error) is one line
// of at most 80 columns.
::testing::AssertionResult oneLine(const Ran& r) {
  const std::string all = r.out + r.err;
  if (all.empty() || all.back() != '\n' || std::count(all.begin(), all.end(), '\n') != 1)
    return ::testing::AssertionFailure() << "not one line: [" << all << "]";
  if (all.size() - 1 > 80) return ::testing::AssertionFailure() << all.size() - 1 << " columns: " << all;
  return ::testing::AssertionSuccess();
}

// A working directory with drives A: and B: beside it, C: being the working directory itself
// (the defaults), and a backup directory of its own.
struct Home {
  test::TempDir tmp;
  fs::path work = tmp.path() / "work";
  fs::path backup = tmp.path() / "backup";
  std::map<std::string, std::string> env{{"KOBR_BACKUP_DIR", backup.string()}, {"HOME", tmp.str()}};
  Home() { fs::create_directories(work); }
  Ran run(const std::string& name, const std::vector<std::string>& args = {}) { return runScript(name, work, env, args); }
  std::string read(const std::string& rel) const { return test::slurp(work / rel); }
};

TEST(BackupAndRestore, RoundTripWithUndo) {
  Home h;
  const std::map<std::string, std::string> files = {
      {"89HOME.DAT", std::string(100, '\1')}, {"A/90CAR.DAT", "car"}, {"B/91-X.DAT", "odd"}, {"B/a b.DAT", "blank in name"},
      {"CATEGORY.MNU", "HOME\r\n"},           {"1.CF1", "main"},      {"1.CF2", "sub"},      {"10.CF2", "ten"},
  };
  for (const auto& [rel, bytes] : files) put(h.work / rel, bytes);
  // Not data or category files: left out.
  put(h.work / "TEMP.DAT", "scratch");
  put(h.work / "11.CF1", "no such place");
  put(h.work / "NOTES.TXT", "notes");

  Ran b = h.run("KOBRBKUP");
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_TRUE(oneLine(b));
  EXPECT_NE(b.out.find("8 files"), std::string::npos) << b.out;
  ASSERT_EQ(archives(h.backup).size(), 1u);
  const std::string made = archives(h.backup)[0];

  // Change, remove and add files, then restore.
  put(h.work / "89HOME.DAT", "changed");
  fs::remove(h.work / "1.CF1");
  fs::remove_all(h.work / "A");
  Ran r = h.run("KOBRRSTR");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(oneLine(r));
  EXPECT_EQ(r.out, "Restored 8 files from " + made + "; restoring again undoes it\n");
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

// Run by hand, the commands work where kobr works: in a directory holding the supplied files,
// there; anywhere else, in KOBR_HOME, with the archives in its folder backup.
TEST(BackupAndRestore, ByHandAwayFromTheWorkingDirectoryTheyUseKobrHome) {
  Home h;
  h.env.erase("KOBR_BACKUP_DIR");
  const fs::path books = h.tmp.path() / "books";
  h.env["KOBR_HOME"] = books.string();
  put(books / "26CHECK.DAT", "home");
  put(books / "CATEGORY.MNU", "HOME\r\n");
  put(h.work / "26CHECK.DAT", "not the working directory");
  const Ran b = h.run("KOBRBKUP");
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_NE(b.out.find("2 files"), std::string::npos) << b.out;
  ASSERT_EQ(archives(books / "backup").size(), 1u);
  put(books / "26CHECK.DAT", "changed");
  const Ran r = h.run("KOBRRSTR");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(test::slurp(books / "26CHECK.DAT"), "home");
  EXPECT_EQ(h.read("26CHECK.DAT"), "not the working directory");
  EXPECT_NE(h.run("KOBRRSTR", {"--list"}).out.find((books / "backup").string()), std::string::npos);
  ASSERT_EQ(h.run("EPSON").status, 0);
  EXPECT_EQ(test::slurp(books / "PRINTER.PRN").size(), 13u);
  EXPECT_FALSE(fs::exists(h.work / "PRINTER.PRN"));

  // A directory holding the supplied files is the working directory, whatever KOBR_HOME says.
  for (const char* f : {"COLOR.SCR", "MONO.SCR", "ERRORMES.HLP"}) put(h.work / f, "supplied");
  put(h.work / "CATEGORY.MNU", "WORK\r\n");
  ASSERT_EQ(h.run("KOBRBKUP").status, 0);
  EXPECT_EQ(archives(h.work / "backup").size(), 1u);
  EXPECT_EQ(archives(books / "backup").size(), 2u);  // the first backup and the restore's own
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

// The tar members of an archive, folders left out.
std::set<std::string> members(const fs::path& archive) {
  const test::CommandResult r = test::runCommand("tar -tf '" + archive.string() + "'");
  EXPECT_EQ(r.status, 0) << r.out;
  std::set<std::string> names;
  std::istringstream lines(r.out);
  for (std::string l; std::getline(lines, l);)
    if (!l.empty() && l.back() != '/') names.insert(l);
  return names;
}

// NAME.IMP holds the bank's ids kobr-import put into NAME.DAT: it is backed up and restored with
// its data file, never alone, and a data file restored from an archive without ids loses the
// current ones, which name transactions the older file does not hold.
TEST(BackupAndRestore, ImportIdsGoWithTheirDataFiles) {
  Home h;
  put(h.work / "89HOME.DAT", "home");
  put(h.work / "89HOME.IMP", "home ids");
  put(h.work / "A" / "90CAR.DAT", "car");
  put(h.work / "A" / "90car.imp", "car ids");  // found in any case, as kobr finds it
  put(h.work / "B" / "91X.DAT", "x");
  put(h.work / "B" / "ORPHAN.IMP", "no data file");
  put(h.work / "TEMP.DAT", "scratch");
  put(h.work / "TEMP.IMP", "scratch ids");

  const Ran b = h.run("KOBRBKUP");
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(b.out.rfind("3 files backed up", 0), 0u) << b.out;  // the ids are part of their files
  ASSERT_EQ(archives(h.backup).size(), 1u);
  const fs::path made = h.backup / archives(h.backup)[0];
  EXPECT_EQ(members(made),
            (std::set<std::string>{"./A/90CAR.DAT", "./A/90car.imp", "./B/91X.DAT", "./C/89HOME.DAT", "./C/89HOME.IMP"}));
  EXPECT_NE(h.run("KOBRRSTR", {"--list"}).out.find(" bytes  3 files\n"), std::string::npos);

  // Imports after the backup: more ids, and ids for a file that had none.
  put(h.work / "89HOME.IMP", "home ids, later");
  put(h.work / "B" / "91X.IMP", "x ids, later");
  fs::remove(h.work / "A" / "90car.imp");
  put(h.work / "A" / "90CAR.IMP", "car ids, later");

  const Ran r = h.run("KOBRRSTR");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("Restored 3 files from ", 0), 0u) << r.out;
  EXPECT_EQ(h.read("89HOME.IMP"), "home ids");
  EXPECT_FALSE(fs::exists(h.work / "B" / "91X.IMP"));
  // One spelling only: the later ids under another one would be found first.
  EXPECT_EQ(archives(h.work / "A"), (std::vector<std::string>{"90CAR.DAT", "90car.imp"}));
  EXPECT_EQ(h.read("A/90car.imp"), "car ids");
  EXPECT_EQ(h.read("B/ORPHAN.IMP"), "no data file");
  EXPECT_EQ(h.read("TEMP.IMP"), "scratch ids");

  // The files saved before the restore hold the later ids: restoring again brings them back.
  ASSERT_EQ(archives(h.backup).size(), 2u);
  EXPECT_EQ(members(h.backup / archives(h.backup)[1]),
            (std::set<std::string>{"./A/90CAR.DAT", "./A/90CAR.IMP", "./B/91X.DAT", "./B/91X.IMP", "./C/89HOME.DAT",
                                   "./C/89HOME.IMP"}));
  ASSERT_EQ(h.run("KOBRRSTR").status, 0);
  EXPECT_EQ(h.read("89HOME.IMP"), "home ids, later");
  EXPECT_EQ(h.read("B/91X.IMP"), "x ids, later");
  EXPECT_EQ(archives(h.work / "A"), (std::vector<std::string>{"90CAR.DAT", "90CAR.IMP"}));
}

// The ids go before their data file: ids that cannot be removed stop the restore with the file
// not yet put back, so it never stands beside ids newer than itself. Links go as links.
TEST(BackupAndRestore, IdsInTheWayStopTheRestoreBeforeTheirFile) {
  Home h;
  put(h.work / "A" / "90CAR.DAT", "car");
  ASSERT_EQ(h.run("KOBRBKUP").status, 0);
  put(h.work / "A" / "90CAR.DAT", "car, later");
  fs::create_directory(h.work / "A" / "90CAR.IMP");
  const Ran r = h.run("KOBRRSTR");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "KOBRRSTR: cannot remove A:90CAR.IMP; 0 of 1 restored, restore again to undo\n");
  EXPECT_EQ(h.read("A/90CAR.DAT"), "car, later");

  fs::remove(h.work / "A" / "90CAR.IMP");
  put(h.tmp.path() / "elsewhere.imp", "not kobr's");
  fs::create_symlink(h.tmp.path() / "elsewhere.imp", h.work / "A" / "90CAR.IMP");
  const Ran again = h.run("KOBRRSTR", {archives(h.backup)[0]});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(h.read("A/90CAR.DAT"), "car");
  EXPECT_FALSE(fs::is_symlink(h.work / "A" / "90CAR.IMP"));
  EXPECT_EQ(test::slurp(h.tmp.path() / "elsewhere.imp"), "not kobr's");
  EXPECT_EQ(members(h.backup / archives(h.backup).back()), std::set<std::string>{"./A/90CAR.DAT"});  // nor saved
}

const std::string kEpsonSetUp(
    "\x1b@\x1bP\x1b"
    "2\x1b"
    "C\0\x0b\x1bx\0",
    13);

// Every destination kobr prints to: the codes land where kobr's own print jobs would, and the
// one line says what happened.
TEST(Epson, EveryPrinterDestination) {
  struct Case {
    const char* what;
    std::string printer;  // KOBR_PRINTER; "@" stands for the test's directory; empty: unset
    int status;
    std::string file;    // where the codes land (relative to the working directory), or ""
    std::string before;  // that file's bytes before
    const char* says;
  };
  const std::string odd = "LPT 1 $(touch pwned) `touch pwned`.prn";
  const Case cases[] = {
      {"the default file, appended to", "", 0, "PRINTER.PRN", "earlier job", "PRINTER.PRN"},
      {"a file named with blanks and shell text", odd, 0, odd, "", "sent to the printer file"},
      {"a command", "|cat > piped.out", 0, "piped.out", "", "piped into the printer command cat > piped.out"},
      {"a command that talks", "|echo noise; echo more >&2; cat > piped.out", 0, "piped.out", "",
       "piped into the printer command"},
      {"a command that fails", "|cat > piped.out; echo 'no paper' >&2; exit 3", 1, "piped.out", "",
       "EPSON: printer command failed: no paper"},
      {"a command not found", "|no-such-printer-command", 1, "", "", "EPSON: printer command not found"},
      {"PDF files", "pdf:@/pdf", 0, "", "", "Nothing sent: print jobs become PDF files in "},
      {"PDF files without their directory", "pdf:@/missing", 1, "", "", "EPSON: no PDF directory"},
      {"a file in a missing directory", "@/missing/LPT1", 1, "", "", "EPSON: cannot write to the printer file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Home h;
    fs::create_directories(h.tmp.path() / "pdf");
    std::string printer = c.printer;
    if (const size_t at = printer.find('@'); at != std::string::npos) printer.replace(at, 1, h.tmp.str());
    if (!printer.empty()) h.env["KOBR_PRINTER"] = printer;
    if (!c.before.empty()) put(h.work / c.file, c.before);
    const Ran r = h.run("EPSON");
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_TRUE(oneLine(r));
    EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
    if (!c.file.empty()) {
      EXPECT_EQ(h.read(c.file), c.before + kEpsonSetUp);
    }
    EXPECT_FALSE(fs::exists(h.work / "pwned"));
    // Nothing lands anywhere else: no stray printer file, nothing in the PDF directory.
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(h.work)) files += e.path().filename() != c.file;
    EXPECT_EQ(files, 0u);
    EXPECT_TRUE(fs::is_empty(h.tmp.path() / "pdf"));
  }
}

// kobr shows each command's message at row 23 and pauses: whatever the paths, the message is
// one line of at most 80 columns and still names the archive.
TEST(ExternalCommands, MessagesFitOneLineWithLongPaths) {
  const std::string deep = [] {
    std::string p;
    for (int i = 0; i < 8; ++i) p += "a-rather-long-folder-name-" + std::to_string(i) + "/";
    return p + "backup";
  }();
  const char* const dirs[] = {"short", "a/b/c/backup", "", "", "line\nbreak\tand tab/backup"};
  std::vector<std::string> backupDirs(std::begin(dirs), std::end(dirs));
  backupDirs[2] = deep;
  backupDirs[3] = std::string(120, 'x');  // one name longer than the line
  for (const std::string& dir : backupDirs) {
    SCOPED_TRACE(dir);
    Home h;
    h.backup = h.tmp.path() / dir;
    h.env["KOBR_BACKUP_DIR"] = h.backup.string();
    const fs::path elsewhere = h.tmp.path() / "drives" / deep;
    const fs::path drive = elsewhere / "A";
    h.env["KOBR_DRIVE_A"] = drive.string();
    h.env["KOBR_PRINTER"] = (elsewhere / "PRINTER.PRN").string();
    fs::create_directories(drive);
    put(drive / "26CHECKS.DAT", "checks");

    const Ran none = h.run("KOBRRSTR");
    EXPECT_EQ(none.status, 1);
    EXPECT_TRUE(oneLine(none));
    const Ran b = h.run("KOBRBKUP");
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_TRUE(oneLine(b));
    ASSERT_EQ(archives(h.backup).size(), 1u);
    EXPECT_EQ(b.out.rfind("1 file backed up to " + archives(h.backup)[0] + " in ", 0), 0u) << b.out;
    const Ran r = h.run("KOBRRSTR");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(oneLine(r));
    const Ran e = h.run("EPSON");
    EXPECT_EQ(e.status, 0) << e.err;
    EXPECT_TRUE(oneLine(e));

    // A file where a drive's data file is to go back: the failure, too, is one line.
    fs::remove(drive / "26CHECKS.DAT");
    fs::create_directory(drive / "26CHECKS.DAT");
    const Ran f = h.run("KOBRRSTR");
    EXPECT_EQ(f.status, 1);
    EXPECT_TRUE(oneLine(f));
    EXPECT_NE(f.err.find("cannot write A:26CHECKS.DAT"), std::string::npos) << f.err;
    // A regular file where the backup directory should be.
    put(h.work / "89HOME.DAT", "home");
    fs::remove_all(h.backup);
    put(h.backup, "in the way");
    const Ran g = h.run("KOBRBKUP");
    EXPECT_EQ(g.status, 1);
    EXPECT_TRUE(oneLine(g));
    EXPECT_NE(g.err.find("cannot make the backup directory"), std::string::npos) << g.err;
  }
  {
    Home h;
    h.env["KOBR_PRINTER"] = (h.tmp.path() / deep / "missing" / "LPT1").string();
    const Ran e = h.run("EPSON");
    EXPECT_EQ(e.status, 1);
    EXPECT_TRUE(oneLine(e));
  }
}

// A directory in place of a file to put back stops the restore: the file must not land inside
// it while the restore reports success.
TEST(BackupAndRestore, AFolderInTheWayStopsTheRestore) {
  Home h;
  put(h.work / "A" / "90CAR.DAT", "car");
  put(h.work / "89HOME.DAT", "home");
  ASSERT_EQ(h.run("KOBRBKUP").status, 0);
  fs::remove(h.work / "A" / "90CAR.DAT");
  fs::create_directory(h.work / "A" / "90CAR.DAT");
  const Ran r = h.run("KOBRRSTR");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "KOBRRSTR: cannot write A:90CAR.DAT; 0 of 2 restored, restore again to undo\n");
  EXPECT_TRUE(fs::is_empty(h.work / "A" / "90CAR.DAT"));
}

// Builds two backups of different contents; returns their names, oldest first.
std::vector<std::string> twoBackups(Home& h) {
  put(h.work / "89HOME.DAT", "first");
  put(h.work / "1.CF1", "main");
  EXPECT_EQ(h.run("KOBRBKUP").status, 0);
  put(h.work / "89HOME.DAT", "second");
  EXPECT_EQ(h.run("KOBRBKUP").status, 0);
  return archives(h.backup);
}

TEST(BackupAndRestore, RestoresTheArchiveNamed) {
  Home h;
  const std::vector<std::string> made = twoBackups(h);
  ASSERT_EQ(made.size(), 2u);
  put(h.work / "89HOME.DAT", "now");

  // The older one by its listed name, with or without ".tar".
  for (const std::string& name : {made[0], made[0].substr(0, made[0].size() - 4)}) {
    SCOPED_TRACE(name);
    const Ran r = h.run("KOBRRSTR", {name});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Restored 2 files from " + made[0] + "; restoring again undoes it\n");
    EXPECT_EQ(h.read("89HOME.DAT"), "first");
  }
  // Alone, it takes the newest: the files saved by the last restore.
  ASSERT_EQ(h.run("KOBRRSTR").status, 0);
  EXPECT_EQ(h.read("89HOME.DAT"), "first");
  ASSERT_EQ(h.run("KOBRRSTR", {made[1]}).status, 0);
  EXPECT_EQ(h.read("89HOME.DAT"), "second");

  // An archive elsewhere, by its path; after "--" a name may start with "-".
  const fs::path elsewhere = h.tmp.path() / "-usb.tar";
  fs::copy_file(h.backup / made[0], elsewhere);
  {
    const Ran r = h.run("KOBRRSTR", {"--", elsewhere.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("Restored 2 files from -usb.tar; ", 0), 0u) << r.out;
    EXPECT_EQ(h.read("89HOME.DAT"), "first");
  }

  // A name that is not there changes nothing.
  const size_t count = archives(h.backup).size();
  const Ran missing = h.run("KOBRRSTR", {"kobr-19990101-000000-00.tar"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(oneLine(missing));
  EXPECT_NE(missing.err.find("no archive kobr-19990101-000000-00.tar"), std::string::npos) << missing.err;
  EXPECT_EQ(archives(h.backup).size(), count);
  EXPECT_EQ(h.read("89HOME.DAT"), "first");

  // With an archive named after the present (a clock set back), restoring again would not take
  // the saved files: the message does not promise it.
  put(h.backup / "kobr-29991231-235959-00.tar", test::slurp(h.backup / made[1]));
  const Ran r = h.run("KOBRRSTR", {made[1]});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Restored 2 files from " + made[1] + "; the files before are kept\n");
}

TEST(BackupAndRestore, ListsTheArchivesWithDatesAndSizes) {
  Home h;
  {
    const Ran r = h.run("KOBRRSTR", {"--list"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "No archives in " + h.backup.string() + " yet: KOBRBKUP makes them.\n");
    EXPECT_FALSE(fs::exists(h.backup));
  }
  const std::vector<std::string> made = twoBackups(h);
  ASSERT_EQ(made.size(), 2u);
  put(h.backup / "kobr-20250102-030405-00.tar", "not an archive");
  put(h.backup / "NOTES.TXT", "not listed");

  const Ran r = h.run("KOBRRSTR", {"--list"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto row = [&](const std::string& name, const char* held) {
    const std::string stamp = name.substr(5, 15);  // YYYYMMDD-HHMMSS
    const std::string when = stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" + stamp.substr(6, 2) + " " +
                             stamp.substr(9, 2) + ":" + stamp.substr(11, 2) + ":" + stamp.substr(13, 2);
    char size[16];
    std::snprintf(size, sizeof size, "%10ju", static_cast<uintmax_t>(fs::file_size(h.backup / name)));
    return name + "  " + when + "  " + size + " bytes  " + held + "\n";
  };
  EXPECT_EQ(r.out, "Archives in " + h.backup.string() + ", oldest first:\n" +
                       row("kobr-20250102-030405-00.tar", "not readable") + row(made[0], "2 files") +
                       row(made[1], "2 files") + "KOBRRSTR restores the last one; KOBRRSTR NAME restores the one named.\n");
}

// Each command says what it does and where its files are, without doing it.
TEST(ExternalCommands, HelpVersionAndOptions) {
  Home h;
  h.env["KOBR_PRINTER"] = "|lpr -P epson";
  put(h.work / "89HOME.DAT", "home");
  struct Case {
    const char* name;
    std::vector<std::string> says;
  };
  const Case cases[] = {
      {"KOBRBKUP", {"Usage: KOBRBKUP", "The archives are in: " + h.backup.string() + "\n", "KOBR_DRIVE_A"}},
      {"KOBRRSTR", {"Usage: KOBRRSTR [ARCHIVE]", "--list", "The archives are in: " + h.backup.string() + "\n"}},
      {"EPSON", {"Usage: EPSON", "KOBR_PRINTER", "pdf:DIR", "Now: piped into the command lpr -P epson\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* help : {"--help", "-h"}) {
      const Ran r = h.run(c.name, {help});
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, "");
      for (const std::string& s : c.says) EXPECT_NE(r.out.find(s), std::string::npos) << s << "\n" << r.out;
      std::istringstream lines(r.out);
      for (std::string l; std::getline(lines, l);) EXPECT_LE(l.size(), 80u) << l;
    }
    const Ran v = h.run(c.name, {"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out, std::string(c.name) + " (K.O.B.R.) Rel 1.9\n");

    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{"--bogus"}, {"-x", "more"}, {"--help", "extra"}, {"two", "names"}}) {
      SCOPED_TRACE(wrong[0]);
      const Ran r = h.run(c.name, wrong);
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      EXPECT_NE(r.err.find(std::string(c.name) + ": "), std::string::npos) << r.err;
    }
    // Worded as the compiled commands word it.
    EXPECT_EQ(h.run(c.name, {"--bogus"}).err,
              std::string(c.name) + ": unknown option --bogus (" + c.name + " --help explains)\n");
  }
  // Backup and printer set-up take no names.
  EXPECT_EQ(h.run("KOBRBKUP", {"name"}).status, 2);
  EXPECT_EQ(h.run("EPSON", {"name"}).status, 2);
  // None of it backed up, restored or printed anything.
  EXPECT_FALSE(fs::exists(h.backup));
  EXPECT_EQ(h.read("89HOME.DAT"), "home");
}

}  // namespace
}  // namespace kobr
