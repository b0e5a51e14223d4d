#pragma once
#include <span>

#include "core/errors.h"

namespace kobr {

// A step that can fail into an error box: the number the box shows before the "/" (what a
// user reads out in a bug report) and, in a few words, what the step was doing.
struct Step {
  int number;
  const char* what;
};

// One folder's steps. Each folder names its numbers once, as constants beside this table,
// and keeps them inside [first, last]; numbers are unique among all the tables of one box.
struct StepTable {
  const char* folder;
  Module box;
  int first;
  int last;
  std::span<const Step> steps;
};

}  // namespace kobr
