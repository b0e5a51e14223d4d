/*
 * Each call tests one argument against a single option name and keeps no state, so names can be
 * tried in turn while the answer is Other.
 */
#include "platform/options.h"

namespace kobr {

namespace {

bool isLong(std::string_view name) { return name.size() > 2 && name.substr(0, 2) == "--"; }

}  // namespace

OptionMatch valueOption(int argc, const char* const* argv, int& i, std::string_view name, std::string& value) {
  const std::string_view arg = argv[i];
  if (arg.substr(0, name.size()) != name) return OptionMatch::Other;
  const std::string_view rest = arg.substr(name.size());
  if (!rest.empty()) {
    // "-CDIR" holds its value outright; a long name holds it only after "=" ("--rulesx" is
    // another option).
    if (!isLong(name)) {
      value = rest;
      return OptionMatch::Given;
    }
    if (rest[0] != '=') return OptionMatch::Other;
    value = rest.substr(1);
    return OptionMatch::Given;
  }
  // Here i and value stay untouched; otherwise the next argument is taken as it stands, even one
  // that starts with a dash.
  if (i + 1 >= argc) return OptionMatch::NoValue;
  value = argv[++i];
  return OptionMatch::Given;
}

OptionMatch flagOption(std::string_view arg, std::string_view name) {
  if (arg == name) return OptionMatch::Given;
  // The size test keeps the index in range; a short name with "=x" attached falls through to
  // Other.
  if (isLong(name) && arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=')
    return OptionMatch::Unwanted;
  return OptionMatch::Other;
}

}  // namespace kobr
