#pragma once
#include <string>
#include <string_view>

namespace kobr {

// NUMFORM: a number laid out by a picture such as "######.##" or " #,###,###.##".
// Each "#" is a digit place; "." is the decimal point and the number is rounded to the places
// after it (from its exact binary value, an exact half to the even neighbour); a "," left of
// the point asks for a separator after every third digit and counts as a place. The number is
// right-aligned, unused leading places are blanks, a minus sign stands just left of the first
// digit. A number that needs more places than the picture has is shown whole with "%" in front.
// Every other character of the picture is copied as it stands; only the first run of digit
// places takes the number. The result holds at most 127 characters.
std::string formatPicture(std::string_view picture, double number);

}  // namespace kobr
