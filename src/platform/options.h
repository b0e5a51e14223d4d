#pragma once
// Command-line options as GNU commands take them, shared by every command of the project.
#include <string>
#include <string_view>

namespace kobr {

enum class OptionMatch {
  Other,     // argv[i] is not this option
  Given,     // it is; a value option's value has been taken
  NoValue,   // a value option as the last argument: its value is missing
  Unwanted,  // a flag given a value ("--dry-run=x")
};

// An option that takes a value. A long name ("--rules") is given as "--rules=VALUE" or as
// "--rules VALUE", a one-letter one ("-C") as "-CVALUE" or "-C VALUE". A value may be empty
// ("--rules=", or an empty next argument): whether that will do is the command's to say.
// When the value is the next argument, i is moved onto it.
OptionMatch valueOption(int argc, const char* const* argv, int& i, std::string_view name, std::string& value);

// A flag, which takes no value: arg is `name` itself (Given), or `name` with "=..." (Unwanted).
OptionMatch flagOption(std::string_view arg, std::string_view name);

}  // namespace kobr
