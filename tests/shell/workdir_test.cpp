// The command line and the working directory: the unit on temporary folders, then the real
// binaries' answers to --help, --version, unknown options and a missing terminal.
#include "shell/workdir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include "datafile/datafile.h"
#include "platform/manual.h"
#include "support/command.h"
#include "support/machine_fixture.h"

namespace kobr {
namespace {

namespace fs = std::filesystem;
using test::runCommand;

// The map is captured by value, so the returned lookup stays valid after the caller's table is
// gone. A name that is not in the table gives nullopt, which keeps "not set" apart from "set to
// nothing".
EnvLookup tableEnv(std::map<std::string, std::string> vars) {
  return [vars](const std::string& name) -> std::optional<std::string> {
    const auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

// Replaces whatever the file held, byte for byte. The parent folder must already exist, since
// opening an ofstream does not create it.
void writeFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A file that cannot be opened reads as an empty string, so comparing with "" does not prove that
// the file exists; the tests check existence separately.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Names of files and folders directly in dir, without descending. They are sorted because
// directory_iterator gives no fixed order, and the callers compare whole lists. A missing dir
// throws, which fails the test.
std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> n;
  for (const auto& e : fs::directory_iterator(dir)) n.push_back(e.path().filename().string());
  std::sort(n.begin(), n.end());
  return n;
}

// A share directory like the installed one, with recognisable contents.
void makeShare(const fs::path& share) {
  fs::create_directories(share);
  // Each file's text contains its own name, for example "supplied MONO.SCR", so a copy under the
  // wrong name shows up as well as a missing one.
  for (std::string_view f : kSuppliedFiles) writeFile(share / std::string(f), "supplied " + std::string(f));
}

TEST(CommandLine, OptionsAndMistakes) {
  using A = CommandLine::Action;
  const struct Case {
    std::vector<const char*> args;
    A action;
    std::string directory, error;
  } cases[] = {
      {{}, A::Run, "", ""},
      {{"--help"}, A::Help, "", ""},
      {{"-h"}, A::Help, "", ""},
      {{"--version"}, A::Version, "", ""},
      {{"-C", "books"}, A::Run, "books", ""},
      {{"-C/srv/books"}, A::Run, "/srv/books", ""},
      {{"-C", "books", "--help"}, A::Help, "books", ""},
      {{"-C"}, A::Error, "", "-C needs a directory (kobr --help explains)"},
      {{"-C", ""}, A::Error, "", "-C needs a directory (kobr --help explains)"},
      {{"-x"}, A::Error, "", "unknown option -x (kobr --help explains)"},
      {{"--verbose", "--help"}, A::Error, "", "unknown option --verbose (kobr --help explains)"},
      {{"26CHECK.DAT"}, A::Error, "", "unexpected argument 26CHECK.DAT (kobr --help explains)"},
      // Flags take no value, as GNU commands refuse one; -C takes its value right after it.
      {{"--help=yes"}, A::Error, "", "--help takes no value (kobr --help explains)"},
      {{"--version="}, A::Error, "", "--version takes no value (kobr --help explains)"},
      {{"-C", "books", "--version=1"}, A::Error, "books", "--version takes no value (kobr --help explains)"},
      {{"-C=books"}, A::Run, "=books", ""},
      {{"-C", "a", "-Cb"}, A::Run, "b", ""},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"kobr"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const CommandLine cl = parseCommandLine(static_cast<int>(argv.size()), argv.data());
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    EXPECT_EQ(cl.action, c.action);
    EXPECT_EQ(cl.directory, c.directory);
    EXPECT_EQ(cl.error, c.error);
  }
}

// Makes each of names in dir: "A/26CHECK.DAT" a file in a folder, "A/X.DAT/" a folder.
void makeEntries(const fs::path& dir, const std::vector<std::string>& names) {
  for (const std::string& n : names) {
    const fs::path p = dir / n;
    if (n.back() == '/') {
      fs::create_directories(p);
    } else {
      fs::create_directories(p.parent_path());
      writeFile(p, "x");
    }
  }
}

// Start directories and the program file that makes each the working directory ("": none,
// so KOBR_HOME).
struct StartCase {
  std::vector<std::string> entries;
  std::string held;
};
const std::vector<StartCase>& startCases() {
  static const std::vector<StartCase> cases = {
      {{}, ""},
      {{"COLOR.SCR"}, "COLOR.SCR"},
      {{"mono.scr"}, "mono.scr"},  // names in any case, as the program finds them
      {{"ErrorMes.Hlp"}, "ErrorMes.Hlp"},
      {{"CATEGORY.MNU"}, "CATEGORY.MNU"},
      {{"category.mnu"}, "category.mnu"},
      {{"1.CF1"}, "1.CF1"},
      {{"10.cf2"}, "10.cf2"},
      {{"KOBRRPT.GEN"}, "KOBRRPT.GEN"},
      {{"kobrrpt.eps"}, "kobrrpt.eps"},
      {{"A/26CHECK.DAT"}, "A/26CHECK.DAT"},
      {{"B/26check.dat"}, "B/26check.dat"},
      {{"CATEGORY.MNU", "1.CF1", "A/26CHECK.DAT"}, "1.CF1"},  // the first by name
      // Not the program's: sets are 1 to 10 without a leading zero, the drives are the
      // folders A and B as named, and their data files are files with DOS names.
      {{"11.CF1", "01.CF1", "0.CF2", "1.CF3", "CF1"}, ""},
      {{"26CHECK.DAT", "PRINTER.PRN", "notes.txt"}, ""},
      {{"A/", "B/notes.txt"}, ""},
      {{"a/26CHECK.DAT"}, ""},
      {{"A/LONGERNAME.DAT", "A/.DAT", "B/26CHECK.DAT/"}, ""},
  };
  return cases;
}

// Any one of the program's own files makes the start directory the working one, used as it
// is; without one, the program works in KOBR_HOME.
TEST(WorkingDirectory, AStartDirectoryHoldingAnyOfTheProgramsFilesIsUsedAsItIs) {
  for (const StartCase& c : startCases()) {
    std::string what;
    for (const std::string& e : c.entries) what += e + " ";
    SCOPED_TRACE(what);
    test::TempDir tmp;
    const fs::path start = tmp.path() / "start";
    fs::create_directories(start);
    makeEntries(start, c.entries);
    const ProgramFile found = programFileIn(start);
    EXPECT_EQ(found.name, c.held);
    EXPECT_EQ(found.error, "");
    const WorkingDirectory w = chooseWorkingDirectory("", start, tableEnv({{"HOME", (tmp.path() / "home").string()}}));
    EXPECT_EQ(w.error, "");
    EXPECT_EQ(w.heldFile, c.held);
    EXPECT_EQ(w.dir, c.held.empty() ? tmp.path() / "home/.local/share/kobr" : start);
    EXPECT_EQ(w.prepare, c.held.empty());           // the user's own directory is never seeded
    EXPECT_FALSE(fs::exists(tmp.path() / "home"));  // choosing makes nothing
  }
  // -C still wins.
  test::TempDir tmp;
  writeFile(tmp.path() / "CATEGORY.MNU", "HOME\r\n");
  const WorkingDirectory other = chooseWorkingDirectory("other", tmp.path(), tableEnv({}));
  EXPECT_EQ(other.dir, tmp.path() / "other");
  EXPECT_TRUE(other.prepare);
}

// A start directory that cannot be read is a reason to stop, never to work elsewhere: the

// Run by hand, the backup and restore commands work where kobr would: the same start
// directories make each of them work there or in KOBR_HOME.
TEST(WorkingDirectory, TheCommandsRunByHandChooseAsKobrDoes) {
  for (const StartCase& c : startCases()) {
    std::string what;
    for (const std::string& e : c.entries) what += e + " ";
    SCOPED_TRACE(what);
    test::TempDir tmp;
    const fs::path start = tmp.path() / "start", home = tmp.path() / "home";
    fs::create_directories(start);
    fs::create_directories(home);  // the commands take KOBR_HOME only once kobr has made it
    makeEntries(start, c.entries);
    const fs::path want = c.held.empty() ? home : start;
    for (const char* command : {"KOBRBKUP", "KOBRRSTR"}) {
      const test::CommandResult r =
          runCommand("cd '" + start.string() + "' && env -i PATH=/usr/bin:/bin KOBR_HOME='" + home.string() + "' /bin/sh '" +
                     KOBR_SOURCE_DIR + "/scripts/" + command + "' --help");
      ASSERT_EQ(r.status, 0) << r.out;
      EXPECT_NE(r.out.find("The working directory: " + want.string() + "\n"), std::string::npos) << command << ":\n"
                                                                                                 << r.out;
    }
  }
}

// user's files there would seem to have gone.
TEST(WorkingDirectory, AStartDirectoryThatCannotBeReadIsAnError) {
  test::TempDir tmp;
  const auto env = tableEnv({{"HOME", (tmp.path() / "home").string()}});
  writeFile(tmp.path() / "plain", "a file, not a folder");
  const struct {
    fs::path start;
    std::string reason;
  } cases[] = {
      {tmp.path() / "plain", "Not a directory"},
      {tmp.path() / "gone", "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    const std::string want = "cannot read " + c.start.string() + ": " + c.reason;
    EXPECT_EQ(programFileIn(c.start).error, want);
    EXPECT_EQ(chooseWorkingDirectory("", c.start, env).error, want);
    EXPECT_EQ(checkReadable(c.start), want);
  }
  EXPECT_EQ(checkReadable(tmp.path()), "");
  EXPECT_FALSE(fs::exists(tmp.path() / "home"));
}

TEST(WorkingDirectory, DirectoriesWithoutReadOrSearchPermissionAreErrors) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads and searches any directory (the binary test runs this as nobody)";
  test::TempDir tmp;
  const auto env = tableEnv({{"HOME", (tmp.path() / "home").string()}});
  const struct {
    const char* what;
    std::string entry, locked;  // locked: the folder, under the start directory, given mode
    mode_t mode;
  } cases[] = {
      {"no permission at all", "CATEGORY.MNU", "", 0000},
      {"write and search only", "CATEGORY.MNU", "", 0333},
      {"read and write, no search", "CATEGORY.MNU", "", 0666},
      {"folder A without read permission", "A/", "A", 0300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path start = tmp.path() / "start", locked = (start / c.locked).lexically_normal();
    fs::remove_all(start);
    fs::create_directories(start);
    makeEntries(start, {c.entry});
    chmod(locked.c_str(), c.mode);
    const WorkingDirectory w = chooseWorkingDirectory("", start, env);
    const std::string usable = w.error.empty() ? checkReadable(w.dir) : w.error;
    chmod(locked.c_str(), 0755);
    EXPECT_EQ(usable, "cannot read " + (c.locked.empty() ? start : start / c.locked).string() + ": Permission denied");
  }
}

TEST(WorkingDirectory, HelpSaysWhereAStartHereWouldWorkAndWhy) {
  test::TempDir tmp;
  const fs::path home = tmp.path() / "home/.local/share/kobr";
  const auto env = tableEnv({{"HOME", (tmp.path() / "home").string()}});
  makeEntries(tmp.path(), {"mine/CATEGORY.MNU", "mine/1.CF1", "empty/", "drive/B/26CHECK.DAT"});
  writeFile(tmp.path() / "plain", "");
  const struct {
    fs::path start;
    std::string option, says;
  } cases[] = {
      {tmp.path() / "mine", "", "Started here, kobr would work in " + (tmp.path() / "mine").string() + ": it holds 1.CF1."},
      {tmp.path() / "drive", "",
       "Started here, kobr would work in " + (tmp.path() / "drive").string() + ": it holds B/26CHECK.DAT."},
      {tmp.path() / "empty", "",
       "Started here, kobr would work in " + home.string() + " (KOBR_HOME): this directory holds none of kobr's files."},
      {tmp.path() / "mine", "../books",
       "Started here with -C ../books, kobr would work in " + (tmp.path() / "books").string() + "."},
      {tmp.path() / "plain", "",
       "Started here, kobr would not start: cannot read " + (tmp.path() / "plain").string() + ": Not a directory."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    const std::string help = helpText(env, {}, c.start, c.option, "man -l /src/man/kobr.1");
    EXPECT_NE(help.find("\n  man -l /src/man/kobr.1\n"), std::string::npos) << help;
    // The last lines, wrapped at blanks to the width of the rest.
    const size_t at = help.find("Started here");
    ASSERT_NE(at, std::string::npos) << help;
    std::string said = help.substr(at);
    ASSERT_EQ(said.back(), '\n');
    said.pop_back();
    std::replace(said.begin(), said.end(), '\n', ' ');
    EXPECT_EQ(said, c.says);
  }
  EXPECT_FALSE(fs::exists(tmp.path() / "books"));
  EXPECT_FALSE(fs::exists(tmp.path() / "home"));
}

TEST(WorkingDirectory, ElsewhereItIsKobrHomeOrTheDataHomeOrNamedByOption) {
  test::TempDir tmp;
  const fs::path start = tmp.path() / "work/empty";  // holds none of the program's files
  fs::create_directories(start);
  const struct Case {
    const char* what;
    std::string option;
    std::map<std::string, std::string> env;
    fs::path dir;
  } cases[] = {
      {"default under HOME", "", {{"HOME", "/home/ann"}}, "/home/ann/.local/share/kobr"},
      {"XDG_DATA_HOME", "", {{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "/data"}}, "/data/kobr"},
      {"relative XDG_DATA_HOME ignored",
       "",
       {{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "data"}},
       "/home/ann/.local/share/kobr"},
      {"KOBR_HOME", "", {{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "/data"}, {"KOBR_HOME", "/srv/books/"}}, "/srv/books"},
      {"relative KOBR_HOME", "", {{"KOBR_HOME", "books"}}, start / "books"},
      {"-C relative", "../books", {{"HOME", "/home/ann"}, {"KOBR_HOME", "/srv/books"}}, tmp.path() / "work/books"},
      {"-C absolute", "/srv/other", {}, "/srv/other"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const WorkingDirectory w = chooseWorkingDirectory(c.option, start, tableEnv(c.env));
    EXPECT_EQ(w.dir, c.dir);
    EXPECT_TRUE(w.prepare);
    EXPECT_TRUE(w.error.empty()) << w.error;
  }
  const WorkingDirectory none = chooseWorkingDirectory("", start, tableEnv({}));
  EXPECT_NE(none.error.find("HOME is not set"), std::string::npos) << none.error;
}

TEST(WorkingDirectory, FirstUseCreatesTheFoldersAndCopiesTheSuppliedFiles) {
  test::TempDir tmp;
  makeShare(tmp.path() / "share");
  const fs::path work = tmp.path() / "home/.local/share/kobr";
  // The share directories are tried in order, and one that does not exist is passed over without
  // an error. An empty string means success.
  ASSERT_EQ(prepareWorkingDirectory(work, {tmp.path() / "missing", tmp.path() / "share"}), "");
  EXPECT_EQ(namesIn(work), (std::vector<std::string>{"A", "B", "COLOR.SCR", "ERRORMES.HLP", "MONO.SCR"}));
  EXPECT_TRUE(fs::is_directory(work / "A"));
  EXPECT_TRUE(fs::is_directory(work / "B"));
  for (std::string_view f : kSuppliedFiles) EXPECT_EQ(readFile(work / std::string(f)), "supplied " + std::string(f));
  EXPECT_TRUE(holdsSuppliedFiles(work));
  // A second start changes nothing.
  ASSERT_EQ(prepareWorkingDirectory(work, {tmp.path() / "share"}), "");
  // Two folders and three supplied files: the repeat run neither adds a copy nor fails because
  // they exist.
  EXPECT_EQ(namesIn(work).size(), 5u);
}

// Preparing must never overwrite the user's files. Here two supplied names are taken, one of them
// in lower case, so only MONO.SCR is copied and the unrelated data file stays as it was.
TEST(WorkingDirectory, FilesAlreadyThereAreKeptAndOnlyTheMissingOnesCopied) {
  test::TempDir tmp;
  makeShare(tmp.path() / "share");
  const fs::path work = tmp.path() / "books";
  fs::create_directories(work / "A");
  writeFile(work / "COLOR.SCR", "my own picture");
  writeFile(work / "errormes.hlp", "my own notes");
  writeFile(work / "26CHECK.DAT", "data");
  ASSERT_EQ(prepareWorkingDirectory(work, {tmp.path() / "share"}), "");
  EXPECT_EQ(readFile(work / "COLOR.SCR"), "my own picture");
  EXPECT_EQ(readFile(work / "errormes.hlp"), "my own notes");
  EXPECT_FALSE(fs::exists(work / "ERRORMES.HLP"));  // the lower-case one is the help file
  EXPECT_EQ(readFile(work / "MONO.SCR"), "supplied MONO.SCR");
  EXPECT_EQ(readFile(work / "26CHECK.DAT"), "data");
}

TEST(WorkingDirectory, ADirectoryThatCannotBeMadeOrWrittenIsAClearError) {
  test::TempDir tmp;
  makeShare(tmp.path() / "share");
  writeFile(tmp.path() / "plain", "a file, not a folder");
  const std::vector<fs::path> share{tmp.path() / "share"};

  // A folder cannot be made beneath a plain file, so creation itself fails. rfind with position 0
  // tests for a prefix: the message must begin with the path, and the system's reason may follow.
  const std::string underFile = prepareWorkingDirectory(tmp.path() / "plain/books", share);
  EXPECT_EQ(underFile.rfind("cannot create " + (tmp.path() / "plain/books").string(), 0), 0u) << underFile;
  // Here the path exists but is a file. The wording is left open; the message only has to be there
  // and name the path.
  const std::string isFile = prepareWorkingDirectory(tmp.path() / "plain", share);
  EXPECT_NE(isFile.find("plain"), std::string::npos) << isFile;
  EXPECT_FALSE(isFile.empty());

  // No file can be made in /proc, not even by root.
  const std::string proc = prepareWorkingDirectory("/proc/self", share);
  EXPECT_EQ(proc.rfind("cannot write in /proc/self", 0), 0u) << proc;

  if (geteuid() != 0) {  // root writes into a read-only folder all the same
    const fs::path locked = tmp.path() / "locked";
    fs::create_directories(locked);
    // Without write permission the folder exists but takes no files, which must give the "cannot
    // write" message rather than "cannot create". The mode is put back before the check.
    chmod(locked.c_str(), 0555);
    const std::string e = prepareWorkingDirectory(locked, share);
    chmod(locked.c_str(), 0755);
    EXPECT_EQ(e.rfind("cannot write in " + locked.string(), 0), 0u) << e;
  }
}

TEST(WorkingDirectory, WithoutTheInstalledFilesItSaysWhereItLooked) {
  test::TempDir tmp;
  fs::create_directories(tmp.path() / "half");
  writeFile(tmp.path() / "half/COLOR.SCR", "x");  // a share directory with only one of them
  const fs::path work = tmp.path() / "books";
  // Neither candidate is complete, so the error must list both places.
  const std::string e = prepareWorkingDirectory(work, {tmp.path() / "half", tmp.path() / "none"});
  EXPECT_NE(e.find("not installed"), std::string::npos) << e;
  EXPECT_NE(e.find((tmp.path() / "half").string()), std::string::npos) << e;
  EXPECT_NE(e.find((tmp.path() / "none").string()), std::string::npos) << e;
  // Nothing is taken from the incomplete directory, although it does offer COLOR.SCR; a partial
  // copy would leave a half-filled working directory.
  EXPECT_FALSE(fs::exists(work / "COLOR.SCR"));
}

TEST(WorkingDirectory, ShareDirectoriesAreTheInstalledOneThenTheBuildTree) {
  EXPECT_EQ(shareDirectoriesFor("/usr/local/bin"), (std::vector<fs::path>{"/usr/local/share/kobr", "/usr/local/bin/share"}));
}

TEST(WorkingDirectory, RelativeSettingsAreAnchoredToTheStartDirectory) {
  const auto out = anchoredSettings("/home/ann/start", tableEnv({
                                                           {"KOBR_DRIVE_A", "floppy"},
                                                           {"KOBR_DRIVE_B", "/mnt/b"},
                                                           {"KOBR_DRIVE_C", "../c"},
                                                           {"KOBR_BACKUP_DIR", "safe"},
                                                           {"KOBR_KEYS", "run.keys"},
                                                           {"KOBR_SCREEN_OUT", "last.scr"},
                                                           {"KOBR_PRINTER", "pdf:pages"},
                                                       }));
  const std::vector<std::pair<std::string, std::string>> want = {
      {"KOBR_DRIVE_A", "/home/ann/start/floppy"},      {"KOBR_DRIVE_C", "/home/ann/c"},
      {"KOBR_BACKUP_DIR", "/home/ann/start/safe"},     {"KOBR_KEYS", "/home/ann/start/run.keys"},
      {"KOBR_SCREEN_OUT", "/home/ann/start/last.scr"}, {"KOBR_PRINTER", "pdf:/home/ann/start/pages"},
  };
  EXPECT_EQ(out, want);
  for (const char* printer : {"|lpr", "/dev/lp0", "pdf:/srv/pages"})
    EXPECT_TRUE(anchoredSettings("/s", tableEnv({{"KOBR_PRINTER", printer}})).empty()) << printer;
  EXPECT_EQ(anchoredSettings("/s", tableEnv({{"KOBR_PRINTER", "out.prn"}})),
            (std::vector<std::pair<std::string, std::string>>{{"KOBR_PRINTER", "/s/out.prn"}}));
}

// --- the real binaries ---------------------------------------------------------------------

struct Ran {
  // The exit status from runCommand, or -1 if the shell could not be started or did not exit
  // normally.
  int status;
  // Captured separately through files, because runCommand alone would join the two streams.
  std::string out, err;
};

// Runs a command line in dir with HOME pointing into it, stdin from /dev/null.
Ran runIn(const fs::path& dir, const std::string& cmd) {
  const fs::path out = dir / "..stdout", err = dir / "..stderr";
  const auto r =
      runCommand("cd '" + dir.string() + "' && env -u KOBR_HOME -u XDG_DATA_HOME -u KOBR_KEYS HOME='" +
                 (dir / "home").string() + "' " + cmd + " </dev/null >'" + out.string() + "' 2>'" + err.string() + "'");
  Ran run{r.status, readFile(out), readFile(err)};
  fs::remove(out);
  fs::remove(err);
  return run;
}

// The main program has its own build path; the other tools share one directory.
std::string tool(const std::string& name) {
  return name == "kobr" ? std::string(KOBR_BINARY) : std::string(KOBR_TOOL_DIR) + "/" + name;
}

TEST(CommandLineBinaries, HelpAndVersionGoToStandardOutputAndCreateNothing) {
  for (const char* name : {"kobr", "kobr-export", "kobr-print2pdf", "kobr-import"}) {
    SCOPED_TRACE(name);
    if (!fs::exists(tool(name))) GTEST_SKIP() << name << " is not built";
    test::TempDir tmp;
    const Ran help = runIn(tmp.path(), tool(name) + " --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind(std::string("usage: ") + name, 0), 0u) << help.out;
    EXPECT_NE(help.out.find("Settings"), std::string::npos) << help.out;
    // The manual command of a program run from its build tree, at the end of a line.
    ManualPlaces places = manualPlacesOfThisProgram();
    places.programDir = fs::path(tool(name)).parent_path();
    EXPECT_NE(help.out.find(" " + manualCommand(name, places) + "\n"), std::string::npos) << help.out;
    for (size_t at = 0, next; at < help.out.size(); at = next + 1) {
      next = help.out.find('\n', at);
      ASSERT_NE(next, std::string::npos);
      EXPECT_LE(next - at, 79u) << help.out.substr(at, next - at);
    }
    const Ran version = runIn(tmp.path(), tool(name) + " --version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.err, "");
    EXPECT_EQ(version.out, std::string(name) + " (K.O.B.R.) Rel 1.9\n");
    EXPECT_TRUE(fs::is_empty(tmp.path())) << "files were created";
  }
}

TEST(CommandLineBinaries, UnknownOptionIsOneLineOnStandardErrorWithStatus2) {
  for (const char* name : {"kobr", "kobr-export", "kobr-print2pdf", "kobr-import"}) {
    SCOPED_TRACE(name);
    if (!fs::exists(tool(name))) GTEST_SKIP() << name << " is not built";
    test::TempDir tmp;
    const Ran r = runIn(tmp.path(), tool(name) + " --frobnicate");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // The whole stream is compared, so one extra line would fail. Each tool names itself both at
    // the start and in the hint.
    EXPECT_EQ(r.err, std::string(name) + ": unknown option --frobnicate (" + name + " --help explains)\n");
    EXPECT_TRUE(fs::is_empty(tmp.path()));
  }
}

TEST(CommandLineBinaries, WithoutATerminalKobrSaysSoAndPreparesNothing) {
  test::TempDir tmp;
  // runIn supplies /dev/null as input and unsets KOBR_KEYS, so there is neither a terminal nor a
  // key script. The refusal has to come before any folder is made.
  const Ran r = runIn(tmp.path(), tool("kobr"));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "kobr: this program needs a terminal\n");
  EXPECT_TRUE(fs::is_empty(tmp.path()));
}

// With a key script the program runs without a terminal: from an empty directory it works in
// the new home's kobr folder, which it makes and fills first.
TEST(CommandLineBinaries, FromAnEmptyDirectoryKobrStartsInAFreshHome) {
  test::TempDir tmp;
  const fs::path start = tmp.path() / "empty";
  fs::create_directories(start);
  writeFile(tmp.path() / "title.keys", "");
  // Both settings climb from the start directory to its parent, keeping the script and the screen
  // file out of the folder whose contents are checked below.
  const Ran r = runIn(start, "KOBR_KEYS=../title.keys KOBR_SCREEN_OUT=../first.scr " + tool("kobr"));
  EXPECT_EQ(r.status, 3) << r.err;  // waiting on the title screen when the keys ran out
  EXPECT_EQ(r.err, "");
  const fs::path home = start / "home/.local/share/kobr";
  EXPECT_EQ(namesIn(home), (std::vector<std::string>{"A", "B", "COLOR.SCR", "ERRORMES.HLP", "MONO.SCR"}));
  EXPECT_EQ(readFile(home / "COLOR.SCR"), readFile(fs::path(KOBR_SHARE_DIR) / "COLOR.SCR"));
  // Only the home folder that runIn places inside the start directory may appear; the supplied
  // files must not land beside it.
  EXPECT_EQ(namesIn(start), std::vector<std::string>{"home"});
  // The screen file went where the relative path said from the start directory.
  const std::string screen = readFile(tmp.path() / "first.scr");
  // 25 rows of 80 cells, two bytes each: the character, then its colour.
  ASSERT_EQ(screen.size(), 4000u);
  std::string row25;
  // Row 25 begins at cell 24 * 80 = 1920, so its characters are at bytes 3840, 3842 and so on; the
  // step of two skips the colours.
  for (int col = 0; col < 30; ++col) row25 += screen[static_cast<size_t>((24 * 80 + col) * 2)];
  EXPECT_EQ(row25, "Press Any Key to Continue.....");
}

TEST(CommandLineBinaries, DirectoryOptionMakesTheDirectoryOrFailsWithStatus1) {
  test::TempDir tmp;
  writeFile(tmp.path() / "none.keys", "");
  // none.keys must be found from the start directory although the program works in books/2026. The
  // status 3 shows that it got as far as waiting for a key.
  const Ran made = runIn(tmp.path(), "KOBR_KEYS=none.keys " + tool("kobr") + " -C books/2026");
  EXPECT_EQ(made.status, 3) << made.err;
  EXPECT_TRUE(holdsSuppliedFiles(tmp.path() / "books/2026"));
  EXPECT_TRUE(fs::is_directory(tmp.path() / "books/2026/A"));
  // With -C given, the default folder under HOME is not created as well.
  EXPECT_FALSE(fs::exists(tmp.path() / "home"));

  writeFile(tmp.path() / "plain", "");
  const Ran notDir = runIn(tmp.path(), "KOBR_KEYS=none.keys " + tool("kobr") + " -C plain/books");
  EXPECT_EQ(notDir.status, 1);
  // The relative argument is reported as a full path, which shows that it was anchored to the
  // start directory before use.
  EXPECT_EQ(notDir.err.rfind("kobr: cannot create " + (tmp.path() / "plain/books").string(), 0), 0u) << notDir.err;
  EXPECT_EQ(std::count(notDir.err.begin(), notDir.err.end(), '\n'), 1);

  const Ran proc = runIn(tmp.path(), "KOBR_KEYS=none.keys " + tool("kobr") + " -C /proc/self");
  EXPECT_EQ(proc.status, 1);
  EXPECT_EQ(proc.err.rfind("kobr: cannot write in /proc/self", 0), 0u) << proc.err;
}

// Every command takes a value option's value after "=" as well as in the next argument (kobr's
// one option is -C, whose value follows it directly), and refuses a value given to a flag.
TEST(CommandLineBinaries, ValuesAfterAnEqualsSign) {
  test::TempDir tmp;
  writeFile(tmp.path() / "none.keys", "");
  const Ran joined = runIn(tmp.path(), "KOBR_KEYS=none.keys " + tool("kobr") + " -Cbooks");
  EXPECT_EQ(joined.status, 3) << joined.err;
  EXPECT_TRUE(holdsSuppliedFiles(tmp.path() / "books"));

  for (const char* name : {"kobr", "kobr-export", "kobr-print2pdf", "kobr-import"}) {
    SCOPED_TRACE(name);
    if (!fs::exists(tool(name))) continue;  // kobr-import is left out without its libraries
    for (const char* flag : {"--help", "--version"}) {
      const Ran r = runIn(tmp.path(), tool(name) + " " + flag + "=yes");
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, std::string(name) + ": " + flag + " takes no value (" + name + " --help explains)\n");
    }
  }

  // kobr-print2pdf --job=DIR: the job from standard input becomes one new file in DIR.
  for (const char* form : {"--job=pages", "--job pages"}) {
    SCOPED_TRACE(form);
    test::TempDir t;
    fs::create_directory(t.path() / "pages");
    const Ran r = runIn(t.path(), tool("kobr-print2pdf") + " " + form);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(namesIn(t.path() / "pages").size(), 1u);
  }
  const Ran emptyJob = runIn(tmp.path(), tool("kobr-print2pdf") + " --job=");
  EXPECT_EQ(emptyJob.status, 2);
  EXPECT_EQ(emptyJob.err, "kobr-print2pdf: --job needs DIR (kobr-print2pdf --help explains)\n");
}

// The user's own directory, lacking a screen file, is where kobr works, and the exit shows
// that file's box instead of kobr fetching the file from elsewhere.
TEST(CommandLineBinaries, AWorkingDirectoryLackingAScreenFileIsUsedAsItIs) {
  test::TempDir tmp;
  const fs::path start = tmp.path() / "books";
  fs::create_directories(start);
  writeFile(start / "CATEGORY.MNU", "HOME\r\n");
  fs::copy_file(fs::path(KOBR_SHARE_DIR) / "COLOR.SCR", start / "COLOR.SCR");
  const Ran help = runIn(start, tool("kobr") + " --help");
  std::string said = help.out.substr(std::min(help.out.size(), help.out.find("Started here")));
  std::replace(said.begin(), said.end(), '\n', ' ');
  EXPECT_EQ(said, "Started here, kobr would work in " + start.string() + ": it holds CATEGORY.MNU. ") << help.out;

  // Title, set 1 loaded, no data file, exit on the monochrome display, which needs MONO.SCR.
  writeFile(tmp.path() / "exit.keys", "x<Enter><Esc>e");
  const Ran r = runIn(start, "NO_COLOR=1 KOBR_KEYS=../exit.keys KOBR_SCREEN_OUT=../last.scr " + tool("kobr"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string screen = readFile(tmp.path() / "last.scr");
  ASSERT_EQ(screen.size(), 4000u);
  std::string row22;
  for (int col = 0; col < 80; ++col) row22 += screen[static_cast<size_t>((21 * 80 + col) * 2)];
  EXPECT_EQ(row22.substr(20, 27), "--->Unable to load MONO.SCR") << row22;
  // Nothing was copied in, and no KOBR_HOME was made (HOME is start/home).
  EXPECT_EQ(namesIn(start), (std::vector<std::string>{"1.CF1", "1.CF2", "CATEGORY.MNU", "COLOR.SCR"}));
}

// The supplied commands find their working directory by the supplied files alone; run by kobr
// from a working directory without them, they still take its files and not KOBR_HOME's.
TEST(CommandLineBinaries, TheBackupKobrRunsTakesItsWorkingDirectorysFiles) {
  test::TempDir tmp;
  const fs::path start = tmp.path() / "books";
  makeEntries(start, {"A/26CHECK.DAT"});
  writeFile(start / "CATEGORY.MNU", "HOME\r\n");
  makeEntries(start / "home/.local/share/kobr", {"COLOR.SCR", "MONO.SCR", "ERRORMES.HLP", "CATEGORY.MNU", "A/99OTHER.DAT"});
  writeFile(tmp.path() / "backup.keys", "x<Enter><Esc>b");
  // The build tree's kobr has no supplied commands beside it: they come from the source tree.
  const Ran r =
      runIn(start, "PATH=\"" + std::string(KOBR_SOURCE_DIR) + "/scripts:$PATH\" KOBR_KEYS=../backup.keys " + tool("kobr"));
  EXPECT_EQ(r.status, 3) << r.err;  // the keys ran out after the backup
  ASSERT_TRUE(fs::is_directory(start / "backup"));
  const std::vector<std::string> made = namesIn(start / "backup");
  ASSERT_EQ(made.size(), 1u);
  const auto listed = runCommand("tar -tf '" + (start / "backup" / made[0]).string() + "' | grep -v '/$' | sort");
  EXPECT_EQ(listed.out, "./A/26CHECK.DAT\n./WORK/1.CF1\n./WORK/1.CF2\n./WORK/CATEGORY.MNU\n");
}

// Runs program in dir with the settings vars, after giving locked the mode (once in dir, which
// may then be closed to its owner), as a user the permission bits hold for: root reads any
// directory, so as root it runs as nobody. Only standard error is kept.
Ran runLockedIn(const fs::path& dir, const fs::path& locked, mode_t mode, const fs::path& home, const std::string& vars,
                const std::string& program) {
  const std::string as = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  char octal[8];
  std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(mode));
  const auto r = runCommand("cd '" + dir.string() + "' && chmod " + octal + " '" + locked.string() +
                            "' && env -u KOBR_HOME -u XDG_DATA_HOME -u KOBR_KEYS HOME='" + home.string() + "' " + vars +
                            " " + as + program + " </dev/null 2>&1 >/dev/null");
  chmod(locked.c_str(), 0755);
  return Ran{r.status, "", r.out};
}

TEST(CommandLineBinaries, AWorkingDirectoryThatCannotBeReadIsOneLineAndStatus1) {
  if (geteuid() == 0 && !test::haveCommand("setpriv")) GTEST_SKIP() << "as root this needs setpriv to run kobr as nobody";
  test::TempDir tmp;
  fs::permissions(tmp.path(), fs::perms(0755));
  const fs::path home = tmp.path() / "home";
  fs::create_directories(home);
  writeFile(tmp.path() / "none.keys", "");
  if (geteuid() == 0) {
    ASSERT_EQ(chown(home.c_str(), 65534, 65534), 0);
  }
  const struct {
    const char* what;
    std::string entry;  // in the start directory
    mode_t mode;        // of the start directory
    bool kobrHome;      // the directory locked is KOBR_HOME (the start directory is empty)
  } cases[] = {
      {"start directory without any permission", "CATEGORY.MNU", 0000, false},
      {"start directory that cannot be listed", "CATEGORY.MNU", 0333, false},
      {"start directory that cannot be searched", "CATEGORY.MNU", 0666, false},
      {"KOBR_HOME that cannot be listed", "", 0333, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path start = tmp.path() / "start", kobrHome = tmp.path() / "kobrhome";
    const fs::path locked = c.kobrHome ? kobrHome : start;
    fs::create_directories(start);
    fs::create_directories(kobrHome);
    if (!c.entry.empty()) writeFile(start / c.entry, "HOME\r\n");
    if (geteuid() == 0) {
      ASSERT_EQ(chown(kobrHome.c_str(), 65534, 65534), 0);
    }
    const Ran r = runLockedIn(start, locked, c.mode, home,
                              (c.kobrHome ? "KOBR_HOME=" + kobrHome.string() + " " : std::string()) +
                                  "KOBR_KEYS=" + (tmp.path() / "none.keys").string(),
                              tool("kobr"));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, "kobr: cannot read " + locked.string() + ": Permission denied\n");
    EXPECT_TRUE(fs::is_empty(home)) << "went to the default KOBR_HOME";
    fs::remove_all(start);
    fs::remove_all(kobrHome);
  }
}

TEST(CommandLineBinaries, ImportOptionValuesAfterAnEqualsSign) {
  if (!fs::exists(tool("kobr-import"))) GTEST_SKIP() << "kobr-import is not built";
  test::TempDir tmp;
  const RecordBytes opening = packRecord({101, 0, 1000.00, "", 1000.00});
  writeFile(tmp.path() / "26CHECK.DAT", std::string(opening.begin(), opening.end()));
  const std::string fixtures = std::string(KOBR_SOURCE_DIR) + "/tests/import/fixtures/";
  auto import = [&](const std::string& args) { return runIn(tmp.path(), tool("kobr-import") + " " + args); };

  // The same lines in the same way, whichever form the values take.
  const struct {
    std::string joined, spaced;
  } same[] = {
      {"--dry-run --format=ofx --century=20 --account=000111222 26CHECK.DAT " + fixtures + "jan.ofx",
       "--dry-run --format ofx --century 20 --account 000111222 26CHECK.DAT " + fixtures + "jan.ofx"},
      {"--dry-run --format=csv --rules=" + fixtures + "bank.rules 26CHECK.DAT " + fixtures + "may.csv",
       "--dry-run --format csv --rules " + fixtures + "bank.rules 26CHECK.DAT " + fixtures + "may.csv"},
  };
  for (const auto& c : same) {
    SCOPED_TRACE(c.joined);
    const Ran joined = import(c.joined), spaced = import(c.spaced);
    EXPECT_EQ(joined.status, 0) << joined.err;
    EXPECT_NE(joined.out.find("would add"), std::string::npos) << joined.out;
    EXPECT_EQ(joined.out, spaced.out);
  }
  // The account reaches the import: a statement without it is refused.
  const Ran other = import("--dry-run --account=999 26CHECK.DAT " + fixtures + "jan.ofx");
  EXPECT_EQ(other.status, 1);
  EXPECT_NE((other.out + other.err).find("999"), std::string::npos) << other.out << other.err;

  const struct {
    const char* args;
    const char* message;
  } refused[] = {
      {"--dry-run=yes", "--dry-run takes no value"},
      {"--reconciled=", "--reconciled takes no value"},
      {"--rules=", "--rules needs a file"},
      {"--account=", "--account needs an account id or name"},
      {"--format=", "--format needs ofx, qif or csv"},
      {"--format=xls", "unknown format xls"},
      {"--century=x", "--century needs a number such as 19 or 20"},
      {"--account", "--account needs an account id or name"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.args);
    // The option last, so that one taking the next argument finds none.
    const Ran r = import("26CHECK.DAT " + fixtures + "jan.ofx " + c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, std::string("kobr-import: ") + c.message + " (kobr-import --help explains)\n");
  }
  // After "--" every argument is a file, even one that looks like an option.
  const Ran named = import("26CHECK.DAT -- --dry-run");
  EXPECT_EQ(named.status, 1) << named.out << named.err;
  EXPECT_NE((named.out + named.err).find("--dry-run"), std::string::npos);
}

}  // namespace
}  // namespace kobr
