#pragma once
#include <array>
#include <string_view>

namespace kobr::supplier {

// The distributor's texts: the one place to change them.

// Shown in large banner letters on the title screen (at most nine characters).
inline constexpr std::string_view kBannerName = "HOMESOFT";

// The title bar on row 21 of the title screen: the program's name, then the release.
inline constexpr std::string_view kTitleBar =
    " K.O.B.R.  Household Checkbook and Budget Program               Rel 1.9";

// Written over the exit picture at row 13, column 38 (at most 40 characters).
inline constexpr std::string_view kExitText = "Thank you for using K.O.B.R.  Goodbye!";

// The contact block of the orderly stop: a name, two address lines and a telephone line.
inline constexpr std::array<std::string_view, 4> kContact = {
    "HomeSoft Customer Support",
    "100 Main Street, Suite 5",
    "Springfield, ST 00000",
    "Telephone (555) 010-0199",
};

}  // namespace kobr::supplier
