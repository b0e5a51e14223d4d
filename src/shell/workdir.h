#pragma once
// The command line and the working directory: everything the program settles before the
// screen is taken over. Kept apart from main() so that it can be tested on temporary folders.
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/supplier.h"

namespace kobr {

// The files supplied with the program that every working directory needs.
inline constexpr std::array<std::string_view, 3> kSuppliedFiles = {"COLOR.SCR", "MONO.SCR", "ERRORMES.HLP"};

// Reads one environment variable; nullopt when it is unset. Tests hand in a table.
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;
EnvLookup processEnvironment();

struct CommandLine {
  enum class Action { Run, Help, Version, Error };
  Action action = Action::Run;
  std::string directory;  // from -C DIR; empty when not given
  std::string error;      // Error: one line for standard error, without the program's name
};
CommandLine parseCommandLine(int argc, const char* const* argv);

// True when dir holds every supplied file (names compared without regard to case, as the
// program looks them up).
bool holdsSuppliedFiles(const std::filesystem::path& dir);

// One of the program's own files in dir, named as it is there: a supplied file, CATEGORY.MNU,
// a category file (1.CF1 ... 10.CF2), a report file (KOBRRPT.GEN, KOBRRPT.EPS), or a data file
// in its folder A or B ("A/26CHECK.DAT"); names compared without regard to case. "" when
// there is none. error: dir (or its folder A or B) cannot be read, as one line.
struct ProgramFile {
  std::string name;
  std::string error;
};
ProgramFile programFileIn(const std::filesystem::path& dir);

struct WorkingDirectory {
  std::filesystem::path dir;
  bool prepare = false;  // the program chose it: create and seed it before use
  std::string heldFile;  // the program's file that made the start directory the working one
  std::string error;     // no directory can be used (no HOME, an unreadable start directory)
};
// -C DIR names the directory outright; otherwise the start directory when it holds any of the
// program's own files (used as it is, whatever it lacks); otherwise KOBR_HOME, by default
// ${XDG_DATA_HOME:-$HOME/.local/share}/kobr.
WorkingDirectory chooseWorkingDirectory(const std::string& optionDir, const std::filesystem::path& startDir,
                                        const EnvLookup& env);
// The directory KOBR_HOME stands for (unset: the default above); empty when HOME is needed
// and not set.
std::filesystem::path homeDirectory(const EnvLookup& env);

// Where the supplied files may be found, best first: the installed share/kobr beside the
// program's bin/, then the build tree's share/.
std::vector<std::filesystem::path> shareDirectoriesFor(const std::filesystem::path& programDir);

// Creates dir with its folders A and B, checks that files can be made in it, and copies each
// supplied file it lacks from the first share directory that has them all (existing files are
// never replaced). Returns "" on success, otherwise the reason as one line.
std::string prepareWorkingDirectory(const std::filesystem::path& dir, const std::vector<std::filesystem::path>& shareDirs);

// The program's first look into its working directory, made before the screen is taken over
// so that a directory it cannot list or search is one line and not a screen of error boxes:
// "" or the reason.
std::string checkReadable(const std::filesystem::path& dir);

// Settings that name files by relative paths mean paths from where the program was started;
// once it works in another directory they must say so outright. Returns the new values.
std::vector<std::pair<std::string, std::string>> anchoredSettings(const std::filesystem::path& startDir,
                                                                  const EnvLookup& env);

// What `kobr --help` prints: besides the usage, what a start in startDir (with -C optionDir)
// would work in and why, and manual, the command that shows the manual.
std::string helpText(const EnvLookup& env, const std::vector<std::filesystem::path>& shareDirs,
                     const std::filesystem::path& startDir, const std::string& optionDir, const std::string& manual);

}  // namespace kobr
