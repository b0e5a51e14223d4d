#include "platform/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kobr {
namespace {

using M = OptionMatch;

// Each case: the arguments after the command name, the option looked for at argv[1], what it
// finds, the value and where the index is left (the argument the value came from).
TEST(CommandLineOptions, ValueOptionsTakeTheirValueAfterEqualsOrFromTheNextArgument) {
  const struct Case {
    std::vector<const char*> args;
    const char* name;
    M match;
    std::string value;
    int index;
  } cases[] = {
      {{"--rules=a.rules", "x"}, "--rules", M::Given, "a.rules", 1},
      {{"--rules", "a.rules", "x"}, "--rules", M::Given, "a.rules", 2},
      {{"--rules="}, "--rules", M::Given, "", 1},  // an empty value is a value
      {{"--rules", ""}, "--rules", M::Given, "", 2},
      {{"--rules=a=b"}, "--rules", M::Given, "a=b", 1},  // only the first "=" parts
      {{"--rules==x"}, "--rules", M::Given, "=x", 1},
      {{"--rules", "--dry-run"}, "--rules", M::Given, "--dry-run", 2},  // the next one, whatever it is
      {{"--rules"}, "--rules", M::NoValue, "", 1},
      {{"--rulesx"}, "--rules", M::Other, "", 1},  // another option
      {{"--rule=x"}, "--rules", M::Other, "", 1},  // no abbreviations
      {{"--RULES=x"}, "--rules", M::Other, "", 1},
      {{"-rules=x"}, "--rules", M::Other, "", 1},
      {{"rules=x"}, "--rules", M::Other, "", 1},
      {{"--account=CHECKING 1"}, "--account", M::Given, "CHECKING 1", 1},
      {{"-C", "books"}, "-C", M::Given, "books", 2},
      {{"-Cbooks"}, "-C", M::Given, "books", 1},
      {{"-C=books"}, "-C", M::Given, "=books", 1},  // a short option's value starts right after it
      {{"-C"}, "-C", M::NoValue, "", 1},
      {{"-c", "books"}, "-C", M::Other, "", 1},
      {{"--C=books"}, "-C", M::Other, "", 1},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"cmd"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    argv.push_back(nullptr);
    SCOPED_TRACE(std::string(c.args[0]) + " for " + c.name);
    int i = 1;
    std::string value = "untouched";
    EXPECT_EQ(valueOption(static_cast<int>(argv.size()) - 1, argv.data(), i, c.name, value), c.match);
    EXPECT_EQ(i, c.index);
    EXPECT_EQ(value, c.match == M::Given ? c.value : "untouched");  // nothing taken unless given
  }
}

TEST(CommandLineOptions, FlagsRefuseAValue) {
  const struct Case {
    const char* arg;
    const char* name;
    M match;
  } cases[] = {
      {"--dry-run", "--dry-run", M::Given},
      {"--dry-run=x", "--dry-run", M::Unwanted},
      {"--dry-run=", "--dry-run", M::Unwanted},  // even an empty one
      {"--dry-runs", "--dry-run", M::Other},
      {"--dry", "--dry-run", M::Other},
      {"-h", "-h", M::Given},
      {"-h=x", "-h", M::Other},  // no short option takes "=": an unknown option
      {"-hx", "-h", M::Other},
      {"", "--help", M::Other},
  };
  for (const Case& c : cases) EXPECT_EQ(flagOption(c.arg, c.name), c.match) << c.arg << " for " << c.name;
}

}  // namespace
}  // namespace kobr
