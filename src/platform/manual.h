#pragma once
// The command that shows one of the program's manual pages, as it works from where the
// running program is: texts that point at the manual must name a command the user can type.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kobr {

// What decides where man(1) looks.
struct ManualPlaces {
  std::filesystem::path programDir;    // the directory of the running program
  std::string path;                    // PATH
  std::optional<std::string> manpath;  // MANPATH; nullopt when unset
  std::filesystem::path sourceManDir;  // the source tree's man/, for a program run from its build tree
};
// The places for this process: /proc/self/exe, its environment as it was at the first call,
// the tree it was built from.
ManualPlaces manualPlacesOfThisProgram();

// "man PAGE" when man finds the page installed beside the program (share/man next to its
// bin/, on man's search path through PATH or MANPATH); otherwise "man -l FILE" for that page, or for the
// source tree's copy when nothing is installed; "man PAGE" when neither file is there.
std::string manualCommand(std::string_view page, const ManualPlaces& where = manualPlacesOfThisProgram());

}  // namespace kobr
