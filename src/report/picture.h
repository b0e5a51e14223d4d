#pragma once
// Number pictures for the report's columns. NUMFORM lives with the register; until its
// header is in the tree the report carries a stand-in that the register's version replaces.
#include <string>

#if __has_include("register/numform.h")
#include "register/numform.h"
#else
namespace kobr {
std::string formatPicture(double value, const std::string& picture);
}  // namespace kobr
#define KOBR_REPORT_PICTURE_STANDIN 1
#endif
