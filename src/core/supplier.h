#pragma once
#include <array>
#include <string>
#include <string_view>

#include "platform/manual.h"

namespace kobr::supplier {

// The distributor's texts: the one place to change them. They say only true things: the
// program's name, where its files are kept and where its manual is.

inline constexpr std::string_view kRelease = "1.9";

// Shown in large banner letters on the title screen (at most nine characters).
inline constexpr std::string_view kBannerName = "CHECKBOOK";

// The title bar on row 21 of the title screen: the program's name, then the release.
inline constexpr std::string_view kTitleBar = " K.O.B.R.  Household Checkbook and Budget Program               Rel 1.9";

// Written over the exit picture at row 13, column 38 (at most 40 characters), with the
// command that shows the manual when it fits: a command cut short would fail.
inline constexpr size_t kExitTextWidth = 40;
inline std::string exitText(std::string_view manual) {
  std::string text = "Thank you for using K.O.B.R.";
  if (text.size() + manual.size() + 3 <= kExitTextWidth) text += " (" + std::string(manual) + ")";
  return text;
}
inline std::string exitText() { return exitText(manualCommand("kobr")); }

// The widest line of the stop message's block: it starts 16 blanks in from column 15.
inline constexpr size_t kContactWidth = 80 - 14 - 16;

// The stop message's four lines: the program, where its files are (workDir) and the command
// that shows the manual, whose ERRORS section explains the error boxes; the home directory is
// written as ~ in both. A manual command too long for the line is left out, as it would fail
// cut short.
inline std::array<std::string, 4> contactBlock(std::string_view workDir, std::string_view home, std::string_view manual) {
  auto tilde = [&](std::string s, size_t from) {
    if (!home.empty() && home != "/" && s.compare(from, home.size(), home) == 0 &&
        (s.size() == from + home.size() || s[from + home.size()] == '/'))
      s = s.substr(0, from) + '~' + s.substr(from + home.size());
    return s;
  };
  std::string where = tilde(std::string(workDir), 0);
  const size_t room = kContactWidth - 2;
  if (where.size() > room) where = "..." + where.substr(where.size() - (room - 3));
  const std::string cmd =
      std::string(manual).rfind("man -l /", 0) == 0 ? tilde(std::string(manual), 7) : std::string(manual);
  std::string manualLine = "The manual: " + cmd + " (see ERRORS)";
  if (manualLine.size() > kContactWidth) manualLine = "The manual: " + cmd;
  if (manualLine.size() > kContactWidth) manualLine = "Its manual page kobr.1 explains the errors";
  return {"K.O.B.R. Rel " + std::string(kRelease) + ", the household checkbook", "Its files are kept in", "  " + where,
          manualLine};
}
inline std::array<std::string, 4> contactBlock(std::string_view workDir, std::string_view home) {
  return contactBlock(workDir, home, manualCommand("kobr"));
}

}  // namespace kobr::supplier

namespace kobr {

// The one line every command prints for --version.
inline std::string versionText(std::string_view program) {
  return std::string(program) + " (K.O.B.R.) Rel " + std::string(supplier::kRelease) + "\n";
}

}  // namespace kobr
