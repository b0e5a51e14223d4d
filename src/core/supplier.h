#pragma once
#include <array>
#include <string>
#include <string_view>

namespace kobr::supplier {

// The distributor's texts: the one place to change them. They say only true things: the
// program's name, where its files are kept and where its manual is.

inline constexpr std::string_view kRelease = "1.9";

// Shown in large banner letters on the title screen (at most nine characters).
inline constexpr std::string_view kBannerName = "CHECKBOOK";

// The title bar on row 21 of the title screen: the program's name, then the release.
inline constexpr std::string_view kTitleBar =
    " K.O.B.R.  Household Checkbook and Budget Program               Rel 1.9";

// Written over the exit picture at row 13, column 38 (at most 40 characters).
inline constexpr std::string_view kExitText = "Thank you for using K.O.B.R. (man kobr)";

// The widest line of the stop message's block: it starts 16 blanks in from column 15.
inline constexpr size_t kContactWidth = 80 - 14 - 16;

// The stop message's four lines: the program, where its files are (workDir, with the home
// directory written as ~) and the manual, whose ERRORS section explains the error boxes.
inline std::array<std::string, 4> contactBlock(std::string_view workDir, std::string_view home) {
  std::string where(workDir);
  if (!home.empty() && home != "/" && where.rfind(home, 0) == 0 &&
      (where.size() == home.size() || where[home.size()] == '/'))
    where = '~' + where.substr(home.size());
  const size_t room = kContactWidth - 2;
  if (where.size() > room) where = "..." + where.substr(where.size() - (room - 3));
  return {"K.O.B.R. Rel " + std::string(kRelease) + ", the household checkbook", "Its files are kept in", "  " + where,
          "The manual: man kobr (see ERRORS)"};
}

}  // namespace kobr::supplier

namespace kobr {

// The one line every command prints for --version.
inline std::string versionText(std::string_view program) {
  return std::string(program) + " (K.O.B.R.) Rel " + std::string(supplier::kRelease) + "\n";
}

}  // namespace kobr
