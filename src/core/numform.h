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
constexpr size_t kMaxPictureText = 127;

// A picture read once for laying out many numbers: format(n) gives formatPicture(picture, n).
class NumberPicture {
 public:
  explicit NumberPicture(std::string_view picture);
  std::string format(double number) const;
  // Writes format(number) into out, which has room for kMaxPictureText: its length.
  size_t formatInto(char* out, double number) const;
  // Whether every byte of every result has code 32 or above (the picture's own text has).
  bool printable() const { return printable_; }

  // Where the digit places of a picture lie.
  struct Field {
    size_t begin = std::string_view::npos;  // first character of the field
    size_t end = 0;                         // one past its last character
    int intPlaces = 0;                      // places left of the point, commas included
    int decimals = 0;                       // "#" after the point
    bool hasPoint = false;
    bool separators = false;
  };

 private:
  std::string picture_;
  Field field_;
  bool printable_ = true;
};

// The same layout always by way of printf's conversion. formatPicture takes a quicker way for
// the numbers and pictures a report is made of; this is what that way is checked against.
std::string formatPictureGeneral(std::string_view picture, double number);

}  // namespace kobr
