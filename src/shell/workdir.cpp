/*
 * Turns the command line, the environment and the start directory into one working directory, and
 * makes that directory ready when the choice calls for it. chooseWorkingDirectory only reads the
 * disk and sets prepare; creating folders and copying supplied files is left to
 * prepareWorkingDirectory. The reason for a failure comes back as one line of text, which is empty
 * on success. Environment values arrive through an EnvLookup, so a table can stand in for the
 * process. helpText runs the same choice as a real start, so its report follows any change made to
 * the rules here.
 */
#include "shell/workdir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "core/supplier.h"
#include "platform/drives.h"
#include "platform/options.h"

namespace kobr {

namespace fs = std::filesystem;

namespace {

// toupper is defined only for EOF and unsigned char values, so a byte above 0x7F is cast before
// the call.
std::string upperName(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The names in dir, upper-cased; ec says when dir cannot be read.
std::vector<std::string> upperNames(const fs::path& dir, std::error_code& ec) {
  std::vector<std::string> names;
  // An error ends the loop and leaves the names read so far in the list, so a caller that needs
  // the whole directory must look at ec.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(upperName(it->path().filename().string()));
  return names;
}

// Drops the error: a directory that cannot be read looks here like one without the names sought.
std::vector<std::string> upperNames(const fs::path& dir) {
  std::error_code ec;
  return upperNames(dir, ec);
}

std::string cannotRead(const fs::path& dir, const std::error_code& ec) {
  return "cannot read " + dir.string() + ": " + ec.message();
}

// A name (upper case) the program gives a file of its own in its working directory.
bool isProgramFileName(std::string_view n) {
  if (std::find(kSuppliedFiles.begin(), kSuppliedFiles.end(), n) != kSuppliedFiles.end()) return true;
  if (n == "CATEGORY.MNU" || n == "KOBRRPT.GEN" || n == "KOBRRPT.EPS") return true;
  if (!n.ends_with(".CF1") && !n.ends_with(".CF2")) return false;
  // The place must be written plainly: "10.CF2" leaves "10" and matches, while "01.CF1" and
  // "11.CF1" match no place from 1 to 10.
  const std::string_view set = n.substr(0, n.size() - 4);
  for (int place = 1; place <= 10; ++place)
    if (set == std::to_string(place)) return true;
  return false;
}

// Wraps text at blanks into lines of at most width characters (a longer word stays whole).
std::string wrapped(const std::string& text, size_t width) {
  std::string out, line;
  std::istringstream words(text);
  for (std::string w; words >> w;) {
    // At width 79, a line of 75 characters and a word of 4 would make 80, so the word starts a new
    // line. The test for an empty line keeps an overlong word from putting a blank line before
    // itself.
    if (!line.empty() && line.size() + 1 + w.size() > width) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + w;
  }
  return out + line + "\n";
}

bool contains(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::string nonEmpty(const EnvLookup& env, const char* name) {
  const auto v = env(name);
  return v ? *v : std::string();
}

std::string systemError(int err) { return std::strerror(err); }

// Makes dir (and its parents) a directory; "" or the reason.
std::string makeDirectory(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return "cannot create " + dir.string() + ": " + ec.message();
  if (!fs::is_directory(dir, ec)) return dir.string() + " is not a directory";
  return "";
}

// A file can be made in dir (checked by making one: access() says yes to root on a read-only disk).
std::string checkWritable(const fs::path& dir) {
  const fs::path probe = dir / (".kobr-write-check-" + std::to_string(::getpid()));
  // O_EXCL refuses a name that already exists, so the probe cannot truncate a file, and the unlink
  // below removes only what was made here. The process number in the name keeps two running copies
  // apart.
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return "cannot write in " + dir.string() + ": " + systemError(errno);
  ::close(fd);
  ::unlink(probe.c_str());
  return "";
}

}  // namespace

EnvLookup processEnvironment() {
  return [](const std::string& name) -> std::optional<std::string> {
    const char* v = std::getenv(name.c_str());
    // A variable set to nothing counts as unset, so an empty KOBR_HOME falls through to the next
    // default.
    if (!v || !*v) return std::nullopt;
    return std::string(v);
  };
}

CommandLine parseCommandLine(int argc, const char* const* argv) {
  CommandLine cl;
  auto fail = [&](const std::string& why) {
    cl.action = CommandLine::Action::Error;
    cl.error = why + " (kobr --help explains)";
    return cl;
  };
  // The scan stops at the first --help or --version: "kobr --help junk" shows the help, but "kobr
  // junk --help" is an error. A -C read before --help stays in directory, so the help can describe
  // that start.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    for (const char* flag : {"--help", "--version"})
      if (flagOption(a, flag) == OptionMatch::Unwanted) return fail(std::string(flag) + " takes no value");
    if (flagOption(a, "--help") == OptionMatch::Given || flagOption(a, "-h") == OptionMatch::Given) {
      cl.action = CommandLine::Action::Help;
      return cl;
    }
    if (flagOption(a, "--version") == OptionMatch::Given) {
      cl.action = CommandLine::Action::Version;
      return cl;
    }
    // The continue goes on with the next argument of the for loop, whereas break leaves only the
    // switch and lets the argument be reported below.
    switch (valueOption(argc, argv, i, "-C", cl.directory)) {
      case OptionMatch::Given:
        // An empty directory means "no -C" to chooseWorkingDirectory, so an empty value must be
        // refused here or it would be ignored without a word.
        if (cl.directory.empty()) return fail("-C needs a directory");
        continue;
      case OptionMatch::NoValue: return fail("-C needs a directory");
      default: break;
    }
    if (!a.empty() && a[0] == '-') return fail("unknown option " + a);
    return fail("unexpected argument " + a);
  }
  return cl;
}

// An unreadable dir gives false, so a search through the share directories simply moves on to the
// next one.
bool holdsSuppliedFiles(const fs::path& dir) {
  const auto names = upperNames(dir);
  return std::all_of(kSuppliedFiles.begin(), kSuppliedFiles.end(), [&](std::string_view f) { return contains(names, f); });
}

// Looks at the names in dir itself first and opens the folders A and B only when none of those is
// the program's. Names keep their own case in the result; the upper-case form serves only for
// comparing.
ProgramFile programFileIn(const fs::path& dir) {
  ProgramFile found;
  std::error_code ec;
  std::vector<std::string> names;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  if (ec) {
    found.error = cannotRead(dir, ec);
    return found;
  }
  // Directory order is arbitrary; sorting makes the reported file the same each time. With
  // COLOR.SCR and 1.CF1 present it is 1.CF1.
  std::sort(names.begin(), names.end());
  for (const std::string& n : names)
    if (isProgramFileName(upperName(n))) {
      found.name = n;
      return found;
    }
  // The drive folders go by their exact names, as the drives do; in them, what the file list
  // would show: regular files with a DOS name ending in .DAT.
  for (const std::string drive : {"A", "B"}) {
    if (!contains(names, drive)) continue;
    std::vector<std::string> data;
    for (fs::directory_iterator it(dir / drive, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string n = it->path().filename().string(), up = upperName(n);
      // A separate error code, so that one entry whose status cannot be read is skipped instead of
      // ending the scan through ec. symlink_status does not follow links, so a link to a data file
      // is not counted.
      std::error_code sec;
      if (up.ends_with(".DAT") && isValidDosName(up) && it->symlink_status(sec).type() == fs::file_type::regular)
        data.push_back(n);
    }
    // A plain file called A or B is no drive folder and holds no data files, so it is passed over.
    if (ec == std::errc::not_a_directory) {
      ec.clear();
      continue;
    }
    // Reported, not skipped: data files may lie in there, and an empty answer would send the
    // caller to another directory.
    if (ec) {
      found.error = cannotRead(dir / drive, ec);
      return found;
    }
    if (!data.empty()) {
      found.name = drive + "/" + *std::min_element(data.begin(), data.end());
      return found;
    }
  }
  return found;
}

// A relative KOBR_HOME is returned as it stands; chooseWorkingDirectory joins it to the start
// directory.
fs::path homeDirectory(const EnvLookup& env) {
  if (const std::string home = nonEmpty(env, "KOBR_HOME"); !home.empty()) return home;
  // XDG_DATA_HOME counts only as an absolute path, as the base-directory convention says.
  if (const std::string data = nonEmpty(env, "XDG_DATA_HOME"); !data.empty() && data[0] == '/')
    return fs::path(data) / "kobr";
  if (const std::string home = nonEmpty(env, "HOME"); !home.empty()) return fs::path(home) / ".local/share/kobr";
  return {};
}

WorkingDirectory chooseWorkingDirectory(const std::string& optionDir, const fs::path& startDir, const EnvLookup& env) {
  WorkingDirectory w;
  if (!optionDir.empty()) {
    // Joining an absolute path replaces the left side: from /home/u, "data" gives /home/u/data but
    // "/data" stays /data.
    w.dir = startDir / optionDir;
    w.prepare = true;
  } else if (const ProgramFile held = programFileIn(startDir); !held.error.empty()) {
    // Not a reason to work elsewhere: the user's files would seem to be gone.
    w.error = held.error;
    return w;
  } else if (!held.name.empty()) {
    w.dir = startDir;
    w.heldFile = held.name;
  } else {
    const fs::path home = homeDirectory(env);
    if (home.empty()) {
      w.error = "HOME is not set: name the working directory with -C DIR or KOBR_HOME";
      return w;
    }
    w.dir = startDir / home;
    w.prepare = true;
  }
  // Normalising works on the text alone and follows no links. It can leave a trailing slash, as
  // /home/u/x/.. becomes /home/u/, which the next line drops; the root has no relative part and is
  // left as it is.
  w.dir = w.dir.lexically_normal();
  if (w.dir.has_relative_path() && w.dir.filename().empty()) w.dir = w.dir.parent_path();
  return w;
}

std::vector<fs::path> shareDirectoriesFor(const fs::path& programDir) {
  // For a program in /usr/bin these are /usr/share/kobr and /usr/bin/share.
  return {(programDir / ".." / "share" / "kobr").lexically_normal(), (programDir / "share").lexically_normal()};
}

// Can be run again on a directory already prepared: existing folders pass, and only absent files
// are copied. The checks come before the copying, so an unusable directory is named as such and
// not as a failed copy.
std::string prepareWorkingDirectory(const fs::path& dir, const std::vector<fs::path>& shareDirs) {
  if (std::string e = makeDirectory(dir); !e.empty()) return e;
  if (std::string e = checkWritable(dir); !e.empty()) return e;
  for (const char* drive : {"A", "B"}) {
    if (std::string e = makeDirectory(dir / drive); !e.empty()) return e;
  }
  if (std::string e = checkReadable(dir); !e.empty()) return e;
  std::error_code ec;
  const auto have = upperNames(dir, ec);
  // Without this check a failed listing would make supplied files that are there look absent.
  if (ec) return cannotRead(dir, ec);
  std::vector<std::string_view> missing;
  // The comparison ignores case, so an existing color.scr counts and gets no COLOR.SCR beside it.
  for (std::string_view f : kSuppliedFiles)
    if (!contains(have, f)) missing.push_back(f);
  // Leaves before the share directories are searched, so a complete working directory needs no
  // installed copy.
  if (missing.empty()) return "";

  const auto source =
      std::find_if(shareDirs.begin(), shareDirs.end(), [](const fs::path& d) { return holdsSuppliedFiles(d); });
  if (source == shareDirs.end()) {
    std::string where;
    for (const fs::path& d : shareDirs) where += (where.empty() ? "" : ", ") + d.string();
    return "the supplied files (COLOR.SCR, MONO.SCR, ERRORMES.HLP) are not installed beside the program (looked in " +
           where + ")";
  }
  const auto names = upperNames(*source);
  for (std::string_view f : missing) {
    // The share directory may hold the file in another case; it is copied under the upper-case name.
    fs::path from = *source / std::string(f);
    for (const auto& entry : fs::directory_iterator(*source))
      if (upperName(entry.path().filename().string()) == f) from = entry.path();
    std::error_code copied;
    // skip_existing keeps a file that has appeared since the listing above, and does not count it
    // as an error.
    fs::copy_file(from, dir / std::string(f), fs::copy_options::skip_existing, copied);
    if (copied) return "cannot copy " + from.string() + " to " + dir.string() + ": " + copied.message();
  }
  return "";
}

std::string checkReadable(const fs::path& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return cannotRead(dir, std::error_code(errno, std::generic_category()));
  // readdir returns null both at the end and on failure, and only errno tells them apart, so it is
  // cleared first.
  errno = 0;
  const bool failed = ::readdir(d) == nullptr && errno != 0;
  // Saved because closedir may change errno.
  const int err = errno;
  ::closedir(d);
  if (failed) return cannotRead(dir, std::error_code(err, std::generic_category()));
  // Names are looked up in it too, which takes search permission.
  struct stat st {};
  // ENOENT proves that the search worked and the file is just absent, as in a new directory. lstat
  // looks at the name itself, so a link that leads nowhere is no failure either.
  if (::lstat((dir / "CATEGORY.MNU").c_str(), &st) != 0 && errno != ENOENT)
    return cannotRead(dir, std::error_code(errno, std::generic_category()));
  return "";
}

// Unset, empty and absolute values are left out of the result, so a caller changes just what it is
// handed. From /home/u, KOBR_KEYS=t/keys comes back as /home/u/t/keys.
std::vector<std::pair<std::string, std::string>> anchoredSettings(const fs::path& startDir, const EnvLookup& env) {
  std::vector<std::pair<std::string, std::string>> out;
  auto anchor = [&](const std::string& path) { return (startDir / path).lexically_normal().string(); };
  for (const char* name :
       {"KOBR_DRIVE_A", "KOBR_DRIVE_B", "KOBR_DRIVE_C", "KOBR_BACKUP_DIR", "KOBR_KEYS", "KOBR_SCREEN_OUT"}) {
    const std::string v = nonEmpty(env, name);
    if (!v.empty() && v[0] != '/') out.emplace_back(name, anchor(v));
  }
  // The printer: a file, "|command" (left alone) or "pdf:DIR".
  if (const std::string p = nonEmpty(env, "KOBR_PRINTER"); !p.empty() && p[0] != '|') {
    // Tested before the plain file case, which would take "pdf:out" for a relative file name. From
    // /home/u it becomes "pdf:/home/u/out"; a bare "pdf:" is left alone.
    if (p.rfind("pdf:", 0) == 0) {
      const std::string d = p.substr(4);
      if (!d.empty() && d[0] != '/') out.emplace_back("KOBR_PRINTER", "pdf:" + anchor(d));
    } else if (p[0] != '/') {
      out.emplace_back("KOBR_PRINTER", anchor(p));
    }
  }
  return out;
}

std::string helpText(const EnvLookup& env, const std::vector<fs::path>& shareDirs, const fs::path& startDir,
                     const std::string& optionDir, const std::string& manual) {
  std::ostringstream o;
  o << "usage: kobr [-C DIR]\n"
       "       kobr --help | --version\n"
       "\n"
       "K.O.B.R., a household checkbook and budget program, full-screen in a text\n"
       "terminal of at least 80 x 25. The manual teaches its screens and keys:\n"
       "  "
    << manual
    << "\n"
       "\n"
       "  -C DIR     work in DIR: created if need be, with folders A and B and the\n"
       "             supplied files (COLOR.SCR, MONO.SCR, ERRORMES.HLP)\n"
       "  --help     show this text\n"
       "  --version  show the release\n"
       "\n"
       "Where its files are: started in a directory that holds any of its files (a\n"
       "supplied file, CATEGORY.MNU, a category file such as 1.CF1, a report file\n"
       "KOBRRPT.GEN or KOBRRPT.EPS, a data file in its folder A or B), it works there,\n"
       "with what it finds; otherwise in KOBR_HOME, made and filled on first use. The\n"
       "working directory holds the category files (CATEGORY.MNU, 1.CF1 ...), the\n"
       "printer file PRINTER.PRN and the report files, and is drive C:; its folders A\n"
       "and B are the drives A: and B:. Data files are NAME.DAT on those drives.\n"
       "\n"
       "Settings (environment variables, all optional):\n"
       "  KOBR_HOME        the working directory when started elsewhere\n"
       "                   (default ${XDG_DATA_HOME:-$HOME/.local/share}/kobr)\n"
       "  KOBR_DRIVE_A     the directory behind drive A: (default: folder A)\n"
       "  KOBR_DRIVE_B     the directory behind drive B: (default: folder B)\n"
       "  KOBR_DRIVE_C     the directory behind drive C: (default: the working one)\n"
       "  KOBR_PRINTER     a file (default PRINTER.PRN), |COMMAND or pdf:DIR\n"
       "  KOBR_PRINT2PDF   what draws the print jobs of pdf:DIR (default: the\n"
       "                   kobr-print2pdf beside kobr)\n"
       "  KOBR_BACKUP_DIR  where backups go (default: folder backup)\n"
       "  NO_COLOR         when set, the monochrome colours\n"
       "  KOBR_KEYS        a key script: run without a terminal (with KOBR_SCREEN_OUT,\n"
       "                   the file that gets the last screen); for tests\n"
       "Folders are those of the working directory; relative paths given in these\n"
       "settings are taken from the directory kobr was started in.\n"
       "\n"
       "On this system:\n";
  const fs::path home = homeDirectory(env);
  o << "  KOBR_HOME        " << (home.empty() ? std::string("(HOME is not set)") : home.string()) << "\n";
  // The same search as in prepareWorkingDirectory, so the directory shown is the one it would copy
  // from.
  const auto source =
      std::find_if(shareDirs.begin(), shareDirs.end(), [](const fs::path& d) { return holdsSuppliedFiles(d); });
  o << "  supplied files   " << (source == shareDirs.end() ? std::string("(not found)") : source->string()) << "\n";
  const WorkingDirectory w = chooseWorkingDirectory(optionDir, startDir, env);
  std::string start;
  // The error goes first because w.dir is not settled when it is set.
  if (!w.error.empty()) start = "Started here, kobr would not start: " + w.error + ".";
  else if (!optionDir.empty()) start = "Started here with -C " + optionDir + ", kobr would work in " + w.dir.string() + ".";
  else if (!w.heldFile.empty())
    start = "Started here, kobr would work in " + w.dir.string() + ": it holds " + w.heldFile + ".";
  else
    start =
        "Started here, kobr would work in " + w.dir.string() + " (KOBR_HOME): this directory holds none of kobr's files.";
  o << wrapped(start, 79);
  return o.str();
}

}  // namespace kobr
